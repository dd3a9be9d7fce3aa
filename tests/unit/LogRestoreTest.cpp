// A loaded log back into a result: the tree placed by depth alone, the drive
// it names looked up among the drives listed now, and the order in which a
// load meets its questions.

#include <gtest/gtest.h>

#include <cerrno>

#include "log/DriveCheck.h"
#include "log/LogLoad.h"
#include "log/LogResult.h"
#include "support/ResultWalk.h"

namespace dravel::log {
namespace {

// Both text and name get the given name, and parentId defaults to 0. The cases below show that
// only depth decides where the item lands.
LogTreeItem item(std::uint32_t depth, const std::string& name, std::uint64_t self, std::uint64_t parent = 0) {
  LogTreeItem i;
  i.depth = depth;
  i.text = i.name = name;
  i.selfId = self;
  i.parentId = parent;
  return i;
}

// The log's first item is a non-folder "Root" entry, with the folders after it. Search and working
// file systems are both FAT32.
RecoveryLog logWith(std::vector<LogTreeItem> folders) {
  RecoveryLog log;
  log.search.fileSystem = log.search.workingFileSystem = "FAT32";
  LogTreeItem root;
  root.text = "Root";
  root.folder = false;
  log.items.push_back(root);
  for (auto& f : folders) log.items.push_back(std::move(f));
  return log;
}

// The tree as "parent text > child text" pairs, in pre-order.
std::vector<std::string> edges(const results::ResultTree& tree) {
  std::vector<std::string> out;
  for (const auto id : tree.preorder()) {
    const auto& node = tree.node(id);
    // Only the root has no parent, so its line starts with "-".
    out.push_back((node.parent == results::kNoNode ? std::string("-") : tree.node(node.parent).text) + " > " +
                  node.text);
  }
  return out;
}

TEST(LogRestore, TreeIsPlacedByDepthNotByParentId) {
  struct Case {
    const char* what;
    std::vector<LogTreeItem> folders;
    std::vector<std::string> expected;
  };
  // Each case lists edges in pre-order. A deeper item nests under the item just before it, and a
  // shallower one climbs back up. In the first case, B at depth 2 goes under A, and C at depth 1
  // returns to Root even though its parentId names B.
  const std::vector<Case> cases = {
      {"siblings and a child; ParentId lies",
       {item(1, "A", 3, 99), item(2, "B", 4, 99), item(1, "C", 5, 4)},
       {"- > Root", "Root > A", "A > B", "Root > C"}},
      {"back up two levels",
       {item(1, "A", 3), item(2, "B", 4), item(3, "C", 5), item(1, "D", 6)},
       {"- > Root", "Root > A", "A > B", "B > C", "Root > D"}},
      {"a jump of many TABs goes under the last item",
       {item(1, "A", 3), item(40, "B", 4), item(41, "C", 5)},
       {"- > Root", "Root > A", "A > B", "B > C"}},
      {"depth 0 after Root stays under Root", {item(0, "A", 3)}, {"- > Root", "Root > A"}},
      {"Root and the orphan folder only",
       {item(1, "ORV_Miscellaneous", 0x0FFFFFFF)},
       {"- > Root", "Root > ORV_Miscellaneous"}},
      {"the same id twice is two folders", {item(1, "A", 3), item(1, "A2", 3)}, {"- > Root", "Root > A", "Root > A2"}},
  };
  for (const auto& c : cases) {
    // Each case is rebuilt from a fresh log, so no state carries over between cases.
    const auto tree = rebuildTree(logWith(c.folders));
    EXPECT_EQ(edges(tree), c.expected) << c.what;
  }
}

TEST(LogRestore, DeepFoldersKeepTheirFileSystem) {
  RecoveryLog log = logWith({item(1, "A", 3), item(1, "B", 3), item(2, "C", 7)});
  // Mode 2 is the value the hostile-geometry test uses for its deep cases.
  log.header.mode = 2;
  log.fileSystems = {{"0", "", "4", "", "", "", "1000", "", "", "", "FAT16", ""},
                     {"0", "", "8", "", "", "", "5000", "", "", "", "FAT32", ""}};
  // Each folder's cluster0Start matches the seventh field of one file-system row: A has 1000,
  // which is row 0 (FAT16), while B and the depth-2 folder C have 5000, which is row 1 (FAT32).
  // The volume assertions expect these row indices.
  log.items[1].cluster0Start = 1000;
  log.items[2].cluster0Start = 5000;
  log.items[3].cluster0Start = 5000;
  const auto tree = rebuildTree(log);
  ASSERT_EQ(tree.folders().size(), 3u);
  EXPECT_EQ(tree.folders()[0].volume, 0u);
  EXPECT_EQ(tree.folders()[1].volume, 1u);
  EXPECT_EQ(tree.folders()[2].volume, 1u);
  EXPECT_EQ(tree.folders()[2].cluster0Start, 5000u);
}

// Records every question in the order it is asked and gives them all the same answer, so a case
// can check which questions a load raised, in what order, and what happens on yes or no.
class Answers final : public LoadQuestions {
 public:
  explicit Answers(bool yes) : m_yes(yes) {}
  bool acceptLetter(const std::string& logged, const std::string& found) override {
    asked.push_back("letter " + logged + " " + found);
    return m_yes;
  }
  bool acceptDiskNumber(const std::string& logged, const std::string& found) override {
    asked.push_back("disk " + logged + " " + found);
    return m_yes;
  }
  bool switchMode(LogMode logged) override {
    asked.push_back(logged == LogMode::Basic ? "switch basic" : "switch deep");
    return m_yes;
  }
  std::vector<std::string> asked;

