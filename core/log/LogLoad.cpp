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

}  // namespace

LoadOutcome loadLogBytes(ByteView bytes, const LoadInput& input, LoadQuestions& questions) {
  LogRead read = readRecoveryLog(bytes);
  if (read.failure && read.failure->kind != LogFailure::Kind::Damaged) {
    // A mode that is neither is a damaged log, not a moved medium.
    auto outcome = failed(read.failure->kind == LogFailure::Kind::BadMarker ? LoadProblem::NotALog
                                                                             : LoadProblem::Damaged);
    outcome.offset = read.failure->offset;
    outcome.detail = read.failure->what;
    return outcome;
  }
  const auto damaged = [&read]() {
    auto outcome = failed(LoadProblem::Damaged);
    outcome.offset = read.failure->offset;
    outcome.detail = read.failure->what;
    return outcome;
  };
  if (read.failure && !read.identityRead) return damaged();
  if (read.log.header.mode != static_cast<std::uint32_t>(input.windowMode)) {
    const auto logged = static_cast<LogMode>(read.log.header.mode);
    return failed(questions.switchMode(logged) ? LoadProblem::SwitchMode : LoadProblem::Declined);
  }
  auto drive = checkDrive(read.log, input.physicalDescriptors, input.logicalDescriptors, questions);
  if (!drive) {
    return failed(drive.error() == DriveRefusal::Declined ? LoadProblem::Declined : LoadProblem::MediaMoved);
  }
  LoadOutcome outcome = read.failure ? damaged() : failed(LoadProblem::NotSearchable);
  outcome.loaded.drive = *drive;
  outcome.loaded.search = restoreSearch(read.log, drive->devicePath, input.sources, input.oemCodePage);
  outcome.loaded.log = std::move(read.log);
  if (!read.failure) outcome.ok = outcome.loaded.search != nullptr;
  return outcome;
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
