// deep: a Deep Search of a whole disk, a partition or a logical drive,
// printed as the file systems it found and the recovered tree, and
// optionally written below a destination.

#include <filesystem>
#include <ostream>

#include "BasicListing.h"
#include "Cli.h"
#include "Commands.h"
#include "FindPartitions.h"
#include "DestinationMessages.h"
#include "SaveCommand.h"
#include "common/Text.h"
#include "deep/DeepFatSearch.h"
#include "deep/DeepNtfsSearch.h"
#include "partitions/DeepScanStart.h"
#include "platform/SaveDestination.h"

namespace dravel::cli {

namespace {

// The same words end a missing or unknown file system both when --as is read and when the range
// check refuses one, so the two refusals read alike.
constexpr const char* kSelectFileSystemMessage = "Select file system type for recovery of selected drive.";

// Options of deep, taken out of the arguments before the drive words are read from what remains;
// an empty range keeps the drive's own sectors, and a stopAfter of 0 means the option was not
// given, since takeDeepOptions refuses 0.
struct DeepOptions {
  FileSystemKind kind = FileSystemKind::Unknown;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
  std::uint64_t stopAfter = 0;
  std::optional<std::filesystem::path> destination;
  results::ExistsChoice onExists = results::ExistsChoice::Skip;
  std::optional<std::string> logFile;
};

// Parses one of the two --range values; any text that parseUnsigned refuses is a usage error that
// quotes that text.
std::uint64_t sectorArgument(const std::string& text) {
  const auto n = parseUnsigned(text);
  if (!n) throw UsageError{"--range takes two sector numbers, not '" + text + "'"};
  return *n;
}

// Removes each option it reads from args, so only the drive words stay for driveInput; --as is the
// only required option, and a name that parses but is Unknown is a Failure rather than a usage
// error.
DeepOptions takeDeepOptions(std::vector<std::string>& args) {
  DeepOptions options;
  const auto as = takeOption(args, "--as");
  if (!as) throw UsageError{"deep needs --as FAT16, FAT32 or NTFS"};
  const auto kind = parseFileSystemName(*as);
  if (!kind || *kind == FileSystemKind::Unknown) throw Failure{kSelectFileSystemMessage};
  options.kind = *kind;
  // --range takes two values, so it is found by hand rather than with takeOption; two words must
  // follow it, e.g. {"0","--range","100","200"} leaves {"0"} with range (100, 200).
  if (const auto it = std::find(args.begin(), args.end(), "--range"); it != args.end()) {
    if (args.end() - it < 3) throw UsageError{"--range takes FIRST and LAST"};
    options.range = std::pair(sectorArgument(*(it + 1)), sectorArgument(*(it + 2)));
    args.erase(it, it + 3);
  }
  // Zero is refused here, so a stopAfter of 0 in DeepOptions can only mean the option was absent.
  if (const auto limit = takeOption(args, "--stop-after")) {
    const auto n = parseUnsigned(*limit);
    if (!n || *n == 0) throw UsageError{"--stop-after takes a positive number of blocks"};
    options.stopAfter = *n;
  }
  if (const auto word = takeOption(args, "--on-exists")) {
    const auto choice = parseOnExists(*word);
    if (!choice) throw UsageError{"--on-exists takes overwrite, skip or rename"};
    options.onExists = *choice;
  }
  if (const auto dest = takeOption(args, "--save")) options.destination = *dest;
  if (const auto file = takeOption(args, "--save-log")) options.logFile = *file;
  return options;
}

// The drive item the arguments name, with the range its fields show before
// the user narrows them.
partitions::DeepRangeInput driveInput(const Session& s, const std::vector<std::string>& args) {
  partitions::DeepRangeInput input;
  // The listing is a pointer into the session, so the input must not outlive s.
  input.listing = &s.state;
  if (args.size() == 2 && args[0] == "--volume") {
    // Only the first character of the letter is used, upper-cased: "--volume e:" and "--volume e"
    // both look for "E:"; if several volumes match, the last one wins.
    const std::string letterColon = toUpperAscii(args[1].substr(0, 1)) + ":";
    for (const auto& v : s.state.volumes) {
      if (v.letterColon == letterColon) input.volume = v;
    }
    if (!input.volume) throw Failure{"drive " + letterColon + " is not listed (no such removable drive)"};
    input.kind = partitions::DeepDriveKind::Logical;
    input.maxSector = input.volume->totalSectors;
  } else if (args.size() == 2) {
    // A disk and a partition: both the allowed range and the offered range are the partition's own
    // bounds, e.g. 2048 to 206848.
    input.kind = partitions::DeepDriveKind::Partition;
    input.diskNumber = parseNumber(args[0], "disk number");
    std::string fsName;
    const auto& entry = partitionOf(s, input.diskNumber, parseNumber(args[1], "partition number"), fsName);
    input.partitionFirst = entry.firstSector;
    input.partitionEnd = entry.endSector;
    input.minSector = entry.firstSector;
    input.maxSector = entry.endSector;
  } else if (args.size() == 1) {
    // A whole disk reaches up to the medium's end; the first partition's start is noted only when
    // the disk table lists at least one partition.
    input.kind = partitions::DeepDriveKind::HardDisk;
    input.diskNumber = parseNumber(args[0], "disk number");
    input.maxSector = listedDisk(s, input.diskNumber).mediumEndSector();
    if (const auto* disk = s.table.disk(input.diskNumber); disk != nullptr && disk->partitionCount > 0)
      input.firstPartitionSector = disk->entries[0].firstSector;
  } else {
    throw UsageError{"deep takes a disk and optionally a partition number, or --volume LETTER"};
  }
  // The offered range starts as the whole allowed range; deepStartFor replaces it with --range
  // when one was given.
  input.startSector = input.minSector;
  input.endSector = input.maxSector;
  return input;
}

// Lets deepRangeAtScanStart judge the range and turns each refusal into the program's message for
// it.
partitions::DeepScanStart deepStartFor(const Session& s, const std::vector<std::string>& args,
                                       const DeepOptions& options) {
  auto input = driveInput(s, args);
  input.fileSystem = options.kind;
  if (options.range) {
    input.startSector = options.range->first;
    input.endSector = options.range->second;
  }
  auto start = partitions::deepRangeAtScanStart(input);
  if (start) return *start;
  switch (start.error()) {
    case partitions::DeepRangeRefusal::EndSectorNotAfterStart: throw Failure{std::string(partitions::kEndSectorMessage)};
    case partitions::DeepRangeRefusal::UnknownFileSystem: throw Failure{kSelectFileSystemMessage};
    case partitions::DeepRangeRefusal::DeviceGone: throw Failure{std::string(partitions::kDeviceGoneMessage)};
  }
  // Reached only for a refusal value outside the three cases handled above.
  throw Failure{"no scan range"};
}

// Runs before the scan, so an invalid destination or one on the scanned drive fails without
// scanning.
void checkDestination(const std::filesystem::path& destination, const std::string& devicePath) {
  switch (platform::checkDestination(destination, devicePath)) {
    case platform::DestinationProblem::Invalid: throw Failure{std::string(kInvalidDestinationMessage)};
    case platform::DestinationProblem::OnSourceDrive: throw Failure{std::string(kSameDriveMessage)};
    case platform::DestinationProblem::None: break;
  }
}

}  // namespace

// Only the FAT and NTFS deep searches print fs lines: sector, sectors per cluster, cluster 0
// start, kind and source, with the sector shown as 0 when the geometry was inferred rather than
// read from a boot sector.
void printFileSystems(basic::BasicSearch& search, std::ostream& out) {
  if (const auto* fat = dynamic_cast<const deep::DeepFatSearch*>(&search)) {
    for (const auto& found : fat->fileSystems()) {
      const auto& g = found.geometry;
      const bool boot = found.source == deep::GeometrySource::BootSector;
      out << "fs\t" << (boot ? g.sector : 0) << '\t' << g.spc << '\t' << g.cluster0Start << '\t'
          << fileSystemName(g.kind) << '\t' << (boot ? "boot" : "inferred") << '\n';
    }
  } else if (const auto* ntfs = dynamic_cast<const deep::DeepNtfsSearch*>(&search)) {
    // An NTFS search has one geometry, so it prints one line whose sector column is always 0,
    // marked "assumed" unless it was inferred.
    const auto& record = ntfs->partition();
    const bool inferred = ntfs->geometrySource() == deep::NtfsGeometrySource::Inferred;
    out << "fs\t0\t" << record.spc << '\t' << record.cluster0Start << "\tNTFS\t" << (inferred ? "inferred" : "assumed")
        << '\n';
  }
}

int commandDeep(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // Options are removed first, then --find-partitions, so the partition number in args can name a
  // partition the search just added.
  const DeepOptions options = takeDeepOptions(args);
  findPartitionsWhenAsked(s, args, err);
  const auto start = deepStartFor(s, args, options);
  const auto& record = start.start.record;
  if (options.destination) checkDestination(*options.destination, record.devicePath);

  deep::DeepInput input;
  input.scan = {record.devicePath, options.kind, record.firstSector, record.endSector, s.oemCodePage};
  input.fallbackBase = start.ntfsFallbackBase;
  auto search = deep::createDeepSearch(input);
  // Only the block limit is set; the context counts the blocks done, which the stop message
  // reports.
  ScanContext context({}, nullptr, options.stopAfter);
  basic::ScanProgress quiet;
  const auto outcome = search->run(context, quiet);
  const bool failed = reportOutcome(outcome, record, err);
  if (outcome.stopped()) {
    err << "dravel-cli: scan stopped after " << context.blocksDone() << " blocks; the result is partial\n";
  }
  // The result prints even when the scan failed or stopped, so a partial tree is still shown.
  printFileSystems(*search, out);
  printBasicResult(*search, out);
  // A failed scan writes neither the log nor any files.
  if (failed) return kExitFailure;
  if (options.logFile) saveScanLog(s, *options.logFile, start.start.record, log::LogMode::Deep, *search);
  if (!options.destination) return kExitOk;
  // An empty path list saves every recovered item.
  return saveItems(*search, *options.destination, {}, options.onExists, out, err);
}

}  // namespace dravel::cli
