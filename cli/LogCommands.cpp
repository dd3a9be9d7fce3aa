// Recovery logs on the command line: written after a basic or deep scan
// (--save-log), loaded and printed as the scan printed them (log show),
// and described (log info).

#include <cstring>
#include <ostream>

#include "BasicListing.h"
#include "DestinationMessages.h"
#include "SaveCommand.h"
#include "Cli.h"
#include "Commands.h"
#include "common/Text.h"
#include "log/LogFile.h"
#include "log/LogLoad.h"
#include "log/LogResult.h"
#include "log/LogTexts.h"
#include "platform/SaveDestination.h"

namespace dravel::cli {

namespace {

// The command line answers every question of a load with yes, and says so.
class YesAnswers final : public log::LoadQuestions {
 public:
  // The stream is held by reference and must outlive the answers.
  explicit YesAnswers(std::ostream& err) : m_err(err) {}
  bool acceptLetter(const std::string& logged, const std::string& found) override {
    m_err << "dravel-cli: note: the log's drive " << logged << " is read as " << found << '\n';
    return true;
  }
  bool acceptDiskNumber(const std::string& logged, const std::string& found) override {
    m_err << "dravel-cli: note: the log's disk " << logged << " is read as disk " << found << '\n';
    return true;
  }
  // There is no window whose mode could switch, so any logged mode is accepted.
  bool switchMode(log::LogMode /*logged*/) override { return true; }

