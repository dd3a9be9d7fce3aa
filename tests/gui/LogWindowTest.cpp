// Recovery logs from the windows, with the real engine on the sample image:
// Save Log and its guards, a write that fails, the close question, Load Log
// into a fresh window (the same tree, listed from the medium), the mode
// question, a log that is not one, and a log given on the command line.

#include <QLabel>
#include <filesystem>
#include <fstream>

#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/CDeepSearch.h"
#include "app/CDravelDlg.h"
#include "app/FrameTexts.h"
#include "app/LogWindowFlow.h"
#include "app/ResultBrowser.h"
#include "log/LogTexts.h"
#include "log/RecoveryLogFormat.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

namespace fs = std::filesystem;

// Qt events keep being processed while the condition is polled, so queued signals from the window
// and its workers can arrive; the default gives a slow scan of the sample image up to a minute.
bool waitFor(const std::function<bool()>& condition, int ms = 60000) { return QTest::qWaitFor(condition, ms); }

// Turns the UTF-8 message constants into QString so they compare equal to the recorded message
// texts.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Answers the log file dialogs with the paths queued, in order.
class ScopedLogFiles {
 public:
  ScopedLogFiles() {
    // Each call records whether a save (true) or a load was asked, then hands out the oldest
    // queued path; with nothing queued it yields an empty QString.
    app::setLogFileChooser([this](QWidget*, bool saving) {
      asked.push_back(saving);
      if (paths.empty()) return QString();
      const QString path = paths.front();
      paths.pop_front();
      return path;
    });
  }
  // The installed chooser captures this object, so it must be removed before the object goes, or a
  // later dialog would reach a destroyed queue.
  ~ScopedLogFiles() { app::setLogFileChooser({}); }
  // A copy would not be the object the installed chooser refers to, so copying is barred.
  ScopedLogFiles(const ScopedLogFiles&) = delete;
  ScopedLogFiles& operator=(const ScopedLogFiles&) = delete;
  void push(const fs::path& path) { paths.push_back(QString::fromStdString(path.string())); }
  std::deque<QString> paths;
  std::vector<bool> asked;
};

std::string readAll(const fs::path& path) {
  // Binary mode keeps the log's bytes exactly as written; a file that cannot be opened gives an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogWindow : public ::testing::Test {
 protected:
  // A Basic Search of the sample's partition, listed at Root.
  void scan(app::CBasicSearch& window) {
    fillAndWait(window);
    // The spy exists before Next is clicked, so a listing that finishes quickly is still counted.
    QSignalSpy listings(&window.resultBrowser(), &app::ResultBrowser::listingFinished);
    selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
    button(window, "next")->click();
    ASSERT_TRUE(waitFor([&] { return listings.count() >= 1; }));
  }

  // Saves the window's log to `path` with Save Log and waits for its message.
  void saveLog(app::SearchFrame& window, const fs::path& path) {
    files.push(path);
    // Only messages after this count mark lie behind the wait, so an older message cannot satisfy
    // it.
    const auto before = messages.texts.size();
    window.saveLog();
    ASSERT_TRUE(waitFor([&] { return messages.texts.size() > before; })) << "no message after Save Log";
  }

  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  ScopedLogFiles files;
  test::TempDir dir;
};

TEST_F(LogWindow, SaveLogBeforeAScanSaysWhatToDoFirst) {
  app::CBasicSearch window;
  fillAndWait(window);
  window.saveLog();
  // The guard answers before any path is asked for: the chooser was never called.
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kSaveBeforeScan)});
  EXPECT_TRUE(files.asked.empty());
}

TEST_F(LogWindow, SavedLogLoadsIntoAFreshWindowAsTheSameTree) {
  QString scanned;
  {
    app::CBasicSearch window;
    scan(window);
    saveLog(window, dir / "sample.ZVT");
    EXPECT_EQ(messages.texts.back(), text(log::texts::kSaved));
    scanned = renderTree(*window.resultTree());
    // Saved in this window: closing asks only the exit question.
    messages.texts.clear();
    // One No for the exit question; a single message shows that no save-log question came first.
    messages.answers = {controls::MessageAnswer::No};
    window.close();
    EXPECT_EQ(messages.texts.size(), 1);
  }
  const std::string bytes = readAll(dir / "sample.ZVT");
  const auto read = log::readRecoveryLog(ByteView(std::as_bytes(std::span(bytes.data(), bytes.size()))));
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.log.header.mode, 1u);
  // Nothing but the log lies in the folder: the temporary file was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  app::CBasicSearch loaded;
  fillAndWait(loaded);
  // Both spies are made before loadLog so neither signal can be missed; the wait needs the load to
  // end and Root to be listed.
  QSignalSpy listings(&loaded.resultBrowser(), &app::ResultBrowser::listingFinished);
  QSignalSpy ended(&loaded, &app::SearchFrame::logLoadEnded);
  messages.texts.clear();
  files.push(dir / "sample.ZVT");
  loaded.loadLog();
  ASSERT_TRUE(waitFor([&] { return ended.count() >= 1 && listings.count() >= 1; }));
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kLoaded)});
  EXPECT_EQ(renderTree(*loaded.resultTree()), scanned);
  EXPECT_EQ(loaded.phase(), app::Phase::Results);
  EXPECT_FALSE(button(loaded, "next")->isEnabled());
  EXPECT_TRUE(button(loaded, "back")->isEnabled());
  EXPECT_TRUE(loaded.infoList()->rowCount() > 0);  // Root listed from the medium
  // A result on show: a second load is refused.
  messages.texts.clear();
  // With a result showing, the second load stops at the guard without asking for a file.
  loaded.loadLog();
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kLoadAfterScan)});
}

