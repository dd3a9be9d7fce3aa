/*
 * Builds the names of carved files and the relative folders they go in. Each path is built on the
 * one before it: searchFolder under kRecoveryFolder, then the pass folder, then a type folder
 * taken from the file name itself, so the name alone decides the last folder.
 */
#include "CarveLayout.h"

#include "common/Text.h"

namespace dravel::signature {

std::string carveFileName(std::string_view prefix, std::uint64_t number, std::string_view middle,
                          std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  const auto n = static_cast<unsigned long long>(number);
  // Numbers below 100000 are padded to five digits, so 42 gives "00042"; 123456 stays "123456".
  const std::string digits = number < 100000 ? strprintf("%05llu", n) : strprintf("%llu", n);
  return std::string(prefix) + digits + std::string(middle) + "." + std::string(extension);
}

std::string_view passFolder(CarvePass pass) { return pass == CarvePass::General ? "General" : "Omitted"; }

std::string typeFolderOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view base = fileName.substr(0, dot);
  std::string folder(fileName.substr(dot + 1));
  // The search starts at index 1, so a leading underscore is ignored. "ZIP00002_DOCX.ZIP" gives
  // "ZIP_DOCX" and "JPG00003.JPG" gives just "JPG".
  const auto underscore = base.find('_', 1);
  if (underscore != std::string_view::npos) folder += base.substr(underscore);
  return folder;
}

std::string searchFolder(std::string_view searchName) {
  return std::string(kRecoveryFolder) + "/" + std::string(searchName) + " Search";
}

std::string passFolderPath(std::string_view searchName, CarvePass pass) {
  return searchFolder(searchName) + "/" + std::string(passFolder(pass));
}

std::string carvedFolderPath(std::string_view searchName, CarvePass pass, std::string_view fileName) {
  return passFolderPath(searchName, pass) + "/" + typeFolderOf(fileName);
}

}  // namespace dravel::signature
