#pragma once
// Whether a folder can take recovered files: it must be an existing,
// writable folder, and it must not lie on the disk being recovered (writing
// there could overwrite the very sectors the recovery reads).

#include <filesystem>
#include <string>

namespace dravel::platform {

enum class DestinationProblem {
  None,
  Invalid,        // missing, not a folder, or not writable
  OnSourceDrive,  // on the source disk or one of its partitions
};

// What was found, and for an unusable folder why, in words for the user
// ("/media/card: Read-only file system").
struct DestinationVerdict {
  DestinationProblem problem = DestinationProblem::None;
  std::string reason;
  // A verdict without a reason (tests stand in for the check this way).
  DestinationVerdict(DestinationProblem p = DestinationProblem::None, std::string why = {})  // NOLINT: implicit
      : problem(p), reason(std::move(why)) {}
};

// `sourceDevicePath` is the scanned device ("\\.\PhysicalDrive1"): a block
// device is compared by device number with the folder's file system (the
// disk and each of its partitions); an attached image file never holds the
// folder's file system, so saving next to it is fine. A folder is writable
// when a file can be made in it (a read-only mount, missing rights or a full
// disk refuse it before anything is counted or written); the probe file is
// removed at once.
[[nodiscard]] DestinationVerdict examineDestination(const std::filesystem::path& folder,
                                                    const std::string& sourceDevicePath);
[[nodiscard]] inline DestinationProblem checkDestination(const std::filesystem::path& folder,
                                                         const std::string& sourceDevicePath) {
  return examineDestination(folder, sourceDevicePath).problem;
}

}  // namespace dravel::platform
