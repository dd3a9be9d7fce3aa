#pragma once
// Loading a recovery log for a search window or the command line: read it,
// check its marker and mode, find its drive, and rebuild the result. The
// checks come in the order the user meets them: a log of the wrong kind is
// refused before the drive is looked for, and a damaged body only after
// the drive was found (what was read before the damage is still given).

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DriveCheck.h"
#include "RecoveryLog.h"
#include "RecoveryLogFormat.h"
#include "basic/BasicSearch.h"

namespace dravel::log {

enum class LoadProblem {
  CannotOpen,    // the file does not open or read (`error`)
  NotALog,       // the marker is wrong
  Damaged,       // a value is missing or wrong at `offset` (a mode neither Basic nor Deep included)
  MediaMoved,    // no listed drive is the logged one
  Declined,      // the user said no to a question
  SwitchMode,    // the log belongs to the other mode and the user chose to switch to it
  NotSearchable, // a file system no search reads
};

struct LoadInput {
  std::filesystem::path path;
  LogMode windowMode = LogMode::Basic;
  std::vector<std::string> physicalDescriptors;
  std::vector<std::string> logicalDescriptors;
  std::uint16_t oemCodePage = kDefaultOemCodePage;
  basic::SourceFactory sources;  // tests: the medium in memory; else the matched device
};

struct LoadedLog {
  RecoveryLog log;
  DriveMatch drive;
  std::unique_ptr<basic::BasicSearch> search;  // Damaged: the result read before the damage, or null
};

struct LoadOutcome {
  LoadProblem problem{};
  bool ok = false;
  int error = 0;            // CannotOpen
  std::size_t offset = 0;   // Damaged, NotALog
  std::string detail;       // Damaged: the value that failed
  LoadedLog loaded;         // ok; Damaged: what was read before the damage
};

// The whole load at once (the command line).
[[nodiscard]] LoadOutcome loadLog(const LoadInput& input, LoadQuestions& questions);
[[nodiscard]] LoadOutcome loadLogBytes(ByteView bytes, const LoadInput& input, LoadQuestions& questions);

// The same in three steps, for a window that reads and rebuilds on a worker
// and asks its questions in between on its own thread:
// 1. the log read whole (any thread): readRecoveryLog;
// 2. the marker, the mode and the drive, asking `questions` (the caller's
//    thread): the drive, or the outcome that ends the load;
[[nodiscard]] Expected<DriveMatch, LoadOutcome> checkLoad(const LogRead& read, const LoadInput& input,
                                                          LoadQuestions& questions);
// 3. the result over the drive found (any thread); Damaged when the log
//    broke off, with the result of what came before.
[[nodiscard]] LoadOutcome restoreLoad(LogRead read, const DriveMatch& drive, const LoadInput& input);

}  // namespace dravel::log