 private:
  bool m_yes;
};

// Builds a log that names its drive as a physical disk, by descriptor string and number.
RecoveryLog physical(const std::string& descriptor, std::uint16_t number) {
  RecoveryLog log;
  log.identity.form = DriveIdentity::Form::Physical;
  log.identity.diskDescriptor = descriptor;
  log.identity.diskNumber = number;
  return log;
}

// Builds a log that names its drive as a logical volume, by device path and total sector count.
RecoveryLog logical(const std::string& path, std::uint64_t total) {
  RecoveryLog log;
  log.identity.form = DriveIdentity::Form::Logical;
  log.identity.tag = "LOG";
  log.identity.devicePath = path;
  log.identity.totalSectors = total;
  return log;
}

TEST(LogRestore, DriveIsFoundUnderItsNameOrAnotherWhenTheUserAgrees) {
  const std::vector<std::string> disks = {"Stick||1.00 GB||2097152||0", "Card||62.75 MB||128520||2"};
  const std::vector<std::string> volumes = {"\\\\.\\E:|2097152", "\\\\.\\F:|128520"};
  struct Case {
    const char* what;
    RecoveryLog log;
    bool yes;
    std::string path;  // empty: refused
    DriveRefusal refusal;
    std::vector<std::string> asked;
  };
  // The "renumbered" descriptors differ from the listed Card only in the last field. "disk gone"
  // changes the first field and gets no question. "letter changed" names G:, which is not listed,
  // and F: is offered with the same 128520 sectors. "volume gone" uses E: but gives 99 sectors,
  // which fits no listed volume.
  const std::vector<Case> cases = {
      {"same disk", physical("Card||62.75 MB||128520||2", 2), true, "\\\\.\\PhysicalDrive2", {}, {}},
      {"disk renumbered, yes", physical("Card||62.75 MB||128520||1", 1), true, "\\\\.\\PhysicalDrive2", {},
       {"disk 1 2"}},
      {"disk renumbered, no", physical("Card||62.75 MB||128520||1", 1), false, "", DriveRefusal::Declined,
       {"disk 1 2"}},
      {"disk gone", physical("Other||62.75 MB||128520||1", 1), true, "", DriveRefusal::MediaMoved, {}},
      {"same letter", logical("\\\\.\\F:", 128520), true, "\\\\.\\F:", {}, {}},
      {"letter changed, yes", logical("\\\\.\\G:", 128520), true, "\\\\.\\F:", {}, {"letter \\\\.\\G: \\\\.\\F:"}},
      {"letter changed, no", logical("\\\\.\\G:", 128520), false, "", DriveRefusal::Declined,
       {"letter \\\\.\\G: \\\\.\\F:"}},
      {"volume gone", logical("\\\\.\\E:", 99), true, "", DriveRefusal::MediaMoved, {}},
  };
  for (const auto& c : cases) {
    // A new Answers per case keeps asked limited to that case's questions.
    Answers answers(c.yes);
    const auto match = checkDrive(c.log, disks, volumes, answers);
    EXPECT_EQ(answers.asked, c.asked) << c.what;
    // An empty expected path means a refusal is expected, and error() must then give the expected
    // reason.
    if (c.path.empty()) {
      ASSERT_FALSE(match) << c.what;
      EXPECT_EQ(match.error(), c.refusal) << c.what;
    } else {
      ASSERT_TRUE(match) << c.what;
      EXPECT_EQ(match->devicePath, c.path) << c.what;
    }
  }
}

// Takes up to 1 MiB, then says the destination is full.
class CappedOutput final : public results::ContentOutput {
 public:
  int write(std::span<const std::byte> bytes) override {
    // The check compares against the room left, not m_written + size, which keeps the sum from
    // overflowing. m_written never passes 1 MiB, so the subtraction cannot wrap. For example,
    // after 1,000,000 bytes a 100,000-byte write sees 48,576 bytes of room, gets ENOSPC and is not
    // counted.
    if (bytes.size() > (1u << 20) - m_written) return ENOSPC;
    m_written += bytes.size();
    return 0;
  }

