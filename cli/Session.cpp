/*
 * Gives every command its shared helpers: it reads disk and partition numbers, and finds a disk
 * and its partition in the session's listing and disk table. It also builds the scan range from
 * the command's words and removes options from argument lists. Badly formed words throw
 * UsageError. Things that are well formed but not present throw Failure, whose message names the
 * disk, partition or drive.
 */
#include "Session.h"

#include <algorithm>

#include "common/Text.h"
#include "partitions/PartitionWalk.h"
#include "storage/InfoPanels.h"

namespace dravel::cli {

int parseNumber(const std::string& text, const char* what) {
  std::string_view digits = text;
  // The prefix is matched regardless of case, so "disk12", "DISK12" and "12" all give 12.
  if (startsWithNoCase(digits, "Disk")) digits.remove_prefix(4);
  const auto n = parseUnsigned(digits);
  // The million bound keeps the static_cast to int in range.
  if (!n || *n > 1000000) throw UsageError{std::string("bad ") + what + " '" + text + "'"};
  return static_cast<int>(*n);
}

// The first record with that number is returned; the Failure message names the number.
const storage::PhysicalDriveRecord& listedDisk(const Session& s, int number) {
  for (const auto& d : s.state.disks) {
    if (d.diskNumber == number) return d;
  }
  throw Failure{strprintf("disk %d is not listed (no such removable disk)", number)};
}

// The disk is checked first, so an unlisted disk gets the "not listed" message rather than "has no
// partition". Partitions are numbered from 1: partition 1 reads index 0.
const partitions::PartitionEntry& partitionOf(const Session& s, int disk, int partition, std::string& fsName) {
  (void)listedDisk(s, disk);
  const auto* entry = s.table.disk(disk);
  if (entry == nullptr || partition < 1 || partition > entry->partitionCount) {
    throw Failure{strprintf("disk %d has no partition %d", disk, partition)};
  }
  fsName = entry->fileSystemNames[static_cast<std::size_t>(partition - 1)];
  return entry->entries[static_cast<std::size_t>(partition - 1)];
}

partitions::ScanStart scanStartFor(Session& s, const std::vector<std::string>& args, storage::RecoveryMode mode,
                                   bool requireSupported) {
  partitions::ScanStartInput input;
  input.listing = &s.state;
  input.mode = mode;
  input.requireSupportedFileSystem = requireSupported;
  std::string what;
  if (args.size() == 2 && args[0] == "--volume") {
    // Only the first character is used and upper-cased: "e", "e:" and "E:\\" all give "E:". An
    // empty word gives ":", which matches no volume.
    const std::string letterColon = toUpperAscii(args[1].substr(0, 1)) + ":";
    // There is no break, so if two listed volumes share a letter the last one is used.
    for (const auto& v : s.state.volumes) {
      if (v.letterColon != letterColon) continue;
      input.driveKind = std::string(partitions::drive_kind::kLogical);
      input.volume = v;
    }
    if (!input.volume) throw Failure{"drive " + letterColon + " is not listed (no such removable drive)"};
    what = "drive " + letterColon;
  } else if (args.size() == 2) {
    // Any other two words are read as DISK PARTITION.
    const int disk = parseNumber(args[0], "disk number");
    const int partition = parseNumber(args[1], "partition number");
    std::string fsName;
    const auto& entry = partitionOf(s, disk, partition, fsName);
    input.driveKind = std::string(partitions::drive_kind::kPartition);
    input.diskNumber = disk;
    input.partitionFirst = entry.firstSector;
    input.partitionEnd = entry.endSector;
    input.fileSystemName = fsName;
    what = strprintf("disk %d partition %d", disk, partition);
  } else {
    throw UsageError{"expected a disk and a partition number, or --volume LETTER"};
  }
  // Each refusal becomes a Failure prefixed with what was selected, e.g. "disk 1 partition 2: …".
  auto start = partitions::selectionAtScanStart(input);
  if (start) return *start;
  switch (start.error()) {
    case partitions::ScanStartRefusal::EndSectorNotAfterStart:
      throw Failure{what + ": " + std::string(partitions::kEndSectorMessage)};
    case partitions::ScanStartRefusal::UnsupportedFileSystem:
      throw Failure{what + ": " + std::string(partitions::kBasicSearchAdvice)};
    case partitions::ScanStartRefusal::DeviceGone:
      throw Failure{what + ": " + std::string(partitions::kDeviceGoneMessage)};
  }
  // Reached only for a refusal value the switch does not name.
  throw Failure{what + ": no scan range"};
}

// Only the first occurrence is removed, together with the word after it, even if that word looks
// like an option. Example: {"--to", "x", "3"} gives "x" and leaves {"3"}.
std::optional<std::string> takeOption(std::vector<std::string>& args, std::string_view name) {
  const auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return std::nullopt;
  if (it + 1 == args.end()) throw UsageError{std::string(name) + " needs a value"};
  std::string value = *(it + 1);
  args.erase(it, it + 2);
  return value;
}

// Removes only the first occurrence; a repeated flag leaves the rest in `args`.
bool takeFlag(std::vector<std::string>& args, std::string_view name) {
  const auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

}  // namespace dravel::cli
