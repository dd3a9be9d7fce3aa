#pragma once
// A log's bytes to and from a file. Writing goes to a temporary file beside
// the chosen name, renamed over it only when complete: an interrupted or
// failed save never leaves a partial log under the user's name.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Expected.h"

namespace dravel::log {

// 0 when written, else the errno of what failed (the temporary file is
// removed then, and an existing file of that name is left as it was).
[[nodiscard]] int writeLogFile(const std::filesystem::path& path, const std::string& bytes);

// A log is read whole; larger than this is not a log this program wrote.
inline constexpr std::uint64_t kMaxLogBytes = 4ull << 30;

// The whole file, or the errno of the open or read that failed (EFBIG for
// a file above kMaxLogBytes).
[[nodiscard]] Expected<std::vector<std::byte>, int> readLogFile(const std::filesystem::path& path);

}  // namespace dravel::log
