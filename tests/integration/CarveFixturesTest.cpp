// The command line's carve on the carving image of the reference set and on
// the pictures and documents of the project's own images: every file is
// carved with its bytes as a prefix, and exactly with --trim; and the
// command's refusals.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "support/CliRunner.h"
#include "support/Fixtures.h"
#include "support/OracleCases.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

namespace dravel::test {
namespace {

namespace fs = std::filesystem;

// The whole file is read into chars and then copied as bytes; a file that cannot be opened reads
// as an empty vector.
std::vector<std::byte> readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const std::byte*>(chars.data());
  return {bytes, bytes + chars.size()};
}

// Only the first `length` bytes are hashed, because a carve without --trim may run past the end of
// the original file; a shorter file returns text that no hex digest can equal, so the comparison
// fails with a readable value.
std::string prefixHash(const fs::path& file, std::size_t length) {
  auto bytes = readAll(file);
  if (bytes.size() < length) return "shorter than the original";
  return sha256Hex(std::span(bytes).first(length));
}

// One seven-field line of carve output, taken in the order pass, type, name, sector, length,
// verdict, path.
struct CarvedLine {
  std::string pass, type, name;
  std::uint64_t sector = 0;
  std::uint64_t length = 0;
  std::string verdict, path;
};

std::vector<CarvedLine> carvedLines(const CliResult& r) {
  std::vector<CarvedLine> lines;
  for (const auto& f : r.rows()) {
    // Lines with any other number of fields are skipped; std::stoull throws if the sector or
    // length field is not a number.
    if (f.size() != 7) continue;
    lines.push_back({f[0], f[1], f[2], std::stoull(f[3]), std::stoull(f[4]), f[5], f[6]});
  }
  return lines;
}

struct CarveTruth {
  std::string type;
  std::uint64_t sector;
  std::size_t length;
  std::string sha256;
  std::string name;
};

// The file is split on tabs by hand, and rows with fewer than five fields are dropped; for example
// "JPG\t1234\t5000\t<hash>\tname" gives type JPG, sector 1234 and length 5000.
std::vector<CarveTruth> carveTruth() {
  std::vector<CarveTruth> rows;
  std::ifstream in(sharedFixturesDir() / "oracle" / "carve-truth.tsv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t start = 0;
    // Each tab closes one field, and start moves past that tab; the text after the last tab is
    // pushed as the final field.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    if (f.size() >= 5) rows.push_back({f[0], std::stoull(f[1]), std::stoul(f[2]), f[3], f[4]});
  }
  return rows;
}

TEST(CarveReference, EveryFileOfTheCarvingImageIsCarvedAtItsSector) {
  const fs::path image = sharedImage("carve");
  if (image.empty()) GTEST_SKIP() << "reference image carve is not available";
  const auto truth = carveTruth();
  // The truth file must list the 15 files of the carving image.
  ASSERT_EQ(truth.size(), 15u);
  // The image is carved twice, as found and with --trim, and each pass writes into a fresh
  // directory.
  for (const bool trim : {false, true}) {
    SCOPED_TRACE(trim ? "--trim" : "as found");
    TempDir dest;
    std::vector<std::string> command{"carve", "0", dest.path().string()};
    if (trim) command.emplace_back("--trim");
    const auto r = runCli(withImage(image, command));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = carvedLines(r);
    EXPECT_EQ(lines.size(), truth.size());
    for (const auto& t : truth) {
      // A carved line is matched to its truth row by start sector alone; its name may differ.
      const auto it = std::find_if(lines.begin(), lines.end(), [&](const CarvedLine& l) { return l.sector == t.sector; });
      ASSERT_NE(it, lines.end()) << t.name << " at sector " << t.sector;
      EXPECT_EQ(it->type, t.type) << t.name;
      const fs::path saved = dest / it->path;
      // With --trim the saved file must be byte-exact and marked complete; without it, the
      // original only has to be its prefix.
      if (trim) {
        EXPECT_EQ(sha256OfFile(saved), t.sha256) << t.name;
        EXPECT_EQ(it->verdict, "complete") << t.name;
      } else {
        EXPECT_EQ(prefixHash(saved, t.length), t.sha256) << t.name;
      }
    }
  }
}

TEST(CarveReference, ThePhotoSearchCarvesEveryPictureInOneSequenceAndNoDocument) {
  const fs::path image = sharedImage("carve");
  if (image.empty()) GTEST_SKIP() << "reference image carve is not available";
  TempDir dest;
  const auto r = runCli(withImage(image, {"carve", "0", dest.path().string(), "--photo", "--thorough", "--trim"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = carvedLines(r);
  std::size_t pictures = 0;
  for (const auto& t : carveTruth()) {
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const CarvedLine& l) { return l.sector == t.sector; });
    // PDF and ZIP rows must have no carved line at their sector, because the photo search leaves
    // documents out.
    if (t.type == "PDF" || t.type == "ZIP") {
      EXPECT_EQ(it, lines.end()) << t.name << " is no picture";
      continue;
    }
    ++pictures;
    ASSERT_NE(it, lines.end()) << t.name << " at sector " << t.sector;
    EXPECT_EQ(it->pass, "General");
    EXPECT_EQ(it->type, t.type);
    // Saved pictures are grouped by pass and then by type below the recovery folder.
    EXPECT_EQ(it->path, "Kestavine USB Drive Recovery/Photo Search/General/" + t.type + "/" + it->name);
    EXPECT_EQ(sha256OfFile(dest / it->path), t.sha256) << t.name;
  }
  // One number for every type, in the order found.
  ASSERT_EQ(lines.size(), pictures);
  // Names are numbered from 1 in output order, across all types, so the third line's name begins
  // "GNDR00003.", with %05zu padding the number to five digits.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "GNDR%05zu.", i + 1);
    EXPECT_EQ(lines[i].name.substr(0, 10), expected);
  }
}

// What a picture or document of the project's images is carved as.
std::optional<std::string> carvedType(const std::string& path) {
  static const std::map<std::string, std::string> types{{".jpg", "JPG"}, {".jpeg", "JPG"}, {".png", "PNG"},
                                                        {".bmp", "BMP"}, {".gif", "GIF"},  {".pdf", "PDF"},
                                                        {".zip", "ZIP"}, {".tif", "TIF"}};
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = path.substr(dot);
  // The extension is lowercased first, so ".JPG" and ".Jpeg" find their entries; a path with no
  // dot, or with an extension not in the map, is not checked.
  for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = types.find(extension);
  return it == types.end() ? std::nullopt : std::optional(it->second);
}

class CarveProjectImages : public ::testing::TestWithParam<OracleCase> {};

TEST_P(CarveProjectImages, EveryPictureAndDocumentComesBackWhole) {
  const auto& c = GetParam();
  // The same disks with their tables wiped hold the same files.
  if (c.tableWiped) GTEST_SKIP() << c.name << " is carved through its intact twin";
  const fs::path image = oracleImage(c);
  const auto partition = partitionAt(image, c);
  ASSERT_TRUE(partition);
  TempDir plain;
  TempDir trimmed;
  // The same partition is carved once as found and once with --trim, each into its own directory.
  const auto r = runCli(withImage(image, {"carve", "0", *partition, plain.path().string()}));
  const auto t = runCli(withImage(image, {"carve", "0", *partition, trimmed.path().string(), "--trim"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(t.exitCode, 0) << t.err;
  std::size_t checked = 0;
  for (const auto& entry : c.entries) {
    const auto type = carvedType(entry.path);
    // Only files of a carvable type with a known hash are checked; entries noted as overwritten or
    // fragmented are skipped.
    if (entry.kind != "file" || !type || entry.sha256.empty() || entry.note.find("overwritten") != std::string::npos ||
        entry.note.find("fragmented") != std::string::npos)
      continue;
    ++checked;
    const std::size_t length = std::stoul(entry.size);
    const auto asFound = carvedLines(r);
    // Any carved line of the right type will do, since carved names and order do not follow the
    // original names.
    EXPECT_TRUE(std::any_of(asFound.begin(), asFound.end(), [&](const CarvedLine& l) {
      return l.type == *type && prefixHash(plain / l.path, length) == entry.sha256;
    })) << entry.path << " is not the beginning of any carved " << *type;
    const auto exact = carvedLines(t);
    EXPECT_TRUE(std::any_of(exact.begin(), exact.end(), [&](const CarvedLine& l) {
      return l.type == *type && sha256OfFile(trimmed / l.path) == entry.sha256;
    })) << entry.path << " is not carved exactly with --trim";
  }
  // The skip comes after the loop, so a case with no checkable files reports as skipped instead of
  // passing with no assertions.
  if (checked == 0) GTEST_SKIP() << c.name << " holds no picture or document";
}

std::vector<OracleCase> projectCases() {
  std::vector<OracleCase> cases;
  // Cases on shared reference images are left out; the rest are moved out of the temporary vector.
  for (auto& c : oracleCases())
    if (!c.shared) cases.push_back(std::move(c));
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Partitions, CarveProjectImages, ::testing::ValuesIn(projectCases()),
                         [](const auto& param) { return oracleCaseTestName(param.param); });

TEST(CarveCommand, RefusesWhatItCannotWriteOrFind) {
  const auto sample = fixtureImage("sample");
  TempDir dest;
  // Each row pairs a command with the exit code it must give and text its stderr must contain; in
  // this table malformed arguments exit with 2, and a destination or range that cannot be used
  // exits with 1.
  const struct {
    std::vector<std::string> command;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"carve", "0", (dest / "missing").string()}, 1, "Invalid destination path."},
      {{"carve", "0", ""}, 1, "Invalid destination path."},
      {{"carve", "0", dest.path().string(), "--range", "100", "100"}, 1, "cannot be less than or equal to"},
      {{"carve", "0", dest.path().string(), "--types", "JPG,XYZ"}, 2, "unknown type 'XYZ'"},
      {{"carve", "0", "1", "2", dest.path().string()}, 2, "carve takes"},
      {{"carve", "0", dest.path().string(), "--video", "--photo"}, 2, "not both"},
  };
  for (const auto& c : cases) {
    const auto r = runCli(withImage(sample, c.command));
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // No refused command may have written anything into the destination.
  EXPECT_TRUE(fs::is_empty(dest.path()));
}

TEST(CarveCommand, ARangeAndTypesNarrowTheSearch) {
  TempDir dest;
  // Only PNG is carved from partition 1 of the sample disk; every line must then report PNG.
  const auto all = runCli(withImage(fixtureImage("sample"), {"carve", "0", "1", dest.path().string(), "--types", "png"}));
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const auto lines = carvedLines(all);
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) EXPECT_EQ(l.type, "PNG");
  // The range counts from the partition's first sector (2048 on this disk).
  const std::uint64_t first = lines.front().sector - 2048;
  TempDir narrow;
  const auto one = runCli(withImage(fixtureImage("sample"), {"carve", "0", "1", narrow.path().string(), "--types",
                                                             "PNG", "--range", std::to_string(first),
                                                             std::to_string(first + 1)}));
  ASSERT_EQ(one.exitCode, 0) << one.err;
  const auto found = carvedLines(one);
  ASSERT_GE(found.size(), 1u);
  EXPECT_EQ(found.front().sector, lines.front().sector);
  // The file found in the narrow run is the first PNG of the signature search, so it is numbered
  // 00001.
  EXPECT_EQ(found.front().path, "Kestavine USB Drive Recovery/Signature Search/General/PNG/PNG00001.PNG");
}

}  // namespace
}  // namespace dravel::test
