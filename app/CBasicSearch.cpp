#include "CBasicSearch.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

#include "CMsgStand.h"
#include "CodePageChoice.h"
#include "FrameTexts.h"
#include "ResultBrowser.h"
#include "ResultCommands.h"
#include "ResultTreeView.h"
#include "ScanProgressPanel.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "storage/SectorReader.h"

namespace dravel::app {
namespace {

CBasicSearch::EngineFactory& engineFactory() {
  static CBasicSearch::EngineFactory factory;
  return factory;
}

std::unique_ptr<basic::BasicSearch> makeEngine(const basic::ScanInput& input) {
  if (const auto& factory = engineFactory()) return factory(input);
  return basic::BasicSearch::create(input);
}

// The medium may have gone since the tree was filled; its first sector tells.
bool mediumPresent(const basic::ScanInput& input) {
  std::array<std::byte, 512> sector{};
  return static_cast<bool>(storage::readSectors({input.devicePath, input.firstSector, 1, sector}));
}

// The scan thread's whole job: the medium looked at, then the engine's run.
ScanJobEnd runScan(basic::BasicSearch& engine, const std::stop_token& windowStop, const std::stop_token& workerStop,
                   ScanRelay& relay) {
  ScanJobEnd end;
  if (!mediumPresent(engine.input())) {
    end.mediumGoneAtStart = true;
    return end;
  }
  const EitherStop stop(windowStop, workerStop);
  ScanContext context(stop.token());
  try {
    end.outcome = engine.run(context, relay);
  } catch (const std::exception& error) {
    // An engine reports bad disk data as fewer results; this is a failure
    // of the machine (memory), said as such rather than ending the program.
    end.failure = std::string("The scan ended early: ") + error.what();
  }
  relay.flush();
  return end;
}

}  // namespace

CBasicSearch::CBasicSearch(QWidget* parent)
    : SearchFrame(storage::RecoveryMode::Basic, QStringLiteral("Basic Search"), parent),
      m_view(std::make_unique<ResultTreeView>(resultTree())),
      m_browser(std::make_unique<ResultBrowser>(*this, *m_view)),
      m_commands(std::make_unique<ResultCommands>(
          *this, *m_view, *m_browser, [this] { return std::shared_ptr<results::RecoveredResult>(m_engine); })),
      m_progress(new ScanProgressPanel(*this)),
      m_display(*m_progress, *m_view, [this] { return activity().scanRunning; }),
      m_codePage(new CodePageChoice(this)),
      m_scanWorker(std::make_unique<Worker<ScanJobEnd>>()) {
  extraArea()->addWidget(m_codePage);
}

CBasicSearch::~CBasicSearch() {
  raiseStop();
  m_commands->shutdown();
  m_browser->shutdown();
  m_scanWorker.reset();  // waits for the scan, which polls the raised stop
}

void CBasicSearch::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

void CBasicSearch::startFromSelection() {
  auto start = takeSelection(true, true);
  if (!start) return;
  proceedAfterAutomaticSearch(std::move(*start), [this](partitions::ScanStart s) {
    setLastScanStart(s);
    emit scanRequested();
    startRun(s);
  });
}

bool CBasicSearch::startRun(const partitions::ScanStart& start) {
  const auto& record = start.record;
  const auto kind = parseFileSystemName(record.fileSystemName).value_or(FileSystemKind::Unknown);
  const basic::ScanInput input{record.devicePath, kind, record.firstSector, record.endSector, m_codePage->codePage()};
  std::shared_ptr<basic::BasicSearch> engine = makeEngine(input);
  if (!engine || m_scanWorker->busy()) {
    if (!engine) CMsgStand(this).exec();
    return false;
  }
  // A result of an earlier run goes: its list, counters, flags and tree.
  m_browser->reset();
  m_nothingFound = false;
  m_view->clear();
  m_engine = std::move(engine);

  enterScanningPhase();  // also counts the result and lowers the stop flag
  m_progress->begin(texts::kBasicSearchMode, record.firstSector, record.endSector);
  activity().scanRunning = true;
  m_scanWorker->start(
      [this, engine = m_engine, stop = stopToken()](std::stop_token workerStop, const GuiPost& post) {
        ScanRelay relay(post, m_display);
        return runScan(*engine, stop, workerStop, relay);
      },
      [this](ScanJobEnd end) { scanEnded(std::move(end)); });
  return true;
}

// Stop: the scan polls the stop flag (raised by the frame) and builds its
// tree from what it found; its end finishes the stop.
bool CBasicSearch::stopScan() {
  if (!m_scanWorker->busy()) return false;
  countLine()->setText(texts::kItMayTakeAWhile);
  countLine()->show();
  return true;
}

void CBasicSearch::saveSelection() { m_commands->saveChecked(); }

// What the user is told of how the scan ended, besides the nothing-found
// advice: a FAT volume without parameters, a device that went away.
QString CBasicSearch::outcomeMessage(const ScanJobEnd& end) const {
  if (!end.failure.empty()) return QString::fromStdString(end.failure);
  switch (end.outcome.end) {
    case ScanEnd::NoGeometry:
      return isFat(m_engine->input().fileSystem) ? texts::kParamsNotFound : QString();
    case ScanEnd::DeviceUnavailable: return texts::kDeviceGone;
    case ScanEnd::Completed:
    case ScanEnd::Stopped: break;
  }
  return {};
}

// The scan's worker has ended (by itself or after Stop).
void CBasicSearch::scanEnded(ScanJobEnd end) {
  activity().scanRunning = false;
  m_progress->end();
  if (end.mediumGoneAtStart) {
    // Nothing was read: the selection is offered again rather than an empty result.
    controls::MessageService::information(this, texts::kDeviceGone);
    abandonScan();
  } else {
    showResult(end);
  }
  if (stopping()) finishStop();
}

// The tree is drawn from the engine's final tree, and the result phase
// selects Root, which starts its listing.
void CBasicSearch::showResult(const ScanJobEnd& end) {
  // A device that went away found nothing for another reason than an empty medium.
  m_nothingFound = end.outcome.nothingFound && end.outcome.end != ScanEnd::DeviceUnavailable && end.failure.empty();
  m_engine->readTree([this](const results::ResultTree& tree) { m_view->rebuild(tree); });

  const QString message = outcomeMessage(end);
  const bool nothingFound = m_nothingFound;
  auto tell = [this, message, nothingFound] {
    if (!message.isEmpty()) controls::MessageService::information(this, message);
    if (nothingFound) CMsgStand(this).exec();
  };
  const bool listable = resultTree()->topLevelItemCount() > 0;
  auto engine = m_engine;
  ResultBrowser::Source source{
      [engine](results::NodeId node, std::stop_token stop, basic::ListingSink* sink) {
        engine->expand(node, std::move(stop), sink);
      },
      [engine](results::NodeId node, std::stop_token stop, basic::ListingSink& sink) {
        return engine->list(node, stop, sink);
      }};
  m_browser->resultReady(std::move(source), listable ? std::function<void()>(tell) : nullptr);
  {
    const QSignalBlocker quiet(resultTree());
    resultTree()->setCurrentItem(nullptr);
  }
  const bool ntfs = m_engine->input().fileSystem == FileSystemKind::Ntfs;
  resultNote()->setText(m_progress->incompleteNote(end.outcome.end, ntfs, m_engine->input().firstSector));
  enterResultsPhase();
  if (!listable) tell();
}

// ---- recovery logs ------------------------------------------------------

std::optional<partitions::SelectionRecord> CBasicSearch::scannedSelection() const {
  if (!lastScanStart()) return std::nullopt;
  return lastScanStart()->record;
}

// A loaded result is shown as a finished scan's: its tree drawn, Root
// selected and listed from the medium.
void CBasicSearch::showLoadedResult(std::shared_ptr<basic::BasicSearch> result) {
  m_browser->reset();
  m_view->clear();
  m_nothingFound = false;
  m_engine = std::move(result);
  enterScanningPhase();
  activity().scanRunning = true;
  scanEnded(ScanJobEnd{});
}

}  // namespace dravel::app
