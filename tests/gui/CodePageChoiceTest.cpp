// The code page 8.3 names are read in, chosen in the Basic and Deep Search
// windows: it reaches the engine, and a name written in one code page reads
// differently in another.

#include <QComboBox>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/CDeepSearch.h"
#include "app/CodePageChoice.h"
#include "app/ResultBrowser.h"

namespace dravel::testing {
namespace {

// Offers only the "exact" fixture image as a device, so the partition names below refer to it.
platform::DeviceOptions exactDisk() {
  platform::DeviceOptions options;
  options.imagesOnly = true;
  options.images = {test::fixtureImage("exact")};
  return options;
}

// findData looks up the entry whose item data equals the page number. It gives -1 when no entry
// holds that page, and the assertion then stops the helper.
void choose(app::CodePageChoice& choice, std::uint16_t page) {
  auto* combo = choice.combo();
  const int index = combo->findData(page);
  ASSERT_GE(index, 0) << page;
  combo->setCurrentIndex(index);
}

// mtools wrote "bjørn" as an 8.3 entry in code page 850, where ø is 0x9B;
// in 437 that byte is ¥.
struct NameCase {
  std::uint16_t page;
  QString folder;
};

class BasicSearchCodePage : public ::testing::TestWithParam<NameCase> {};

// The chosen page must reach the listing. After Next, the test waits up to 120 s for
// listingFinished, and then exactly one folder anywhere in the result tree must carry the spelling
// for that page.
TEST_P(BasicSearchCodePage, NamesTheFolderInTheChosenCodePage) {
  test::ScopedCurrentDevices devices(exactDisk());
  MessageRecorder messages;
  app::CBasicSearch window;
  fillAndWait(window);
  selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
  choose(*window.codePageChoice(), GetParam().page);
  QSignalSpy finished(&window.resultBrowser(), &app::ResultBrowser::listingFinished);
  button(window, "next")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 120000));
  const auto found = window.resultTree()->findItems(GetParam().folder, Qt::MatchExactly | Qt::MatchRecursive);
  EXPECT_EQ(found.size(), 1) << GetParam().folder.toStdString();
}

// Each instance is named by its page number, giving .../850 and .../437.
INSTANTIATE_TEST_SUITE_P(Pages, BasicSearchCodePage,
                         ::testing::Values(NameCase{850, QStringLiteral("bjørn")},
                                           NameCase{437, QStringLiteral("bj¥rn")}),
                         [](const auto& param) { return std::to_string(param.param.page); });

TEST(DeepSearchCodePage, TheChoiceReachesTheEngineAndStaysForTheNextWindow) {
  test::ScopedCurrentDevices devices(exactDisk());
  MessageRecorder messages;
  std::optional<std::uint16_t> given;
  // The factory records the code page that the window passes to the engine and returns no engine,
  // so no scan runs.
  app::CDeepSearch::setEngineFactory([&given](const deep::DeepInput& input) -> std::unique_ptr<basic::BasicSearch> {
    given = input.scan.oemCodePage;
    return nullptr;
  });
  {
    // The window lives only in this block, so it is gone before the factory is reset.
    app::CDeepSearch window;
    fillAndWait(window);
    selectDriveItem(window, QStringLiteral("Partition - 2 ( FAT16 )"));
    window.fileSystemChoice()->setCurrentText(QStringLiteral("FAT16"));
    choose(*window.codePageChoice(), 866);
    button(window, "next")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return given.has_value(); }, 20000));
  }
  app::CDeepSearch::setEngineFactory({});
  EXPECT_EQ(given, std::optional<std::uint16_t>(866));
  // A window made afterwards starts on 866, so the choice outlives the window it was made in.
  app::CBasicSearch later;
  EXPECT_EQ(later.codePageChoice()->codePage(), 866);
  // Choosing 850 here leaves that value, not 866, for windows made later in the run.
  choose(*later.codePageChoice(), 850);
}

}  // namespace
}  // namespace dravel::testing
