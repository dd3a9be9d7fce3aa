/*
 * Gathers oracle cases from the project's fixture images, each described by a partitions.tsv and
 * truth listings, and from the shared reference set named by its MANIFEST.md, keeping FAT16, FAT32
 * and NTFS partitions only. Each case's start sector lets partitionAt find the partition number
 * the command line assigns. shownPath then maps each truth entry to the path the program should
 * show, first through the namingDifferences table, then through the short-name rule for deleted
 * entries.
 */
#include "OracleCases.h"

#include <map>
#include <ostream>

#include "CliRunner.h"
#include "Fixtures.h"
#include "Manifest.h"

namespace dravel::test {

namespace fs = std::filesystem;

namespace {

bool basicFileSystem(const std::string& name) { return name == "FAT16" || name == "FAT32" || name == "NTFS"; }

// A column absent from the row reads as an empty string, and deleted holds only when the cell is
// exactly "1".
TruthEntry entryOf(const std::map<std::string, std::string>& cells) {
  const auto cell = [&cells](const char* column) {
    const auto it = cells.find(column);
    return it == cells.end() ? std::string() : it->second;
  };
  return TruthEntry{cell("path"), cell("kind"), cell("deleted") == "1", cell("size"), cell("sha256"), cell("note")};
}

void addProjectCases(std::vector<OracleCase>& out) {
  const fs::path source = DRAVEL_SOURCE_DIR;
  struct Image {
    const char* name;
    const char* described;  // the image whose partitions.tsv and oracles describe it
    bool wiped;
  };
  // "gpt-lost" reuses gpt-mixed's partition table and truth listings under its own image name, so
  // its cases are named gpt-lost-pN but expect the same contents; wiped marks the images whose
  // partitions only the partition search finds.
  for (const Image image : {Image{"sample", "sample", false}, Image{"mbr-mixed", "mbr-mixed", false},
                            Image{"gpt-mixed", "gpt-mixed", false}, Image{"lost-cylinders", "lost-cylinders", true},
                            Image{"lost-aligned", "lost-aligned", true}, Image{"gpt-lost", "gpt-mixed", true},
                            Image{"exact", "exact", false}}) {
    const std::string described = image.described;
    const fs::path dir = described == "sample" ? source / "samples" : source / "tests" / "fixtures" / "images";
    for (const auto& p : readTsv(dir / (described + ".partitions.tsv"))) {
      if (!basicFileSystem(p.at("fs"))) continue;
      const std::string oracle = described + "-p" + p.at("number");
      // The sample keeps one truth listing for all its partitions; every other image has one per
      // partition, e.g. mbr-mixed-p2.truth.tsv, and a partition without one yields no case.
      const fs::path truth = described == "sample" ? dir / "sample.truth.tsv" : dir / (oracle + ".truth.tsv");
      if (!fs::exists(truth)) continue;
      OracleCase c{std::string(image.name) + "-p" + p.at("number"), image.name, false, std::stoull(p.at("start")),
                   {}, image.wiped};
      for (const auto& cells : readTsv(truth)) c.entries.push_back(entryOf(cells));
      out.push_back(std::move(c));
    }
  }
}

void addSharedCases(std::vector<OracleCase>& out) {
  const fs::path dir = sharedFixturesDir();
  if (!fs::exists(dir / "MANIFEST.md")) return;
  for (const auto& [image, manifest] : readManifest(dir / "MANIFEST.md")) {
    const fs::path truth = dir / "oracle" / (image + ".truth.tsv");
    if (!fs::exists(truth)) continue;
    // One truth file covers the whole image: rows are picked per partition by their partition
    // column, and named streams are dropped to match TruthEntry's file-or-dir kinds.
    const auto rows = readTsv(truth);
    for (const auto& p : manifest.partitions) {
      if (!basicFileSystem(p.fileSystem)) continue;
      const bool wiped = p.type.find("wiped") != std::string::npos;
      OracleCase c{image + "-p" + std::to_string(p.number), image, true, p.start, {}, wiped};
      for (const auto& cells : rows) {
        if (cells.at("partition") != std::to_string(p.number) || cells.at("kind") == "stream") continue;
        c.entries.push_back(entryOf(cells));
      }
      out.push_back(std::move(c));
    }
  }
}

// A deleted entry without a long name shows "_" for the first character of
// its short name.
std::string deletedShortName(const std::string& path) {
  // Example: "Old/logo.png" becomes "Old/_ogo.png"; a path without a slash has its very first
  // character replaced.
  const auto slash = path.rfind('/');
  std::string out = path;
  out[slash == std::string::npos ? 0 : slash + 1] = '_';
  return out;
}

}  // namespace

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

std::vector<OracleCase> oracleCases() {
  std::vector<OracleCase> cases;
  addProjectCases(cases);
  addSharedCases(cases);
  return cases;
}

fs::path oracleImage(const OracleCase& c) { return c.shared ? sharedImage(c.image) : fixtureImage(c.image); }

std::string oracleCaseTestName(const OracleCase& c) {
  std::string name = c.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

std::vector<std::string> withImage(const fs::path& image, std::vector<std::string> command) {
  std::vector<std::string> args = {"--images-only", "--image", image.string()};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

std::optional<std::string> partitionAt(const fs::path& image, const OracleCase& c) {
  // A wiped table lists nothing; what the search finds is numbered after it.
  const auto listing = runCli(withImage(image, c.tableWiped ? std::vector<std::string>{"find-partitions", "0"}
                                                            : std::vector<std::string>{"partitions"}));
  // Only five-column rows are partition lines: column 3 is read as the start sector and column 1
  // as the number, and the first row whose start matches wins.
  for (const auto& row : listing.rows()) {
    if (row.size() == 5 && std::stoull(row[3]) == c.start) return row[1];
  }
  return std::nullopt;
}

std::vector<std::string> caseCommand(const OracleCase& c, const fs::path& image, std::vector<std::string> command) {
  // The option goes right after the command word, e.g. {"list", "2"} becomes {"list",
  // "--find-partitions", "2"}, so `command` must not be empty.
  if (c.tableWiped) command.insert(command.begin() + 1, "--find-partitions");
  return withImage(image, std::move(command));
}

const std::vector<NamingDifference>& namingDifferences() {
  static const std::vector<NamingDifference> kDifferences = {
      {"exact-p3", "Gone", "", "the deleted folder's record was used again, for a file"},
      {"exact-p3", "Gone/g1.txt", "", "the deleted file's record was used again, for a folder"},
      {"exact-p3", "Gone/g2.txt", "ORV_Miscellaneous/g2.txt", "its folder's record now holds another file"},
      {"exact-p3", "Gone/g3.txt", "ORV_Miscellaneous/g3.txt", "its folder's record now holds another file"},
      {"fat32-mbr-p1", "Old Projects/Website/img/logo.png", "Old Projects/Website/_mg/_ogo.png",
       "a deleted entry without a long name shows \"_\" for its first character, the deleted folder above too"},
  };
  return kDifferences;
}

std::optional<std::string> shownPath(const OracleCase& c, const TruthEntry& entry,
                                     const std::function<bool(const std::string&)>& exists) {
  // A listed difference takes precedence over every other rule.
  for (const auto& d : namingDifferences()) {
    if (d.caseName != c.name || d.truthPath != entry.path) continue;
    if (d.shownAs.empty()) return std::nullopt;
    return d.shownAs;
  }
  // A deleted entry still shown under its own path keeps it, and a live entry comes back unchanged
  // even when not shown, leaving the caller to report it missing.
  if (!exists(entry.path) && entry.deleted) return deletedShortName(entry.path);
  return entry.path;
}

}  // namespace dravel::test
