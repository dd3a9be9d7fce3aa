// The command line's Deep Search on damaged disks made by the fixture
// script (boot sectors and a root directory zeroed after the oracles were
// taken), on two file systems of one disk, and beside the Basic Search on
// every intact fixture: what the truth listings hold is shown at its path
// and saved with its content.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <tuple>

#include "support/CliRunner.h"
#include "support/Fixtures.h"
#include "support/Manifest.h"
#include "support/OracleCases.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

namespace dravel::test {
namespace {

namespace fs = std::filesystem;

struct DeepRun {
  CliResult result;
  std::vector<std::vector<std::string>> fileSystems;  // the "fs" lines
  std::map<std::string, std::vector<std::string>> shown;  // path -> its line
};

// Six-field rows starting with "fs" are collected as volumes, and seven-field dir or file rows are
// keyed by their path field; if a path repeats, the later row replaces the earlier one.
DeepRun runDeep(const fs::path& image, std::vector<std::string> command) {
  DeepRun run;
  run.result = runCli(withImage(image, std::move(command)));
  for (auto& row : run.result.rows()) {
    if (row.size() == 6 && row[0] == "fs") run.fileSystems.push_back(row);
    if (row.size() == 7 && (row[0] == "dir" || row[0] == "file")) run.shown[row[6]] = row;
  }
  return run;
}

std::vector<TruthEntry> truthOf(const std::string& name) {
  std::vector<TruthEntry> entries;
  // The truth listing lives in the source tree beside the fixture image; cells.at throws if a
  // column is missing.
  const fs::path file = fs::path(DRAVEL_SOURCE_DIR) / "tests" / "fixtures" / "images" / (name + ".truth.tsv");
  for (const auto& cells : readTsv(file)) {
    entries.push_back({cells.at("path"), cells.at("kind"), cells.at("deleted") == "1", cells.at("size"),
                       cells.at("sha256"), cells.at("note")});
  }
  return entries;
}

// The path is split at its first slash: "A/B/c" gives {"A", "B/c"}, and "x" gives {"x", ""}.
std::pair<std::string, std::string> splitTop(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Where the run shows a truth entry. With `topNamesLost`, the root directory
// was gone: a top-level folder shows under its provisional "DIR" name, and
// what lay in the root itself is not shown.
std::optional<std::string> shownAt(const DeepRun& run, const std::string& caseName, const TruthEntry& entry,
                                   bool topNamesLost) {
  // regex_match must cover the whole name, so "DIR12" matches and "DIR12a" does not.
  const std::regex provisional("DIR[0-9]+");
  std::optional<std::string> found;
  // Besides answering shownPath, this records the path where the entry was found; with lost top
  // names, the first provisional match in the map's sorted order is taken.
  const auto exists = [&](const std::string& path) {
    if (!topNamesLost) {
      if (run.shown.contains(path)) found = path;
      return run.shown.contains(path);
    }
    const auto [top, rest] = splitTop(path);
    for (const auto& [shown, line] : run.shown) {
      const auto [shownTop, shownRest] = splitTop(shown);
      // A top-level folder itself, with nothing below it, matches only a shown path that also has
      // nothing after its top name.
      const bool sameBelow = rest.empty() ? shownRest.empty() : shownRest == rest;
      if (sameBelow && std::regex_match(shownTop, provisional)) {
        found = shown;
        return true;
      }
    }
    return false;
  };
  // shownPath is given a case that carries only its name.
  OracleCase c;
  c.name = caseName;
  const auto path = shownPath(c, entry, exists);
  // shownPath names a deleted entry's "_" form without looking for it.
  if (!path || (!found && !exists(*path))) return std::nullopt;
  return found;
}

bool recoverable(const TruthEntry& entry) {
  return entry.kind == "file" && !entry.sha256.empty() && entry.note.find("overwritten") == std::string::npos;
}

// Every truth entry is shown (bar what lay in a lost root), with its kind,
// deleted mark and size; every file saved below `dest` has its content.
void expectTruthShownAndSaved(const DeepRun& run, const std::string& caseName, const fs::path& dest,
                              bool topNamesLost) {
  for (const auto& entry : truthOf(caseName)) {
    // With a lost root, files that lay directly in the root are not expected, but top-level
    // folders are still checked under their provisional names.
    const bool inLostRoot = topNamesLost && entry.path.find('/') == std::string::npos && entry.kind == "file";
    if (inLostRoot) continue;
    const auto path = shownAt(run, caseName, entry, topNamesLost);
    if (!path) {
      ADD_FAILURE() << caseName << ": " << entry.path << " is not shown";
      continue;
    }
    // The path always comes from run.shown, so at() finds the row.
    const auto& line = run.shown.at(*path);
    EXPECT_EQ(line[0], entry.kind) << *path;
    EXPECT_EQ(line[1], entry.deleted ? "1" : "0") << *path;
    if (entry.kind == "file") {
      EXPECT_EQ(line[2], entry.size) << *path;
    }
    if (!recoverable(entry)) continue;
    // Saved files mirror their shown paths below dest.
    EXPECT_EQ(sha256OfFile(dest / *path), entry.sha256) << caseName << ": " << *path;
  }
}

TEST(CliDeep, Fat32WithoutBootSectorsAndRootShowsEverythingBelowTheRoot) {
  TempDir dest;
  const auto run = runDeep(fixtureImage("deep-fat32"),
                           {"deep", "0", "1", "--as", "FAT32", "--save", dest.path().string()});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  ASSERT_EQ(run.fileSystems.size(), 1u);
  // Cluster 2 lies where the data area began before the damage.
  EXPECT_EQ(run.fileSystems[0], (std::vector<std::string>{"fs", "0", "1", "3530", "FAT32", "inferred"}));
  expectTruthShownAndSaved(run, "deep-fat32-p1", dest.path(), true);
}

TEST(CliDeep, TwoFat16VolumesOfAWholeDiskBothComeFromTheirBootSectors) {
  TempDir dest;
  // With no partition number, the whole disk is searched and both volumes are found.
  const auto run = runDeep(fixtureImage("deep-fat16x2"), {"deep", "0", "--as", "FAT16", "--save", dest.path().string()});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  ASSERT_EQ(run.fileSystems.size(), 2u);
  // The first volume is under 32 MiB: its size is in the 16-bit field.
  EXPECT_EQ(run.fileSystems[0][1], "63");
  EXPECT_EQ(run.fileSystems[1][1], "40960");
  // Both volumes of this disk are read from their own boot sectors.
  for (const auto& fsLine : run.fileSystems) EXPECT_EQ(fsLine[5], "boot");
  expectTruthShownAndSaved(run, "deep-fat16x2-p1", dest.path(), false);
  expectTruthShownAndSaved(run, "deep-fat16x2-p2", dest.path(), false);
}

struct NtfsCase {
  std::string partition;
  std::string spc;
  std::string base;
};

class CliDeepNtfs : public ::testing::TestWithParam<NtfsCase> {};

TEST_P(CliDeepNtfs, VolumeWithoutBootSectorsIsInferredFromItsMft) {
  const auto& c = GetParam();
  TempDir dest;
  const auto run = runDeep(fixtureImage("deep-ntfs"),
                           {"deep", "0", c.partition, "--as", "NTFS", "--save", dest.path().string()});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  ASSERT_EQ(run.fileSystems.size(), 1u);
  EXPECT_EQ(run.fileSystems[0], (std::vector<std::string>{"fs", "0", c.spc, c.base, "NTFS", "inferred"}));
  expectTruthShownAndSaved(run, "deep-ntfs-p" + c.partition, dest.path(), false);
}

// Two partitions of one disk, with cluster sizes of 8 and 2 sectors, are named by their sector
// count per cluster, as Spc8 and Spc2.
INSTANTIATE_TEST_SUITE_P(ClusterSizes, CliDeepNtfs,
                         ::testing::Values(NtfsCase{"1", "8", "2048"}, NtfsCase{"2", "2", "34816"}),
                         [](const auto& param) { return "Spc" + param.param.spc; });

TEST(CliDeep, ReferenceFat32WithoutBootSectorsKeepsItsNames) {
  const fs::path image = sharedImage("fat32-noboot");
  if (image.empty()) GTEST_SKIP() << "the reference set is not available";
  TempDir dest;
  const auto run = runDeep(image, {"deep", "0", "1", "--as", "FAT32", "--save", dest.path().string()});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.fileSystems.size(), 1u);
  // Only the oracle case named fat32-noboot-p1 is checked; if it is not listed, no entry is
  // checked.
  for (const auto& c : oracleCases()) {
    if (c.name != "fat32-noboot-p1") continue;
    for (const auto& entry : c.entries) {
      const auto path = shownAt(run, c.name, entry, false);
      if (!path) {
        ADD_FAILURE() << entry.path << " is not shown";
        continue;
      }
      if (recoverable(entry)) {
        EXPECT_EQ(sha256OfFile(dest.path() / *path), entry.sha256) << *path;
      }
    }
  }
}

// On an intact volume a Deep Search shows whatever the Basic Search shows,
// with the same kind, deleted mark, size and id.
class DeepBesideBasic : public ::testing::TestWithParam<OracleCase> {};

TEST_P(DeepBesideBasic, ShowsEverythingBasicShows) {
  const auto& c = GetParam();
  const fs::path image = oracleImage(c);
  if (image.empty()) GTEST_SKIP() << "reference image " << c.image << " is not available";
  const auto partition = partitionAt(image, c);
  ASSERT_TRUE(partition);
  const auto basic = runCli(caseCommand(c, image, {"basic", "0", *partition}));
  ASSERT_EQ(basic.exitCode, 0) << basic.err;
  std::string fsName;
  // Disks with a wiped table list their partitions through find-partitions; the five-field row for
  // this partition gives the file system name in its third field, and fsName stays empty if no row
  // matches.
  const std::vector<std::string> listing =
      c.tableWiped ? std::vector<std::string>{"find-partitions", "0"} : std::vector<std::string>{"partitions"};
  for (const auto& row : runCli(withImage(image, listing)).rows()) {
    if (row.size() == 5 && row[1] == *partition) fsName = row[2];
  }
  std::vector<std::string> command{"deep", "0", *partition, "--as", fsName};
  if (c.tableWiped) command.push_back("--find-partitions");
  const auto deep = runDeep(image, command);
  ASSERT_EQ(deep.result.exitCode, 0) << deep.result.err;
  using Line = std::tuple<std::string, std::string, std::string, std::string, std::string>;
  std::set<Line> deepLines;
  // The comparison uses kind, deleted mark, size, field 5 and path, and leaves out fields 3 and 4,
  // the date and time.
  for (const auto& [path, row] : deep.shown) deepLines.insert({row[0], row[1], row[2], row[5], path});
  for (const auto& row : basic.rows()) {
    if (row.size() != 7) continue;
    // The check runs one way only: the Deep Search may show more than the Basic Search does.
    EXPECT_TRUE(deepLines.contains({row[0], row[1], row[2], row[5], row[6]})) << c.name << ": " << row[6];
  }
}

INSTANTIATE_TEST_SUITE_P(Partitions, DeepBesideBasic, ::testing::ValuesIn(oracleCases()),
                         [](const auto& param) { return oracleCaseTestName(param.param); });

struct Refusal {
  std::string name;
  std::vector<std::string> command;
  std::string message;
};

class CliDeepRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CliDeepRefusal, SaysWhyAndScansNothing) {
  const auto r = runCli(withImage(fixtureImage("deep-fat32"), GetParam().command));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // A refused command prints nothing to stdout.
  EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliDeepRefusal,
    ::testing::Values(Refusal{"UnknownFileSystem", {"deep", "0", "--as", "Unknown"},
                              "Select file system type for recovery of selected drive."},
                      Refusal{"EmptyRange", {"deep", "0", "--as", "FAT32", "--range", "5000", "5000"},
                              "cannot be less than or equal to"},
                      Refusal{"RangePastTheDisk", {"deep", "0", "--as", "FAT32", "--range", "99999999", "99999999999"},
                              "cannot be less than or equal to"},
                      Refusal{"NoSuchDisk", {"deep", "7", "--as", "FAT32"}, "disk 7 is not listed"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace dravel::test
