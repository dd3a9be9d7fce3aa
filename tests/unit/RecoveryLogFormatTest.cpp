// The recovery log's bytes: the value encodings, the sections each kind of
// log holds, the golden log of a small result, and logs that lie.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "log/LogValues.h"
#include "log/RecoveryLogFormat.h"

namespace dravel::log {
namespace {

// The view points into `bytes`, so the string must outlive every reader made from it.
ByteView viewOf(const std::string& bytes) {
  return ByteView(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

// Uppercase byte pairs joined by single spaces, so a mismatch shows which bytes differ; empty
// input gives an empty string.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// After the FF FE FF mark, a count below 255 takes one byte, 255 to 0xFFFD take FF and a 16-bit
// little-endian count, and from 0xFFFE on FF FF FF and a 32-bit count.
TEST(LogValues, StringLengthForms) {
  struct Case {
    std::size_t units;
    std::string prefix;  // the mark and the length, in hex
  };
  const Case cases[] = {
      {0, "FF FE FF 00"},
      {1, "FF FE FF 01"},
      {254, "FF FE FF FE"},
      {255, "FF FE FF FF FF 00"},       // the three-byte form begins at 255
      {0xFFFD, "FF FE FF FF FD FF"},
      {0xFFFE, "FF FE FF FF FF FF FE FF 00 00"},  // from 0xFFFE the 32-bit form
      {0x10005, "FF FE FF FF FF FF 05 00 01 00"},
  };
  for (const auto& c : cases) {
    LogWriter out;
    const std::string text(c.units, 'a');
    out.string(text);
    const std::string& bytes = out.bytes();
    // n bytes take 3n - 1 characters in hex text, so (length + 1) / 3 recovers n: "FF FE FF 00"
    // has 11 characters, giving 4 bytes.
    const std::size_t prefixBytes = (c.prefix.size() + 1) / 3;
    EXPECT_EQ(hex(std::string_view(bytes).substr(0, prefixBytes)), c.prefix) << c.units;
    // The body is two bytes per UTF-16 code unit with no terminator after it.
    EXPECT_EQ(bytes.size(), prefixBytes + 2 * c.units) << c.units;
    LogReader in(viewOf(bytes));
    EXPECT_EQ(in.string(), text) << c.units;
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(LogValues, TextOutsideOneByteIsUtf16BothWays) {
  const std::string name = "Fotos \xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";  // ü ß 日本 😀
  LogWriter out;
  out.string(name);
  out.line(name);
  // 6 + 2 + 1 + 2 + 1 + 2 (a surrogate pair) = 14 code units.
  EXPECT_EQ(hex(out.bytes().substr(0, 4)), "FF FE FF 0E");
  // Bytes 16 to 19 are code units 6 and 7 of the body, the first two characters after the
  // six-character ASCII word and its space, each one UTF-16 unit.
  EXPECT_EQ(hex(out.bytes().substr(4 + 12, 4)), "FC 00 DF 00");
  // Bytes 28 to 31 are code units 12 and 13, the surrogate pair, each unit stored little-endian.
  EXPECT_EQ(hex(out.bytes().substr(4 + 24, 4)), "3D D8 00 DE");
  // A line is the same UTF-16 text without a length prefix, ended by CR LF.
  EXPECT_EQ(hex(out.bytes().substr(out.bytes().size() - 4)), "0D 00 0A 00");
  LogReader in(viewOf(out.bytes()));
  EXPECT_EQ(in.string(), name);
  EXPECT_EQ(in.line(), name);
  EXPECT_TRUE(in.atEnd());
}

// Each malformed input must fail the read and leave the offset at 0, so a caller can report where
// the bad value began.
TEST(LogValues, ReadsThatFailLeaveTheOffset) {
  struct Case {
    const char* what;
    std::string bytes;
    bool isLine;
  };
  const Case cases[] = {
      {"no mark", std::string("\xFF\xFD\xFF\x01\x41\x00", 6), false},
      {"length past the end", std::string("\xFF\xFE\xFF\x03\x41\x00", 6), false},
      {"2^32 - 1 code units", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10), false},
      {"long form cut short", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x01", 7), false},
      {"line without LF", std::string("\x41\x00\x0D\x00", 4), true},
      {"odd byte", std::string("\x41", 1), true},
  };
  for (const auto& c : cases) {
    LogReader in(viewOf(c.bytes));
    EXPECT_FALSE(c.isLine ? in.line() : in.string()) << c.what;
    EXPECT_EQ(in.offset(), 0u) << c.what;
  }
}

// Every folder gets the same packed date and time, so items compare on everything else; `cluster0`
// defaults to 0, as the Basic logs leave it.
LogTreeItem folder(std::uint32_t depth, std::string name, std::uint64_t self, std::uint64_t parent,
                   bool deleted = false, std::uint64_t cluster0 = 0) {
  LogTreeItem item;
  item.depth = depth;
  item.text = name;
  item.name = std::move(name);
  item.selfId = self;
  item.parentId = parent;
  item.date = 0x4E21;
  item.time = 0x7BC5;
  item.deleted = deleted ? 1 : 0;
  item.cluster0Start = cluster0;
  return item;
}

// Root is not marked as a folder, so expectSame never compares its name.
LogTreeItem rootItem() {
  LogTreeItem root;
  root.text = "Root";
  root.folder = false;
  return root;
}

// A small FAT32 Basic Search result: Root, the orphan folder, a folder with
// a non-Latin name holding a deleted one.
RecoveryLog basicFatLog() {
  RecoveryLog log;
  log.header = {"Recognised", kLogMarker, "Kingston DataTraveler", 1};
  log.identity.form = DriveIdentity::Form::Physical;
  log.identity.tag = "PHY";
  log.identity.diskDescriptor = "Kingston DataTraveler||62.75 MB||128520||1";
  log.identity.diskNumber = 1;
  auto& s = log.search;
  s.diskNumber = 1;
  s.fileSystem = "FAT32";
  s.modeName = "Basic Search";
  s.firstSector = 2048;
  s.lastSector = 128520;
  s.partitionFirstSector = 2048;
  s.diskTotalSectors = 128520;
  // The computed fields come to 2048 + 32 + 1986 - 2 = 4064, 2080 and 3073, the same numbers that
  // appear as strings in deepFatLog's first file-system row.
  s.partition = {993, 1, 0, 2, 32, 2048 + 32 + 2 * 993 - 2, 2048 + 32, 2048 + 32 + 993, 0, 0, 0, 0};
  s.working = s.partition;
  s.workingFileSystem = "FAT32";
  // Items are in tree order by depth: Root, then two folders at depth 1, then _LD at depth 2 with
  // parent 3, the folder above it.
  log.items = {rootItem(), folder(1, "ORV_Miscellaneous", 0x0FFFFFFF, 0),
               folder(1, "Fotos \xC3\xBC\xE6\x97\xA5", 3, 0), folder(2, "_LD", 9, 3, true)};
  log.items[1].date = 0;
  // Three folders, the items other than Root.
  log.folderCount = 3;
  return log;
}

RecoveryLog deepNtfsLog() {
  RecoveryLog log;
  log.header = {"Hard Disk", kLogMarker, "", 2};
  log.identity.form = DriveIdentity::Form::Logical;
  log.identity.tag = "LOG";
  log.identity.devicePath = "\\\\.\\E:";
  log.identity.totalSectors = 204800;
  log.search.fileSystem = "NTFS";
  log.search.modeName = "Deep Search";
  log.search.lastSector = 204800;
  log.search.working.spc = 8;
  log.search.working.mftStart = 32;
  log.search.workingFileSystem = "NTFS";
  log.items = {rootItem(), folder(1, "Docs", 64, 5, false, 2048), folder(2, "Old", 65, 64, true, 2048)};
  log.folderCount = 2;
  // Each NTFS row is six strings, written and read back as they stand.
  log.ntfsRows = {{"64|2176|", "a.txt", "12", "132000000000000000", "", "64"}, {"5|2178|", "", "", "", "", "5"}};
  log.drivePartitions = {{"Disk1", "1", "2048", "204800", "2048", "204800"}};
  return log;
}

RecoveryLog deepFatLog() {
  RecoveryLog log = basicFatLog();
  log.header.mode = 2;
  log.search.modeName = "Deep Search";
  log.fileSystems = {{"2048", "993", "1", "", "2", "32", "4064", "2080", "3073", "128520", "FAT32", ""},
                     {"0", "", "4", "", "", "", "70000", "", "", "", "FAT16", ""}};
  log.items[2].cluster0Start = 4064;
  log.items[3].cluster0Start = 70000;
  return log;
}

// Names are compared only on folder items; everything else on an item is compared as one tuple, so
// a failure names the item's index.
void expectSame(const RecoveryLog& a, const RecoveryLog& b) {
  EXPECT_EQ(a.header.driveKind, b.header.driveKind);
  EXPECT_EQ(a.header.diskModel, b.header.diskModel);
  EXPECT_EQ(a.header.mode, b.header.mode);
  EXPECT_EQ(a.identity.tag, b.identity.tag);
  EXPECT_EQ(a.identity.diskDescriptor, b.identity.diskDescriptor);
  EXPECT_EQ(a.identity.devicePath, b.identity.devicePath);
  EXPECT_EQ(a.identity.totalSectors, b.identity.totalSectors);
  EXPECT_EQ(a.search.partition, b.search.partition);
  EXPECT_EQ(a.search.working, b.search.working);
  EXPECT_EQ(a.search.workingFileSystem, b.search.workingFileSystem);
  EXPECT_EQ(a.fileSystems, b.fileSystems);
  EXPECT_EQ(a.folderCount, b.folderCount);
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const auto& x = a.items[i];
    const auto& y = b.items[i];
    EXPECT_EQ(std::tie(x.depth, x.text, x.folder, x.selfId, x.parentId, x.date, x.time, x.deleted, x.cluster0Start),
              std::tie(y.depth, y.text, y.folder, y.selfId, y.parentId, y.date, y.time, y.deleted, y.cluster0Start))
        << i;
    if (x.folder) {
      EXPECT_EQ(x.name, y.name) << i;
    }
  }
  EXPECT_EQ(a.ntfsRows, b.ntfsRows);
  EXPECT_EQ(a.drivePartitions, b.drivePartitions);
}

TEST(RecoveryLogFormat, EachKindOfLogReadsBackAndWritesTheSameBytes) {
  struct Case {
    const char* what;
    RecoveryLog log;
  };
  // A Basic NTFS log is the deep one with the deep-only content cleared, so the values it reads
  // back equal what was written.
  RecoveryLog basicNtfs = deepNtfsLog();
  basicNtfs.header.mode = 1;
  basicNtfs.drivePartitions.clear();
  for (auto& item : basicNtfs.items) item.cluster0Start = 0;
  RecoveryLog withExtension = basicFatLog();
  withExtension.extension = LogExtension{};
  withExtension.extension->fatVolumes = {{2048, 128520, true, false}};
  withExtension.extension->folderVolumes = {0, 0, 0, 0};
  withExtension.extension->extraClusters = {{0, 9, {40, 41}}};
  withExtension.extension->orphanFragments = {{5000, 5001}};
  const Case cases[] = {{"Basic FAT", basicFatLog()},
                        {"Deep FAT", deepFatLog()},
                        {"Basic NTFS", basicNtfs},
                        {"Deep NTFS", deepNtfsLog()},
                        {"with our extension", withExtension}};
  for (const auto& c : cases) {
    const std::string bytes = writeRecoveryLog(c.log);
    const auto read = readRecoveryLog(viewOf(bytes));
    // gtest evaluates the streamed message only when the assertion fails, so read.failure is
    // dereferenced only when it holds a value.
    ASSERT_FALSE(read.failure) << c.what << " at " << read.failure->offset << ": " << read.failure->what;
    expectSame(c.log, read.log);
    EXPECT_EQ(read.log.extension.has_value(), c.log.extension.has_value()) << c.what;
    // Writing the log that was read must give back the very same bytes, not just equal fields.
    EXPECT_EQ(writeRecoveryLog(read.log), bytes) << c.what;
  }
}

TEST(RecoveryLogFormat, SectionsDifferBetweenBasicAndDeep) {
  const std::string basic = writeRecoveryLog(basicFatLog());
  RecoveryLog deepNoTable = deepFatLog();
  deepNoTable.fileSystems.clear();
  const std::string deep = writeRecoveryLog(deepNoTable);
  // Deep: "Deep Search" is one unit shorter than "Basic Search"; an empty
  // file-system table (int64) and an int64 Cluster0Start after each of the
  // four records.
  EXPECT_EQ(deep.size() + 2, basic.size() + 8 + 4 * 8);
}

TEST(RecoveryLogFormat, GoldenLogOfASmallResult) {
  const auto path = std::filesystem::path(DRAVEL_SOURCE_DIR) / "tests/unit/golden/basic-fat32.zvt";
  const std::string bytes = writeRecoveryLog(basicFatLog());
  // Setting DRAVEL_UPDATE_GOLDEN rewrites the golden file from this log before the comparison, so
  // the test then passes by construction.
  if (std::getenv("DRAVEL_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << bytes;
  std::ifstream in(path, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(hex(bytes), hex(golden));
  // The header, spelled out: "Recognised" then the marker.
  EXPECT_EQ(hex(golden.substr(0, 8)), "FF FE FF 0A 52 00 65 00");
  // Offset 24 is after the first string's 4-byte prefix and ten UTF-16 units (20 bytes); the
  // marker string that follows has 0x13 = 19 units.
  EXPECT_EQ(hex(golden.substr(24, 6)), "FF FE FF 13 4B 00");
}

// Any one value above 32 bits must switch the header to kWideLogMarker, and the log must still
// read back equal.
TEST(RecoveryLogFormat, ValuesBeyond32BitsTakeTheWideMarker) {
  struct Case {
    const char* what;
    void (*grow)(RecoveryLog&);
  };
  const Case cases[] = {
      {"firstFAT", [](RecoveryLog& l) { l.search.partition.firstFat = 5ull << 32; }},
      {"working secondFAT", [](RecoveryLog& l) { l.search.working.secondFat = 1ull << 32; }},
      {"RootStartSec", [](RecoveryLog& l) { l.search.working.rootStartSec = 1ull << 40; }},
      {"SelfId", [](RecoveryLog& l) { l.items[2].selfId = 1ull << 33; }},
  };
  EXPECT_FALSE(needsWideFields(basicFatLog()));
  for (const auto& c : cases) {
    RecoveryLog log = basicFatLog();
    c.grow(log);
    const std::string bytes = writeRecoveryLog(log);
    LogReader in(viewOf(bytes));
    (void)in.string();
    EXPECT_EQ(in.string(), kWideLogMarker) << c.what;
    const auto read = readRecoveryLog(viewOf(bytes));
    ASSERT_FALSE(read.failure) << c.what;
    expectSame(log, read.log);
  }
}

// Replaces the first occurrence of `from` in `bytes` by `to`.
std::string replaced(std::string bytes, const std::string& from, const std::string& to) {
  const auto at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  // Fails the test through EXPECT_NE when `from` is missing, before the replace is tried.
  return bytes.replace(at, from.size(), to);
}

// Turns each byte into a UTF-16LE unit by appending a zero byte, so it is right only for ASCII
// text.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out;
}

TEST(RecoveryLogFormat, LogsThatLieStopWhereTheyStopMakingSense) {
  const std::string good = writeRecoveryLog(deepNtfsLog());
  // The failure is expected at markerAt - 4, the start of the marker string's mark and one-byte
  // length.
  const auto markerAt = good.find(utf16("Kestavine"));
  const std::string mode2("\x02\x00\x00\x00", 4);
  const auto modeAt = good.find(mode2);
  struct Case {
    const char* what;
    std::string bytes;
    LogFailure::Kind kind;
    std::size_t offset;
  };
  // The NTFS row count, 2, as a 64-bit little-endian value; rfind takes its last occurrence in the
  // log.
  const std::string rowsCount = std::string("\x02", 1) + std::string(7, '\0');
  const auto rowsAt = good.rfind(rowsCount);
  std::string lyingRows = good;
  lyingRows.replace(rowsAt, 8, std::string(8, '\x7F'));
  std::string hugeName = good;
  // "Docs" appears first as the line's text, then as the record's name; the search resumes 12
  // bytes after the first prefix, past the first name's 8 bytes, and 4 steps back to the prefix.
  const auto nameAt = good.find(utf16("Docs")) - 4;  // the line's text, then the record's name string
  const auto recordNameAt = good.find(utf16("Docs"), nameAt + 12) - 4;
  // Replaces the 4-byte short prefix with the 10-byte form claiming 0xFFFFFFFF units, which the
  // reader must refuse where that prefix starts.
  hugeName.replace(recordNameAt, 4, std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10));
  const Case cases[] = {
      {"altered marker", replaced(good, utf16("Kestavine"), utf16("Kestavinf")), LogFailure::Kind::BadMarker,
       markerAt - 4},
      {"mode 7", good.substr(0, modeAt) + std::string("\x07\x00\x00\x00", 4) + good.substr(modeAt + 4),
       LogFailure::Kind::BadMode, modeAt},
      {"NTFS row count beyond the file", lyingRows, LogFailure::Kind::Damaged, rowsAt},
      {"a name of 2^32 - 1 code units", hugeName, LogFailure::Kind::Damaged, recordNameAt},
      {"bytes after the end", good + "x", LogFailure::Kind::Damaged, good.size()},
  };
  for (const auto& c : cases) {
    const auto read = readRecoveryLog(viewOf(c.bytes));
    ASSERT_TRUE(read.failure) << c.what;
    EXPECT_EQ(read.failure->kind, c.kind) << c.what;
    EXPECT_EQ(read.failure->offset, c.offset) << c.what;
  }
}

// Every cut shorter than the whole log must fail, including length 0, and never report a failure
// past the bytes it was given.
TEST(RecoveryLogFormat, ATruncatedLogFailsAtItsEndKeepingWhatCameBefore) {
  const std::string good = writeRecoveryLog(deepFatLog());
  for (std::size_t length = 0; length < good.size(); ++length) {
    const auto read = readRecoveryLog(viewOf(good.substr(0, length)));
    ASSERT_TRUE(read.failure) << length;
    EXPECT_LE(read.failure->offset, length) << length;
  }
  // Cut inside the last folder's record: the items before it are kept.
  const auto cut = good.find(utf16("_LD"), good.find(utf16("_LD")) + 6) + 2;
  const auto read = readRecoveryLog(viewOf(good.substr(0, cut)));
  ASSERT_TRUE(read.failure);
  EXPECT_EQ(read.log.items.size(), 3u);
  EXPECT_TRUE(read.identityRead);
}

// An unknown identity tag must read back as Form::Other, and a depth jump from 2 to 40 must be
// kept as written.
TEST(RecoveryLogFormat, UnknownIdentityTagsAndDepthJumpsAreRead) {
  RecoveryLog log = basicFatLog();
  log.identity.form = DriveIdentity::Form::Other;
  log.identity.tag = "NET";
  log.items.push_back(folder(40, "Deep", 77, 9));
  const auto read = readRecoveryLog(viewOf(writeRecoveryLog(log)));
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.log.identity.form, DriveIdentity::Form::Other);
  EXPECT_EQ(read.log.identity.tag, "NET");
  EXPECT_EQ(read.log.items.back().depth, 40u);
}

// A tab, CR LF, or the end-of-tree text as a name must not end the tree early: the item still
// reads back with its name and depth.
TEST(RecoveryLogFormat, LineTextsNeverBreakTheTree) {
  RecoveryLog log = basicFatLog();
  log.items[2].text = log.items[2].name = "a\tb\r\nc";
  log.items[3].text = log.items[3].name = kEndOfTreeLine;
  const auto read = readRecoveryLog(viewOf(writeRecoveryLog(log)));
  ASSERT_FALSE(read.failure);
  ASSERT_EQ(read.log.items.size(), 4u);
  EXPECT_EQ(read.log.items[2].name, "a\tb\r\nc");  // the record keeps the name
  EXPECT_EQ(read.log.items[3].name, kEndOfTreeLine);
  EXPECT_EQ(read.log.items[3].depth, 2u);
}

TEST(RecoveryLogFormat, HeaderAloneChoosesTheWindow) {
  const auto header = readLogHeader(viewOf(writeRecoveryLog(deepNtfsLog())));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->mode, 2u);
  EXPECT_EQ(header->driveKind, "Hard Disk");
  // A header holding only an empty drive-kind string must give no header.
  EXPECT_FALSE(readLogHeader(viewOf(std::string("\xFF\xFE\xFF\x00", 4))));
}

}  // namespace
}  // namespace dravel::log
