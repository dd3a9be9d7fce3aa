// Writing a save plan below the destination: folders first, then each file
// through the result's content writer, with the file-exists answers, Stop,
// Skip and a full destination.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_set>

#include "OutputFile.h"
#include "SaveFolders.h"
#include "SaveJob.h"
#include "common/Text.h"

namespace dravel::results {

namespace fs = std::filesystem;

namespace {

// New names for existing targets count from here.
constexpr std::uint64_t kFirstRunningNumber = 1;

// Nothing stands at `path` (a link counts). A name that cannot even be
// looked at counts as free: writing it then fails and says why.
bool lstatFree(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0;
}

// The first numbered name from `runningNumber` on that `isFree` accepts;
// the number is kept. Ends: a folder holds finitely many names.
template <typename IsFree>
std::string firstFreeName(const std::string& name, std::uint64_t& runningNumber, const IsFree& isFree) {
  for (std::uint64_t n = runningNumber;; ++n) {
    std::string candidate = numberedName(name, n, true);
    if (isFree(candidate) || n == UINT64_MAX) {
      runningNumber = n;
      return candidate;
    }
  }
}

// A file or folder of the destination by what it is, not by its name: on a
// file system that folds case or normalises names, two names can be one.
struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

struct IdentityHash {
  std::size_t operator()(const Identity& id) const {
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(id.inode) * 31 + static_cast<std::uint64_t>(id.device));
  }
};

std::string joinPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Where one file goes: a folder and a name in it.
struct Target {
  int folder = -1;
  std::string name;
  bool replace = false;
  UniqueFd ownFolder;  // a renamed target's folder elsewhere
  std::string shown;   // its path in messages: below the destination, or the path the user typed
};

class SaveRun {
 public:
  SaveRun(RecoveredResult& result, const SavePlan& plan, const fs::path& destination, SaveControl& control,
          SaveProgress& progress)
      : m_result(result), m_plan(plan), m_destination(destination), m_control(control), m_progress(progress) {}

  SaveSummary run() {
    auto folders = SaveFolders::openDestination(m_destination);
    if (!folders) {
      failed(m_destination.string(), folders.error());
      m_summary.aborted = true;
      return m_summary;
    }
    m_folders = &folders.value();
    placeFolders();
    makeFolders();
    for (const PlannedFile& file : m_plan.files) {
      if (m_summary.aborted || stopRequested()) break;
      saveFile(file);
      totals();
    }
    if (stopRequested()) m_summary.aborted = true;
    return m_summary;
  }

 private:
  [[nodiscard]] bool stopRequested() const { return m_control.abort.stop_requested(); }

  void totals() {
    m_progress.totals(m_summary.filesWritten, m_plan.files.size(), m_summary.foldersCreated, m_plan.folders.size());
  }

  void failed(const std::string& path, int error) {
    if (isDestinationFull(error)) {
      m_summary.diskFull = true;
      m_summary.aborted = true;
    }
    m_summary.failures.push_back(path + ": " + std::strerror(error));
  }

  void note(const std::string& path, const std::string& what) { m_summary.notes.push_back(path + ": " + what); }

  // This save made or filled what stands at `name` in `folder` (or at the folder itself).
  void remember(int folder, const char* name) {
    struct stat info {};
    const int result = name == nullptr ? ::fstat(folder, &info) : ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW);
    if (result == 0) m_ours.insert({info.st_dev, info.st_ino});
  }

  // Where each planned folder goes; a folder too deep for the destination's
  // paths goes higher up, and each place that takes such folders is told once.
  void placeFolders() {
    m_outputOf.reserve(m_plan.folders.size());
    std::map<std::size_t, std::uint64_t> movedInto;  // output folder → folders moved into it
    for (const PlannedFolder& folder : m_plan.folders) {
      const std::size_t parent = folder.parent < m_outputOf.size() ? m_outputOf[folder.parent] : kDestinationFolder;
      const auto placed = m_folders->place(parent, folder.name);
      m_outputOf.push_back(placed.folder);
      if (!placed.moved) continue;
      ++m_summary.foldersMoved;
      ++movedInto[m_folders->parentOf(placed.folder)];
    }
    for (const auto& [into, count] : movedInto) {
      const std::string path = into == kDestinationFolder ? "." : m_folders->path(into);
      note(path, strprintf("%llu folders nested too deep for the destination's paths were saved here, "
                           "beside one another instead of inside their parents",
                           static_cast<unsigned long long>(count)));
    }
  }

  void makeFolders() {
    for (std::size_t i = 0; i < m_plan.folders.size(); ++i) {
      if (m_summary.aborted || stopRequested()) return;
      if (const auto made = m_folders->folder(m_outputOf[i]); made) {
        ++m_summary.foldersCreated;
        remember(made.value(), nullptr);
      } else {
        failed(m_folders->path(m_outputOf[i]), made.error());
      }
      totals();
    }
  }

