// The mode-selection window: its entries, the launch of a search window in
// its place and back, the guards of the mode buttons, and the exit question.

#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CDravelApp.h"
#include "app/CDravelDlg.h"
#include "app/FrameTexts.h"
#include "platform/TemporaryCopies.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

using storage::RecoveryMode;

// The members are built in declaration order, so the fixture devices and the message recorder are
// in place before the dialog is constructed, and the dialog is destroyed before them.
class MainWindow : public ::testing::Test {
 protected:
  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  app::CDravelDlg main;
};

TEST_F(MainWindow, PhotoAndVideoExistButAreNotOffered) {
  main.show();
  // Streaming the mode as an int names the failing mode in the failure output, since the loop
  // shares one expectation line.
  for (const auto mode : {RecoveryMode::Basic, RecoveryMode::Deep, RecoveryMode::Signature})
    EXPECT_TRUE(main.modeButton(mode)->isVisible()) << static_cast<int>(mode);
  for (const auto mode : {RecoveryMode::Photo, RecoveryMode::Video}) {
    // The hidden buttons must still exist, and this assert stops the test before the null would be
    // dereferenced on the next line.
    ASSERT_NE(main.modeButton(mode), nullptr);
    EXPECT_FALSE(main.modeButton(mode)->isVisible());
  }
  EXPECT_EQ(main.modeButton(RecoveryMode::Basic)->toolTip(), QStringLiteral("Start with 'Basic Search' mode"));
  EXPECT_EQ(main.modeButton(RecoveryMode::Signature)->toolTip(), QStringLiteral("Start with 'Signature Search' mode"));
}

TEST_F(MainWindow, ModeButtonOpensTheSearchWindowInItsPlaceAndBackReturns) {
  main.show();
  // The spy is created before any click, so an emission during the click itself is still counted.
  QSignalSpy opened(&main, &app::CDravelDlg::searchWindowOpened);
  main.setCommandLineLogPath(QStringLiteral("/tmp/old.ZVT"));
  main.modeButton(RecoveryMode::Deep)->click();
  main.modeButton(RecoveryMode::Basic)->click();  // a second press while launching does nothing
  ASSERT_TRUE(opened.wait(5000));
  auto* window = main.searchWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Deep Search"));
  EXPECT_EQ(main.recoveryMode(), RecoveryMode::Deep);
  EXPECT_TRUE(main.commandLineLogPath().isEmpty());
  EXPECT_FALSE(main.isVisible());
  // The search window fills its drive tree in the background, and the test waits for that before
  // pressing more buttons.
  QSignalSpy filled(window, &app::SearchFrame::driveTreeFilled);
  ASSERT_TRUE(filled.wait(20000));

  main.modeButton(RecoveryMode::Basic)->click();  // a window is open: nothing
  EXPECT_EQ(main.searchWindow(), window);

  QSignalSpy closed(&main, &app::CDravelDlg::searchWindowClosed);
  // The count is read at once with no wait, so searchWindowClosed must be emitted within back()
  // itself.
  window->back();
  ASSERT_EQ(closed.count(), 1);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(main.searchWindow(), nullptr);
}

TEST_F(MainWindow, ModeButtonsWaitForALogBeingLoaded) {
  // The dialog is never shown here, and qWait(50) gives any queued launch time to run before the
  // checks.
  main.setLogLoading(true);
  main.modeButton(RecoveryMode::Basic)->click();
  QTest::qWait(50);
  EXPECT_EQ(main.searchWindow(), nullptr);
  EXPECT_FALSE(main.launching());
}

TEST_F(MainWindow, SignatureVideoAndPhotoOpenTheirWindows) {
  // Video and Photo have hidden buttons, so launch() is called directly. Each window is closed
  // with back() before the next mode, and the null check shows it is gone.
  for (const auto& [mode, title] : {std::pair{RecoveryMode::Signature, QStringLiteral("Signature Search")},
                                    std::pair{RecoveryMode::Video, QStringLiteral("Video Search")},
                                    std::pair{RecoveryMode::Photo, QStringLiteral("Photo Search")}}) {
    QSignalSpy opened(&main, &app::CDravelDlg::searchWindowOpened);
    main.launch(mode);
    ASSERT_TRUE(opened.wait(5000));
    ASSERT_NE(main.searchWindow(), nullptr);
    EXPECT_EQ(main.searchWindow()->windowTitle(), title);
    QSignalSpy filled(main.searchWindow(), &app::SearchFrame::driveTreeFilled);
    ASSERT_TRUE(filled.wait(20000));
    main.searchWindow()->back();
    EXPECT_EQ(main.searchWindow(), nullptr);
  }
  // If any message was shown, the joined texts are printed to say which one.
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindow, ExitOnlyThroughTheQuestion) {
  main.show();
  QSignalSpy exiting(&main, &app::CDravelDlg::exitConfirmed);
  // Escape is ignored: the window stays visible and no question is asked. Only close() asks.
  QTest::keyClick(&main, Qt::Key_Escape);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(messages.texts.isEmpty());

  // The recorder answers the exit question with No, so the window must stay and exitConfirmed must
  // not fire.
  messages.answers = {controls::MessageAnswer::No};
  main.close();
  EXPECT_EQ(messages.texts, QStringList{app::texts::exitQuestion()});
  EXPECT_EQ(messages.requests.back().icon, controls::MessageIcon::Question);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(exiting.count(), 0);
}

