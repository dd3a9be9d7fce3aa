// The Deep Search run in its window: Next starts the scan once, Stop ends
// it with what was found (a fake engine held at a gate, then the real FAT
// and NTFS engines), the result phase of a range that holds nothing, and
// saving and opening from a real Deep result.

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CDeepSearch.h"
#include "app/DesktopOpen.h"
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/ResultBrowser.h"
#include "app/ResultCommands.h"
#include "app/SaveCommand.h"
#include "app/ScanProgressPanel.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

namespace fs = std::filesystem;
using app::Phase;
namespace texts = app::texts;

// Polls the condition while processing events and gives up after ms, which is 60 s by default.
bool waitFor(const std::function<bool()>& condition, int ms = 60000) { return QTest::qWaitFor(condition, ms); }

// Deep Search windows take the fake engine while this lives; its gate
// opens when it goes.
class ScopedFakeDeepEngine {
 public:
  // The script is moved into one shared_ptr that every engine made here shares, together with both
  // gates. The factory captures this, so the object must outlive any window that may call the
  // factory; made counts the engines built.
  explicit ScopedFakeDeepEngine(FakeScript script) : m_script(std::make_shared<FakeScript>(std::move(script))) {
    app::CDeepSearch::setEngineFactory([this](const deep::DeepInput& input) {
      ++made;
      return std::make_unique<FakeBasicSearch>(input.scan, m_script, scanGate, listGate);
    });
  }
  // The factory is cleared first and then both gates are released, so an engine still held at a
  // gate is let go when the test ends.
  ~ScopedFakeDeepEngine() {
    app::CDeepSearch::setEngineFactory({});
    scanGate->release();
    listGate->release();
  }
  ScopedFakeDeepEngine(const ScopedFakeDeepEngine&) = delete;
  ScopedFakeDeepEngine& operator=(const ScopedFakeDeepEngine&) = delete;

  std::shared_ptr<Gate> scanGate = std::make_shared<Gate>();
  std::shared_ptr<Gate> listGate = std::make_shared<Gate>();
  int made = 0;

 private:
  std::shared_ptr<FakeScript> m_script;
};

// Fixture over the fixture devices. finished is declared after window, so the spy is built on a
// window that already exists.
class DeepSearchRun : public ::testing::Test {
 protected:
  void SetUp() override { fillAndWait(window); }
  // Selects a drive item, forces the file-system choice by its text, and clicks Next.
  void next(const QString& item, const QString& fileSystem) {
    selectDriveItem(window, item);
    window.fileSystemChoice()->setCurrentText(fileSystem);
    button(window, "next")->click();
  }
  void waitForResult() {
    // Ends either on listingFinished or on the Results phase with no scan running and an empty
    // tree; the second way covers a run that ends without a listing.
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1 || (window.phase() == Phase::Results && !window.activity().scanRunning && window.resultTree()->topLevelItemCount() == 0); }))
        << "the run did not end";
  }
  [[nodiscard]] QString tree() const { return renderTree(*window.resultTree()); }

  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  app::CDeepSearch window;
  QSignalSpy finished{&window.resultBrowser(), &app::ResultBrowser::listingFinished};
};

// The script holds three folders with the scan gate set after two. Docs and Pics are found before
// the gate and Old never is, so the tree after Stop shows those two and ORV_Miscellaneous under
// Root.
TEST_F(DeepSearchRun, StopDuringTheScanShowsWhatWasFoundAndNextRunsOnce) {
  FakeScript script;
  script.folders = {{"Docs", 2, 0}, {"Pics", 3, 0}, {"Old", 4, 0}};
  script.scanGateAfter = 2;
  ScopedFakeDeepEngine engine(script);
  QSignalSpy handled(&window, &app::SearchFrame::stopHandled);
  next(QStringLiteral("Partition - 1 ( FAT32 )"), QStringLiteral("FAT32"));
  button(window, "next")->click();  // a second Next while the scan runs does nothing
  ASSERT_TRUE(waitFor([&] { return engine.scanGate->reached(); }));
  // made is 1: the second Next built no second engine.
  EXPECT_EQ(engine.made, 1);
  EXPECT_EQ(window.phase(), Phase::Scanning);
  EXPECT_EQ(window.scanProgress().modeText()->text(), QStringLiteral("Deep Search"));
  // Stop is called while the engine is held at the scan gate; stopHandled must arrive before the
  // result is awaited.
  window.stop();
  ASSERT_TRUE(waitFor([&] { return handled.count() >= 1; }));
  waitForResult();
  EXPECT_EQ(window.phase(), Phase::Results);
  EXPECT_EQ(tree(), QStringLiteral("Root\n  Docs\n  Pics\n  ORV_Miscellaneous\n"));
  EXPECT_FALSE(window.activity().scanRunning);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_FALSE(button(window, "next")->isEnabled());
  EXPECT_TRUE(messages.texts.isEmpty());
}

// The real engines stopped at once: the run still ends in the result phase
// with Root, whatever the stop left.
struct StopCase {
  std::string name;
  QString item;
  QString fileSystem;
};

