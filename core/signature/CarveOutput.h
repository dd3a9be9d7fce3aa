#pragma once
// Where carved files are written: the folders below the destination, made
// once and kept open for the whole scan (pending files of several types are
// written at once), and a file's name given only when it is whole.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/Expected.h"
#include "results/OutputFile.h"
#include "results/SaveFolders.h"

namespace dravel::signature {

class CarveOutput {
 public:
  // errno when the destination does not open as a folder.
  static Expected<CarveOutput, int> open(const std::filesystem::path& destination);

  // A new temporary file in `folder` (relative, '/'-separated); errno on failure.
  Expected<results::OutputFile, int> create(const std::string& folder);
  // Gives the finished file `name` in `folder`, or "base-2.ext", "base-3.ext"...
  // when that name is taken (an earlier scan's file is never replaced).
  // The name given, or errno.
  Expected<std::string, int> commit(results::OutputFile& file, const std::string& folder, const std::string& name);

  [[nodiscard]] const std::filesystem::path& destination() const { return m_destination; }

 private:
  CarveOutput(std::filesystem::path destination, results::SaveFolders folders)
      : m_destination(std::move(destination)), m_folders(std::move(folders)) {}
  Expected<int, int> folderFd(const std::string& folder);

  std::filesystem::path m_destination;
  results::SaveFolders m_folders;
  std::map<std::string, results::UniqueFd> m_open;
};

}  // namespace dravel::signature
