// The save job over a small result made by hand: the plan's paths and safe
// names, the file-exists answers, Stop and Skip, a full destination, links
// planted in the destination, names that collide within one save, folders
// nested deeper than the destination's paths allow, and the temporary
// copies an Open makes.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <map>

#include "results/SaveFolders.h"
#include "results/SaveJob.h"
#include "support/TempDir.h"

namespace dravel::results {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The id defaults to 1, so a row yields no content only when it is given kNoContentId explicitly.
ContentRow fileRow(const std::string& name, std::uint64_t size, std::uint64_t id = 1) {
  ContentRow row;
  row.name = name;
  row.size = size;
  row.id = id;
  return row;
}

// Root ─ Docs ─ Deep, "../../x" (a hostile folder name), ORV_Miscellaneous;
// every file's content is its name repeated up to its size.
class FakeResult final : public RecoveredResult {
 public:
  // Folders carry self ids 10, 11 and 12 here; nest() later draws its ids from 1000 plus the node
  // count.
  FakeResult() {
    root = tree.ensureRoot();
    tree.setText(root, kRootName);
    docs = add(root, "Docs", 10);
    deep = add(docs, "Deep", 11);
    hostile = add(root, "../../x", 12);
    orphan = add(root, kOrphanFolderName, kOrphanFolderId);
    files[root] = {fileRow("top.txt", 10)};
    files[docs] = {fileRow("a.txt", 5000), fileRow("b/c.txt", 20)};
    files[deep] = {fileRow("d.txt", 30)};
    // These names exercise the planner's sanitising: ".." must become "__" and the newline "_", as
    // the whole-tree plan expects.
    files[hostile] = {fileRow("..", 3), fileRow("evil\n.txt", 4)};
    files[orphan] = {fileRow("lost.txt", 7)};
  }

  void readTree(const std::function<void(const ResultTree&)>& reader) const override { reader(tree); }
  // Every call is counted per node so tests can see that no folder is listed twice; child folders
  // come first, then the node's files, and the listing always reports success.
  bool list(NodeId node, std::stop_token, ListingSink& sink) override {
    ++listings[node];
    for (const NodeId child : tree.node(node).children) {
      ContentRow row;
      row.folder = true;
      row.name = tree.node(child).text;
      row.node = child;
      sink.row(row);
    }
    for (const auto& row : files[node]) sink.row(row);
    return true;
  }
  WriteResult writeContent(const ContentRow& row, ContentOutput& out, const WriteControl& control) override {
    // A row with id 99 reports no content before any output is touched.
    if (row.id == kNoContentId) return {WriteStatus::NoContent, 0, 0, 0};
    // The content is the name repeated and cut to the size, so "b/c.txt" at 20 bytes gives
    // "b/c.txtb/c.txtb/c.tx".
    std::string content;
    while (content.size() < row.size) content += row.name;
    content.resize(static_cast<std::size_t>(row.size));
    // Two units, the flags polled before each, as the engines do.
    const std::size_t half = content.size() / 2;
    for (const auto& part : {content.substr(0, half), content.substr(half)}) {
      // Abort is checked before skip, so with both set the file counts as aborted; a request made
      // in the hook after the first unit stops the second.
      if (control.abort.stop_requested()) return {WriteStatus::Aborted, 0, 0, 0};
      if (control.skip.stop_requested()) return {WriteStatus::Skipped, 0, 0, 0};
      // A nonzero error number from the output is returned in the last field, ending the file with
      // nothing more written.
      if (const int error = out.write(std::as_bytes(std::span(part.data(), part.size()))); error != 0) {
        return {WriteStatus::OutputFailed, 0, 0, error};
      }
      // The hook runs after each unit reaches the output, letting a test request stop or skip
      // halfway through a file.
      if (duringWrite) duringWrite(row);
    }
    return {WriteStatus::Written, row.size, 0, 0};
  }
  [[nodiscard]] std::string sourceDevicePath() const override { return "\\\\.\\PhysicalDrive9"; }

