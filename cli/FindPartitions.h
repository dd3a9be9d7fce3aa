#pragma once
// The partition search from the command line: `find-partitions DISK`, and
// `--find-partitions` for the commands that take a disk and a partition
// number, so that found partitions are numbered after the table's own, as
// the window numbers its green items.

#include <iosfwd>
#include <string>
#include <vector>

#include "Session.h"

namespace dravel::cli {

// Searches disk `disk` and records what it finds in the session's disk
// table (and tree); returns their 0-based indices in the table. Notes go to
// `err` (damaged boot sectors, a full table). Failure when the disk is not
// listed or cannot be read.
std::vector<int> findPartitionsOn(Session& s, int disk, std::ostream& err);

// Removes "--find-partitions" from `args`; when it was there, searches the
// disk that `args` names (`DISK PARTITION ...`). UsageError for
// `--volume LETTER`, which names no disk.
void findPartitionsWhenAsked(Session& s, std::vector<std::string>& args, std::ostream& err);

}  // namespace dravel::cli
