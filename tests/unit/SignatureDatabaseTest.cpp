/*
 * Checks the reading of signature database text, where each record is six "Key:value" lines
 * (Extension, MaxSize, Header, Offset, Footer, Description). A bad record is dropped and counted
 * without losing its neighbours. listExtensions merges extension rows from a general and a
 * thorough database, and loadRecords keeps only the records and distinct offsets of chosen
 * extensions. The start-up check and SearchDatabases::read look for both database files in a
 * directory.
 */
#include <gtest/gtest.h>

#include <string>

#include "signature/SearchDatabases.h"
#include "signature/SignatureDatabase.h"
#include "support/TempDir.h"

namespace dravel::signature {
namespace {

// Builds one record with CRLF line ends. The defaults (offset 1, max size 1000) make it valid, so
// each test changes only the field it is about.
std::string record(const std::string& type, const std::string& header, const std::string& offset = "1",
                   const std::string& description = "D", const std::string& maxSize = "1000") {
  return "Extension:" + type + "\r\nMaxSize:" + maxSize + "\r\nHeader:" + header + "\r\nOffset:" + offset +
         "\r\nFooter:\r\nDescription:" + description + "\r\n";
}

// Keys are the extension without its dot in upper case, so the thorough ".png" merges into the
// general "PNG" row. Only three rows result, and the row takes the description of its first
// record, "D1".
TEST(SignatureDatabase, TheFirstRecordOfAnExtensionGivesItsRowAndOnlyCheckedTypesLoad) {
  const auto general = parseDatabase(record(".JPG", "FFD8FFE0", "1", "D1") + record(".JPG", "FFD8FFE1", "1", "D2") +
                                     record(".PNG", "89504E47"));
  const auto thorough = parseDatabase(record(".png", "8950") + record(".TIF", "49492A00"));
  const auto rows = listExtensions(general, thorough);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, "JPG");
  EXPECT_EQ(rows[0].description, "D1");
  EXPECT_EQ(rows[1].key, "PNG");
  EXPECT_EQ(rows[2].key, "TIF");  // only the Thorough file has it: listed last

  // Both JPG records load and the PNG record does not, because only JPG is chosen.
  const auto loaded = loadRecords(general, {"JPG"});
  ASSERT_EQ(loaded.records.size(), 2u);
  EXPECT_EQ(loaded.records[1].headerHex, "FFD8FFE1");
}

TEST(SignatureDatabase, OffsetsAreKeptOnceInTheOrderFirstRead) {
  const auto file = parseDatabase(record(".A", "01", "1") + record(".A", "02", "1") + record(".A", "03", "513"));
  // Three records with offsets 1, 1 and 513 yield the list {1, 513}.
  EXPECT_EQ(loadRecords(file, {"A"}).offsets, (std::vector<std::int32_t>{1, 513}));
}

TEST(SignatureDatabase, HeaderDigitsAreReadInPairsFromTheLeft) {
  struct Case {
    const char* hex;
    std::vector<int> bytes;
  };
  // The odd digit of "ABC" becomes its own byte 0x0C. The non-hex "G" reads as zero, giving 0x01,
  // and the blanks around " 4d4d " are ignored.
  const Case cases[] = {{"ffd8FF", {255, 216, 255}}, {"ABC", {0xAB, 0x0C}}, {"G1", {0x01}}, {" 4d4d ", {0x4D, 0x4D}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const auto file = parseDatabase(record(".X", c.hex));
    ASSERT_EQ(file.records.size(), 1u);
    const auto& r = file.records[0];
    ASSERT_EQ(r.headerLength, static_cast<int>(c.bytes.size()));
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(r.header[i], c.bytes[i]);
    // firstByte always matches the first header byte in these cases.
    EXPECT_EQ(r.firstByte, c.bytes[0]);
  }
}

// Each bad record follows a good one. The parse must keep exactly the good record and count one
// drop, so a bad record never takes its neighbour with it.
TEST(SignatureDatabase, RecordsOutsideWhatCanBeSearchedAreDropped) {
  const std::string good = record(".OK", "0102");
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"a blank between colon and dot", record(" .JPG", "FFD8")},
      {"header of 101 digits", record(".X", std::string(101, 'A'))},
      {"empty header", record(".X", "")},
      {"offset 0", record(".X", "01", "0")},
      {"offset not a number", record(".X", "01", "first")},
      {"offset past the read-ahead window", record(".X", "01", "65537")},
      {"maximum size 0", record(".X", "01", "1", "D", "0")},
      {"negative maximum size", record(".X", "01", "1", "D", "-5")},
      {"a record cut short", "Extension:.X\r\nMaxSize:10\r\nHeader:01\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto file = parseDatabase(good + c.text);
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].extension, ".OK");
    EXPECT_EQ(file.dropped, 1u);
  }
  // 100 digits still fit.
  EXPECT_EQ(parseDatabase(record(".X", std::string(100, 'A'))).records.size(), 1u);
}

TEST(SignatureDatabase, LinesEndWithLfOrCrLf) {
  // Only LF line ends are used here, and blanks around values such as " 1 " and " GIF picture "
  // are trimmed.
  const std::string lf = "Extension:.GIF\nMaxSize:20\nHeader:474946\nOffset: 1 \nFooter:\nDescription: GIF picture \n";
  const auto file = parseDatabase(lf);
  ASSERT_EQ(file.records.size(), 1u);
  EXPECT_EQ(file.records[0].maxSize, 20);
  EXPECT_EQ(file.records[0].description, "GIF picture");
  EXPECT_EQ(file.records[0].key(), "GIF");
}

// With only ZVTSig.dll present, the check names the missing ZVTSigAdv.dll. Once that file exists,
// even if empty, both the check and SearchDatabases::read report nothing.
TEST(SignatureDatabase, AMissingThoroughFileStopsTheStartUpCheck) {
  test::TempDir dir;
  test::writeFile(dir / "ZVTSig.dll", record(".JPG", "FFD8"));
  const auto error = checkDatabasesAtStartup(dir.path());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path.filename(), "ZVTSigAdv.dll");
  EXPECT_TRUE(databaseErrorMessage(*error).starts_with("Couldn't open source file: "));
  test::writeFile(dir / "ZVTSigAdv.dll", "");
  EXPECT_FALSE(checkDatabasesAtStartup(dir.path()));
  EXPECT_FALSE(SearchDatabases::read(dir.path(), videoDatabases()));
}

}  // namespace
}  // namespace dravel::signature
