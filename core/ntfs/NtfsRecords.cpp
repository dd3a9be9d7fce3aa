/*
 * Reads MFT file records from a sector source, either at a given sector or by record number
 * through the MFT layout, and accepts a record only when it starts with "FILE"; prepareRecord must
 * run before its attributes are parsed. Name, link-name and data-size lookups use the record's own
 * attributes first. forEachExtension then reads the extension records its attribute lists name,
 * including a non-resident list read from clusters, and keeps only those whose base reference
 * points back to this record. findFileData gathers the unnamed data stream: a resident value ends
 * the search, while non-resident parts are collected from every record, sorted by starting VCN and
 * kept one per VCN.
 */
#include "NtfsRecords.h"

#include <algorithm>
#include <functional>
#include <span>

#include "ondisk/DataRuns.h"
#include "ondisk/MftAttributeList.h"

namespace dravel::ntfs {

using ondisk::Attribute;
using ondisk::MftLayout;

namespace {

// readRecordByIndex reads a record in exactly two sector halves, which cover the whole buffer only
// when this equals 2.
constexpr std::uint32_t kRecordSectors = ondisk::kMftRecordSize / kSectorSize;
constexpr std::size_t kRealSizeOffset = 0x30;
// A list of that many bytes names far more records than any file spreads
// its attributes over.
constexpr std::uint64_t kMaxListBytes = 256 * 1024;

// The value of a non-resident attribute, read from its clusters up to its
// real size (at most `limit` bytes); what cannot be read ends it.
std::vector<std::byte> readNonResident(storage::SectorSource& source, const NtfsVolumeBounds& volume,
                                       const Attribute& attr, std::uint64_t limit) {
  std::vector<std::byte> value;
  // A zero cluster size yields an empty value. This also keeps the divisions below from dividing
  // by zero.
  if (volume.spc == 0) return value;
  const std::uint64_t size = std::min(attr.whole.u64le(kRealSizeOffset).value_or(0), limit);
  const std::uint64_t clusterBytes = std::uint64_t{volume.spc} * kSectorSize;
  for (const auto& run : ondisk::attributeDataRuns(attr.whole)) {
    // Reading stops at a sparse run, a negative cluster, or once enough bytes are in hand. The
    // value therefore holds only runs read in an unbroken line from the start.
    if (value.size() >= size || !run.startCluster || *run.startCluster < 0) break;
    const std::uint64_t start = static_cast<std::uint64_t>(*run.startCluster);
    // Rejects any start whose sector number, cluster0Start + start × spc, would overflow 64 bits.
    if (start > (UINT64_MAX - volume.cluster0Start) / volume.spc) break;
    const std::uint64_t first = volume.cluster0Start + start * volume.spc;
    // The remaining bytes are rounded up to whole clusters and capped at the run's length. For
    // example, size 5000 with nothing read and 4096-byte clusters gives 2 clusters.
    const std::uint64_t want = std::min(run.clusterCount, (size - value.size() + clusterBytes - 1) / clusterBytes);
    // The clusters read must lie wholly before the volume's end. A run that reaches past it ends
    // the value.
    if (first >= volume.endSector || want > (volume.endSector - first) / volume.spc) break;
    const std::size_t at = value.size();
    value.resize(at + static_cast<std::size_t>(want * clusterBytes));
    const auto target = std::span(value).subspan(at);
    if (!source.read(first, static_cast<std::uint32_t>(want * volume.spc), target)) {
      // A failed read drops only this run's bytes; bytes from earlier runs stay.
      value.resize(at);
      break;
    }
  }
  // Cuts the last cluster's slack so the value is at most the real size.
  value.resize(static_cast<std::size_t>(std::min<std::uint64_t>(value.size(), size)));
  return value;
}

// The records the attribute lists name, resident or not, the record's own first.
std::vector<std::uint64_t> allReferences(const RecordContext& record) {
  // These references come from resident lists and start with the record's own number. Non-resident
  // lists append theirs below.
  auto references = ondisk::recordReferences(record.attributes, record.index);
  for (const auto& attr : record.attributes) {
    if (attr.type != ondisk::kAttrAttributeList || !attr.nonResident) continue;
    const auto list = readNonResident(record.source, record.volume, attr, kMaxListBytes);
    ondisk::addListReferences(ByteView(list), references);
  }
  return references;
}

// Calls `visit` with the attributes of each extension record the attribute
// list names, in list order, until it returns true. A named record counts
// only when it is a "FILE" record that names this record as its base: a
// freed extension record reused by another file must not lend its names.
void forEachExtension(const RecordContext& record, const std::function<bool(const std::vector<Attribute>&)>& visit) {
  const auto references = allReferences(record);
  // Starts at 1 to skip the record itself.
  for (std::size_t i = 1; i < references.size(); ++i) {
    auto extension = readRecordByIndex(record.source, record.layout, references[i]);
    if (!extension || !prepareRecord(*extension)) continue;
    const ByteView view(*extension);
    if (ondisk::referenceRecord(view.u64le(ondisk::kBaseRecordOffset).value_or(0)) != record.index) continue;
    if (visit(ondisk::recordAttributes(view))) return;
  }
}

constexpr std::size_t kStartingVcnOffset = 0x10;
constexpr std::size_t kAllocatedSizeOffset = 0x28;
constexpr std::size_t kInitializedSizeOffset = 0x38;

// A resident or unfit value settles the stream. A non-resident one does not, since its parts may
// lie in other extension records.
bool decided(const FileData& data) { return data.kind == DataKind::Resident || data.kind == DataKind::Unfit; }

// Adds the unnamed data attributes of one record. A resident one counts
// only while nothing was found before it.
void takeDataAttributes(const std::vector<Attribute>& attributes, FileData& data) {
  for (const auto& attr : attributes) {
    // Named streams are skipped, as is every attribute once the stream is settled.
    if (attr.type != ondisk::kAttrData || attr.nameLength != 0 || decided(data)) continue;
    if (!attr.nonResident) {
      // A resident value that comes after a non-resident part is ignored.
      if (data.kind != DataKind::None) continue;
      data.kind = attr.resident ? DataKind::Resident : DataKind::Unfit;
      if (attr.resident) data.resident.assign(attr.resident->bytes().begin(), attr.resident->bytes().end());
      continue;
    }
    data.kind = DataKind::NonResident;
    DataPiece piece{attr.whole.u64le(kStartingVcnOffset).value_or(0), ondisk::attributeDataRuns(attr.whole)};
    // The sizes come only from the part at VCN 0, and only from the first such part found.
    if (piece.startingVcn == 0 && !data.initializedSize) {
      data.initializedSize = attr.whole.u64le(kInitializedSizeOffset);
      data.allocatedSize = attr.whole.u64le(kAllocatedSizeOffset);
    }
    data.pieces.push_back(std::move(piece));
  }
}

}  // namespace

std::optional<MftRecordBuffer> readRecordAt(storage::SectorSource& source, std::uint64_t sector) {
  MftRecordBuffer buffer{};
  if (!source.read(sector, kRecordSectors, buffer)) return std::nullopt;
  return buffer;
}

std::optional<MftRecordBuffer> readRecordByIndex(storage::SectorSource& source, const MftLayout& layout,
                                                 std::uint64_t index) {
  const auto first = layout.recordSector(index);
  // The second sector is looked up only when the first exists.
  const auto second = first ? layout.sectorOf(index * 2 + 1) : std::nullopt;
  if (!first || !second) return std::nullopt;
  // When the two halves are neighbours on disk, the record is read in a single read.
  if (*second == *first + 1) return readRecordAt(source, *first);
  MftRecordBuffer buffer{};
  const std::span<std::byte> whole(buffer);
  // A record split across extents is read as its first sector from one extent and its last sector
  // from the other.
  if (!source.read(*first, 1, whole.first(kSectorSize)) || !source.read(*second, 1, whole.last(kSectorSize))) {
    return std::nullopt;
  }
  return buffer;
}

bool prepareRecord(MftRecordBuffer& record) {
  if (!ByteView(record).matches(0, "FILE")) return false;
  (void)ondisk::restoreUpdateSequence(record);
  return true;
}

std::uint16_t recordSequence(const MftRecordBuffer& record) {
  return ByteView(record).u16le(ondisk::kSequenceOffset).value_or(0);
}

std::vector<ondisk::FileName> findLinkNames(const RecordContext& record) {
  auto names = ondisk::allFileNames(record.attributes);
  // Returning false lets every extension record add its names.
  forEachExtension(record, [&names](const std::vector<Attribute>& attributes) {
    auto more = ondisk::allFileNames(attributes);
    names.insert(names.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return false;
  });
  return ondisk::linkNames(names);
}

std::optional<ondisk::FileName> findRecordName(const RecordContext& record) {
  std::vector<ondisk::NamesBySpace> found{ondisk::namesBySpace(record.attributes)};
  forEachExtension(record, [&found](const std::vector<Attribute>& attributes) {
    found.push_back(ondisk::namesBySpace(attributes));
    return false;
  });
  // Name spaces are tried in preference order, and the first space holding a name in any record
  // wins. Within one space, the record's own name comes before its extensions' names.
  for (std::size_t space = 0; space < ondisk::kNameSpaceOrder.size(); ++space) {
    for (const auto& names : found) {
      if (names[space]) return names[space];
    }
  }
  return std::nullopt;
}

std::uint64_t findDataSize(const RecordContext& record) {
  // When the record itself holds the size, no extension record is read.
  if (const auto size = ondisk::dataSize(record.attributes)) return *size;
  std::uint64_t size = 0;
  forEachExtension(record, [&size](const std::vector<Attribute>& attributes) {
    const auto found = ondisk::dataSize(attributes);
    if (found) size = *found;
    // Stops at the first extension record that holds a size.
    return found.has_value();
  });
  return size;
}

}  // namespace dravel::ntfs

namespace dravel::ntfs {

FileData findFileData(const RecordContext& record) {
  FileData data;
  takeDataAttributes(record.attributes, data);
  // A settled base record spares reading any extension record.
  if (decided(data)) return data;
  forEachExtension(record, [&data](const std::vector<Attribute>& attributes) {
    takeDataAttributes(attributes, data);
    return decided(data);
  });
  auto& pieces = data.pieces;
  // The stable sort keeps the order parts were found in among equal VCNs. unique then keeps the
  // earliest one: the record's own part before an extension's, and extensions in list order.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const DataPiece& a, const DataPiece& b) { return a.startingVcn < b.startingVcn; });
  pieces.erase(std::unique(pieces.begin(), pieces.end(),
                           [](const DataPiece& a, const DataPiece& b) { return a.startingVcn == b.startingVcn; }),
               pieces.end());
  return data;
}

}  // namespace dravel::ntfs
