#include "BlockScanner.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dravel::storage {

namespace {

// Reads `count` sectors from `first` into `bytes`; a failed request is read
// again piece by piece, and pieces that still fail become zeros. False when
// the medium is gone.
bool readBlock(SectorSource& source, std::uint64_t first, std::uint32_t count, std::span<std::byte> bytes,
               ScanContext& context) {
  const ReadStatus whole = source.read(first, count, bytes);
  if (whole) return true;
  if (!source.present()) return false;
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t n = std::min(kRetrySectors, count - done);
    const auto piece = bytes.subspan(std::size_t{done} * kSectorSize, std::size_t{n} * kSectorSize);
    if (const ReadStatus status = source.read(first + done, n, piece); !status) {
      std::memset(piece.data(), 0, piece.size());
      context.unreadable(IoError{first + done, n, status.error});
      if (isDeviceGoneError(status.error) && !source.present()) return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

ScanEnd scanBlocks(SectorSource& source, SectorRange range, std::span<BlockVisitor* const> visitors,
                   ScanContext& context, const BlockScanOptions& options) {
  const std::uint32_t blockSectors = std::max<std::uint32_t>(options.blockSectors, 1);
  // Nothing past the medium's end is read: a read there fails rather than
  // showing zeros.
  const std::uint64_t mediumEnd = source.sectorCount() != 0 ? source.sectorCount() : UINT64_MAX;
  const std::uint64_t end = std::min(range.end, mediumEnd);
  // No read is longer than the range: a small range gets a small buffer.
  const std::uint64_t bufferSectors =
      std::min<std::uint64_t>(std::uint64_t{blockSectors} + options.lookaheadSectors, end > range.first ? end - range.first : 0);
  std::vector<std::byte> buffer(static_cast<std::size_t>(bufferSectors) * kSectorSize);
  for (std::uint64_t start = range.first; start < end;) {
    if (options.reportPosition) context.progress().position(start, start);
    const auto sectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSectors, end - start));
    const std::uint64_t readEnd = std::min<std::uint64_t>(end - start - sectors, options.lookaheadSectors);
    const auto count = static_cast<std::uint32_t>(sectors + readEnd);
    const std::span<std::byte> bytes = std::span(buffer).first(std::size_t{count} * kSectorSize);
    if (!readBlock(source, start, count, bytes, context)) return ScanEnd::DeviceUnavailable;
    const ScanBlock block{start, sectors, ByteView(bytes)};
    for (BlockVisitor* visitor : visitors) visitor->visit(block);
    start += sectors;
    context.blockDone();
    if (context.stopRequested()) return start < end ? ScanEnd::Stopped : ScanEnd::Completed;
  }
  return ScanEnd::Completed;
}

}  // namespace dravel::storage
