#pragma once
// One pass over a range of sectors in large reads, each block handed to
// several visitors: whatever looks for boot sectors, directory clusters,
// file records or file signatures examines the same bytes, read once.
//
// A visitor examines the positions of the block proper; the bytes after it
// (the lookahead) are there so that a structure that begins near the block's
// end can be checked whole. A read that fails is read again in small pieces;
// pieces that still fail are zeros and are counted in the context.

#include <cstdint>
#include <span>

#include "SectorSource.h"
#include "common/ByteView.h"
#include "common/ScanContext.h"

namespace dravel::storage {

struct SectorRange {
  std::uint64_t first = 0;
  std::uint64_t end = 0;  // one past the last sector
  [[nodiscard]] bool empty() const { return end <= first; }
  [[nodiscard]] std::uint64_t size() const { return empty() ? 0 : end - first; }
};

struct ScanBlock {
  std::uint64_t firstSector = 0;  // the sector bytes[0] holds
  std::uint32_t sectors = 0;      // the block proper: positions a visitor examines
  // The block, then up to the lookahead of what follows it (less at the end
  // of the range or of the medium).
  ByteView bytes;
  [[nodiscard]] std::uint64_t endSector() const { return firstSector + sectors; }
};

class BlockVisitor {
 public:
  virtual ~BlockVisitor() = default;
  virtual void visit(const ScanBlock& block) = 0;
};

inline constexpr std::uint32_t kDefaultBlockSectors = 512;  // 256 KiB per read
inline constexpr std::uint32_t kRetrySectors = 8;           // a failed block is read again 4 KiB at a time

struct BlockScanOptions {
  std::uint32_t blockSectors = kDefaultBlockSectors;
  std::uint32_t lookaheadSectors = 0;
  // Reports position(block start, block start) to the context's progress
  // before each block.
  bool reportPosition = true;
};

// Visits every block of `range`, in order. Polls the stop once per block
// (after the block was visited and counted with blockDone()). Ends with
// DeviceUnavailable when a read fails and the medium is gone.
ScanEnd scanBlocks(SectorSource& source, SectorRange range, std::span<BlockVisitor* const> visitors,
                   ScanContext& context, const BlockScanOptions& options = {});

}  // namespace dravel::storage
