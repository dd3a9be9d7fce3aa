/*
 * Gathers the MFT record numbers over which a file's attributes are spread. It starts from the
 * record's own index and walks each resident attribute list entry by entry using their own length
 * fields. Each reference is cut to its record number before being added once.
 */
#include "MftAttributeList.h"

#include <algorithm>

namespace dravel::ondisk {

namespace {

constexpr std::size_t kEntryLengthOffset = 4;
constexpr std::size_t kEntryReferenceOffset = 16;
// Type, length, name fields, starting VCN and the reference itself.
constexpr std::size_t kEntryMinLength = kEntryReferenceOffset + 8;

void addReference(std::vector<std::uint64_t>& out, std::uint64_t record) {
  // Several attributes housed in one extension record each have an entry, so duplicates are
  // dropped. The cap bounds both the list and this linear search.
  if (out.size() < kMaxRecordReferences && std::find(out.begin(), out.end(), record) == out.end()) {
    out.push_back(record);
  }
}

}  // namespace

void addListReferences(ByteView list, std::vector<std::uint64_t>& out) {
  std::size_t offset = 0;
  while (list.contains(offset, kEntryMinLength)) {
    const std::uint32_t type = *list.u32le(offset);
    if (type == 0 || type == kAttrEnd) break;
    const std::uint16_t length = *list.u16le(offset + kEntryLengthOffset);
    // This also stops a zero or tiny length from leaving the offset in place and looping forever.
    if (length < kEntryMinLength) break;
    addReference(out, referenceRecord(*list.u64le(offset + kEntryReferenceOffset)));
    offset += length;
  }
}

std::vector<std::uint64_t> recordReferences(const std::vector<Attribute>& attributes, std::uint64_t ownIndex) {
  std::vector<std::uint64_t> out{ownIndex};
  for (const auto& attr : attributes) {
    // Non-resident lists are skipped here; their bytes must be passed to addListReferences
    // separately.
    if (attr.type == kAttrAttributeList && attr.resident) addListReferences(*attr.resident, out);
  }
  return out;
}

}  // namespace dravel::ondisk
