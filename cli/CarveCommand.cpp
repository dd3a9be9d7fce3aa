// carve: the Signature (Video, Photo) Search of a disk, partition or logical
// drive, every found file written below a destination, one line each.

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "BasicListing.h"
#include "Cli.h"
#include "Commands.h"
#include "DestinationMessages.h"
#include "common/Text.h"
#include "platform/SaveDestination.h"
#include "signature/CarveEngine.h"
#include "signature/SearchDatabases.h"

namespace dravel::cli {

namespace {

using signature::CarvedFile;
using signature::CarvePass;

// The disk and the sectors a selection covers (last inclusive).
struct CarveTarget {
  std::string devicePath;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// Accepts three selection shapes: "--volume LETTER" gives the volume's sectors on its disk, "DISK"
// alone gives the whole medium, and "DISK PARTITION" gives the partition's sectors. The source
// ends are exclusive, so each shape first checks that the span is not empty and then subtracts
// one. For example, a partition with firstSector 2048 and endSector 4096 gives first 2048 and last
// 4095.
CarveTarget targetOf(Session& s, const std::vector<std::string>& selection) {
  if (selection.size() == 2 && selection[0] == "--volume") {
    // Only the first character is used, upper-cased, so "e", "e:" and "E:" all become "E:".
    const std::string letterColon = toUpperAscii(selection[1].substr(0, 1)) + ":";
    for (const auto& v : s.state.volumes) {
      // Volumes with the wrong letter or an empty span are passed over. If no listed volume
      // matches, the loop ends in the Failure below.
      if (v.letterColon != letterColon || v.diskEndSector <= v.diskFirstSector) continue;
      return {listedDisk(s, v.diskNumber).devicePath(), v.diskFirstSector, v.diskEndSector - 1};
    }
    throw Failure{"drive " + letterColon + " is not listed (no such removable drive)"};
  }
  const int diskNumber = parseNumber(selection.at(0), "disk number");
  const auto& disk = listedDisk(s, diskNumber);
  if (selection.size() == 1) {
    if (disk.mediumEndSector() == 0) throw Failure{"disk " + selection[0] + " has no sectors"};
    return {disk.devicePath(), 0, disk.mediumEndSector() - 1};
  }
  std::string fsName;
  const auto& entry = partitionOf(s, diskNumber, parseNumber(selection[1], "partition number"), fsName);
  if (entry.endSector <= entry.firstSector) throw Failure{"the partition has no sectors"};
  return {disk.devicePath(), entry.firstSector, entry.endSector - 1};
}

// Removes "--range FIRST LAST" from `args`.
std::optional<std::pair<std::uint64_t, std::uint64_t>> takeRange(std::vector<std::string>& args) {
  // Only the first --range is taken, and it must be followed by two words. The three words are
  // erased before the parse check, and the two sector numbers are not compared here; narrow does
  // that.
  const auto it = std::find(args.begin(), args.end(), "--range");
  if (it == args.end()) return std::nullopt;
  if (args.end() - it < 3) throw UsageError{"--range needs FIRST and LAST"};
  const auto first = parseUnsigned(*(it + 1));
  const auto last = parseUnsigned(*(it + 2));
  args.erase(it, it + 3);
  if (!first || !last) throw UsageError{"--range takes two sector numbers"};
  return std::pair{*first, *last};
}

// The range counts from the selection's own first sector.
void narrow(CarveTarget& target, std::uint64_t first, std::uint64_t last) {
  // FIRST and LAST are offsets from the selection's first sector, and LAST is clipped to the
  // selection's end. For example, with a selection of 2048..4095 the span is 2047: "--range 100
  // 500" gives 2148..2548, and "--range 100 9000" gives 2148..4095. A FIRST equal to the span
  // leaves a single sector, while FIRST equal to LAST is rejected.
  if (last <= first) throw Failure{std::string(partitions::kEndSectorMessage)};
  const std::uint64_t span = target.last - target.first;
  if (first > span) throw Failure{"--range starts beyond the selection"};
  target.first += first;
  target.last = target.first + std::min(last - first, span - first);
}

// Without --types every known key is chosen. Otherwise the words are split on commas, trimmed and
// upper-cased, and empty ones are skipped, so "jpg, png,," gives {JPG, PNG}, and a repeated type
// counts once in the set. An unknown word throws a usage error that lists every known key.
std::set<std::string> chosenTypes(const signature::SearchDatabases& databases, const std::optional<std::string>& list) {
  const auto known = databases.allKeys();
  if (!list) return known;
  std::set<std::string> chosen;
  std::stringstream words(*list);
  for (std::string word; std::getline(words, word, ',');) {
    word = toUpperAscii(trim(word));
    if (word.empty()) continue;
    if (!known.contains(word)) {
      std::string names;
      for (const auto& k : known) names += (names.empty() ? "" : ",") + k;
      throw UsageError{"unknown type '" + word + "' (known: " + names + ")"};
    }
    chosen.insert(word);
  }
  // For example, "--types ,," names no type at all.
  if (chosen.empty()) throw UsageError{"--types names no type"};
  return chosen;
}

class PrintingObserver final : public signature::CarveObserver {
 public:
  explicit PrintingObserver(std::ostream& out) : m_out(out) {}
  // Called once per carved file during the search, so lines appear as files are found rather than
  // at the end.
  void fileCarved(const CarvedFile& file) override {
    // Extensions come from the signature database, a file we do not trust.
    m_out << (file.pass == CarvePass::General ? "General" : "Thorough") << '\t' << escapeField(file.extension) << '\t'
          << escapeField(file.name) << '\t' << file.firstSector << '\t' << file.length << '\t'
          << signature::verdictName(file.verdict) << '\t' << escapeField(file.relativePath) << '\n';
  }

