#include "DeepNtfsSearch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ondisk/MftExtents.h"

namespace dravel::deep {

namespace {

constexpr std::uint32_t kScanBlockSectors = 1024;
constexpr std::uint32_t kRecordSectors = ondisk::kMftRecordSize / kSectorSize;
constexpr std::size_t kAllocatedSizeOffset = 0x1C;  // the record's allocated size, whose low 16 bits say 1024
constexpr std::size_t kRecordNumberOffset = 0x2C;
// A hostile medium made of nothing but record signatures costs bounded
// memory; four million records is far beyond any real removable medium's.
constexpr std::uint64_t kMaxRecords = 4'000'000;
// Records with an attribute list are rare (heavily fragmented or many-named
// files); past this many (64 MiB) the rest are taken with their own names only.
constexpr std::size_t kMaxDeferred = 65'536;

bool hasAttributeList(ByteView record) {
  const auto attributes = ondisk::recordAttributes(record);
  return std::ranges::any_of(attributes, [](const auto& a) { return a.type == ondisk::kAttrAttributeList; });
}

bool isCandidate(ByteView sector) {
  return sector.matches(0, "FILE") && sector.u16le(kAllocatedSizeOffset) == ondisk::kMftRecordSize;
}

// Hands every candidate of a block to the engine, in sector order.
class MftCandidates final : public storage::BlockVisitor {
 public:
  MftCandidates(DeepNtfsSearch& engine, storage::SectorSource& source) : m_engine(engine), m_source(source) {}
  void visit(const storage::ScanBlock& block) override {
    for (std::uint32_t i = 0; i < block.sectors; ++i) {
      const std::size_t offset = std::size_t{i} * kSectorSize;
      const auto sector = block.bytes.sub(offset, kSectorSize);
      if (!sector) return;
      if (!isCandidate(*sector)) continue;
      const std::size_t available = std::min<std::size_t>(ondisk::kMftRecordSize, block.bytes.size() - offset);
      m_engine.takeCandidate(block.firstSector + i, *block.bytes.sub(offset, available), m_source);
    }
  }

 private:
  DeepNtfsSearch& m_engine;
  storage::SectorSource& m_source;
};

}  // namespace

void DeepNtfsSearch::takeCandidate(std::uint64_t sector, ByteView bytes, storage::SectorSource& source) {
  if (m_recordsTaken >= kMaxRecords) return;
  ntfs::MftRecordBuffer record{};
  if (bytes.size() >= record.size()) {
    std::memcpy(record.data(), bytes.bytes().data(), record.size());
  } else {
    // A record that runs over the block's end is read on its own.
    auto whole = ntfs::readRecordAt(source, sector);
    if (!whole) return;
    record = *whole;
  }
  if (!ntfs::prepareRecord(record)) return;
  const ByteView view(record);
  const std::uint32_t number = view.u32le(kRecordNumberOffset).value_or(0);
  ++m_recordsTaken;
  m_sightings.note(sector, number, view);
  if (m_deferred.size() < kMaxDeferred && hasAttributeList(view)) {
    m_deferred.push_back({number, sector, record});
    return;
  }
  takeRecord(number, sector, record, source);
}

basic::NtfsGeometry DeepNtfsSearch::assumedGeometry(std::uint64_t endSector) const {
  basic::NtfsGeometry geometry;
  geometry.record.cluster0Start = m_fallbackBase;
  geometry.record.spc = m_fallbackSpc;
  geometry.record.sectorsPerFileRecord = kRecordSectors;
  geometry.endSector = endSector;
  return geometry;
}

basic::NtfsGeometry DeepNtfsSearch::inferredGeometry(const NtfsInferred& inferred, std::uint64_t endSector) const {
  basic::NtfsGeometry geometry;
  geometry.record.cluster0Start = inferred.base;
  geometry.record.spc = inferred.spc;
  geometry.record.mftStart = inferred.mftSector;
  geometry.record.mftMirrorStart = inferred.mirrorSector.value_or(0);
  geometry.record.sectorsPerFileRecord = kRecordSectors;
  geometry.endSector = endSector;
  const ondisk::VolumeBounds volume{inferred.base, inferred.spc, endSector};
  geometry.mft = ondisk::MftLayout(ondisk::mftExtents(inferred.mftRuns, volume));
  return geometry;
}

basic::ScanOutcome DeepNtfsSearch::scanAndBuild(ScanContext& context, basic::ScanProgress& progress) {
  m_sightings = {};
  m_recordsTaken = 0;
  m_deferred.clear();
  m_geometrySource = NtfsGeometrySource::Assumed;
  const storage::SectorRange range{input().firstSector, input().endSector};
  begin(assumedGeometry(range.end));
  const auto source = openSource();
  if (!source) return basic::ScanOutcome::endedWith(ScanEnd::DeviceUnavailable);
  // Files may lie anywhere on the medium, also past the range scanned.
  const std::uint64_t limit = source->sectorCount() != 0 ? source->sectorCount() : range.end;

  progress.stage(basic::ScanStage::Scanning);
  progress.total(range.end, range.first, range.end);
  MftCandidates candidates(*this, *source);
  const std::array<storage::BlockVisitor*, 1> visitors{&candidates};
  basic::ScanOutcome outcome;
  // The lookahead holds the second sector of a record that begins at a
  // block's last sector.
  outcome.end = storage::scanBlocks(*source, range, visitors, context, {kScanBlockSectors, kRecordSectors - 1, true});
  if (outcome.end == ScanEnd::DeviceUnavailable) return outcome;

  if (const auto inferred = m_sightings.infer()) {
    setGeometry(inferredGeometry(*inferred, limit));
    m_geometrySource = NtfsGeometrySource::Inferred;
  } else {
    setGeometry(assumedGeometry(limit));
  }
  for (auto& d : m_deferred) takeRecord(d.number, d.sector, d.record, *source);
  m_deferred.clear();
  attachFolders(progress);
  return outcome;
}

}  // namespace dravel::deep
