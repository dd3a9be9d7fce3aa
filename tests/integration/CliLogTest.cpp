// Recovery logs through the command line: every Basic and Deep result of
// the project's fixture disks and of the reference set, saved with
// --save-log and loaded again, prints byte for byte what the scan printed
// and saves the same files; damaged logs and logs of a moved disk are
// refused with the program's messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "log/LogTexts.h"
#include "support/CliRunner.h"
#include "support/Fixtures.h"
#include "support/OracleCases.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

namespace dravel::test {
namespace {

// Every file below `folder`: its path and its content's hash.
std::map<std::string, std::string> savedFiles(const std::filesystem::path& folder) {
  // Keys are paths relative to `folder`, so two saves into different folders compare equal when
  // they hold the same files; the map keeps them sorted, so the comparison does not depend on the
  // order the iterator visits them.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only regular files are listed, so folders, empty or not, take no part in the comparison.
    if (!entry.is_regular_file()) continue;
    // A file that cannot be hashed is kept with "?" rather than dropped, so it still counts as
    // present on both sides.
    files[std::filesystem::relative(entry.path(), folder).string()] = sha256OfFile(entry.path()).value_or("?");
  }
  return files;
}

// The printed lines with the orphan folder's date and time left out: it
// is stamped with the time it is listed at.
std::string withoutOrphanTime(const std::string& printed) {
  std::string out;
  std::size_t start = 0;
  // Splits on '\n' and ends every line with one, so "a\nb" and "a\nb\n" both come out as "a\nb\n",
  // and an empty input gives an empty result.
  while (start < printed.size()) {
    const std::size_t end = printed.find('\n', start);
    std::string line = printed.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only a line that starts with "dir\t" and carries the orphan folder's size and name is
    // replaced, and it is replaced whole, so the time stamped between those fields cannot make two
    // listings differ.
    if (line.find("\t268435455\tORV_Miscellaneous") != std::string::npos && line.rfind("dir\t", 0) == 0) {
      line = "dir (orphan folder)";
    }
    out += line + '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The number as `partitions` prints it, and the file system name that a deep scan is given with
// --as.
struct Partition {
  std::string number;
  std::string fileSystem;
};

std::vector<Partition> partitionsOf(const std::filesystem::path& image) {
  std::vector<Partition> out;
  for (const auto& row : runCli(withImage(image, {"partitions"})).rows()) {
    // Rows of five fields are partition rows; field 1 is the number and field 2 the file system.
    // Rows of any other width are skipped.
    if (row.size() == 5) out.push_back({row[1], row[2]});
  }
  return out;
}

// Scan with --save-log, then log show and log save: the same lines, the
// same files as the scan and its save.
void expectRoundTrip(const std::filesystem::path& image, const Partition& p, bool deep) {
  // The round trip runs for every partition in both modes, so the trace names which one a failure
  // came from.
  SCOPED_TRACE(image.filename().string() + " partition " + p.number + (deep ? " deep" : " basic"));
  TempDir dir;
  const std::string log = (dir / "result.zvt").string();
  // A deep scan is told the file system with --as; a basic scan finds it itself.
  std::vector<std::string> scan = deep ? std::vector<std::string>{"deep", "0", p.number, "--as", p.fileSystem}
                                       : std::vector<std::string>{"basic", "0", p.number};
  auto withLog = scan;
  // The log option goes on a copy, so `scan` stays as it was for the deep save below.
  withLog.insert(withLog.end(), {"--save-log", log});
  const auto scanned = runCli(withImage(image, withLog));
  // The image's geometry can make a scan fail; then the only check is that no log was left behind.
  if (scanned.exitCode != 0) {
    // A scan that fails (no geometry) writes no log.
    EXPECT_FALSE(std::filesystem::exists(log));
    return;
  }
  const auto shown = runCli(withImage(image, {"log", "show", log}));
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(withoutOrphanTime(shown.out), withoutOrphanTime(scanned.out));

  std::filesystem::create_directories(dir / "scan");
  std::filesystem::create_directories(dir / "log");
  // A deep result is saved by running the same deep scan with --save; a basic one by the separate
  // save command, whose destination is its last argument.
  auto save = deep ? scan : std::vector<std::string>{"save", "0", p.number};
  if (deep) {
    save.insert(save.end(), {"--save", (dir / "scan").string()});
  } else {
    save.push_back((dir / "scan").string());
  }
  const auto savedByScan = runCli(withImage(image, save));
  const auto savedByLog = runCli(withImage(image, {"log", "save", log, (dir / "log").string()}));
  // Exit codes are compared rather than required to be 0, since a save that leaves files unsaved
  // exits 1 either way.
  EXPECT_EQ(savedByLog.exitCode, savedByScan.exitCode) << savedByLog.err;
  // Equal maps mean the same relative paths with the same content hashes.
  EXPECT_EQ(savedFiles(dir / "log"), savedFiles(dir / "scan"));
}

class LogRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(LogRoundTrip, LoadedResultPrintsAndSavesAsTheScan) {
  std::filesystem::path image = fixtureImage(GetParam());
  // A "ref:" parameter names an image of the reference set: the prefix is cut off and the rest
  // looked up; an empty path means that image is not present, and the test is skipped.
  if (GetParam().rfind("ref:", 0) == 0) {
    image = sharedImage(GetParam().substr(4));
    if (image.empty()) GTEST_SKIP() << "reference image " << GetParam() << " is not available";
  }
  for (const auto& p : partitionsOf(image)) {
    // Every listed partition, first basic and then deep.
    for (const bool deep : {false, true}) expectRoundTrip(image, p, deep);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LogRoundTrip,
                         ::testing::Values("sample", "exact", "mbr-mixed", "gpt-mixed", "deep-fat16x2", "deep-fat32",
                                           "deep-ntfs", "ref:fat32-mbr", "ref:fat16-mbr", "ref:ntfs-mbr",
                                           "ref:extended-mbr", "ref:gpt"),
                         [](const auto& paramInfo) {
                           // Test names may hold only letters, digits and underscores, so
                           // "ref:fat32-mbr" becomes "ref_fat32_mbr".
                           std::string name = paramInfo.param;
                           for (char& c : name) {
                             if (c == '-' || c == ':') c = '_';
                           }
                           return name;
                         });

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the command line reads them.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(CliLog, DamagedLogsAndMovedDisksAreRefusedWithTheProgramsMessages) {
  TempDir dir;
  const auto image = fixtureImage("exact");
  const auto log = dir / "good.zvt";
  // One good log, from a basic scan of partition 1, is the source of every damaged case.
  ASSERT_EQ(runCli(withImage(image, {"basic", "0", "1", "--save-log", log.string()})).exitCode, 0);
  const std::string good = readAll(log);
  std::string marker = good;
  // The copy keeps its full length, so the only difference is in the marker, and the expected
  // answer is kNotALog rather than kDamaged.
  marker[30] = 'X';  // inside the marker's code units
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> command;  // after the log's path is known
    std::string message;
  };
  // Truncation keeps the first half: a 1000-byte log becomes 500 bytes.
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2), {}, log::texts::kDamaged},
      {"altered marker", marker, {}, log::texts::kNotALog},
      {"disk not attached", good, {"--images-only", "--image", fixtureImage("sample").string()},
       log::texts::kMediaMoved},
  };
  for (const auto& c : cases) {
    const auto path = dir / "case.zvt";
    writeAll(path, c.bytes);
    // A case without its own options gets the log's own image attached; "log show" and the log's
    // path always come last.
    auto command = c.command.empty() ? withImage(image, {}) : c.command;
    command.insert(command.end(), {"log", "show", path.string()});
    const auto r = runCli(command);
    // Each refusal exits 1, prints nothing on stdout and gives its message on stderr.
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_TRUE(r.out.empty()) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST(CliLog, ADiskUnderAnotherNumberIsReadThere) {
  TempDir dir;
  const auto log = dir / "exact.zvt";
  const auto exact = fixtureImage("exact").string();
  // The log is made with the exact image as the only disk, so it records disk 0.
  const auto scanned = runCli({"--images-only", "--image", exact, "basic", "0", "2", "--save-log", log.string()});
  ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
  // The same image attached second: disk 1 now.
  const auto shown = runCli({"--images-only", "--image", fixtureImage("sample").string(), "--image", exact, "log",
                             "show", log.string()});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(withoutOrphanTime(shown.out), withoutOrphanTime(scanned.out));
  // The command line says which disk number it read the log's disk as.
  EXPECT_NE(shown.err.find("disk 0 is read as disk 1"), std::string::npos) << shown.err;
}

TEST(CliLog, InfoTellsTheHeaderAndTheSearch) {
  TempDir dir;
  const auto log = dir / "deep.zvt";
  ASSERT_EQ(runCli(withImage(fixtureImage("deep-fat16x2"), {"deep", "0", "1", "--as", "FAT16", "--save-log",
                                                            log.string()}))
                .exitCode,
            0);
  // No image is attached: `log info` reads only the log file.
  const auto r = runCli({"log", "info", log.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::map<std::string, std::string> fields;
  for (const auto& row : r.rows()) {
    // Rows of two fields are name and value; rows of any other width are left out.
    if (row.size() == 2) fields[row[0]] = row[1];
  }
  EXPECT_EQ(fields["Marker"], "KestavineWIN7SR2013");
  EXPECT_EQ(fields["Mode"], "2");
  EXPECT_EQ(fields["SearchMode"], "Deep Search");
  EXPECT_EQ(fields["FileSystem"], "FAT16");
  EXPECT_EQ(fields["Identity"], "PHY");
  EXPECT_NE(fields["FileSystems"], "0");
}

}  // namespace
}  // namespace dravel::test
