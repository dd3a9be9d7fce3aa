// basic and save: a Basic Search of one partition or logical drive, printed
// or written below a destination.

#include <filesystem>
#include <ostream>

#include "BasicListing.h"
#include "Commands.h"
#include "FindPartitions.h"
#include "SaveCommand.h"
#include "basic/BasicSearch.h"
#include "common/Text.h"
#include "platform/SaveDestination.h"

namespace dravel::cli {

namespace {

// The program's refusals of a destination, word for word.
constexpr const char* kInvalidDestinationMessage =
    "Invalid destination path. Please provide a valid location path to save the recovered data.";
constexpr const char* kSameDriveMessage =
    "Please select only different drive to save the recovered data. Saving data in same drive/volume (from which "
    "you are trying to recover data) may cause overwriting and your data may be lost forever. ";

}  // namespace

int commandBasic(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  std::uint64_t stopAfter = 0;
  if (const auto limit = takeOption(args, "--stop-after")) {
    const auto n = parseUnsigned(*limit);
    if (!n || *n == 0) throw UsageError{"--stop-after takes a positive number of blocks"};
    stopAfter = *n;
  }
  findPartitionsWhenAsked(s, args, err);
  if (args.size() != 2) throw UsageError{"basic takes a disk and a partition number, or --volume LETTER"};
  const auto start = scanStartFor(s, args, storage::RecoveryMode::Basic, true);
  const auto& record = start.record;
  basic::ScanInput input{record.devicePath, record.fileSystemName, record.firstSector, record.endSector};
  auto search = basic::BasicSearch::create(input);
  if (!search) throw Failure{"Basic Search does not read " + record.fileSystemName};
  basic::ScanControl control(nullptr, stopAfter);
  basic::ScanProgress quiet;
  const auto outcome = search->run(control, quiet);
  if (!outcome.message.empty()) err << "dravel-cli: " << outcome.message << '\n';
  if (outcome.stopped) {
    err << "dravel-cli: scan stopped after " << control.blocksDone() << " blocks; the result is partial\n";
  }
  printBasicResult(*search, out);
  return outcome.message.empty() ? 0 : 1;
}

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
  switch (platform::checkDestination(destination, record.devicePath)) {
    case platform::DestinationProblem::Invalid: throw Failure{kInvalidDestinationMessage};
    case platform::DestinationProblem::OnSourceDrive: throw Failure{kSameDriveMessage};
    case platform::DestinationProblem::None: break;
  }
  basic::ScanInput input{record.devicePath, record.fileSystemName, record.firstSector, record.endSector};
  auto search = basic::BasicSearch::create(input);
  if (!search) throw Failure{"Basic Search does not read " + record.fileSystemName};
  basic::ScanControl control;
  basic::ScanProgress quiet;
  const auto outcome = search->run(control, quiet);
  if (!outcome.message.empty()) throw Failure{outcome.message};
  try {
    return saveItems(*search, destination, paths, onExists, out, err);
  } catch (const std::invalid_argument& e) {
    throw Failure{std::string("no recovered file or folder at '") + e.what() + "'; nothing was saved"};
  }
}

}  // namespace dravel::cli