TEST_F(MainWindow, ExitRemovesTheTemporaryCopies) {
  test::TempDir temp;
  // TMPDIR points at the test's own directory so that the removal at exit cannot touch real files.
  test::ScopedEnv tmpdir("TMPDIR", temp.path().string());
  const auto copies = platform::temporaryCopiesFolder(temp.path());
  ASSERT_TRUE(platform::prepareTemporaryCopiesFolder(copies));
  // Each temporary ofstream writes "x" and closes at the end of its statement, so the files exist
  // before the exit click.
  for (const char* name : {"TUL1.txt", "TUL2", "keep.txt"}) std::ofstream(copies / name) << "x";
  std::ofstream(temp.path() / "TUL-of-another-program") << "x";
  QSignalSpy exiting(&main, &app::CDravelDlg::exitConfirmed);
  messages.answers = {controls::MessageAnswer::Yes};
  // The button is found by its object name "exit". If it were renamed, findChild would return null
  // and the click would crash.
  main.findChild<QPushButton*>(QStringLiteral("exit"))->click();
  EXPECT_EQ(exiting.count(), 1);
  // Inside the copies folder, only the names beginning "TUL" are expected to go. keep.txt stays,
  // and so does the TUL-named file directly in the temp directory.
  EXPECT_FALSE(std::filesystem::exists(copies / "TUL1.txt"));
  EXPECT_FALSE(std::filesystem::exists(copies / "TUL2"));
  EXPECT_TRUE(std::filesystem::exists(copies / "keep.txt"));
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "TUL-of-another-program"));
}

TEST_F(MainWindow, ACommandLineLogThatCannotBeOpenedEndsTheProgramQuietly) {
  QSignalSpy exiting(&main, &app::CDravelDlg::exitConfirmed);
  main.setCommandLineLogPath(QStringLiteral("/nonexistent/recovery.ZVT"));
  // With an unopenable path the program ends without showing any message, and exitConfirmed is
  // emitted exactly once.
  main.openCommandLineLog();
  EXPECT_EQ(exiting.count(), 1);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(StartUp, ArgumentsGiveTheDevicesAndTheLogPath) {
  // The default options are restored at scope end, so changes that prepare() makes to the current
  // devices do not leak into later tests.
  test::ScopedCurrentDevices restore{platform::DeviceOptions{}};
  struct Case {
    QStringList arguments;
    QString log;
  };
  // The cases run as follows. No arguments give an empty log. A quoted path loses its quotes.
  // Spaces and a single stray quote are trimmed. The loose words after --image's path are joined
  // with one space, so "my" and "scan.ZVT" give "my scan.ZVT".
  const std::vector<Case> cases = {
      {{}, QString()},
      {{QStringLiteral("--images-only"), QStringLiteral("\"/media/x/scan.ZVT\"")}, QStringLiteral("/media/x/scan.ZVT")},
      {{QStringLiteral("  /media/x/scan.ZVT\"  ")}, QStringLiteral("/media/x/scan.ZVT")},  // one quote goes
      {{QStringLiteral("--images-only"), QStringLiteral("--image"), QString::fromStdString(test::fixtureImage("sample").string()), QStringLiteral("my"),
        QStringLiteral("scan.ZVT")},
       QStringLiteral("my scan.ZVT")},
  };
  for (const auto& c : cases) {
    QString error;
    const auto options = app::CDravelApp::prepare(c.arguments, error);
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_EQ(options->commandLineLog, c.log) << c.arguments.join(QLatin1Char(' ')).toStdString();
  }
  // This is checked after the loop, so it reflects the last case: --images-only with one --image
  // leaves exactly one disk.
  EXPECT_EQ(platform::currentDevices()->disks().size(), 1u);

  QString error;
  // --image with no path after it fails, and an explanation is written to error.
  EXPECT_FALSE(app::CDravelApp::prepare({QStringLiteral("--image")}, error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(StartUp, ModeOpensASearchWindowAtOnce) {
  test::ScopedCurrentDevices restore{platform::DeviceOptions{}};
  QString error;
  const auto video = app::CDravelApp::prepare({QStringLiteral("--mode"), QStringLiteral("video"), QStringLiteral("a.ZVT")}, error);
  ASSERT_TRUE(video) << error.toStdString();
  EXPECT_EQ(video->startMode, RecoveryMode::Video);
  EXPECT_EQ(video->commandLineLog, QStringLiteral("a.ZVT"));
  // With no --mode, startMode is empty. The result of prepare({}) is dereferenced without a check,
  // so this line relies on that call succeeding.
  EXPECT_FALSE(app::CDravelApp::prepare({}, error)->startMode);
  EXPECT_EQ(app::CDravelApp::prepare({QStringLiteral("--mode"), QStringLiteral("photo")}, error)->startMode,
            RecoveryMode::Photo);
  // An unknown mode name makes prepare() fail, with the exact text shown on the next line.
  EXPECT_FALSE(app::CDravelApp::prepare({QStringLiteral("--mode"), QStringLiteral("pictures")}, error));
  EXPECT_EQ(error, QStringLiteral("unknown mode 'pictures'"));
}

}  // namespace
}  // namespace dravel::testing