 private:
  std::ostream& m_out;
};

}  // namespace

int commandCarve(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // Flags and options are taken out first so that only positional words remain in args. --photo or
  // --video overrides the session mode; without either flag, a Photo mode gives photo, a Video
  // mode gives video, and anything else gives the Signature databases.
  const bool thorough = takeFlag(args, "--thorough");
  const bool videoFlag = takeFlag(args, "--video");
  const bool photoFlag = takeFlag(args, "--photo");
  if (videoFlag && photoFlag) throw UsageError{"carve takes --video or --photo, not both"};
  const bool photo = photoFlag || (!videoFlag && s.mode == storage::RecoveryMode::Photo);
  const bool video = !photo && (videoFlag || s.mode == storage::RecoveryMode::Video);
  const bool trim = takeFlag(args, "--trim");
  const auto types = takeOption(args, "--types");
  const auto range = takeRange(args);
  const bool volume = !args.empty() && args[0] == "--volume";
  // The volume form needs exactly "--volume LETTER DEST". The disk form needs "DISK DEST" or "DISK
  // PARTITION DEST".
  if ((volume && args.size() != 3) || (!volume && args.size() != 2 && args.size() != 3))
    throw UsageError{"carve takes DISK [PARTITION] DEST, or --volume LETTER DEST"};
  // The last word is always DEST, and everything before it is the selection.
  CarveTarget target = targetOf(s, std::vector<std::string>(args.begin(), args.end() - 1));
  if (range) narrow(target, range->first, range->second);
  const std::filesystem::path destination = args.back();
  // The destination is checked against the source device only after the range has been narrowed
  // and before any database is read.
  switch (platform::checkDestination(destination, target.devicePath)) {
    case platform::DestinationProblem::Invalid: throw Failure{kInvalidDestinationMessage};
    case platform::DestinationProblem::OnSourceDrive: throw Failure{kSameDriveMessage};
    case platform::DestinationProblem::None: break;
  }

  const auto pair = photo   ? signature::photoDatabases()
                    : video ? signature::videoDatabases()
                            : signature::signatureDatabases();
  const auto databases = signature::SearchDatabases::read(signature::databaseFolder(), pair);
  if (!databases) throw Failure{signature::databaseErrorMessage(databases.error())};
  // The types are validated against the databases of the chosen search kind, so a type known only
  // to another kind is rejected.
  const auto chosen = chosenTypes(*databases, types);

  signature::CarveRequest request;
  request.open = signature::deviceOpener(target.devicePath);
  request.firstSector = target.first;
  request.lastSector = target.last;
  request.destination = destination;
  // Photo takes its whole settings; the other kinds set only the search name. trim is set
  // afterwards so that it holds for every kind.
  if (photo)
    request.settings = signature::photoSearchSettings();
  else
    request.settings.searchName = video ? "Video" : "Signature";
  request.settings.trim = trim;
  const auto general = signature::loadRecords(databases->general, chosen);
  std::function<signature::RecordList()> second;
  // The Thorough records are loaded only when --thorough is given; otherwise `second` stays empty.
  // The lambda captures databases and chosen by reference, and both outlive carveSearch.
  if (thorough) second = [&] { return signature::loadRecords(databases->thorough, chosen); };
  PrintingObserver printer(out);
  ScanContext context;
  const auto outcome = signature::carveSearch(request, general, second, printer, context);

  err << "dravel-cli: carved " << outcome.generalFiles + outcome.thoroughFiles << " files (" << outcome.generalFiles
      << " General, " << outcome.thoroughFiles << " Thorough)\n";
  // Unreadable sectors are searched as zeros and only noted, so they do not change the exit code.
  if (outcome.counters.unreadableSectors != 0)
    err << "dravel-cli: note: " << outcome.counters.unreadableSectors << " sectors could not be read (searched as zeros)\n";
  // The destination error is checked before the device loss, so its message is the one printed
  // when both happen.
  if (outcome.destinationError) {
    err << "dravel-cli: " << kDestinationFullMessage << '\n';
    return kExitFailure;
  }
  if (outcome.end == ScanEnd::DeviceUnavailable) {
    err << "dravel-cli: " << partitions::kDeviceGoneMessage << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace dravel::cli
