#pragma once
// What every command of the command line works on (the listed drives, their
// tree and disk table), the two ways a command fails, and the argument
// helpers the commands share.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/CodePages.h"
#include "partitions/DiskTable.h"
#include "partitions/ScanStart.h"
#include "platform/DeviceNamespace.h"
#include "storage/Enumeration.h"
#include "storage/MemoryDriveTree.h"
#include "storage/RecoveryMode.h"

namespace dravel::cli {

// Bad usage: the message, then the usage text; exit 2.
struct UsageError {
  std::string message;
};
// The command could not do its work: the message; exit 1.
struct Failure {
  std::string message;
};

struct Session {
  std::shared_ptr<platform::DeviceNamespace> devices;
  storage::MemoryDriveTree tree;
  partitions::DiskTable table;
  storage::EnumerationState state;
  storage::RecoveryMode mode = storage::RecoveryMode::Basic;
  std::string modeName;
  std::uint16_t oemCodePage = kDefaultOemCodePage;  // --code-page: how FAT 8.3 names are read
};

// "3" or "Disk3"; UsageError naming `what` otherwise.
[[nodiscard]] int parseNumber(const std::string& text, const char* what);

[[nodiscard]] const storage::PhysicalDriveRecord& listedDisk(const Session& s, int number);
// The partition's table entry and its file-system name; Failure when the
// disk or the partition is not there.
[[nodiscard]] const partitions::PartitionEntry& partitionOf(const Session& s, int disk, int partition,
                                                            std::string& fsName);

// The scan range exactly as the window takes it from a selected partition
// (`DISK PARTITION`) or logical drive (`--volume LETTER`), so both front
// ends scan the same sectors. `args` holds those two words.
[[nodiscard]] partitions::ScanStart scanStartFor(Session& s, const std::vector<std::string>& args,
                                                 storage::RecoveryMode mode, bool requireSupported);

// Removes "NAME VALUE" from `args` and returns VALUE; nullopt when NAME is
// not there; UsageError when it has no value.
[[nodiscard]] std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name);
// Removes "NAME" from `args`; true when it was there.
[[nodiscard]] bool takeFlag(std::vector<std::string>& args, std::string_view name);

}  // namespace dravel::cli
