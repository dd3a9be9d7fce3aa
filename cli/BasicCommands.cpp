// basic and save: a Basic Search of one partition or logical drive, printed
// or written below a destination.

#include <cstring>
#include <filesystem>
#include <ostream>

#include "BasicListing.h"
#include "Commands.h"
#include "DestinationMessages.h"
#include "FindPartitions.h"
#include "SaveCommand.h"
#include "basic/BasicSearch.h"
#include "common/Text.h"
#include "platform/SaveDestination.h"

namespace dravel::cli {

namespace {

// What the program says when a FAT partition's parameters can be neither
// computed nor found.
constexpr const char* kParamsNotFoundMessage =
    "Unable to calculate partition parameters.\n\nPlease select the partition from the list of Logical Drive or "
    "click on \xE2\x80\x98Search more Partitions\xE2\x80\x99 in case of deleted or missing Drives.";

// Turns the record's file system name into a kind, or Unknown when the name does not parse. It
// then builds a Basic Search over the record's sectors with the session's OEM code page. When
// create yields nothing, it throws a Failure naming the file system, so callers never receive a
// null search.
std::unique_ptr<basic::BasicSearch> basicSearchOf(const Session& s, const partitions::SelectionRecord& record) {
  const auto kind = parseFileSystemName(record.fileSystemName).value_or(FileSystemKind::Unknown);
  basic::ScanInput input{record.devicePath, kind, record.firstSector, record.endSector, s.oemCodePage};
  auto search = basic::BasicSearch::create(input);
  if (!search) throw Failure{"Basic Search does not read " + record.fileSystemName};
  return search;
}

}  // namespace

// Returns true only when the scan could not produce a result, which means the device was gone or
// the geometry was not found; each of those prints its message to err. Completed and Stopped both
// fall through to the unreadable-sector warning and return false, so a partial or damaged read
// still counts as a result.
bool reportOutcome(const basic::ScanOutcome& outcome, const partitions::SelectionRecord& record, std::ostream& err) {
  switch (outcome.end) {
    case ScanEnd::Completed:
    case ScanEnd::Stopped: break;
    case ScanEnd::DeviceUnavailable:
      err << "dravel-cli: " << record.devicePath << ": " << partitions::kDeviceGoneMessage << '\n';
      return true;
    case ScanEnd::NoGeometry:
      err << "dravel-cli: " << kParamsNotFoundMessage << '\n';
      // The detail line is printed only when the scan recorded one.
      if (!outcome.geometryProblem.empty()) err << "dravel-cli: " << outcome.geometryProblem << '\n';
      return true;
  }
  if (outcome.counters.unreadableSectors != 0) {
    err << "dravel-cli: warning: " << outcome.counters.unreadableSectors
        << " sectors could not be read and were passed over";
    // The warning names the first failing sector and the strerror text of its error code, but only
    // when such a first error was recorded.
    if (const auto& e = outcome.counters.firstError) {
      err << " (the first at sector " << e->sector << ": " << std::strerror(e->error) << ")";
    }
    err << '\n';
  }
  return false;
}

// Options are taken out of args before the count check, so exactly two positional words must
// remain: a disk and a partition, or --volume and a letter. A --stop-after of 0 is rejected as a
// value; when the option is absent, stopAfter stays 0 and goes to the context as is.
int commandBasic(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  std::uint64_t stopAfter = 0;
  if (const auto limit = takeOption(args, "--stop-after")) {
    const auto n = parseUnsigned(*limit);
    if (!n || *n == 0) throw UsageError{"--stop-after takes a positive number of blocks"};
    stopAfter = *n;
  }
  const auto logFile = takeOption(args, "--save-log");
  findPartitionsWhenAsked(s, args, err);
  if (args.size() != 2) throw UsageError{"basic takes a disk and a partition number, or --volume LETTER"};
  const auto start = scanStartFor(s, args, storage::RecoveryMode::Basic, true);
  const auto& record = start.record;
  auto search = basicSearchOf(s, record);
  ScanContext context({}, nullptr, stopAfter);
  basic::ScanProgress quiet;
  const auto outcome = search->run(context, quiet);
  const bool failed = reportOutcome(outcome, record, err);
  // A stopped scan is reported as partial but is not a failure: its tree is still printed and its
  // log can still be saved.
  if (outcome.stopped()) {
    err << "dravel-cli: scan stopped after " << context.blocksDone() << " blocks; the result is partial\n";
  }
  // The tree is printed even after a failure was reported above. Only then does the exit code
  // become 1, and a failed run never writes its log.
  printBasicResult(*search, out);
  if (failed) return 1;
  if (logFile) saveScanLog(s, *logFile, record, log::LogMode::Basic, *search);
  return 0;
}

// The first two words are the selection, the third is DEST and any further words are paths; with
// no paths the usage says everything is saved. For example, "save 0 1 D:\out Docs/a.txt" gives
// selection {"0","1"}, destination D:\out and paths {"Docs/a.txt"}, and "--volume E D:\out" works
// the same way. The destination is examined before the scan, so a bad destination fails without
// reading the disk.
int commandSave(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  auto onExists = results::ExistsChoice::Skip;
  if (const auto word = takeOption(args, "--on-exists")) {
    const auto choice = parseOnExists(*word);
    if (!choice) throw UsageError{"--on-exists takes overwrite, skip or rename"};
    onExists = *choice;
  }
  findPartitionsWhenAsked(s, args, err);
  if (args.size() < 3) throw UsageError{"save takes a disk and a partition number, or --volume LETTER, then DEST"};
  const std::vector<std::string> selection(args.begin(), args.begin() + 2);
  const std::filesystem::path destination = args[2];
  const std::vector<std::string> paths(args.begin() + 3, args.end());
  const auto start = scanStartFor(s, selection, storage::RecoveryMode::Basic, true);
  const auto& record = start.record;
  const auto verdict = platform::examineDestination(destination, record.devicePath);
  switch (verdict.problem) {
    case platform::DestinationProblem::Invalid:
      throw Failure{std::string(kInvalidDestinationMessage) + " (" + verdict.reason + ")"};
    case platform::DestinationProblem::OnSourceDrive: throw Failure{kSameDriveMessage};
    case platform::DestinationProblem::None: break;
  }
  auto search = basicSearchOf(s, record);
  ScanContext context;
  basic::ScanProgress quiet;
  const auto outcome = search->run(context, quiet);
  // Only the two ends in which nothing could be read abort here; Completed and Stopped both go on
  // to saving.
  if (outcome.end == ScanEnd::NoGeometry || outcome.end == ScanEnd::DeviceUnavailable) {
    (void)reportOutcome(outcome, record, err);
    throw Failure{"nothing was saved"};
  }
  try {
    return saveItems(*search, destination, paths, onExists, out, err);
  } catch (const std::invalid_argument& e) {
    throw Failure{std::string("no recovered file or folder at '") + e.what() + "'; nothing was saved"};
  }
}

}  // namespace dravel::cli