  static constexpr std::uint64_t kNoContentId = 99;
  ResultTree tree;
  NodeId root, docs, deep, hostile, orphan;
  std::map<NodeId, std::vector<ContentRow>> files;
  std::map<NodeId, int> listings;
  // Unset unless a test assigns it, in which case it sees each written unit's row.
  std::function<void(const ContentRow&)> duringWrite;

  NodeId add(NodeId parent, const std::string& name, std::uint64_t id) {
    FolderInsert f;
    f.parent = parent;
    f.name = name;
    f.selfId = id;
    return tree.insertFolder(f);
  }

  // `depth` folders named `name`, each inside the one before, below `under`,
  // each with one file "f.txt"; the deepest is returned.
  NodeId nest(NodeId under, std::size_t depth, const std::string& name) {
    // Each folder's id is 1000 plus the node count at that moment, and each 3-byte f.txt holds
    // "f.t".
    for (std::size_t i = 0; i < depth; ++i) {
      under = add(under, name, 1000 + tree.nodeCount());
      files[under] = {fileRow("f.txt", 3, 1000 + i)};
    }
    return under;
  }
};

// One request, a default stop token that never stops, and a progress object nobody reads.
SavePlan plan(FakeResult& result, const SaveRequest& request) {
  CountProgress quiet;
  return planSave(result, request, {}, quiet);
}

std::vector<std::string> filePaths(const SavePlan& p) {
  std::vector<std::string> out;
  // Paths come out in plan order, which the tests compare exactly.
  for (const auto& f : p.files) out.push_back(p.filePath(f));
  return out;
}

std::vector<std::string> folderPaths(const SavePlan& p) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < p.folders.size(); ++i) out.push_back(p.folderPath(i));
  return out;
}

