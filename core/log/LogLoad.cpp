/*
 * loadLog reads the file, loadLogBytes parses it, checkLoad refuses it or finds its drive, and
 * restoreLoad rebuilds the search over that drive. Each refusal is a LoadOutcome with ok false and
 * its problem set. A load that asks to switch mode also ends there.
 */
#include "LogLoad.h"

#include "LogFile.h"
#include "LogResult.h"

namespace dravel::log {

namespace {

LoadOutcome failed(LoadProblem problem) {
  LoadOutcome outcome;
  outcome.problem = problem;
  return outcome;
}

LoadOutcome damagedAt(const LogFailure& failure) {
  auto outcome = failed(LoadProblem::Damaged);
  outcome.offset = failure.offset;
  outcome.detail = failure.what;
  return outcome;
}

}  // namespace

Expected<DriveMatch, LoadOutcome> checkLoad(const LogRead& read, const LoadInput& input, LoadQuestions& questions) {
  // A wrong marker is refused first, keeping where the read stopped.
  if (read.failure && read.failure->kind == LogFailure::Kind::BadMarker) {
    auto outcome = failed(LoadProblem::NotALog);
    outcome.offset = read.failure->offset;
    outcome.detail = read.failure->what;
    return Unexpected{std::move(outcome)};
  }
  // A mode that is neither is a damaged log, not a moved medium.
  if (read.failure && (read.failure->kind == LogFailure::Kind::BadMode || !read.identityRead)) {
    return Unexpected{damagedAt(*read.failure)};
  }
  if (read.log.header.mode != static_cast<std::uint32_t>(input.windowMode)) {
    const auto logged = static_cast<LogMode>(read.log.header.mode);
    // Either answer ends the load: SwitchMode tells the caller the user chose the other mode.
    return Unexpected{failed(questions.switchMode(logged) ? LoadProblem::SwitchMode : LoadProblem::Declined)};
  }
  auto drive = checkDrive(read.log, input.physicalDescriptors, input.logicalDescriptors, questions);
  if (!drive) {
    return Unexpected{failed(drive.error() == DriveRefusal::Declined ? LoadProblem::Declined : LoadProblem::MediaMoved)};
  }
  return *drive;
}

LoadOutcome restoreLoad(LogRead read, const DriveMatch& drive, const LoadInput& input) {
  // Starts as the failure: Damaged when the read broke off, else NotSearchable, which only ok =
  // true overrides once a search was built.
  LoadOutcome outcome = read.failure ? damagedAt(*read.failure) : failed(LoadProblem::NotSearchable);
  outcome.loaded.drive = drive;
  outcome.loaded.search = restoreSearch(read.log, drive.devicePath, input.sources, input.oemCodePage);
  outcome.loaded.log = std::move(read.log);
  // A damaged log never sets ok, even with a partial search.
  if (!read.failure) outcome.ok = outcome.loaded.search != nullptr;
  return outcome;
}

LoadOutcome loadLogBytes(ByteView bytes, const LoadInput& input, LoadQuestions& questions) {
  LogRead read = readRecoveryLog(bytes);
  auto drive = checkLoad(read, input, questions);
  if (!drive) return std::move(drive.error());
  return restoreLoad(std::move(read), *drive, input);
}

LoadOutcome loadLog(const LoadInput& input, LoadQuestions& questions) {
  const auto bytes = readLogFile(input.path);
  if (!bytes) {
    auto outcome = failed(LoadProblem::CannotOpen);
    outcome.error = bytes.error();
    return outcome;
  }
  return loadLogBytes(ByteView(std::span(bytes->data(), bytes->size())), input, questions);
}

}  // namespace dravel::log
