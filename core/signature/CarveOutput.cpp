/*
 * Opens the destination once and hands out folder descriptors for carved files. create() starts an
 * unnamed file in a folder and commit() later names it. Both go through folderFd(), which keeps
 * one duplicated descriptor per folder string in m_open, so each folder stays open as long as the
 * object lives.
 */
#include "CarveOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dravel::signature {
namespace {

constexpr int kNameAttempts = 1000;

std::string alternativeName(const std::string& name, int attempt) {
  const auto dot = name.rfind('.');
  // Only the last dot splits the name, so "a.tar.gz" becomes "a.tar-2.gz", and a name without a
  // dot gets the suffix at its end.
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  return base + "-" + std::to_string(attempt) + extension;
}

}  // namespace

Expected<CarveOutput, int> CarveOutput::open(const std::filesystem::path& destination) {
  if (destination.empty()) return Unexpected{ENOENT};
  auto folders = results::SaveFolders::openDestination(destination);
  if (!folders) return Unexpected{folders.error()};
  return CarveOutput(destination, std::move(folders.value()));
}

Expected<int, int> CarveOutput::folderFd(const std::string& folder) {
  // The map is keyed by the exact folder string, so two spellings of the same folder would hold
  // two descriptors.
  if (const auto it = m_open.find(folder); it != m_open.end()) return it->second.get();
  auto fd = m_folders.folderAt(folder);
  if (!fd) return Unexpected{fd.error()};
  // SaveFolders keeps only its last folder open: keep a descriptor of our own.
  const int own = ::fcntl(fd.value(), F_DUPFD_CLOEXEC, 0);
  if (own < 0) return Unexpected{errno};
  return m_open.emplace(folder, results::UniqueFd(own)).first->second.get();
}

Expected<results::OutputFile, int> CarveOutput::create(const std::string& folder) {
  auto fd = folderFd(folder);
  if (!fd) return Unexpected{fd.error()};
  return results::OutputFile::create(fd.value());
}

Expected<std::string, int> CarveOutput::commit(results::OutputFile& file, const std::string& folder,
                                               const std::string& name) {
  auto fd = folderFd(folder);
  if (!fd) return Unexpected{fd.error()};
  std::string candidate = name;
  // Attempt 2 is the first alternative: if "JPG00003.JPG" exists, "JPG00003-2.JPG" is tried next.
  // Once "-1000" is also taken, EEXIST is returned.
  for (int attempt = 2; results::existsIn(fd.value(), candidate); ++attempt) {
    if (attempt > kNameAttempts) return Unexpected{EEXIST};
    candidate = alternativeName(name, attempt);
  }
  if (const int error = file.commit(candidate, false); error != 0) return Unexpected{error};
  return candidate;
}

}  // namespace dravel::signature