 private:
  std::ostream& m_err;
};

std::vector<std::byte> logBytes(const std::string& file) {
  auto bytes = log::readLogFile(file);
  // A read error is reported with the system's text for the returned error code.
  if (!bytes) throw Failure{file + ": " + std::strerror(bytes.error())};
  return std::move(bytes.value());
}

// Every path throws: Declined, SwitchMode and any other problem fall through to "not loaded", and
// only NotALog and Damaged add the byte offset and detail.
[[noreturn]] void loadFailed(const std::string& file, const log::LoadOutcome& outcome) {
  const auto where = [&] {
    return "\ndravel-cli: " + file + ": the log stops making sense at byte " + std::to_string(outcome.offset) + " (" +
           outcome.detail + ")";
  };
  switch (outcome.problem) {
    case log::LoadProblem::CannotOpen: throw Failure{file + ": " + std::strerror(outcome.error)};
    case log::LoadProblem::NotALog: throw Failure{log::texts::kNotALog + where()};
    case log::LoadProblem::Damaged: throw Failure{log::texts::kDamaged + where()};
    case log::LoadProblem::MediaMoved: throw Failure{log::texts::kMediaMoved};
    case log::LoadProblem::NotSearchable:
      throw Failure{file + ": the log's file system is not one a search reads"};
    case log::LoadProblem::Declined:
    case log::LoadProblem::SwitchMode: break;
  }
  throw Failure{file + ": not loaded"};
}

std::unique_ptr<basic::BasicSearch> loadForCommand(Session& s, const std::string& file, std::ostream& err) {
  const auto bytes = logBytes(file);
  // The view points into bytes, which stays alive until loadLogBytes has returned.
  const ByteView view(std::span(bytes.data(), bytes.size()));
  log::LoadInput input;
  input.path = file;
  // Whichever mode it was saved in: there is no window to switch.
  if (const auto header = log::readLogHeader(view)) input.windowMode = static_cast<log::LogMode>(header->mode);
  // The session's current descriptors let the load find the logged drive among those listed now; a
  // mismatch is settled by YesAnswers.
  input.physicalDescriptors = s.state.physicalDescriptors;
  input.logicalDescriptors = s.state.logicalDescriptors;
  input.oemCodePage = s.oemCodePage;
  YesAnswers answers(err);
  auto outcome = log::loadLogBytes(view, input, answers);
  if (!outcome.ok) loadFailed(file, outcome);
  // Ownership of the loaded search passes to the caller.
  return std::move(outcome.loaded.search);
}

int logShow(Session& s, const std::string& file, std::ostream& out, std::ostream& err) {
  const auto search = loadForCommand(s, file, err);
  // The same printing as deep, so the output matches what the scan printed.
  printFileSystems(*search, out);
  printBasicResult(*search, out);
  return kExitOk;
}

// As save does after its scan: the items at `paths` (none: everything).
int logSave(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  auto onExists = results::ExistsChoice::Skip;
  // --on-exists is removed first, so it may stand anywhere; args[0] is still "save", so "save
  // f.log out a/b" gives FILE f.log, DEST out and paths {"a/b"}.
  if (const auto word = takeOption(args, "--on-exists")) {
    const auto choice = parseOnExists(*word);
    if (!choice) throw UsageError{"--on-exists takes overwrite, skip or rename"};
    onExists = *choice;
  }
  if (args.size() < 3) throw UsageError{"log save takes FILE DEST [PATH]..."};
  const std::filesystem::path destination = args[2];
  const std::vector<std::string> paths(args.begin() + 3, args.end());
  // The log is loaded before the destination is checked, because the source device path comes from
  // the loaded search.
  const auto search = loadForCommand(s, args[1], err);
  switch (platform::checkDestination(destination, search->sourceDevicePath())) {
    case platform::DestinationProblem::Invalid: throw Failure{kInvalidDestinationMessage};
    case platform::DestinationProblem::OnSourceDrive: throw Failure{kSameDriveMessage};
    case platform::DestinationProblem::None: break;
  }
  try {
    return saveItems(*search, destination, paths, onExists, out, err);
  } catch (const std::invalid_argument& e) {
    // The exception's text is quoted as the path that named no recovered item.
    throw Failure{std::string("no recovered file or folder at '") + e.what() + "'; nothing was saved"};
  }
}

void printGeometry(std::ostream& out, const char* prefix, const log::LogGeometry& g) {
  // All twelve fields print whatever the file system; the prefix "Working" gives names such as
  // "WorkingSPC".
  const std::pair<const char*, std::uint64_t> fields[] = {
      {"SPF", g.spf},
      {"SPC", g.spc},
      {"RootSec", g.rootSec},
      {"RootStartSec", g.rootStartSec},
      {"ReserveSecStart", g.reserveSecStart},
      {"Cluster0Start", g.cluster0Start},
      {"firstFAT", g.firstFat},
      {"secondFAT", g.secondFat},
      {"MFTStart", g.mftStart},
      {"MFTMirrorStart", g.mftMirrorStart},
      {"SectorsPerFileRecord", g.sectorsPerFileRecord},
      {"SectorsPerIndexBlock", g.sectorsPerIndexBlock},
  };
  for (const auto& [name, value] : fields) out << prefix << name << '\t' << value << '\n';
}

int logInfo(const std::string& file, std::ostream& out) {
  const auto bytes = logBytes(file);
  // Reads the log without loading it, so no drive is matched and no question is asked.
  auto read = log::readRecoveryLog(ByteView(std::span(bytes.data(), bytes.size())));
  if (read.failure) {
    log::LoadOutcome outcome;
    // A bad marker reads as not a log and any other failure as damage; loadFailed then words it as
    // log show would.
    outcome.problem = read.failure->kind == log::LogFailure::Kind::BadMarker ? log::LoadProblem::NotALog
                                                                             : log::LoadProblem::Damaged;
    outcome.offset = read.failure->offset;
    outcome.detail = read.failure->what;
    loadFailed(file, outcome);
  }
  const auto& l = read.log;
  out << "DriveKind\t" << l.header.driveKind << '\n'
      << "Marker\t" << l.header.marker << '\n'
      << "DiskModel\t" << l.header.diskModel << '\n'
      << "Mode\t" << l.header.mode << '\n'
      << "Identity\t" << l.identity.tag << '\n';
  switch (l.identity.form) {
    case log::DriveIdentity::Form::Physical:
      out << "DiskDescriptor\t" << l.identity.diskDescriptor << '\n'
          << "IdentityDiskNumber\t" << l.identity.diskNumber << '\n';
      break;
    case log::DriveIdentity::Form::Logical:
      out << "DevicePath\t" << l.identity.devicePath << '\n'
          << "DriveTotalSectors\t" << l.identity.totalSectors << '\n';
      break;
    case log::DriveIdentity::Form::Other: break;
  }
  const auto& p = l.search;
  out << "DiskNumber\t" << p.diskNumber << '\n'
      << "FileSystem\t" << p.fileSystem << '\n'
      << "SearchMode\t" << p.modeName << '\n'
      << "FirstSector\t" << p.firstSector << '\n'
      << "LastSector\t" << p.lastSector << '\n'
      << "PartitionFirstSector\t" << p.partitionFirstSector << '\n'
      << "TotalSectors\t" << p.diskTotalSectors << '\n';
  printGeometry(out, "", p.partition);
  printGeometry(out, "Working", p.working);
  out << "WorkingFileSystem\t" << p.workingFileSystem << '\n'
      << "FileSystems\t" << l.fileSystems.size() << '\n'
      << "Folders\t" << l.folderCount << '\n'
      << "NtfsRows\t" << l.ntfsRows.size() << '\n'
      << "DrivePartitions\t" << l.drivePartitions.size() << '\n';
  return kExitOk;
}

}  // namespace

void saveScanLog(const Session& s, const std::string& file, const partitions::SelectionRecord& record,
                 log::LogMode mode, basic::BasicSearch& search) {
  // The subject is built from the selected record, the mode, the search and the session's disk
  // table, then captured with the search and written out as one string.
  const auto subject = log::subjectFor(record, mode, search, s.state.physicalDescriptors, s.table);
  const std::string bytes = log::writeRecoveryLog(log::captureLog(subject, search));
  if (const int error = log::writeLogFile(file, bytes); error != 0) {
    throw Failure{file + ": the log could not be written: " + std::strerror(error)};
  }
}

int commandLog(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // save is checked first because it takes a variable number of arguments; show and info take
  // exactly two.
  if (!args.empty() && args[0] == "save") return logSave(s, std::move(args), out, err);
  if (args.size() != 2) throw UsageError{"log takes show FILE, info FILE or save FILE DEST [PATH]..."};
  if (args[0] == "show") return logShow(s, args[1], out, err);
  if (args[0] == "info") return logInfo(args[1], out);
  throw UsageError{"log takes show FILE, info FILE or save FILE DEST [PATH]..."};
}

}  // namespace dravel::cli
