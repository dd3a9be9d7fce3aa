// Building the result tree from a folder table: duplicates, orphans, cycles,
// the unnamed-folder counter and the order the folder list keeps.

#include <gtest/gtest.h>

#include "results/FolderTable.h"
#include "results/ResultTree.h"

namespace dravel::results {
namespace {

// Builds one folder-table row from a name, the folder's own id, its parent's id and a deleted
// flag; these tests use parent 0 for folders that sit at the root level.
FolderRow row(std::string name, std::uint32_t self, std::uint32_t parent, bool deleted = false) {
  FolderRow r;
  r.name = std::move(name);
  r.self = self;
  r.parent = parent;
  r.deleted = deleted;
  return r;
}

// The FAT order of steps: orphan marking, root-level pass, breadth-first
// attach, orphans.
ResultTree build(FolderTable table) {
  ResultTree tree;
  // The table is sorted by its own ids before orphan marking and re-sorted by parent before
  // insertion; the first test's expected order relies on this pair of sorts.
  table.sortBySelf();
  table.markOrphans(kFatRootId, tree);
  table.sortByParent();
  table.insertFatTree(tree);
  return tree;
}

// Every table starts with the orphan folder's row, so the orphan folder shows up in every expected
// path list and can take in folders whose parent is never found.
FolderTable withOrphanRow() {
  FolderTable table;
  table.add(row(kOrphanFolderName, kOrphanFolderId, 0));
  return table;
}

// Joins the node's path parts with "/" and no leading slash; pathOf {"Top", "Middle"} gives
// "Top/Middle". The expectations show that the root's text is never part of a path.
std::string joined(const ResultTree& tree, NodeId id) {
  std::string out;
  for (const auto& part : tree.pathOf(id)) out += (out.empty() ? "" : "/") + part;
  return out;
}

// Lists the paths in pre-order and skips the root, so one comparison checks both how folders nest
// and the order of siblings.
std::vector<std::string> allPaths(const ResultTree& tree) {
  std::vector<std::string> out;
  for (const NodeId id : tree.preorder()) {
    if (!tree.isRoot(id)) out.push_back(joined(tree, id));
  }
  return out;
}

TEST(FolderTreeBuild, NestsFoldersUnderTheirParentsWhateverTheScanOrder) {
  auto table = withOrphanRow();
  // Rows are added deepest first, so Middle and Deep are scanned before their parents exist.
  table.add(row("Deep", 9, 7));
  table.add(row("Top", 5, 0));
  table.add(row("Middle", 7, 5));
  const auto tree = build(std::move(table));
  // Root-level folders come in id order (the table is sorted by id, then by parent).
  EXPECT_EQ(allPaths(tree), (std::vector<std::string>{"Top", "Top/Middle", "Top/Middle/Deep", kOrphanFolderName}));
}

TEST(FolderTreeBuild, SameClusterFoundTwiceGivesOneItem) {
  auto table = withOrphanRow();
  table.add(row("A", 5, 0));
  // Same id 5 as "A": only the first row's name is expected to reach the tree.
  table.add(row("A again", 5, 0));
  const auto tree = build(std::move(table));
  EXPECT_EQ(allPaths(tree), (std::vector<std::string>{"A", kOrphanFolderName}));
}

TEST(FolderTreeBuild, FolderWhoseParentWasNotFoundHangsUnderTheOrphanFolder) {
  auto table = withOrphanRow();
  table.add(row("DIR2", 40, 33));  // cluster 33 was never found as a folder
  table.add(row("Child", 41, 40));
  const auto tree = build(std::move(table));
  EXPECT_EQ(allPaths(tree), (std::vector<std::string>{kOrphanFolderName, std::string(kOrphanFolderName) + "/DIR2",
                                                      std::string(kOrphanFolderName) + "/DIR2/Child"}));
  const auto node = tree.nodeFor({0, 40});
  ASSERT_TRUE(node);
  // The stored parent id is rewritten to the orphan folder's id rather than kept as the missing
  // 33.
  EXPECT_EQ(tree.recordOf(*node)->parentId, kOrphanFolderId);
}

TEST(FolderTreeBuild, FoldersNamingEachOtherAsParentEndUnderTheOrphanFolderOnce) {
  auto table = withOrphanRow();
  // X and Y name each other as parent, so neither can be reached from the root.
  table.add(row("X", 10, 11));
  table.add(row("Y", 11, 10));
  const auto tree = build(std::move(table));
  const auto paths = allPaths(tree);
  // Three paths: the orphan folder, X and Y, each once. The finds check where they sit but not
  // their order.
  EXPECT_EQ(paths.size(), 3u);
  EXPECT_NE(std::find(paths.begin(), paths.end(), std::string(kOrphanFolderName) + "/X"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), std::string(kOrphanFolderName) + "/Y"), paths.end());
}

TEST(FolderTreeBuild, EmptyScanLeavesRootAndTheOrphanFolder) {
  const auto tree = build(withOrphanRow());
  EXPECT_EQ(allPaths(tree), (std::vector<std::string>{kOrphanFolderName}));
  // The first item is the root node, which carries kRootName and kRootImage even when no folder
  // was found.
  EXPECT_EQ(tree.node(tree.firstItem()).text, kRootName);
  EXPECT_EQ(tree.node(tree.firstItem()).image, kRootImage);
}

TEST(FolderTreeBuild, UnnamedFoldersCountOnAcrossBuilds) {
  const auto nameOf = [](const ResultTree& tree) { return tree.node(*tree.nodeFor({0, 5})).text; };
  auto first = withOrphanRow();
  first.add(row("", 5, 0));
  // Folder 6 is attached under 5 rather than at root level, so it is the row that draws a "DIR_"
  // number.
  first.add(row("", 6, 5));
  auto second = withOrphanRow();
  second.add(row("", 5, 0));
  const auto a = build(std::move(first));
  const auto b = build(std::move(second));
  // Root-level rows keep their (empty) name; attached rows draw a number.
  const std::string childName = a.node(*a.nodeFor({0, 6})).text;
  ASSERT_EQ(childName.rfind("DIR_", 0), 0u) << childName;
  EXPECT_EQ(nameOf(a), "");
  EXPECT_EQ(nameOf(b), "");
  auto third = withOrphanRow();
  third.add(row("", 8, 5));  // parent 5 missing: attached under the orphan folder
  const auto c = build(std::move(third));
  // substr(4) skips "DIR_"; a larger number in a later, separate build shows the counter is not
  // reset when a new ResultTree is built.
  const int before = std::stoi(childName.substr(4));
  EXPECT_GT(std::stoi(c.node(*c.nodeFor({0, 8})).text.substr(4)), before);
}

// This uses attachAll on a tree that already holds folder 64. Because markOrphans is given the
// tree, child 70 finds its parent there and is not sent to the orphan folder.
TEST(FolderTreeBuild, DeferredFolderWhoseParentIsAlreadyInTheTreeIsNotAnOrphan) {
  ResultTree tree;
  const NodeId root = tree.ensureRoot();
  const NodeId parent = tree.insertFolder({root, "Live parent", 64, 0, 0, kNtfsRootId, false, 0});
  FolderTable table;
  table.add(row("Child", 70, 64));
  table.sortBySelf();
  table.markOrphans(kNtfsRootId, tree);
  table.sortByParent();
  table.attachAll(tree);
  const auto child = tree.nodeFor({0, 70});
  ASSERT_TRUE(child);
  EXPECT_EQ(tree.node(*child).parent, parent);
}

TEST(FolderTreeBuild, DeletedFlagStaysWithItsFolder) {
  auto table = withOrphanRow();
  table.add(row("Gone", 5, 0, true));
  table.add(row("Kept", 6, 0));
  const auto tree = build(std::move(table));
  EXPECT_TRUE(tree.recordOf(*tree.nodeFor({0, 5}))->deleted);
  EXPECT_FALSE(tree.recordOf(*tree.nodeFor({0, 6}))->deleted);
}

TEST(ResultTree, LoadingALogInsertsTheSameIdAgain) {
  ResultTree tree;
  // Without log loading, a second insert of id 5 would be treated as a duplicate.
  tree.insertFolder({kNoNode, "A", 5, 0, 0, 0, false, 0});
  tree.setLoadingLog(true);
  // In log-loading mode the repeated id 5 becomes a second record, unlike the table build, which
  // drops the repeat.
  tree.insertFolder({kNoNode, "A copy", 5, 0, 0, 0, false, 0});
  EXPECT_EQ(tree.folders().size(), 2u);
}

TEST(ResultTree, RenameNeverClearsTheDeletedMark) {
  ResultTree tree;
  const NodeId id = tree.insertFolder({kNoNode, "DIR1", 5, 0, 0, 0, true, 0});
  // The rename updates both the node's text and the record's name but leaves the deleted flag
  // untouched.
  tree.resolveName(id, "Photos", false);
  EXPECT_EQ(tree.node(id).text, "Photos");
  EXPECT_EQ(tree.recordOf(id)->name, "Photos");
  EXPECT_TRUE(tree.recordOf(id)->deleted);
}

}  // namespace
}  // namespace dravel::results