// Combines the run fixture with a StopCase parameter, so each engine runs on a fresh window.
class DeepSearchRealStop : public DeepSearchRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DeepSearchRealStop, EndsInTheResultPhase) {
  QSignalSpy handled(&window, &app::SearchFrame::stopHandled);
  // Stop is called straight after Next, with no wait between them.
  next(GetParam().item, GetParam().fileSystem);
  window.stop();
  ASSERT_TRUE(waitFor([&] { return handled.count() >= 1; }));
  waitForResult();
  EXPECT_EQ(window.phase(), Phase::Results);
  EXPECT_EQ(window.resultTree()->topLevelItem(0)->text(0), QStringLiteral("Root"));
  EXPECT_FALSE(window.activity().scanRunning);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

// Instance names come from StopCase::name: Fat and Ntfs.
INSTANTIATE_TEST_SUITE_P(
    Engines, DeepSearchRealStop,
    ::testing::Values(StopCase{"Fat", QStringLiteral("Partition - 2 ( FAT32 )"), QStringLiteral("FAT32")},
                      StopCase{"Ntfs", QStringLiteral("Partition - 3 ( NTFS )"), QStringLiteral("NTFS")}),
    [](const auto& param) { return param.param.name; });

TEST_F(DeepSearchRun, ARangeWithNothingShowsAnEmptyRoot) {
  // A FAT32 volume searched for MFT records.
  next(QStringLiteral("Partition - 1 ( FAT32 )"), QStringLiteral("NTFS"));
  waitForResult();
  EXPECT_EQ(window.phase(), Phase::Results);
  // Finding nothing still gives a lone Root, with a count line of 0 folders and 0 files.
  EXPECT_EQ(tree(), QStringLiteral("Root\n"));
  EXPECT_FALSE(button(window, "next")->isEnabled());
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("0 Folders, 0 Files"));
  EXPECT_TRUE(messages.texts.isEmpty());
}

// Returns an empty string when the file cannot be opened, so a comparison with a real sum then
// fails. The whole file is read into memory first.
QString sha256(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex());
}

// Matches the action text exactly and returns nullptr when no action has that text.
QAction* menuAction(const QMenu* menu, const QString& text) {
  for (auto* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

TEST_F(DeepSearchRun, SavesAndOpensFromADeepResult) {
  test::TempDir destination;
  test::TempDir temporary;
  // Save's folder chooser returns the destination folder, DesktopOpen's launcher records paths,
  // and Open's temporary files go to a second temporary folder; all three are reset at the end.
  app::SaveCommand::setFolderChooser(
      [&](QWidget*, const QString&) { return QString::fromStdString(destination.path().string()); });
  QStringList opened;
  app::DesktopOpen::setLauncher([&](const QString& path) {
    opened << path;
    return true;
  });
  app::OpenCommand::setTemporaryBase(temporary.path());
  QSignalSpy saves(&window.resultCommands().saveCommand(), &app::SaveCommand::finished);
  QSignalSpy opens(&window.resultCommands().openCommand(), &app::OpenCommand::finished);

  next(QStringLiteral("Partition - 1 ( FAT32 )"), QStringLiteral("FAT32"));
  ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
  // Root lists its files with the file system they belong to.
  const auto readme = window.infoList()->findItems(QStringLiteral("README.TXT"), Qt::MatchExactly);
  ASSERT_FALSE(readme.isEmpty());
  // Column 9 of the info list is headed FILE_SYS, and README.TXT's row reads 0 in that column.
  EXPECT_EQ(window.infoList()->headerItem()->text(9), QStringLiteral("FILE_SYS"));
  EXPECT_EQ(readme.front()->text(9), QStringLiteral("0"));

  const auto documents = window.resultTree()->findItems(QStringLiteral("Documents"), Qt::MatchRecursive);
  ASSERT_FALSE(documents.isEmpty());
  // Checking Documents and triggering Save from the tree menu writes the folder under the
  // destination as Documents/..., and the two sums are then compared with the sample's.
  window.resultTree()->toggleCheck(documents.front());
  menuAction(window.resultCommands().treeMenu(), QStringLiteral("Save"))->trigger();
  ASSERT_TRUE(waitFor([&] { return saves.count() >= 1; }));
  // The sample's own sums, as the Basic Search saves them.
  EXPECT_EQ(sha256(destination / "Documents/Shopping List.txt"),
            QStringLiteral("cd786d1e3ba1bea0f62f8f015322de78b3bc01375850889e381bd4d31188e952"));
  EXPECT_EQ(sha256(destination / "Documents/Budget Plan 2024.csv"),
            QStringLiteral("d8f8ffd19980deba453570b8251ec4c7f3037238a2f0632246eb0b15185cd103"));

  // openRow on the README row launches one path, which the launcher hook records; that file's
  // content must match the expected sum.
  window.resultCommands().openRow(readme.front());
  ASSERT_TRUE(waitFor([&] { return opens.count() >= 1; }));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(sha256(opened.front().toStdString()),
            QStringLiteral("64bae0fa29b7763691d26373161544b21c5f696e94285501b7df37b0bb974a76"));
  app::SaveCommand::setFolderChooser({});
  app::DesktopOpen::setLauncher({});
  app::OpenCommand::setTemporaryBase({});
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace dravel::testing
