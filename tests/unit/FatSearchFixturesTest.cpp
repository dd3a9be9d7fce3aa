// Basic Search on the FAT partitions of real disk images (the project's own
// and the independent reference set): every folder and file the images'
// truth listings name is found, with its size. The reference images are
// skipped when they are absent.

#include <cerrno>
#include <gtest/gtest.h>

#include <fstream>

#include "basic/FatSearch.h"
#include "common/Text.h"
#include "support/ResultWalk.h"
#include "support/Fixtures.h"
#include "support/Manifest.h"

namespace dravel::test {
namespace {

// An image file read through a read-only stream; zeros past its end, as a
// device gives.
class ImageFileSource final : public storage::SectorSource {
 public:
  explicit ImageFileSource(const std::filesystem::path& path) : m_in(path, std::ios::binary) {}
  // Reads `count` 512-byte sectors starting at sector `first`. The buffer must hold at least
  // `count * 512` bytes, or the read reports EIO.
  storage::ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
    const std::size_t bytes = std::size_t{count} * 512;
    if (!m_in || buffer.size() < bytes) return {EIO};
    // The requested range is zeroed first, so a read that stops at the end of the image leaves
    // zeros in the rest.
    std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(bytes), std::byte{0});
    m_in.clear();
    m_in.seekg(static_cast<std::streamoff>(first * 512));
    m_in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(bytes));
    // A partial read counts as success. For example, on a 1000-sector image, reading first=998
    // with count=4 fills 1024 bytes, leaves 1024 zeros and returns 0. A range wholly past the end
    // reads nothing and returns EIO.
    return {m_in.gcount() > 0 ? 0 : EIO};
  }

 private:
  std::ifstream m_in;
};

// One test case. `reference` chooses whether the image, its partition table and its truth are
// found through the shared fixtures or through the project's source tree.
struct FixturePartition {
  const char* image;
  int partition;
  bool reference;  // from the independent set beside the project
};

// Builds the gtest instance name, which cannot contain '-'. For example, {"mbr-mixed", 2} becomes
// "mbr_mixed_p2".
std::string label(const FixturePartition& p) {
  std::string name = std::string(p.image) + "_p" + std::to_string(p.partition);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// `first` and `sectors` are in 512-byte sectors. Each truth row maps a TSV column name to its
// value.
struct Located {
  std::filesystem::path image;
  std::string fileSystem;
  std::uint64_t first = 0;
  std::uint64_t sectors = 0;
  std::vector<std::map<std::string, std::string>> truth;
};

// Returns nullopt only when the image file is absent. The manifest is read once and shared by all
// cases. If no manifest partition matches, `fileSystem` stays empty and the FAT assertion in the
// test fails. Truth rows are kept only where their partition column matches.
std::optional<Located> locateReference(const FixturePartition& p) {
  Located at;
  at.image = sharedImage(p.image);
  if (at.image.empty()) return std::nullopt;
  static const auto manifest = readManifest(sharedFixturesDir() / "MANIFEST.md");
  for (const auto& part : manifest.at(p.image).partitions) {
    if (part.number != p.partition) continue;
    at.fileSystem = part.fileSystem;
    at.first = part.start;
    at.sectors = part.sectors;
  }
  for (auto& row : readTsv(sharedFixturesDir() / "oracle" / (std::string(p.image) + ".truth.tsv"))) {
    if (row["partition"] == std::to_string(p.partition)) at.truth.push_back(row);
  }
  return at;
}

// "sample" lives under samples with a single truth file. Other images live under
// tests/fixtures/images with one truth file per partition, e.g. gpt-mixed partition 5 reads
// gpt-mixed-p5.truth.tsv. Its rows are not filtered by partition.
Located locateProject(const FixturePartition& p) {
  Located at;
  at.image = fixtureImage(p.image);
  const std::filesystem::path dir =
      std::string(p.image) == "sample" ? "samples" : "tests/fixtures/images";
  const std::filesystem::path source = std::filesystem::path(DRAVEL_SOURCE_DIR) / dir;
  for (auto& row : readTsv(source / (std::string(p.image) + ".partitions.tsv"))) {
    if (row["number"] != std::to_string(p.partition)) continue;
    at.fileSystem = row["fs"];
    at.first = std::stoull(row["start"]);
    at.sectors = std::stoull(row["sectors"]);
  }
  const std::string truth = std::string(p.image) == "sample" ? "sample" : std::string(p.image) + "-p" + std::to_string(p.partition);
  at.truth = readTsv(source / (truth + ".truth.tsv"));
  return at;
}

// A name the search cannot give as written: an 8.3 name written in another
// code page than Windows-1252.
bool beyondTheSearch(const std::map<std::string, std::string>& row) {
  // Such rows are skipped rather than checked, because their note says the name is in another code
  // page.
  const auto note = row.find("note");
  return note != row.end() && note->second.find("code page") != std::string::npos;
}

// The truth lists names as written. A name without a long name is shown as
// its 8.3 entry holds it: in capitals (the lower-case marks some writers
// set are not read), and, once deleted, with "_" for its first character.
bool sameComponent(const std::string& written, const std::string& shown) {
  // Compares case-insensitively in ASCII. A deleted "oldlog.txt" matches a shown "_LDLOG.TXT": the
  // first characters differ, but the shown one is '_' and the remaining "LDLOG.TXT" is equal.
  if (toUpperAscii(written) == toUpperAscii(shown)) return true;
  return !written.empty() && !shown.empty() && shown[0] == '_' &&
         toUpperAscii(written.substr(1)) == toUpperAscii(shown.substr(1));
}

// Splits on '/'. "a/b" gives {"a","b"}, and an empty path gives one empty component.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    parts.push_back(path.substr(start, slash - start));
  }
  parts.push_back(path.substr(start));
  return parts;
}

