#pragma once
// The content of an NTFS file: its record's unnamed data stream, resident
// or spread over clusters by its data runs, copied and cut at the file's
// size.

#include "NtfsRecords.h"
#include "results/ContentLocator.h"
#include "results/RecoveredResult.h"

namespace dravel::ntfs {

// Writes `size` bytes of the content of the file the locator names (its
// record number and the sector it was found at), or as many as its stream
// holds (its value, or its runs, allocated size and volume), reported
// truncated. NoContent when the record cannot be read or is no file record,
// or a resident value does not fit its attribute; an empty output when the
// record has no unnamed data stream.
[[nodiscard]] results::WriteResult writeNtfsFile(storage::SectorSource& source, const ondisk::MftLayout& mft,
                                                 const NtfsVolumeBounds& volume, const results::NtfsFileLocator& file,
                                                 std::uint64_t size, results::ContentOutput& out,
                                                 const results::WriteControl& control);

}  // namespace dravel::ntfs
