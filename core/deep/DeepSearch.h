#pragma once
// A Deep Search: every sector of a range examined for the structures of the
// chosen file system, whatever the boot sector, the FATs or the root say.
// The result is a Basic Search result (one tree, listings, contents, saving)
// built from what the range holds:
//  - FAT16/FAT32: boot sectors and directory clusters, the file systems they
//    belong to (inferred from directories when the boot sector is gone),
//    each file system's folders built into one tree under its own volume
//    index, so listings read every folder with its own file system's
//    geometry;
//  - NTFS: every MFT record found on a sector boundary, folders into the
//    tree as their parents turn up, files into the file table; the volume's
//    base and cluster size inferred from the MFT's own records.

#include <cstdint>
#include <memory>

#include "basic/BasicSearch.h"

namespace dravel::deep {

struct DeepInput {
  basic::ScanInput scan;  // device, the chosen file system, the range
  // NTFS: where the volume is taken to begin, and its cluster size, when
  // the records found say nothing (the partition's first sector; for a
  // whole disk its first partition's).
  std::uint64_t fallbackBase = 0;
  std::uint32_t fallbackSpc = 8;
};

// nullptr for a file system Deep Search does not read (Unknown).
[[nodiscard]] std::unique_ptr<basic::BasicSearch> createDeepSearch(const DeepInput& input,
                                                                   basic::SourceFactory sources = {});

}  // namespace dravel::deep