TEST_F(LogWindow, AWriteThatFailsIsToldAndLeavesNoFile) {
  app::CBasicSearch window;
  scan(window);
  // The parent folder does not exist, so the write fails with ENOENT; the expected text is built
  // with fromLocal8Bit from the same strerror text.
  saveLog(window, dir / "missing-folder" / "sample.ZVT");
  EXPECT_EQ(messages.texts.back(), QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_FALSE(fs::exists(dir / "missing-folder"));
  // Not saved: closing still offers it.
  messages.texts.clear();
  // Two Noes: the first answers the save-log question, the second the exit question, which is why
  // two messages are expected.
  messages.answers = {controls::MessageAnswer::No, controls::MessageAnswer::No};
  window.close();
  ASSERT_EQ(messages.texts.size(), 2);
  EXPECT_EQ(messages.texts.front(), app::texts::kSaveLogQuestion);
}

TEST_F(LogWindow, YesToTheCloseQuestionSavesAtOnce) {
  app::CBasicSearch window;
  scan(window);
  files.push(dir / "closing.ZVT");
  // Yes makes the close write at once to the queued closing.ZVT; No then answers the exit
  // question, leaving at least the question, the saved message and one more.
  messages.answers = {controls::MessageAnswer::Yes, controls::MessageAnswer::No};
  window.close();
  ASSERT_GE(messages.texts.size(), 3);
  EXPECT_EQ(messages.texts[0], app::texts::kSaveLogQuestion);
  EXPECT_EQ(messages.texts[1], text(log::texts::kSaved));
  EXPECT_TRUE(fs::exists(dir / "closing.ZVT"));
}

TEST_F(LogWindow, ABasicLogInTheDeepWindowAsksToSwitch) {
  {
    app::CBasicSearch window;
    scan(window);
    saveLog(window, dir / "basic.ZVT");
  }
  app::CDeepSearch deep;
  fillAndWait(deep);
  QSignalSpy ended(&deep, &app::SearchFrame::logLoadEnded);
  QSignalSpy switching(&deep, &app::SearchFrame::switchModeRequested);
  messages.texts.clear();
  // No to the switch question leaves the Deep window empty, at drive selection, with no switch
  // signal sent.
  messages.answers = {controls::MessageAnswer::No};
  files.push(dir / "basic.ZVT");
  deep.loadLog();
  ASSERT_TRUE(waitFor([&] { return ended.count() >= 1; }));
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kSwitchToBasic)});
  EXPECT_EQ(switching.count(), 0);
  EXPECT_EQ(deep.activity().resultCount, 0);
  EXPECT_EQ(deep.phase(), app::Phase::DriveSelection);
  EXPECT_TRUE(button(deep, "next")->isEnabled());
}

TEST_F(LogWindow, ALogWithAnAlteredMarkerIsRefused) {
  // The explicit length of 12 keeps the embedded zero bytes, which would otherwise end the literal
  // early.
  std::ofstream(dir / "bad.ZVT", std::ios::binary) << std::string("\xFF\xFE\xFF\x01L\0\xFF\xFE\xFF\x01X\0", 12);
  app::CBasicSearch window;
  fillAndWait(window);
  QSignalSpy ended(&window, &app::SearchFrame::logLoadEnded);
  files.push(dir / "bad.ZVT");
  window.loadLog();
  ASSERT_TRUE(waitFor([&] { return ended.count() >= 1; }));
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kNotALog)});
  EXPECT_EQ(window.activity().resultCount, 0);
}

TEST_F(LogWindow, ALogOnTheCommandLineOpensItsWindowAndLoads) {
  QString scanned;
  {
    app::CBasicSearch window;
    scan(window);
    saveLog(window, dir / "start.ZVT");
    scanned = renderTree(*window.resultTree());
  }
  messages.texts.clear();
  app::CDravelDlg main;
  QSignalSpy opened(&main, &app::CDravelDlg::searchWindowOpened);
  // The path is set before show and open; once the window opens, takeLogLoaded is polled until the
  // load reports done, and the stored path must then be empty.
  main.setCommandLineLogPath(QString::fromStdString((dir / "start.ZVT").string()));
  main.show();
  main.openCommandLineLog();
  ASSERT_TRUE(waitFor([&] { return opened.count() >= 1; }));
  auto* window = qobject_cast<app::CBasicSearch*>(main.searchWindow());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitFor([&] { return main.takeLogLoaded(); }));
  EXPECT_EQ(messages.texts, QStringList{text(log::texts::kLoaded)});
  EXPECT_TRUE(main.commandLineLogPath().isEmpty());
  EXPECT_EQ(renderTree(*window->resultTree()), scanned);
}

}  // namespace
}  // namespace dravel::testing
