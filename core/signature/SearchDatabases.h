#pragma once
// The two database files of one search, read together: what the window's
// extension list shows, and the records of the chosen types for each pass.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SignatureDatabase.h"
#include "common/Expected.h"

namespace dravel::signature {

struct SearchDatabases {
  DatabaseFile general;
  DatabaseFile thorough;

  // Both files of `pair` in `folder`; the first that does not open.
  static Expected<SearchDatabases, DatabaseError> read(const std::filesystem::path& folder, const DatabasePair& pair);

  [[nodiscard]] std::vector<ExtensionRow> extensions() const { return listExtensions(general, thorough); }
  // Every key the two files name, upper case.
  [[nodiscard]] std::set<std::string> allKeys() const;
};

}  // namespace dravel::signature
