#include "NtfsContent.h"

#include <algorithm>

#include "results/ContentCopy.h"

namespace dravel::ntfs {

using results::WriteResult;
using results::WriteStatus;

namespace {

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The record through the MFT's extents when they agree with the row (a
// record split between two extents is then read whole), else at its sector.
std::optional<MftRecordBuffer> readFileRecord(storage::SectorSource& source, const ondisk::MftLayout& mft,
                                              const results::NtfsFileLocator& file) {
  auto record = mft.recordSector(file.record) == file.recordSector ? readRecordByIndex(source, mft, file.record)
                                                                   : readRecordAt(source, file.recordSector);
  if (!record || !prepareRecord(*record)) return std::nullopt;
  return record;
}

WriteResult writeResident(const std::vector<std::byte>& value, std::uint64_t size, results::ContentOutput& out,
                          const results::WriteControl& control) {
  const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(value.size(), size));
  const bool truncated = bytes < size;
  if (bytes == 0) return {WriteStatus::Written, 0, 0, 0, truncated};
  if (const int error = out.write(std::span<const std::byte>(value.data(), bytes)); error != 0) {
    return {WriteStatus::OutputFailed, 0, 0, error};
  }
  if (control.progress) control.progress(bytes);
  return {WriteStatus::Written, bytes, 0, 0, truncated};
}

// How many bytes the stream's clusters can hold: its runs (sparse ones
// included) in VCN order, its allocated size, and never more than the
// volume itself holds.
std::uint64_t allocationBytes(const FileData& data, const NtfsVolumeBounds& volume) {
  const std::uint64_t clusterBytes = std::uint64_t{volume.spc} * kSectorSize;
  std::uint64_t vcn = 0;  // one past the last cluster of the stream
  for (const DataPiece& piece : data.pieces) {
    if (piece.startingVcn < vcn) continue;  // overlaps the part before: not copied
    vcn = piece.startingVcn;
    for (const auto& run : piece.runs) vcn = run.clusterCount > UINT64_MAX - vcn ? UINT64_MAX : vcn + run.clusterCount;
  }
  const std::uint64_t volumeBytes =
      volume.endSector > volume.cluster0Start ? saturatingProduct(volume.endSector - volume.cluster0Start, kSectorSize)
                                              : 0;
  return std::min({saturatingProduct(vcn, clusterBytes), data.allocatedSize.value_or(UINT64_MAX), volumeBytes});
}

// One run: a sparse run is zeros; a run that starts before the volume (a
// negative cluster) or whose sector number overflows holds nothing to read;
// the copier makes zeros of whatever lies past the volume's end.
bool copyRun(results::ContentCopier& copier, const NtfsVolumeBounds& volume, const ondisk::DataRun& run) {
  const std::uint64_t bytes = saturatingProduct(run.clusterCount, std::uint64_t{volume.spc} * kSectorSize);
  if (!run.startCluster) return copier.zeros(bytes, false);
  std::uint64_t offset = 0;
  std::uint64_t first = 0;
  if (*run.startCluster < 0 ||
      __builtin_mul_overflow(static_cast<std::uint64_t>(*run.startCluster), std::uint64_t{volume.spc}, &offset) ||
      __builtin_add_overflow(volume.cluster0Start, offset, &first)) {
    return copier.zeros(bytes, true);
  }
  return copier.sectors(first, saturatingProduct(run.clusterCount, volume.spc));
}

WriteResult writeNonResident(storage::SectorSource& source, const FileData& data, const NtfsVolumeBounds& volume,
                             std::uint64_t size, results::ContentOutput& out, const results::WriteControl& control) {
  const std::uint64_t clusterBytes = std::uint64_t{volume.spc} * kSectorSize;
  const std::uint64_t length = std::min(size, allocationBytes(data, volume));
  results::ContentCopier copier(source, out, control, length, {volume.cluster0Start, volume.endSector, volume.spc},
                                data.initializedSize.value_or(UINT64_MAX));
  std::uint64_t vcn = 0;  // the stream's next cluster
  for (const DataPiece& piece : data.pieces) {
    // A part that overlaps the one before is a damaged list: the first wins.
    if (piece.startingVcn < vcn) continue;
    // A part that is missing (an extension record not found) is zeros.
    if (piece.startingVcn > vcn && !copier.zeros(saturatingProduct(piece.startingVcn - vcn, clusterBytes), true)) break;
    vcn = piece.startingVcn;
    bool more = true;
    for (const auto& run : piece.runs) {
      more = copyRun(copier, volume, run);
      if (!more) break;
      vcn = run.clusterCount > UINT64_MAX - vcn ? UINT64_MAX : vcn + run.clusterCount;
    }
    if (!more) break;
  }
  WriteResult result = copier.finish();
  result.truncated = length < size;
  return result;
}

}  // namespace

WriteResult writeNtfsFile(storage::SectorSource& source, const ondisk::MftLayout& mft, const NtfsVolumeBounds& volume,
                          const results::NtfsFileLocator& file, std::uint64_t size, results::ContentOutput& out,
                          const results::WriteControl& control) {
  auto record = readFileRecord(source, mft, file);
  if (!record) return {WriteStatus::NoContent, 0, 0, 0};
  const auto attributes = ondisk::recordAttributes(ByteView(*record));
  const FileData data = findFileData(RecordContext{attributes, file.record, source, mft, volume});
  switch (data.kind) {
    case DataKind::None: return {};
    case DataKind::Unfit: return {WriteStatus::NoContent, 0, 0, 0};
    case DataKind::Resident: return writeResident(data.resident, size, out, control);
    case DataKind::NonResident: break;
  }
  if (size == 0 || volume.spc == 0) return {};
  return writeNonResident(source, data, volume, size, out, control);
}

}  // namespace dravel::ntfs