// Separators and control bytes (tab, newline, NUL, DEL) become "_", and names that would mean
// "here", "up" or nothing are replaced, while "..." and non-ASCII letters pass unchanged.
TEST(SafeComponent, NamesNeverLeaveTheirFolder) {
  // The NUL name is built with an explicit length of 8, since a plain literal would end at the
  // NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report.txt", "report.txt"},
      {"../../x", ".._.._x"},
      {"a/b", "a_b"},
      {"tab\there\nnew", "tab_here_new"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {"del\x7F", "del_"},
      {"", "_"},
      {".", "_"},
      {"..", "__"},
      {"...", "..."},
      {"Résumé ü.txt", "Résumé ü.txt"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(safeComponent(name), expected) << name;
}

TEST(SafeComponent, OverlongNamesKeepTheirExtensionAndWholeCharacters) {
  std::string name;
  // 120 two-byte "é" plus the 21-byte tail make 261 bytes, 6 over the 255-byte limit.
  for (int i = 0; i < 120; ++i) name += "é";  // 240 bytes
  name += "abcdefghijklmnopq.txt";
  const std::string safe = safeComponent(name);
  EXPECT_LE(safe.size(), 255u);
  EXPECT_TRUE(safe.ends_with(".txt"));
  // Cut between characters: every "é" is whole.
  EXPECT_EQ(safe.find("\xC3.txt"), std::string::npos);
}

TEST(SavePlan, WholeTreeMirrorsPathsBelowRoot) {
  FakeResult result;
  // A request holds chosen folders, a content-list folder (none here) and rows chosen in that
  // list.
  const auto p = plan(result, {{result.root}, kNoNode, {}});
  EXPECT_FALSE(p.stopped);
  // Root itself gives no path component; its child folders come first, then Docs' child Deep.
  EXPECT_EQ(folderPaths(p), (std::vector<std::string>{"Docs", ".._.._x", "ORV_Miscellaneous", "Docs/Deep"}));
  // Files, unlike folders, follow each folder's subtree in turn, so Docs/Deep/d.txt precedes the
  // hostile folder's files.
  EXPECT_EQ(filePaths(p), (std::vector<std::string>{"top.txt", "Docs/a.txt", "Docs/b_c.txt", "Docs/Deep/d.txt",
                                                    ".._.._x/__", ".._.._x/evil_.txt", "ORV_Miscellaneous/lost.txt"}));
  for (const auto& [node, count] : result.listings) EXPECT_EQ(count, 1) << "folder listed " << count << " times";
}

TEST(SavePlan, FolderKeepsItsPathAndIsCountedOnce) {
  FakeResult result;
  // Deep inside Docs, and Docs itself: Deep's files come once.
  const auto p = plan(result, {{result.deep, result.docs}, kNoNode, {}});
  // Deep's path keeps Docs in front, and Docs is listed once, before Deep, though Deep was chosen
  // first.
  EXPECT_EQ(folderPaths(p), (std::vector<std::string>{"Docs", "Docs/Deep"}));
  EXPECT_EQ(filePaths(p), (std::vector<std::string>{"Docs/Deep/d.txt", "Docs/a.txt", "Docs/b_c.txt"}));
}

TEST(SavePlan, RowsOfAContentListKeepTheirFolderPath) {
  FakeResult result;
  ContentRow deepRow;
  deepRow.folder = true;
  deepRow.name = "Deep";
  deepRow.node = result.deep;
  // Only the rows given are taken: b/c.txt is left out, while the folder row Deep brings its whole
  // content.
  const auto p = plan(result, {{}, result.docs, {fileRow("a.txt", 5000), deepRow}});
  EXPECT_EQ(folderPaths(p), (std::vector<std::string>{"Docs", "Docs/Deep"}));
  EXPECT_EQ(filePaths(p), (std::vector<std::string>{"Docs/a.txt", "Docs/Deep/d.txt"}));
}

TEST(SavePlan, StopEndsTheCount) {
  FakeResult result;
  std::stop_source stop;
  // The stop is requested before planning, so the plan comes back marked stopped.
  stop.request_stop();
  CountProgress quiet;
  EXPECT_TRUE(planSave(result, {{result.root}, kNoNode, {}}, stop.get_token(), quiet).stopped);
}

TEST(SavePlan, DeepChainIsPlannedWithoutRecursion) {
  FakeResult result;
  // 60000 nested folders named "d", each with one file, below the root.
  const NodeId deepest = result.nest(result.root, 60000, "d");
  // Choosing only the deepest still enters the whole chain of 60000 folders below the root,
  // outermost first; only the deepest's file is planned, in the last index, whose parent is the
  // one before.
  const auto p = plan(result, {{deepest}, kNoNode, {}});
  EXPECT_EQ(p.folders.size(), 60000u);
  ASSERT_EQ(p.files.size(), 1u);
  EXPECT_EQ(p.files[0].folder, p.folders.size() - 1);
  EXPECT_EQ(p.folders.back().parent, p.folders.size() - 2);
}

TEST(SavePlan, AFileChosenAloneAndInItsFolderIsPlannedOnce) {
  FakeResult result;
  // The second request picks a.txt again from Docs' content list.
  const std::vector<SaveRequest> requests{{{result.docs}, kNoNode, {}}, {{}, result.docs, {result.files[result.docs][0]}}};
  CountProgress quiet;
  const auto p = planSave(result, requests, {}, quiet);
  EXPECT_EQ(filePaths(p), (std::vector<std::string>{"Docs/a.txt", "Docs/b_c.txt", "Docs/Deep/d.txt"}));
}

TEST(FreeName, FirstFreeNumberInPlaceOfTheLastDot) {
  test::TempDir dir;
  test::writeFile(dir / "report_dd_1.txt", "x");
  test::writeFile(dir / "report_dd_2.txt", "x");
  // running starts at 1; after the call it holds the number used, 3, and later names start their
  // search from it.
  std::uint64_t running = 1;
  // Numbers 1 and 2 are taken, so "_dd_3" goes in before the last dot.
  EXPECT_EQ(freeName(dir / "report.txt", running), dir / "report_dd_3.txt");
  EXPECT_EQ(running, 3u);
  // With no dot the suffix goes at the end; "README_dd_3" is free, so 3 is used again.
  EXPECT_EQ(freeName(dir / "README", running), dir / "README_dd_3");
  EXPECT_EQ(freeName(dir / "archive.tar.gz", running), dir / "archive.tar_dd_3.gz");
  // A dangling link takes the name too.
  fs::create_symlink(dir / "nowhere", dir / "README_dd_3");
  EXPECT_EQ(freeName(dir / "README", running), dir / "README_dd_4");
}

// Saves Root below `dest`, answering every existing target with `answers`
// in turn; returns the summary and the questions asked.
struct Saved {
  SaveSummary summary;
  std::vector<fs::path> asked;
};

// Always plans Docs, not Root; once the answers run out, each further question is answered with a
// single Skip.
Saved saveAll(FakeResult& result, const fs::path& dest, std::vector<ExistsAnswer> answers,
              std::stop_token abort = {}, SkipSignal* skip = nullptr) {
  Saved saved;
  SaveControl control;
  control.abort = std::move(abort);
  control.skip = skip;
  std::size_t next = 0;
  // The second argument is ignored; only targets are recorded, in the order asked.
  control.ask = [&](const fs::path& target, const fs::path&) {
    saved.asked.push_back(target);
    return next < answers.size() ? answers[next++] : ExistsAnswer{ExistsChoice::Skip, false, {}};
  };
  SaveProgress quiet;
  saved.summary = runSave(result, plan(result, {{result.docs}, kNoNode, {}}), dest, control, quiet);
  return saved;
}

// One set of answers to the clashes at Docs/a.txt and Docs/b_c.txt, with the questions, contents
// and names expected afterwards.
struct ExistsCase {
  const char* name;
  std::vector<ExistsAnswer> answers;
  std::size_t questions;
  std::string aAfter;  // Docs/a.txt afterwards (starts as "old")
  std::string bAfter;  // Docs/b_c.txt afterwards (starts as "old")
  std::vector<std::string> renamed;  // files made beside them
  bool aborted;
};

void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.name; }

class ExistsRules : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(ExistsRules, AnswersApplyAsGiven) {
  const auto& c = GetParam();
  FakeResult result;
  test::TempDir dest;
  test::writeFile(dest / "Docs/a.txt", "old");
  test::writeFile(dest / "Docs/b_c.txt", "old");
  // With a_dd_1.txt taken, renaming must search past number 1.
  test::writeFile(dest / "Docs/a_dd_1.txt", "taken");
  auto answers = c.answers;
  for (auto& answer : answers) {
    // An answer naming "EDITED" gets a full path inside this run's destination, which is only
    // known once the test runs.
    if (answer.renameTo == "EDITED") answer.renameTo = dest / "Docs/edited.txt";
  }
  const auto saved = saveAll(result, dest.path(), answers);
  EXPECT_EQ(saved.asked.size(), c.questions);
  // Any content other than "old" counts as "new".
  const std::string aNew = readText(dest / "Docs/a.txt") == "old" ? "old" : "new";
  EXPECT_EQ(aNew, c.aAfter);
  EXPECT_EQ(readText(dest / "Docs/b_c.txt") == "old" ? "old" : "new", c.bAfter);
  for (const auto& name : c.renamed) EXPECT_TRUE(fs::exists(dest / "Docs" / name)) << name;
  EXPECT_EQ(saved.summary.aborted, c.aborted);
  // Deep's file comes after the clashes: written unless the save was cancelled.
  EXPECT_EQ(fs::exists(dest / "Docs/Deep/d.txt"), !c.aborted);
}

// The fields are the choice, whether it holds for every later clash, and a rename target; the
// "All" answers are asked only once.
const ExistsAnswer kOverwrite{ExistsChoice::Overwrite, false, {}};
const ExistsAnswer kOverwriteAll{ExistsChoice::Overwrite, true, {}};
const ExistsAnswer kSkip{ExistsChoice::Skip, false, {}};
const ExistsAnswer kSkipAll{ExistsChoice::Skip, true, {}};
const ExistsAnswer kRenameAll{ExistsChoice::Rename, true, {}};
const ExistsAnswer kCancel{ExistsChoice::Cancel, false, {}};

// Cancel is asked once, leaves both old files and aborts, so Deep's file is never written; a
// rename to an edited name still asks again about b_c.txt, which the second answer skips.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExistsRules,
    ::testing::Values(ExistsCase{"OverwriteThenSkip", {kOverwrite, kSkip}, 2, "new", "old", {}, false},
                      ExistsCase{"OverwriteAll", {kOverwriteAll}, 1, "new", "new", {}, false},
                      ExistsCase{"SkipAll", {kSkipAll}, 1, "old", "old", {}, false},
                      // a_dd_1.txt is taken: the first free number is 2, and it is kept.
                      ExistsCase{"RenameAll", {kRenameAll}, 1, "old", "old", {"a_dd_2.txt", "b_c_dd_2.txt"}, false},
                      ExistsCase{"RenameToTheEditedName",
                                 {ExistsAnswer{ExistsChoice::Rename, false, "EDITED"}, kSkip},
                                 2, "old", "old", {"edited.txt"}, false},
                      ExistsCase{"CancelSkipsAndStops", {kCancel}, 1, "old", "old", {}, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RunSave, StopEndsAfterTheCurrentUnitAndLeavesNoPartialFile) {
  FakeResult result;
  test::TempDir dest;
  std::stop_source abort;
  // Stop is requested once a.txt's first unit is written, so the fake ends before its second unit.
  result.duringWrite = [&](const ContentRow& row) {
    if (row.name == "a.txt") abort.request_stop();
  };
  const auto saved = saveAll(result, dest.path(), {}, abort.get_token());
  EXPECT_TRUE(saved.summary.aborted);
  // No file stays at a.txt from the half-written copy, and b_c.txt after it is never written.
  EXPECT_FALSE(fs::exists(dest / "Docs/a.txt"));
  EXPECT_FALSE(fs::exists(dest / "Docs/b_c.txt"));
  // Nothing else is left in the folder either (no temporary file).
  EXPECT_TRUE(fs::is_empty(dest / "Docs/Deep"));
  // Deep was made though it stayed empty, so it existed before a.txt was written; it is the only
  // entry in Docs.
  EXPECT_EQ(std::distance(fs::directory_iterator(dest / "Docs"), {}), 1);
}

TEST(RunSave, SkipAbandonsTheCurrentFileOnly) {
  FakeResult result;
  test::TempDir dest;
  SkipSignal skip;
  // Skip is requested in a.txt's first unit, so the fake returns Skipped before the second.
  result.duringWrite = [&](const ContentRow& row) {
    if (row.name == "a.txt") skip.request();
  };
  const auto saved = saveAll(result, dest.path(), {}, {}, &skip);
  EXPECT_FALSE(saved.summary.aborted);
  EXPECT_EQ(saved.summary.filesSkipped, 1u);
  EXPECT_FALSE(fs::exists(dest / "Docs/a.txt"));
  // b_c.txt, 20 bytes of its repeated name, is written in full after the skip.
  EXPECT_EQ(readText(dest / "Docs/b_c.txt"), "b/c.txtb/c.txtb/c.tx");
  EXPECT_TRUE(fs::exists(dest / "Docs/Deep/d.txt"));
  // The signal's next token is not stopped, so the request was used up by a.txt alone.
  EXPECT_FALSE(skip.next().stop_requested());
}

TEST(RunSave, FailuresAreListedAndTheSaveGoesOn) {
  FakeResult result;
  // a.txt now reports no content.
  result.files[result.docs][0].id = FakeResult::kNoContentId;
  test::TempDir dest;
  const auto saved = saveAll(result, dest.path(), {});
  ASSERT_EQ(saved.summary.failures.size(), 1u);
  // The failure starts with the file's path inside the destination, then the reason after ": ".
  EXPECT_TRUE(saved.summary.failures[0].starts_with("Docs/a.txt: ")) << saved.summary.failures[0];
  EXPECT_FALSE(fs::exists(dest / "Docs/a.txt"));
  // b_c.txt and Deep/d.txt are still written, and Docs and Deep are both created.
  EXPECT_EQ(saved.summary.filesWritten, 2u);
  EXPECT_EQ(saved.summary.foldersCreated, 2u);
}

TEST(RunSave, LinksPlantedInTheDestinationAreNotFollowed) {
  FakeResult result;
  test::TempDir dest;
  test::TempDir outside;
  test::writeFile(outside / "a.txt", "precious");
  fs::create_directory(dest / "Docs");
  // A folder link on the way, and a file link at a target.
  fs::create_directory_symlink(outside.path(), dest / "Docs/Deep");
  // Both links point into another temporary folder whose contents must survive.
  fs::create_symlink(outside / "a.txt", dest / "Docs/a.txt");
  // Overwrite is answered for all, so a followed link would overwrite the outside a.txt.
  const auto saved = saveAll(result, dest.path(), {kOverwriteAll});
  EXPECT_EQ(readText(outside / "a.txt"), "precious");
  // d.txt did not go through the folder link into the outside folder.
  EXPECT_FALSE(fs::exists(outside / "d.txt"));
  // The file link was replaced by the file itself.
  EXPECT_FALSE(fs::is_symlink(dest / "Docs/a.txt"));
  EXPECT_EQ(readText(dest / "Docs/a.txt").size(), 5000u);
  EXPECT_FALSE(saved.summary.failures.empty());
}

// Files for Docs whose names collide once made safe, the name each is expected under afterwards,
// and how many were renamed.
struct CollisionCase {
  const char* name;
  std::vector<std::string> names;  // files of Docs, in listing order, beside the folder Deep
  std::vector<std::string> saved;  // names in Docs afterwards, of each file in turn
  std::uint64_t renamed;
};

void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

// 300 bytes, well past the 255-byte name limit, so two long names are cut to the same length.
const std::string kLong(300, 'x');

class SaveCollisions : public ::testing::TestWithParam<CollisionCase> {};

// Names equal once made safe: each file keeps its content under a name of
// its own, and nobody is asked about a file this save wrote.
TEST_P(SaveCollisions, EveryFileIsWrittenUnderItsOwnName) {
  const auto& c = GetParam();
  FakeResult result;
  result.files[result.docs].clear();
  // Ids from 50 keep each row distinct and clear of the no-content id.
  for (std::size_t i = 0; i < c.names.size(); ++i) result.files[result.docs].push_back(fileRow(c.names[i], 7, 50 + i));
  test::TempDir dest;
  // Skip-all is offered but must never be needed: these clashes are with files this save wrote.
  const auto saved = saveAll(result, dest.path(), {kSkipAll});
  EXPECT_TRUE(saved.asked.empty());
  EXPECT_EQ(saved.summary.filesWritten, c.names.size() + 1);  // and Deep's file
  EXPECT_EQ(saved.summary.filesRenamed, c.renamed);
  // One note per renamed file.
  EXPECT_EQ(saved.summary.notes.size(), c.renamed);
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    // The expected content follows the fake, so "a/b" at 7 bytes gives "a/ba/ba".
    std::string content;
    while (content.size() < 7) content += c.names[i];
    content.resize(7);
    EXPECT_EQ(readText(dest / "Docs" / c.saved[i]), content) << c.saved[i];
  }
  EXPECT_TRUE(fs::exists(dest / "Docs/Deep/d.txt"));
}

// "a\x01" "b" is split so the escape is not read as the single byte 0x1b; the 305-byte names cut
// to 251 "x" plus ".txt", 255 bytes, and the renamed one to 246 "x" plus "_dd_1.txt", again 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCollisions,
    ::testing::Values(CollisionCase{"SlashAndUnderscore", {"a/b", "a_b", "a\x01" "b"}, {"a_b", "a_b_dd_1", "a_b_dd_2"}, 2},
                      CollisionCase{"NamesCutAt255Bytes",
                                    {kLong + "1.txt", kLong + "2.txt"},
                                    {std::string(251, 'x') + ".txt", std::string(246, 'x') + "_dd_1.txt"},
                                    1},
                      CollisionCase{"FileNamedAsAFolderOfTheSave", {"Deep"}, {"Deep_dd_1"}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// A name there before the save follows the answer; the same name taken by
// this save never does.
TEST(RunSave, ExistingNamesFollowTheAnswerCollisionsDoNot) {
  // Each tuple is the answer, the files written (Deep's d.txt included) and the files skipped;
  // both rows map to the existing "a_b".
  for (const auto& [answer, written, skipped] :
       {std::tuple{kSkipAll, 1u, 2u}, std::tuple{kOverwriteAll, 3u, 0u}, std::tuple{kRenameAll, 3u, 0u}}) {
    FakeResult result;
    result.files[result.docs] = {fileRow("a/b", 7, 1), fileRow("a_b", 7, 2)};
    test::TempDir dest;
    test::writeFile(dest / "Docs/a_b", "old");
    // With skip-all both rows are skipped, since the first was not written and so the second
    // clashes only with the old file; overwrite and rename write all three.
    const auto saved = saveAll(result, dest.path(), {answer});
    EXPECT_EQ(saved.summary.filesWritten, written);
    EXPECT_EQ(saved.summary.filesSkipped, skipped);
    EXPECT_EQ(saved.summary.skipped.size(), skipped);
    // Overwriting puts the first file in place; the second then gets a name of its own.
    if (answer.choice == ExistsChoice::Overwrite) {
      EXPECT_EQ(readText(dest / "Docs/a_b"), "a/ba/ba");
      EXPECT_EQ(readText(dest / "Docs/a_b_dd_1"), "a_ba_ba");
    }
  }
}

TEST(SaveFolders, FoldersTooDeepForThePathsGoBesideTheirDeepestAncestorWithRoom) {
  test::TempDir dest;
  // Room for 30 bytes of path below the destination.
  auto folders = SaveFolders::openDestination(dest.path(), 30);
  ASSERT_TRUE(folders);
  auto& f = folders.value();
  std::vector<SaveFolders::Placed> placed;
  // Folder indexes chain from kDestinationFolder, each placed inside the one before.
  std::size_t parent = kDestinationFolder;
  for (int i = 0; i < 13; ++i) {
    placed.push_back(f.place(parent, "dd"));
    parent = placed.back().folder;
  }
  std::vector<std::string> paths;
  for (const auto& p : placed) paths.push_back(f.path(p.folder));
  // Ten levels fit, with lengths 2, 5, ..., 29; an eleventh would make 32.
  const std::string full = "dd/dd/dd/dd/dd/dd/dd/dd/dd/dd";  // 29 bytes: the deepest that fits
  // A moved name needs 8 bytes with its slash: 20 + 8 = 28 fits at the seventh level, while the
  // eighth would give 23 + 8 = 31.
  const std::string anchor = full.substr(0, 20);             // "dd_dd_N" still fits in it
  std::vector<std::string> expected;
  for (std::size_t length = 2; length <= full.size(); length += 3) expected.push_back(full.substr(0, length));
  // Levels 11 to 13 all go side by side inside the anchor, numbered 1 to 3, not inside one
  // another.
  for (const char* moved : {"/dd_dd_1", "/dd_dd_2", "/dd_dd_3"}) expected.push_back(anchor + moved);
  EXPECT_EQ(paths, expected);
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].moved, i >= 10) << i;
  // Asked again, the same folder.
  EXPECT_EQ(f.place(placed[10].folder, "dd").folder, placed[11].folder);
  // Every one opens, each where its path says.
  for (const auto& p : placed) ASSERT_TRUE(f.folder(p.folder)) << f.path(p.folder);
  for (const auto& path : expected) EXPECT_TRUE(fs::is_directory(dest / path)) << path;
}

TEST(RunSave, DeepChainIsSavedWithinTheDestinationsPaths) {
  FakeResult result;
  // 40 names of 200 bytes: twice as long as any path may be.
  result.nest(result.docs, 40, std::string(200, 'n'));
  test::TempDir dest;
  SaveControl control;
  SaveProgress quiet;
  const auto summary = runSave(result, plan(result, {{result.docs}, kNoNode, {}}), dest.path(), control, quiet);
  // The streamed message is only evaluated when the check fails, so front() runs only when there
  // is a failure.
  EXPECT_TRUE(summary.failures.empty()) << summary.failures.front();
  // 40 nested f.txt plus a.txt, b_c.txt and Deep/d.txt; the folders are those 40 plus Docs and
  // Deep.
  EXPECT_EQ(summary.filesWritten, 40u + 3);
  EXPECT_EQ(summary.foldersCreated, 40u + 2);
  EXPECT_GT(summary.foldersMoved, 0u);
  EXPECT_FALSE(summary.notes.empty());
  std::size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(dest.path()); it != fs::recursive_directory_iterator(); ++it) {
    // The whole path, destination prefix included, must stay under PATH_MAX.
    EXPECT_LT(it->path().native().size(), std::size_t{PATH_MAX}) << it->path();
    if (it->is_regular_file()) ++files;
  }
  EXPECT_EQ(files, 40u + 3);
}

