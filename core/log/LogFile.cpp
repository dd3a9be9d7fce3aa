/*
 * writeLogFile opens the target's folder and lets OutputFile write a temporary file there,
 * committing it under the target's name only after every byte is written. readLogFile reads a file
 * whole once its size is known and within kMaxLogBytes.
 */
#include "LogFile.h"

#include <fcntl.h>

#include <cerrno>
#include <span>

#include "platform/ReadOnlyFile.h"
#include "results/OutputFile.h"

namespace dravel::log {

int writeLogFile(const std::filesystem::path& path, const std::string& bytes) {
  // A bare file name is written in the current directory.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const results::UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.valid()) return errno;
  auto file = results::OutputFile::create(folderFd.get());
  if (!file) return file.error();
  const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
  // Dropping the output file without a commit removes the temporary file.
  if (const int error = file->write(std::span(data, bytes.size())); error != 0) return error;
  return file->commit(path.filename().string(), true);
}

Expected<std::vector<std::byte>, int> readLogFile(const std::filesystem::path& path) {
  const auto file = platform::ReadOnlyFile::open(path);
  if (!file.isOpen()) return Unexpected{file.openError()};
  const auto size = file.size();
  if (!size) return Unexpected{EIO};
  if (*size > kMaxLogBytes) return Unexpected{EFBIG};
  std::vector<std::byte> bytes(*size);
  const auto read = file.readAt(0, bytes);
  if (!read.ok()) return Unexpected{read.error};
  // A short read shortens the log rather than leaving zero bytes at its end.
  bytes.resize(read.bytes);
  return bytes;
}

}  // namespace dravel::log