 private:
  std::size_t m_written = 0;
};

// A log's geometry is as untrusted as a disk's: a restored result over a
// small disk lists and saves in bounded time, whatever the values say.
TEST(LogRestore, HostileGeometryGivesFewerResultsNeverAFault) {
  struct Case {
    const char* what;
    const char* fileSystem;
    bool deep;
    LogGeometry geometry;
    std::uint64_t first;
    std::uint64_t end;
  };
  // A value just under UINT64_MAX pushes any sums the geometry code does toward overflow.
  constexpr std::uint64_t kHuge = UINT64_MAX - 3;
  const Case cases[] = {
      {"FAT32, no cluster size", "FAT32", false, {8, 0, 0, 2, 32, 100, 40, 48, 0, 0, 0, 0}, 0, 4096},
      {"FAT16, huge cluster0Start", "FAT16", false, {8, 4, 32, 200, 1, kHuge, 1, 9, 0, 0, 0, 0}, 0, 4096},
      {"FAT32, end before start", "FAT32", false, {8, 128, 0, 2, 32, 100, 40, 48, 0, 0, 0, 0}, 4000, 10},
      {"FAT32, FATs past the disk", "FAT32", false, {UINT32_MAX, 1, 0, kHuge, 32, 100, kHuge, kHuge, 0, 0, 0, 0}, 0,
       kHuge},
      {"NTFS, no cluster size", "NTFS", false, {0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 2, 8}, 0, 4096},
      {"NTFS, MFT past the end", "NTFS", true, {0, 255, 0, 0, 0, kHuge, 0, 0, kHuge, kHuge, 2, 8}, 0, kHuge},
  };
  for (const auto& c : cases) {
    // Two root-level folders, one of them the orphan folder, plus B under A; the same tree is used
    // in every case.
    RecoveryLog log = logWith({item(1, "A", 3), item(2, "B", 7, 3), item(1, "ORV_Miscellaneous", 0x0FFFFFFF)});
    log.header.mode = c.deep ? 2 : 1;
    log.search.fileSystem = log.search.workingFileSystem = c.fileSystem;
    log.search.partition = log.search.working = c.geometry;
    log.search.firstSector = c.first;
    log.search.lastSector = c.end;
    // One row names a file x.txt with a large number in its third field, far beyond what the 2 MiB
    // image holds.
    log.ntfsRows = {{"3|50|", "", "", "", "", "3"}, {"5|4095|", "x.txt", "99999999999", "1", "", "5"}};
    if (c.deep && std::string(c.fileSystem) != "NTFS") {
      // Deep non-NTFS cases get a file-system row whose seventh field is 2^64 − 1.
      log.fileSystems = {{"0", "", "0", "", "", "", "18446744073709551615", "", "", "", "FAT32", ""}};
    }
    // The image is 4096 sectors of 512 bytes (2 MiB), all 0x41.
    std::vector<std::byte> disk(4096 * 512, std::byte{0x41});
    auto search = restoreSearch(log, "memory", test::memoryImage(disk));
    ASSERT_NE(search, nullptr) << c.what;
    const auto shown = test::listEverything(*search);
    // Bad geometry may cut results short, but the listing must still show something.
    EXPECT_FALSE(shown.empty()) << c.what;
    for (const auto& [path, row] : shown) {
      if (row.folder) continue;
      CappedOutput out;
      (void)search->writeContent(row, out, {});
    }
  }
}

}  // namespace
}  // namespace dravel::log