TEST(RunSave, FullDestinationEndsTheSave) {
  test::TempDir dest;
  if (::mount("tmpfs", dest.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  // Detaches the mount on leaving the test, even after a failed check; declared after dest, it
  // runs before the temporary folder is removed.
  struct Unmount {
    const fs::path& at;
    ~Unmount() { (void)::umount2(at.c_str(), MNT_DETACH); }
  } unmount{dest.path()};
  FakeResult result;
  // 1 << 20 bytes against 256 KiB of room, so a.txt cannot fit.
  result.files[result.docs][0].size = 1 << 20;  // a.txt: 1 MiB does not fit
  const auto saved = saveAll(result, dest.path(), {});
  EXPECT_TRUE(saved.summary.diskFull);
  EXPECT_TRUE(saved.summary.aborted);
  EXPECT_FALSE(fs::exists(dest / "Docs/a.txt"));
  EXPECT_FALSE(fs::exists(dest / "Docs/b_c.txt"));  // after the full disk, nothing more
  EXPECT_EQ(std::distance(fs::directory_iterator(dest / "Docs"), {}), 1);  // Deep only, no partial file
}

TEST(TemporaryCopy, NumberedNamesWithTheExtension) {
  FakeResult result;
  test::TempDir dir;
  // 12 bytes of "photo.jpg" repeated give "photo.jpgpho".
  const auto first = writeTemporaryCopy(result, fileRow("photo.jpg", 12), dir.path());
  ASSERT_TRUE(first);
  const std::string name = first->filename().string();
  ASSERT_TRUE(name.starts_with("TUL") && name.ends_with(".jpg")) << name;
  // The starting number is read back because it is not fixed; later copies must take the next
  // numbers in turn.
  const int n = std::stoi(name.substr(3));
  EXPECT_EQ(readText(*first), "photo.jpgpho");
  // A name without a dot and one ending in a dot both get no extension.
  EXPECT_EQ(*writeTemporaryCopy(result, fileRow("README", 3), dir.path()), dir / ("TUL" + std::to_string(n + 1)));
  EXPECT_EQ(*writeTemporaryCopy(result, fileRow("ends.", 3), dir.path()), dir / ("TUL" + std::to_string(n + 2)));
  // A copy with no content fails and leaves no file at the number it would have used.
  EXPECT_FALSE(writeTemporaryCopy(result, fileRow("gone.txt", 3, FakeResult::kNoContentId), dir.path()));
  EXPECT_FALSE(fs::exists(dir / ("TUL" + std::to_string(n + 3) + ".txt")));
}

TEST(TemporaryCopy, AFileOfTheNextNameIsReplaced) {
  FakeResult result;
  test::TempDir dir;
  // The probe only learns the current number, so the next name can be planted in advance.
  const auto probe = writeTemporaryCopy(result, fileRow("x.bin", 1), dir.path());
  ASSERT_TRUE(probe);
  const int next = std::stoi(probe->filename().string().substr(3)) + 1;
  const auto stale = dir / ("TUL" + std::to_string(next) + ".txt");
  test::writeFile(stale, "stale content from an earlier run");
  // The planted file is overwritten in place rather than passed over for a new number.
  EXPECT_EQ(writeTemporaryCopy(result, fileRow("new.txt", 7), dir.path()), stale);
  EXPECT_EQ(readText(stale), "new.txt");
}

}  // namespace
}  // namespace dravel::results
