// The FAT directory entry decoder: entry kinds, the 8.3 name and its check,
// the long-name walk back over earlier entries and sectors, and the name a
// listing shows.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/FatImage.h"
#include "fat/FatDirectoryEntry.h"

namespace dravel::fat {
namespace {

using test::FatEntry;
using Bytes = std::vector<std::uint8_t>;

// Wraps the vector's bytes for the decoders; the vector must outlive the returned view.
ByteView viewOf(const Bytes& bytes) { return ByteView(std::as_bytes(std::span(bytes))); }

// A sector holding `entries` from slot `firstSlot` on.
SectorBuffer sectorWith(const std::vector<Bytes>& entries, std::size_t firstSlot = 0) {
  // Value-initialised, so every slot not filled below stays zero, which the decoder reads as an
  // end entry.
  SectorBuffer sector{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The caller must keep firstSlot plus the number of entries within the sector, and each entry
    // at least kEntrySize bytes long.
    std::memcpy(sector.data() + (firstSlot + i) * kEntrySize, entries[i].data(), kEntrySize);
  }
  return sector;
}

// The short entry goes after the long-name pieces, the order they lie in on disk, so a walk back
// from it meets the pieces.
std::vector<Bytes> withShort(std::vector<Bytes> pieces, const FatEntry& entry) {
  pieces.push_back(test::shortEntryBytes(entry));
  return pieces;
}

struct ShortNameCase {
  const char* label;
  std::string stored;  // 11 bytes
  // Built with the deleted mark in the first byte, which the shown text gives as '_'.
  bool deleted;
  const char* text;
  // Whether the name passes on its own.
  bool accepted;
  // Whether it passes when a long name goes with it, e.g. a deleted entry with a byte above 127
  // fails alone but passes here.
  bool acceptedBesideLongName;
  std::uint16_t codePage = kDefaultOemCodePage;
};

class ShortNameTest : public testing::TestWithParam<ShortNameCase> {};

TEST_P(ShortNameTest, BuildsAndChecksTheName) {
  const auto& c = GetParam();
  // Attribute 0x20 with zero cluster, size, date and time; only the stored name and the deleted
  // mark vary.
  const Bytes bytes = test::shortEntryBytes(FatEntry{c.stored, 0x20, 0, 0, 0, 0, c.deleted});
  // The code page is kDefaultOemCodePage unless a case gives 437, 1252 or 866.
  const ShortName name = buildShortName(viewOf(bytes), c.codePage);
  EXPECT_EQ(name.text, c.text);
  EXPECT_EQ(name.accepted, c.accepted);
  EXPECT_EQ(name.acceptedBesideLongName, c.acceptedBesideLongName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShortNameTest,
    testing::Values(
        ShortNameCase{"plain", "README  TXT", false, "README.TXT", true, true},
        ShortNameCase{"no_extension", "NOEXT      ", false, "NOEXT", true, true},
        ShortNameCase{"inner_blanks_dropped", "MY FILE DA ", false, "MYFILE.DA", true, true},
        ShortNameCase{"deleted_first_byte", "README  TXT", true, "_EADME.TXT", true, true},
        // 8.3 names are written in the writer's OEM code page: 850 unless told.
        ShortNameCase{"cp850_c_cedilla", "\x80URO    TXT", false, "\u00C7URO.TXT", true, true},
        ShortNameCase{"cp850_e_grave", "\x8A" "AB     TXT", false, "\u00E8" "AB.TXT", true, true},
        ShortNameCase{"cp850_e_acute_capital", "CAF\x90    TXT", false, "CAF\u00C9.TXT", true, true},
        ShortNameCase{"cp850_o_stroke", "BJ\x9DRN     ", false, "BJ\u00D8RN", true, true},
        ShortNameCase{"cp437_yen", "BJ\x9DRN     ", false, "BJ\u00A5RN", true, true, 437},
        ShortNameCase{"cp1252_euro", "\x80URO    TXT", false, "\u20ACURO.TXT", true, true, 1252},
        ShortNameCase{"cp866_cyrillic", "\x8C\x88\x90     TXT", false, "\u041C\u0418\u0420.TXT", true, true, 866},
        // Without a long name, a deleted entry keeps to ASCII.
        ShortNameCase{"deleted_with_high_byte", "CAF\x90    TXT", true, "_AF\u00C9.TXT", false, true},
        // A first byte 0x05 stands for 0xE5 (Õ in 850), not a control character.
        ShortNameCase{"first_byte_0x05", "\x05" "BC     TXT", false, "\u00D5" "BC.TXT", true, true},
        ShortNameCase{"delete_char_127_passes", "A\x7F" "B     TXT", false, "A\x7F" "B.TXT", true, true},
        ShortNameCase{"control_1", "A\x01" "B     TXT", false, "A\x01" "B.TXT", false, false},
        ShortNameCase{"control_31", "A\x1F" "B     TXT", false, "A\x1F" "B.TXT", false, false},
        ShortNameCase{"question_mark", "A?B     TXT", false, "A?B.TXT", false, false},
        ShortNameCase{"star_in_extension", "ABC     T*T", false, "ABC.T*T", false, false},
        ShortNameCase{"quote", "A\"B     TXT", false, "A\"B.TXT", false, false},
        ShortNameCase{"backslash", "A\\B     TXT", false, "A\\B.TXT", false, false},
        ShortNameCase{"slash", "A/B     TXT", false, "A/B.TXT", false, false},
        ShortNameCase{"less", "A<B     TXT", false, "A<B.TXT", false, false},
        ShortNameCase{"greater", "A>B     TXT", false, "A>B.TXT", false, false},
        ShortNameCase{"pipe", "A|B     TXT", false, "A|B.TXT", false, false},
        ShortNameCase{"colon", "A:B     TXT", false, "A:B.TXT", false, false}),
    [](const auto& p) { return std::string(p.param.label); });

struct KindCase {
  const char* label;
  FatEntry entry;
  EntryKind kind;
  bool deleted;
  bool volumeLabel;
};

class EntryKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(EntryKindTest, Classifies) {
  const auto& c = GetParam();
  // false decodes as FAT16, so only the low word of the first cluster is read.
  const auto entry = decodeEntry(viewOf(test::shortEntryBytes(c.entry)), false);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, c.kind);
  EXPECT_EQ(entry->deleted, c.deleted);
  EXPECT_EQ(entry->volumeLabel, c.volumeLabel);
}

// A zero first byte gives End whatever follows; attribute 0x0F marks a long-name piece; any
// attribute with 0x10 set, as 0x16, is a directory; 0x08 comes out as a File with volumeLabel set.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryKindTest,
    testing::Values(KindCase{"end_marker", FatEntry{std::string("\0GARBAGETXT", 11), 0x20, 7}, EntryKind::End, false, false},
                    KindCase{"dot", FatEntry{".", 0x10, 5}, EntryKind::Dot, false, false},
                    KindCase{"dot_dot", FatEntry{"..", 0x10, 0}, EntryKind::Dot, false, false},
                    KindCase{"long_name", FatEntry{"ABCDEFGHIJK", 0x0F}, EntryKind::LongName, false, false},
                    KindCase{"deleted_long_name", FatEntry{"ABCDEFGHIJK", 0x0F, 0, 0, 0, 0, true},
                             EntryKind::LongName, true, false},
                    KindCase{"directory", FatEntry{"DOCS", 0x10, 9}, EntryKind::Directory, false, false},
                    KindCase{"deleted_directory", FatEntry{"DOCS", 0x10, 9, 0, 0, 0, true}, EntryKind::Directory,
                             true, false},
                    KindCase{"hidden_system_directory", FatEntry{"SYS", 0x16, 9}, EntryKind::Directory, false, false},
                    KindCase{"volume_label_is_a_file", FatEntry{"USBSTICK", 0x08}, EntryKind::File, false, true},
                    KindCase{"archive_file", FatEntry{"A       TXT", 0x20, 3}, EntryKind::File, false, false},
                    KindCase{"deleted_file", FatEntry{"A       TXT", 0x20, 3, 0, 0, 0, true}, EntryKind::File, true,
                             false}),
    [](const auto& p) { return std::string(p.param.label); });

// An 8.3-only name shows with its lower-case marks, as the writing system
// showed it; the SFN column keeps the bytes as stored.
TEST(FatDirectoryEntry, LowerCaseMarksShapeTheShownName) {
  struct Case {
    std::uint8_t flags;
    bool deleted;
    const char* shown;
  };
  const Case cases[] = {
      {0x00, false, "CHART.PNG"},
      {0x08, false, "chart.PNG"},
      {0x10, false, "CHART.png"},
      {0x18, false, "chart.png"},
      {0x18, true, "_hart.png"},
  };
  // Flag 0x08 lowers the base name, 0x10 the extension, 0x18 both; the '_' of a deleted entry
  // stays as it is.
  for (const auto& c : cases) {
    Bytes bytes = test::shortEntryBytes(FatEntry{"CHART   PNG", 0x20, 0, 0, 0, 0, c.deleted});
    // The case byte is written straight into the entry's bytes at kDirCaseFlags.
    bytes[kDirCaseFlags] = c.flags;
    const ShortName name = buildShortName(viewOf(bytes));
    EXPECT_EQ(displayName("", name), c.shown) << int{c.flags};
    // The stored text stays upper case whatever the flags.
    EXPECT_EQ(name.text, c.deleted ? "_HART.PNG" : "CHART.PNG");
  }
}

TEST(FatDirectoryEntry, FirstClusterUsesTheHighWordOnFat32Only) {
  // Cluster 0x00123456 is stored as a high word 0x0012 and a low word 0x3456.
  const Bytes bytes = test::shortEntryBytes(FatEntry{"DATA    BIN", 0x20, 0x00123456, 4096, 0x1234, 0x5678});
  const auto fat16 = decodeEntry(viewOf(bytes), false);
  const auto fat32 = decodeEntry(viewOf(bytes), true);
  // FAT16 ignores the high word and gets 0x3456; FAT32 joins both into 0x123456.
  EXPECT_EQ(fat16->firstCluster, 0x3456u);
  EXPECT_EQ(fat32->firstCluster, 0x123456u);
  EXPECT_EQ(fat32->size, 4096u);
  EXPECT_EQ(fat32->date, 0x1234);
  EXPECT_EQ(fat32->time, 0x5678);
}

TEST(FatDirectoryEntry, ShortViewsDecodeToNothing) {
  // A view one byte short of a 32-byte entry gives no entry and an unaccepted name.
  const Bytes bytes(31, 0x41);
  EXPECT_FALSE(decodeEntry(viewOf(bytes), true));
  EXPECT_FALSE(buildShortName(viewOf(bytes)).accepted);
}

TEST(FatDirectoryEntry, DotEntriesBeginADirectoryCluster) {
  // '.' in slot 0 and '..' in slot 1.
  auto sector = sectorWith({test::shortEntryBytes({".", 0x10, 9}), test::shortEntryBytes({"..", 0x10, 0})});
  EXPECT_TRUE(beginsWithDotEntries(ByteView(sector)));
  // Turns the second '.' of ".." into 'X', so slot 1 no longer holds a dot entry.
  sector[kEntrySize + 1] = std::byte{'X'};
  EXPECT_FALSE(beginsWithDotEntries(ByteView(sector)));
}

// The long-name walk inside one sector.
struct LongNameCase {
  const char* label;
  std::vector<Bytes> entries;  // from slot 0; the last is the short entry
  std::string expected;
};

class LongNameTest : public testing::TestWithParam<LongNameCase> {};

TEST_P(LongNameTest, WalksBack) {
  const auto& c = GetParam();
  const SectorBuffer sector = sectorWith(c.entries);
  // Byte offset of the short entry: three entries put it at 2 × kEntrySize.
  const std::size_t shortAt = (c.entries.size() - 1) * kEntrySize;
  // An empty callback: the walk cannot leave this sector.
  EXPECT_EQ(longNameBefore(ByteView(sector), shortAt, {}), c.expected);
}

const FatEntry kShortReport{"REPORT~1TXT", 0x20, 3, 10};
const FatEntry kShortDeleted{"REPORT~1TXT", 0x20, 3, 10, 0, 0, true};

std::vector<Bytes> strayPieceThenOwnName() {
  // Each name fits in one piece of 13 units; the stray one lies first, so walking back meets the
  // piece of "Own.txt" first.
  auto stray = test::longNameEntryBytes(kShortReport, u"Stray piece!!");
  const auto own = test::longNameEntryBytes(kShortReport, u"Own.txt");
  stray.insert(stray.end(), own.begin(), own.end());
  return withShort(stray, kShortReport);
}

std::vector<Bytes> nulBeforeStrayPiece() {
  auto pieces = test::longNameEntryBytes(kShortReport, u"Short.txt");
  // Ordinal 1; "Short.txt" has 9 units, so the piece holds a NUL after them.
  pieces[0][0] = 0x01;  // no last flag
  auto stray = test::longNameEntryBytes(kShortReport, u"Stray piece!!");
  // Ordinal 2 for the stray piece, which lies before the ordinal-1 piece and is never reached.
  stray[0][0] = 0x02;
  stray.push_back(pieces[0]);
  return withShort(stray, kShortReport);
}

std::vector<Bytes> otherFileBefore() {
  auto entries = test::longNameEntryBytes(kShortReport, u"Other file.txt");
  // Another file's short entry lies between its pieces and kShortReport's entry, so the walk meets
  // it first.
  entries.push_back(test::shortEntryBytes(FatEntry{"OTHERF~1TXT", 0x20, 8}));
  return withShort(entries, kShortReport);
}

// 34 units need three pieces of 13; "Thirteen.char" fills one piece exactly, leaving no room for a
// NUL; the emoji is a surrogate pair of two units that must come out as one character.
const std::vector<LongNameCase> kLongNameCases = {
        LongNameCase{"none", {test::shortEntryBytes(kShortReport)}, ""},
        LongNameCase{"one_piece", withShort(test::longNameEntryBytes(kShortReport, u"Report.txt"), kShortReport),
                     "Report.txt"},
        LongNameCase{"three_pieces",
                     withShort(test::longNameEntryBytes(kShortReport, u"Quarterly report for the board.txt"),
                               kShortReport),
                     "Quarterly report for the board.txt"},
        LongNameCase{"exactly_13_units_no_nul",
                     withShort(test::longNameEntryBytes(kShortReport, u"Thirteen.char"), kShortReport),
                     "Thirteen.char"},
        LongNameCase{"deleted_pieces_all_count",
                     withShort(test::longNameEntryBytes(kShortDeleted, u"Deleted photo of the beach.jpg", true),
                               kShortDeleted),
                     "Deleted photo of the beach.jpg"},
        LongNameCase{"unicode_and_surrogates",
                     withShort(test::longNameEntryBytes(kShortReport, u"\u65E5\u672C\u8A9E \U0001F600.txt"),
                               kShortReport),
                     "\u65E5\u672C\u8A9E \U0001F600.txt"},
        // The piece marked last ends the walk: the pieces before it belong to nobody.
        LongNameCase{"last_flag_ends_walk",
                     strayPieceThenOwnName(),
                     "Own.txt"},
        // A NUL ends the name even without the last flag.
        LongNameCase{"nul_ends_name",
                     nulBeforeStrayPiece(),
                     "Short.txt"},
        LongNameCase{"a_file_entry_ends_walk",
                     otherFileBefore(),
                     ""}};

INSTANTIATE_TEST_SUITE_P(Walks, LongNameTest, testing::ValuesIn(kLongNameCases),
    [](const auto& p) { return std::string(p.param.label); });

TEST(FatLongName, CrossesIntoEarlierSectorsAtTheirLastEntry) {
  // 40 units: 4 pieces; two end sector A, two begin sector B before the short entry.
  const std::u16string name = u"A name long enough to need four pieces..";
  // 40 units need four pieces, since three hold only 39.
  auto pieces = test::longNameEntryBytes(kShortReport, name);
  ASSERT_EQ(pieces.size(), 4u);
  // Slots 14 and 15 are the sector's last two, so the walk goes on into them straight from slot 0
  // of sector B.
  const SectorBuffer sectorA = sectorWith({pieces[0], pieces[1]}, 14);
  const SectorBuffer sectorB = sectorWith({pieces[2], pieces[3], test::shortEntryBytes(kShortReport)});
  std::vector<std::size_t> asked;
  const PreviousSector previous = [&](std::size_t stepsBack) -> std::optional<SectorBuffer> {
    asked.push_back(stepsBack);
    if (stepsBack == 1) return sectorA;
    return std::nullopt;
  };
  // The short entry sits at slot 2, after pieces 2 and 3.
  EXPECT_EQ(longNameBefore(ByteView(sectorB), 2 * kEntrySize, previous), "A name long enough to need four pieces..");
  // The walk ends at piece 0, which carries the last flag, so only one step back is asked for.
  EXPECT_EQ(asked, std::vector<std::size_t>{1});
}

TEST(FatLongName, CrossesSeveralSectors) {
  // 20 pieces (255 units) ending at slot 3 of the third sector: 3 + 16 + 1.
  std::u16string name(255, u'x');
  name[0] = u'S';
  name[254] = u'E';
  // 255 units need 20 pieces, since 19 hold only 247.
  auto pieces = test::longNameEntryBytes(kShortReport, name);
  ASSERT_EQ(pieces.size(), 20u);
  // Piece 0 in the first sector's last slot, 16 in the middle one and three before the short
  // entry: 1 + 16 + 3 = 20.
  const SectorBuffer first = sectorWith({pieces[0]}, 15);
  const SectorBuffer middle = sectorWith(std::vector<Bytes>(pieces.begin() + 1, pieces.begin() + 17));
  const SectorBuffer last = sectorWith({pieces[17], pieces[18], pieces[19], test::shortEntryBytes(kShortReport)});
  // stepsBack counts sectors back from the one holding the short entry.
  const PreviousSector previous = [&](std::size_t stepsBack) -> std::optional<SectorBuffer> {
    if (stepsBack == 1) return middle;
    if (stepsBack == 2) return first;
    return std::nullopt;
  };
  const std::string got = longNameBefore(ByteView(last), 3 * kEntrySize, previous);
  EXPECT_EQ(got.size(), 255u);
  // First and last letters show the pieces were joined in order across all three sectors.
  EXPECT_EQ(got.front(), 'S');
  EXPECT_EQ(got.back(), 'E');
}

TEST(FatLongName, NoEarlierSectorEndsTheWalk) {
  const SectorBuffer sector = sectorWith({test::shortEntryBytes(kShortReport)});
  const PreviousSector none = [](std::size_t) -> std::optional<SectorBuffer> { return std::nullopt; };
  // An entry in slot 0 gets an empty name both from a callback that finds nothing and from no
  // callback.
  EXPECT_EQ(longNameBefore(ByteView(sector), 0, none), "");
  EXPECT_EQ(longNameBefore(ByteView(sector), 0, {}), "");
}

TEST(FatLongName, StopsGatheringBeyond255Units) {
  // A sector full of pieces none of which is marked last, and no NUL: the
  // walk would go on through every earlier sector.
  Bytes piece = test::longNameEntryBytes(kShortReport, u"abcdefghijklm")[0];
  // Ordinal 5 with no last flag; its 13 units leave no NUL, so no piece ends the walk.
  piece[0] = 0x05;
  const SectorBuffer pieces = sectorWith(std::vector<Bytes>(16, piece));
  const SectorBuffer last = sectorWith({piece, piece, piece, test::shortEntryBytes(kShortReport)});
  std::size_t calls = 0;
  const PreviousSector previous = [&](std::size_t) -> std::optional<SectorBuffer> {
    ++calls;
    return pieces;
  };
  // Trace: 3 pieces give 39 units, the first earlier sector adds 16 × 13 for 247, and the second
  // passes 255 at its first piece, reaching 260, where gathering stops.
  const std::string got = longNameBefore(ByteView(last), 3 * kEntrySize, previous);
  EXPECT_EQ(got.size(), 20u * 13u);  // the piece that passed 255 is the last one taken
  EXPECT_EQ(calls, 2u);
}

struct DisplayCase {
  const char* label;
  std::string longName;
  std::string shortStored;
  const char* expected;
};

class DisplayNameTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayNameTest, Chooses) {
  const auto& c = GetParam();
  // Only the stored name is set; the rest of the entry takes the helper's defaults.
  const Bytes bytes = test::shortEntryBytes(FatEntry{c.shortStored});
  // A long name wins when present; one without an extension borrows the short one's, so "Makefile"
  // with MAKEFILETXT shows "Makefile.TXT", while ".tar" is kept although the short name says GZ.
  EXPECT_EQ(displayName(c.longName, buildShortName(viewOf(bytes))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameTest,
    testing::Values(DisplayCase{"short_only", "", "README  TXT", "README.TXT"},
                    DisplayCase{"long_with_extension", "Read me first.txt", "README~1TXT", "Read me first.txt"},
                    DisplayCase{"long_without_extension_gets_short_one", "Makefile", "MAKEFILETXT", "Makefile.TXT"},
                    DisplayCase{"both_without_extension", "Makefile", "MAKEFILE   ", "Makefile"},
                    DisplayCase{"long_extension_kept", "archive.tar", "ARCHIVE GZ ", "archive.tar"}),
    [](const auto& p) { return std::string(p.param.label); });

}  // namespace
}  // namespace dravel::fat