// The row the search shows for a path of the truth.
const results::ContentRow* findRow(const std::map<std::string, results::ContentRow>& rows, const std::string& path) {
  // Tries an exact key first. Otherwise it compares components at the same depth against every row
  // and returns the first match in map order.
  if (const auto it = rows.find(path); it != rows.end()) return &it->second;
  const auto wanted = components(path);
  for (const auto& [shownPath, row] : rows) {
    const auto shown = components(shownPath);
    if (shown.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < shown.size() && same; ++i) same = sameComponent(wanted[i], shown[i]);
    if (same) return &row;
  }
  return nullptr;
}

class FatFixture : public testing::TestWithParam<FixturePartition> {};

TEST_P(FatFixture, FindsEveryFolderAndFileOfTheTruth) {
  const auto& p = GetParam();
  // Project images are always located; only the reference images may be missing.
  std::optional<Located> at = p.reference ? locateReference(p) : std::optional<Located>(locateProject(p));
  if (!at) GTEST_SKIP() << "reference image " << p.image << " is not available";
  ASSERT_TRUE(at->fileSystem.starts_with("FAT")) << at->fileSystem;
  ASSERT_FALSE(at->truth.empty());

  // Only the first five characters, such as "FAT32", are parsed. A name that is not recognised
  // becomes Unknown.
  const auto fileSystem = parseFileSystemName(at->fileSystem.substr(0, 5)).value_or(FileSystemKind::Unknown);
  // The scan range starts at the partition's first sector and ends `sectors` after it.
  const basic::ScanInput input{"image", fileSystem, at->first, at->first + at->sectors};
  const std::filesystem::path image = at->image;
  auto search = basic::BasicSearch::create(
      input, [image]() -> std::unique_ptr<storage::SectorSource> { return std::make_unique<ImageFileSource>(image); });
  ScanContext context;
  basic::ScanProgress progress;
  const auto outcome = search->run(context, progress);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  const auto rows = listEverything(*search);

  // Counts only the rows actually compared. A truth holding nothing but skipped rows then fails
  // the EXPECT_GT below.
  int checked = 0;
  for (const auto& row : at->truth) {
    const std::string& kind = row.at("kind");
    if ((kind != "file" && kind != "dir") || beyondTheSearch(row)) continue;
    const std::string& path = row.at("path");
    const results::ContentRow* shown = findRow(rows, path);
    ++checked;
    if (shown == nullptr) {
      ADD_FAILURE() << "not found: " << path;
      continue;
    }
    // Checks the folder and deleted flags. Size is compared only for files, as text against the
    // truth's size column.
    EXPECT_EQ(shown->folder, kind == "dir") << path;
    EXPECT_EQ(shown->deleted, row.at("deleted") == "1") << path;
    if (kind == "file") {
      EXPECT_EQ(std::to_string(shown->size), row.at("size")) << path;
    }
  }
  EXPECT_GT(checked, 0);
  // After any failure, lists every path the search showed, marking deleted ones, so a missed or
  // misnamed entry can be traced.
  if (HasFailure()) {
    std::string shown;
    for (const auto& [path, row] : rows) shown += "  " + path + (row.deleted ? " (deleted)\n" : "\n");
    ADD_FAILURE() << "the search showed:\n" << shown;
  }
}

// Reference entries are skipped at run time when their image is absent. Each instance is named by
// `label`.
INSTANTIATE_TEST_SUITE_P(
    Images, FatFixture,
    testing::Values(FixturePartition{"sample", 1, false}, FixturePartition{"mbr-mixed", 1, false},
                    FixturePartition{"mbr-mixed", 2, false}, FixturePartition{"mbr-mixed", 5, false},
                    FixturePartition{"mbr-mixed", 6, false}, FixturePartition{"gpt-mixed", 2, false},
                    FixturePartition{"gpt-mixed", 5, false}, FixturePartition{"fat16-mbr", 1, true},
                    FixturePartition{"fat32-mbr", 1, true}, FixturePartition{"fat32-noboot", 1, true},
                    FixturePartition{"extended-mbr", 1, true}, FixturePartition{"extended-mbr", 5, true},
                    FixturePartition{"extended-mbr", 6, true}, FixturePartition{"gpt", 2, true},
                    FixturePartition{"lost-partition", 1, true}, FixturePartition{"carve", 1, true}),
    [](const auto& p) { return label(p.param); });

}  // namespace
}  // namespace dravel::test
