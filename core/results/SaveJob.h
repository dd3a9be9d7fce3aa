#pragma once
// Saving recovered items below a destination folder: what the user chose is
// first counted into a plan (every included folder listed once), then each
// file of the plan is written by the result's content writer, mirroring the
// recovered tree below the destination. Shared by every window that saves
// and by the command line; the windows supply the questions and progress.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "RecoveredResult.h"
#include "common/SkipSignal.h"

namespace dravel::results {

// What the user chose to save.
struct SaveRequest {
  // Folders checked in the tree: each with its files and every folder below.
  std::vector<NodeId> wholeFolders;
  // Rows selected in the content list of `rowsFolder`: files, and folder
  // rows (each saved whole).
  NodeId rowsFolder = kNoNode;
  std::vector<ContentRow> rows;
};

// The destination itself, as the parent of a planned folder or file.
inline constexpr std::size_t kDestinationFolder = SIZE_MAX;

// One folder to make: a name in its parent. Folders are kept by parent and
// name, never by whole path, so a plan of nested folders grows with their
// number, not with the square of their depth.
struct PlannedFolder {
  std::size_t parent = kDestinationFolder;  // an earlier folder of the plan, or the destination
  std::string name;                         // one component, made safe
};

struct PlannedFile {
  std::size_t folder = kDestinationFolder;
  std::string name;  // one component, made safe
  ContentRow row;
};

struct SavePlan {
  std::vector<PlannedFolder> folders;  // each after its parent
  std::vector<PlannedFile> files;
  bool stopped = false;                // the count was stopped: nothing should be saved

  // "Docs/Deep": a folder's path below the destination ("" for the
  // destination itself); a file's, its folder's and its name.
  [[nodiscard]] std::string folderPath(std::size_t folder) const;
  [[nodiscard]] std::string filePath(const PlannedFile& file) const;
};

class CountProgress {
 public:
  virtual ~CountProgress() = default;
  virtual void counted(std::uint64_t /*files*/, std::uint64_t /*folders*/) {}
};

// Walks the selections; every item keeps the path it has below Root. A
// folder is listed once however often it is chosen, and a file row chosen
// twice (alone and inside its folder) is planned once.
[[nodiscard]] SavePlan planSave(RecoveredResult& result, std::span<const SaveRequest> requests, std::stop_token stop,
                                CountProgress& progress);
[[nodiscard]] SavePlan planSave(RecoveredResult& result, const SaveRequest& request, std::stop_token stop,
                                CountProgress& progress);

// A recovered name as one path component here: "/", NUL and control
// characters replaced, and "", "." and ".." made into ordinary names, so
// that nothing is ever written outside the destination.
[[nodiscard]] std::string safeComponent(std::string_view name);

enum class ExistsChoice { Overwrite, Skip, Rename, Cancel };

struct ExistsAnswer {
  ExistsChoice choice = ExistsChoice::Skip;
  bool applyToAll = false;
  std::filesystem::path renameTo;  // Rename: the path to write (the suggested one unless edited)
};

// Asked, on the saving thread, when a target exists and no answer for all
// holds; `suggested` is the first free "_dd_" name.
using ExistsQuestion =
    std::function<ExistsAnswer(const std::filesystem::path& target, const std::filesystem::path& suggested)>;

// "report_dd_3.txt": "_dd_" and the first number from `runningNumber` on
// whose name is free, put in place of the last "."; the number is kept.
[[nodiscard]] std::filesystem::path freeName(const std::filesystem::path& target, std::uint64_t& runningNumber);
// The same for `name` in the open folder `folderFd`.
[[nodiscard]] std::string freeNameIn(int folderFd, const std::string& name, std::uint64_t& runningNumber);

class SaveProgress {
 public:
  virtual ~SaveProgress() = default;
  // "Gathering Clusters Linking Information. This may take a while, Please wait..."
  virtual void gathering(bool /*on*/) {}
  virtual void fileStarted(const std::string& /*name*/, const std::filesystem::path& /*folder*/,
                           std::uint64_t /*size*/) {}
  virtual void fileBytes(std::uint64_t /*written*/, std::uint64_t /*size*/) {}
  virtual void totals(std::uint64_t /*filesDone*/, std::uint64_t /*filesTotal*/, std::uint64_t /*foldersDone*/,
                      std::uint64_t /*foldersTotal*/) {}
};

struct SaveControl {
  std::stop_token abort;        // Stop
  SkipSignal* skip = nullptr;   // Skip: abandons the file being written
  ExistsQuestion ask;                        // required; without it an existing target is skipped
};

// Files of one save never take each other's place: a name that a file or
// folder of the same save already holds gets the first free "_dd_" name;
// the file-exists answers are for what was there before the save. Folders
// whose path would grow past what the destination's paths allow are made
// beside their deepest ancestor that leaves room, not inside their parent.
struct SaveSummary {
  std::uint64_t filesWritten = 0;
  std::uint64_t foldersCreated = 0;   // planned folders in place (made, or there before)
  std::uint64_t bytesWritten = 0;
  std::uint64_t filesSkipped = 0;     // by Skip, or by the answer to an existing target
  std::uint64_t filesTruncated = 0;   // written up to what their allocation holds (among filesWritten)
  std::uint64_t filesRenamed = 0;     // another item of this save held their name (among filesWritten)
  std::uint64_t foldersMoved = 0;     // too deep for the destination's paths: made higher up
  std::uint64_t unreadableUnits = 0;  // written as zeros
  bool aborted = false;               // Stop, Cancel, or the destination full
  bool diskFull = false;              // the destination ran out of space
  std::vector<std::string> failures;  // "relative/path: why"; the file is not saved
  std::vector<std::string> skipped;   // "relative/path: why"; not saved by Skip or the file-exists answer
  // "relative/path: what"; saved, but not whole or not where planned
  // (zeros where the medium failed, truncated, renamed, moved up).
  std::vector<std::string> notes;
};

[[nodiscard]] SaveSummary runSave(RecoveredResult& result, const SavePlan& plan,
                                  const std::filesystem::path& destination, SaveControl& control,
                                  SaveProgress& progress);

// Open: the content of a file row written to "TUL%d.ext" in `folder` (a
// name without extension has no final "."); the number grows by one per
// call, process-wide, and a file already of that name is replaced. The
// copy's path, or nullopt when it could not be made.
[[nodiscard]] std::optional<std::filesystem::path> writeTemporaryCopy(RecoveredResult& result, const ContentRow& row,
                                                                      const std::filesystem::path& folder);

}  // namespace dravel::results
