/*
 * Reads a search's general and thorough database files from one folder and derives their combined
 * key list.
 */
#include "SearchDatabases.h"

namespace dravel::signature {

Expected<SearchDatabases, DatabaseError> SearchDatabases::read(const std::filesystem::path& folder,
                                                               const DatabasePair& pair) {
  auto general = readDatabase(folder / pair.general);
  // The general file is read first; if it fails, the thorough file is never opened and its error
  // is not reported.
  if (general.error) return Unexpected{*general.error};
  auto thorough = readDatabase(folder / pair.thorough);
  if (thorough.error) return Unexpected{*thorough.error};
  return SearchDatabases{std::move(*general.file), std::move(*thorough.file)};
}

std::set<std::string> SearchDatabases::allKeys() const {
  std::set<std::string> keys;
  for (const auto& row : extensions()) keys.insert(row.key);
  return keys;
}

}  // namespace dravel::signature
