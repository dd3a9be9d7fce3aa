#pragma once
// Is the drive a log was saved from attached now, and under which name?
// The logged identity is looked up in the descriptor lists of the drives
// listed now; the same medium under another drive letter or disk number is
// taken only when the caller says yes.

#include <cstdint>
#include <string>
#include <vector>

#include "RecoveryLog.h"
#include "common/Expected.h"

namespace dravel::log {

// Answers the questions a load asks; the window shows them, the command
// line answers yes.
class LoadQuestions {
 public:
  virtual ~LoadQuestions() = default;
  // The medium of drive `loggedPath` ("\\.\E:") is now `foundPath`.
  virtual bool acceptLetter(const std::string& loggedPath, const std::string& foundPath) = 0;
  // The disk logged as number `logged` is now number `found`.
  virtual bool acceptDiskNumber(const std::string& logged, const std::string& found) = 0;
  // The log was saved in the other mode: switch to it?
  virtual bool switchMode(LogMode logged) = 0;
};

struct DriveMatch {
  std::string devicePath;  // every later read goes here
  int diskNumber = -1;     // PHY: the disk's number now; -1 otherwise
};

enum class DriveRefusal {
  MediaMoved,  // no listed drive is the logged one
  Declined,    // the caller said no to a replacement
};

// `physicalDescriptors`: "model||size text||total sectors||disk number" per
// listed disk; `logicalDescriptors`: "\\.\E:|total sectors" per listed drive.
[[nodiscard]] Expected<DriveMatch, DriveRefusal> checkDrive(const RecoveryLog& log,
                                                             const std::vector<std::string>& physicalDescriptors,
                                                             const std::vector<std::string>& logicalDescriptors,
                                                             LoadQuestions& questions);

}  // namespace dravel::log