  // The target after the rules for names taken: by this save (the next free
  // "_dd_" name, without asking), or before it (the file-exists answers).
  // nullopt when the file is not to be written.
  std::optional<Target> resolveTarget(int folder, const std::string& folderPath, const std::string& name) {
    Target target{folder, name, false, {}, joinPath(folderPath, name)};
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return target;
    const auto isFree = [folder](const std::string& candidate) { return !existsIn(folder, candidate); };
    if (m_ours.contains({info.st_dev, info.st_ino})) {
      target.name = firstFreeName(name, m_runningNumber, isFree);
      target.shown = joinPath(folderPath, target.name);
      ++m_summary.filesRenamed;
      note(target.shown, "saved under this name: another item of this save is named " + name);
      return target;
    }
    const fs::path full = m_destination / folderPath / name;
    ExistsAnswer answer;
    if (m_forAll) {
      answer.choice = *m_forAll;
    } else if (m_control.ask) {
      answer = m_control.ask(full, full.parent_path() / firstFreeName(name, m_runningNumber, isFree));
      if (answer.applyToAll && answer.choice != ExistsChoice::Cancel) m_forAll = answer.choice;
    }
    switch (answer.choice) {
      case ExistsChoice::Overwrite: target.replace = true; return target;
      case ExistsChoice::Skip: return skip(target.shown, "it exists already");
      case ExistsChoice::Cancel:
        m_summary.aborted = true;
        return skip(target.shown, "it exists already and the save was cancelled");
      case ExistsChoice::Rename: break;
    }
    if (answer.renameTo.empty() || m_forAll) {
      target.name = firstFreeName(name, m_runningNumber, isFree);
      target.shown = joinPath(folderPath, target.name);
      return target;
    }
    target.name = answer.renameTo.filename().string();
    target.shown = answer.renameTo.string();
    if (answer.renameTo.parent_path() == full.parent_path()) return target;
    // The user typed another folder: theirs to choose, links and all.
    target.ownFolder = UniqueFd(::open(answer.renameTo.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!target.ownFolder.valid()) {
      failed(target.shown, errno);
      return std::nullopt;
    }
    target.folder = target.ownFolder.get();
    return target;
  }

  std::nullopt_t skip(const std::string& shown, const std::string& why) {
    ++m_summary.filesSkipped;
    m_summary.skipped.push_back(shown + ": " + why);
    return std::nullopt;
  }

  // The folder's path below the destination; files mostly come folder by folder.
  const std::string& folderPath(std::size_t output) {
    if (output != m_pathOf) {
      m_pathOf = output;
      m_path = m_folders->path(output);
    }
    return m_path;
  }

  void saveFile(const PlannedFile& file) {
    const std::size_t into = file.folder < m_outputOf.size() ? m_outputOf[file.folder] : kDestinationFolder;
    const std::string& path = folderPath(into);
    m_progress.fileStarted(file.row.name, m_destination / path, file.row.size);
    const auto folder = m_folders->folder(into);
    if (!folder) return failed(joinPath(path, file.name), folder.error());
    auto target = resolveTarget(folder.value(), path, file.name);
    if (!target) return;
    auto output = OutputFile::create(target->folder);
    if (!output) return failed(target->shown, output.error());
    WriteControl control;
    control.abort = m_control.abort;
    if (m_control.skip != nullptr) control.skip = m_control.skip->next();
    const std::uint64_t size = file.row.size;
    control.progress = [this, size](std::uint64_t written) { m_progress.fileBytes(written, size); };
    control.gathering = [this](bool on) { m_progress.gathering(on); };
    const WriteResult written = m_result.writeContent(file.row, output.value(), control);
    finishFile(file, written, output.value(), *target);
  }

  void finishFile(const PlannedFile& file, const WriteResult& written, OutputFile& output, const Target& target) {
    switch (written.status) {
      case WriteStatus::Written: break;
      case WriteStatus::NoContent:
        m_summary.failures.push_back(target.shown + ": its record could not be read; nothing to save");
        return;
      case WriteStatus::Skipped: (void)skip(target.shown, "skipped while it was being saved"); return;
      case WriteStatus::Aborted: m_summary.aborted = true; return;
      case WriteStatus::OutputFailed: return failed(target.shown, written.outputError);
    }
    if (const int error = output.commit(target.name, target.replace); error != 0) return failed(target.shown, error);
    remember(target.folder, target.name.c_str());
    ++m_summary.filesWritten;
    m_summary.bytesWritten += written.bytes;
    m_summary.unreadableUnits += written.unreadableUnits;
    if (written.truncated) {
      ++m_summary.filesTruncated;
      note(target.shown, strprintf("truncated to %llu bytes: its size, %llu bytes, is more than its clusters hold",
                                   static_cast<unsigned long long>(written.bytes),
                                   static_cast<unsigned long long>(file.row.size)));
    }
    if (written.unreadableUnits > 0) {
      note(target.shown, strprintf("%llu clusters could not be read and were saved as zeros",
                                   static_cast<unsigned long long>(written.unreadableUnits)));
    }
  }

  RecoveredResult& m_result;
  const SavePlan& m_plan;
  fs::path m_destination;
  SaveControl& m_control;
  SaveProgress& m_progress;
  SaveSummary m_summary;
  SaveFolders* m_folders = nullptr;
  std::vector<std::size_t> m_outputOf;  // planned folder → its folder below the destination
  std::unordered_set<Identity, IdentityHash> m_ours;  // made or written by this save
  std::optional<ExistsChoice> m_forAll;
  std::uint64_t m_runningNumber = kFirstRunningNumber;
  std::size_t m_pathOf = kDestinationFolder;
  std::string m_path;
};

}  // namespace

fs::path freeName(const fs::path& target, std::uint64_t& runningNumber) {
  const fs::path folder = target.parent_path();
  return folder / firstFreeName(target.filename().string(), runningNumber,
                                [&folder](const std::string& candidate) { return lstatFree(folder / candidate); });
}

std::string freeNameIn(int folderFd, const std::string& name, std::uint64_t& runningNumber) {
  return firstFreeName(name, runningNumber,
                       [folderFd](const std::string& candidate) { return !existsIn(folderFd, candidate); });
}

SaveSummary runSave(RecoveredResult& result, const SavePlan& plan, const fs::path& destination,
                    SaveControl& control, SaveProgress& progress) {
  return SaveRun(result, plan, destination, control, progress).run();
}

}  // namespace dravel::results
