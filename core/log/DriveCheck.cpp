/*
 * Decides which attached drive a log belongs to, from its logged identity and the descriptor lists
 * of the drives listed now. checkDrive picks the check by the identity's form. A logical drive is
 * matched by its path and total sectors, else by total sectors alone. A physical disk is matched
 * by its whole descriptor, else by everything but the disk number. Either fallback asks
 * LoadQuestions first, and the match gives the path that later reads use.
 */
#include "DriveCheck.h"

#include <algorithm>

namespace dravel::log {

namespace {

// Physical matches read from this prefix followed by the disk number, so disk 2 becomes
// PhysicalDrive2 under it.
constexpr const char* kDiskPathPrefix = "\\\\.\\PhysicalDrive";

// The text before the last `separator` (all of it when there is none), and
// the text after it.
std::string_view before(std::string_view text, std::string_view separator) {
  // Splits at the last separator, so "a||b||c" gives "a||b" before it and "c" after it.
  const auto at = text.rfind(separator);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string_view after(std::string_view text, std::string_view separator) {
  const auto at = text.rfind(separator);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + separator.size());
}

int diskNumberOf(std::string_view text) {
  int n = 0;
  // Six digits at most keeps n below a million; empty, longer or non-digit text is -1, which the
  // caller treats as no match.
  if (text.empty() || text.size() > 6) return -1;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

Expected<DriveMatch, DriveRefusal> checkLogical(const DriveIdentity& id, const std::vector<std::string>& descriptors,
                                                LoadQuestions& questions) {
  const std::string key = id.devicePath + "|" + std::to_string(id.totalSectors);
  if (std::ranges::find(descriptors, key) != descriptors.end()) return DriveMatch{id.devicePath, -1};
  const std::string total = std::to_string(id.totalSectors);
  // Only the first drive with the logged total is offered; a no ends the check rather than trying
  // the next.
  for (const auto& entry : descriptors) {
    if (after(entry, "|") != total) continue;
    const std::string found(before(entry, "|"));
    if (!questions.acceptLetter(id.devicePath, found)) return Unexpected{DriveRefusal::Declined};
    return DriveMatch{found, -1};
  }
  return Unexpected{DriveRefusal::MediaMoved};
}

Expected<DriveMatch, DriveRefusal> checkPhysical(const DriveIdentity& id, const std::vector<std::string>& descriptors,
                                                 LoadQuestions& questions) {
  int number = id.diskNumber;
  // An exact descriptor keeps the logged number without asking.
  if (std::ranges::find(descriptors, id.diskDescriptor) == descriptors.end()) {
    // Everything before the last "||", i.e. the descriptor less its disk number.
    const auto logged = before(id.diskDescriptor, "||");
    const auto same = std::ranges::find_if(descriptors, [&](const std::string& e) { return before(e, "||") == logged; });
    if (same == descriptors.end()) return Unexpected{DriveRefusal::MediaMoved};
    number = diskNumberOf(after(*same, "||"));
    if (number < 0) return Unexpected{DriveRefusal::MediaMoved};
    if (!questions.acceptDiskNumber(std::to_string(id.diskNumber), std::to_string(number))) {
      return Unexpected{DriveRefusal::Declined};
    }
  }
  return DriveMatch{kDiskPathPrefix + std::to_string(number), number};
}

}  // namespace

Expected<DriveMatch, DriveRefusal> checkDrive(const RecoveryLog& log,
                                              const std::vector<std::string>& physicalDescriptors,
                                              const std::vector<std::string>& logicalDescriptors,
                                              LoadQuestions& questions) {
  switch (log.identity.form) {
    case DriveIdentity::Form::Logical: return checkLogical(log.identity, logicalDescriptors, questions);
    case DriveIdentity::Form::Physical: return checkPhysical(log.identity, physicalDescriptors, questions);
    case DriveIdentity::Form::Other: break;
  }
  // No identity to check: the disk the search parameters name.
  return DriveMatch{kDiskPathPrefix + std::to_string(log.search.diskNumber), log.search.diskNumber};
}

}  // namespace dravel::log
