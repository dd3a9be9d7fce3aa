#pragma once
// Where a listed file's content lies, as the engine that found it knows it.
// The save and open commands hand the row back to its engine, which reads
// the content from here; the hidden debug columns of the content list are
// formatted from it, never the other way round.

#include <cstdint>
#include <variant>
#include <vector>

namespace dravel::results {

// Which of a result's file systems a row belongs to: 0 for a Basic Search
// (one volume); a Deep Search numbers the file systems it found.
using VolumeIndex = std::uint16_t;

struct FatFileLocator {
  VolumeIndex volume = 0;
  std::uint32_t firstCluster = 0;
  std::uint64_t size = 0;
};

struct NtfsFileLocator {
  VolumeIndex volume = 0;
  std::uint64_t record = 0;        // MFT record number
  std::uint64_t recordSector = 0;  // the sector the record was read at
};

// A run of sectors, absolute on the device.
struct Extent {
  std::uint64_t firstSector = 0;
  std::uint64_t sectors = 0;
};

// Content that is a list of runs of sectors (a carved file), cut at `size`.
struct ExtentLocator {
  std::vector<Extent> extents;
  std::uint64_t size = 0;
};

using ContentLocator = std::variant<std::monostate, FatFileLocator, NtfsFileLocator, ExtentLocator>;

}  // namespace dravel::results
