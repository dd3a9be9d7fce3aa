/*
 * Decodes $FILE_NAME values from a record's resident attributes into parent reference, creation
 * time, name space and UTF-8 name. It offers three views: the first name per name space, every
 * name, and the distinct hard-link names. linkNames works on the output of allFileNames, and
 * namesBySpace calls findFileName once per slot of kNameSpaceOrder.
 */
#include "MftFileName.h"

#include <algorithm>

#include "common/Text.h"

namespace dravel::ondisk {

namespace {

constexpr std::size_t kParentOffset = 0;
constexpr std::size_t kCreationTimeOffset = 8;
constexpr std::size_t kNameLengthOffset = 64;
constexpr std::size_t kNameSpaceOffset = 65;
constexpr std::size_t kNameOffset = 66;

}  // namespace

std::optional<FileName> parseFileName(ByteView value) {
  // 66 bytes of fixed fields precede the name; anything shorter cannot hold even an empty one.
  if (value.size() < kNameOffset) return std::nullopt;
  FileName out;
  const std::uint64_t parent = *value.u64le(kParentOffset);
  out.parent = referenceRecord(parent);
  out.parentSequence = referenceSequence(parent);
  out.creationTime = *value.u64le(kCreationTimeOffset);
  out.nameSpace = *value.u8(kNameSpaceOffset);
  // The declared length is trusted only as far as the value reaches. A length byte of 12 with just
  // 10 name bytes present yields 5 units.
  const std::size_t units = std::min<std::size_t>(*value.u8(kNameLengthOffset), (value.size() - kNameOffset) / 2);
  out.name = utf16leToUtf8(*value.sub(kNameOffset, units * 2));
  if (out.name.empty()) return std::nullopt;
  return out;
}

std::optional<FileName> findFileName(const std::vector<Attribute>& attributes, std::uint8_t nameSpace) {
  for (const auto& attr : attributes) {
    if (attr.type != kAttrFileName || !attr.resident) continue;
    // The name space byte is read before a full parse, so names in other spaces cost no UTF-16
    // decoding. A value too short to hold the byte is passed over.
    const auto space = attr.resident->u8(kNameSpaceOffset);
    if (!space || *space != nameSpace) continue;
    // A matching value that fails to parse does not end the search; a later attribute in the same
    // space can still supply the name.
    if (auto name = parseFileName(*attr.resident)) return name;
  }
  return std::nullopt;
}

std::vector<FileName> allFileNames(const std::vector<Attribute>& attributes) {
  std::vector<FileName> names;
  for (const auto& attr : attributes) {
    if (attr.type != kAttrFileName || !attr.resident) continue;
    if (auto name = parseFileName(*attr.resident)) names.push_back(std::move(*name));
  }
  return names;
}

std::vector<FileName> linkNames(const std::vector<FileName>& names) {
  std::vector<FileName> links;
  const auto longNameIn = [&names](std::uint64_t parent) {
    return std::any_of(names.begin(), names.end(),
                       [parent](const FileName& n) { return n.parent == parent && n.nameSpace != kNameSpaceDos; });
  };
  for (const auto& name : names) {
    // A DOS name is dropped only when the same parent folder also has a non-DOS name. A lone 8.3
    // name in a folder still counts as a link.
    if (name.nameSpace == kNameSpaceDos && longNameIn(name.parent)) continue;
    // Duplicates are judged by parent and name together, so the same name under two folders gives
    // two links.
    const bool twice = std::any_of(links.begin(), links.end(), [&name](const FileName& n) {
      return n.parent == name.parent && n.name == name.name;
    });
    if (!twice) links.push_back(name);
  }
  return links;
}

NamesBySpace namesBySpace(const std::vector<Attribute>& attributes) {
  NamesBySpace names;
  // Slot i always holds the name for kNameSpaceOrder[i], or nullopt when the record has none in
  // that space.
  for (std::size_t i = 0; i < kNameSpaceOrder.size(); ++i) names[i] = findFileName(attributes, kNameSpaceOrder[i]);
  return names;
}

}  // namespace dravel::ondisk
