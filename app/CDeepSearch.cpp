/*
 * Runs the Deep Search window: a file-system drop-down, a code page choice and a sector range, all
 * filled from the selected drive item, and scans of that range on a worker thread.
 * startFromSelection turns the selection into a range input, lets partitions::deepRangeAtScanStart
 * accept or refuse it, and hands an accepted start to startDeepRun. startDeepRun builds an engine,
 * clears the previous result and runs the engine on m_scanWorker. scanEnded then runs on the GUI
 * thread, draws the engine's tree and gives the browser a listing source. m_engine is shared by
 * the worker job, the browser's listing source and the save commands, and showLoadedResult reuses
 * scanEnded to show a loaded log.
 */
#include "CDeepSearch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <stop_token>

#include "CodePageChoice.h"
#include "FrameTexts.h"
#include "ResultBrowser.h"
#include "ResultCommands.h"
#include "ResultTreeView.h"
#include "ScanProgressPanel.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "controls/SectorRangeControl.h"
#include "partitions/FileSystemRecognition.h"
#include "storage/InfoPanels.h"

namespace dravel::app {

using controls::MessageService;

namespace {

// Used both as the frame's title and as the mode the progress panel shows.
const QString kDeepSearchMode = QStringLiteral("Deep Search");

// A function-local static, so one factory serves every Deep Search window; it stays empty until
// setEngineFactory stores one.
CDeepSearch::EngineFactory& engineFactory() {
  static CDeepSearch::EngineFactory factory;
  return factory;
}

// A factory that has been set takes precedence; otherwise the device's own engine is created. A
// null result makes startDeepRun return before anything is cleared.
std::unique_ptr<basic::BasicSearch> makeEngine(const deep::DeepInput& input) {
  if (const auto& factory = engineFactory()) return factory(input);
  return deep::createDeepSearch(input);
}

}  // namespace

// The members are built in declaration order, so m_progress already exists when m_display takes a
// reference to it; the fourth ScanDisplay argument sends each scan stage to stageSeen.
CDeepSearch::CDeepSearch(QWidget* parent)
    : SearchFrame(storage::RecoveryMode::Deep, kDeepSearchMode, parent),
      m_view(std::make_unique<ResultTreeView>(resultTree())),
      m_browser(std::make_unique<ResultBrowser>(*this, *m_view)),
      m_commands(std::make_unique<ResultCommands>(
          *this, *m_view, *m_browser, [this] { return std::shared_ptr<results::RecoveredResult>(m_engine); })),
      m_progress(new ScanProgressPanel(*this)),
      m_display(*m_progress, *m_view, [this] { return activity().scanRunning; },
                [this](basic::ScanStage stage) { stageSeen(stage); }) {
  auto* fsRow = new QHBoxLayout;
  fsRow->addWidget(new QLabel(QStringLiteral("Search selected Drive's file system as:"), this));
  m_fileSystem = new QComboBox(this);
  m_fileSystem->setObjectName(QStringLiteral("fileSystemChoice"));
  m_fileSystem->addItems({QStringLiteral("FAT16"), QStringLiteral("FAT32"), QStringLiteral("NTFS"),
                          QStringLiteral("Unknown")});
  // Stays FAT32 until a selected partition or a recognised item sets the drop-down to its own file
  // system.
  m_fileSystem->setCurrentText(QStringLiteral("FAT32"));
  fsRow->addWidget(m_fileSystem);
  fsRow->addStretch(1);
  m_range = new controls::SectorRangeControl(this);
  m_range->setObjectName(QStringLiteral("sectorRange"));
  m_codePage = new CodePageChoice(this);
  extraArea()->addLayout(fsRow);
  extraArea()->addWidget(m_codePage);
  extraArea()->addWidget(m_range);

  // Shown by the run while it builds the trees of what it found, and while a log loads.
  m_loadingTree = new QLabel(QStringLiteral("Loading tree, Please wait..."), this);
  m_loadingTree->setObjectName(QStringLiteral("loadingTree"));
  m_loadingTreeBar = new QProgressBar(this);
  m_loadingTreeBar->setObjectName(QStringLiteral("loadingTreeBar"));
  m_logWait = new QLabel(QStringLiteral("It may take a while, Please wait..."), this);
  m_logWait->setObjectName(QStringLiteral("logWait"));
  // Each starts hidden and is shown only while it is needed, as stageSeen does for the loading
  // label and bar.
  for (auto* w : std::initializer_list<QWidget*>{m_loadingTree, m_loadingTreeBar, m_logWait}) {
    w->hide();
    extraArea()->addWidget(w);
  }
}

QList<controls::ListColumn> CDeepSearch::contentColumns() const {
  return {{QStringLiteral("Name"), 145},
          {QStringLiteral("Type"), 60},
          {QStringLiteral("Size"), 60},
          {QStringLiteral("Date"), 60},
          {QStringLiteral("Time"), 60},
          {QStringLiteral("Sector-Debug Info 1"), 0, true},
          {QStringLiteral("ParentMFT-Debug Info 2"), 0, true},
          {QStringLiteral("SelfMFT-Debug Info 3"), 0, true},
          {QStringLiteral("SFN"), 0, true},
          {QStringLiteral("FILE_SYS"), 0, true}};
}

// Every selected item resets the range to its whole extent, with start and end equal to the
// limits; a volume of 1000 sectors gives 0..1000. A partition also sets the drop-down from its
// normalised name, and a name that matches no item leaves the drop-down unchanged.
void CDeepSearch::drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item) {
  const auto& view = driveTreeView();
  if (kind == DriveItemKind::Recognised) {
    showRecognised(item);
  } else if (kind == DriveItemKind::Partition) {
    int disk = -1;
    if (const auto* entry = view.partitionEntry(item, &disk))
      m_range->setupForSelection(entry->firstSector, entry->endSector, entry->firstSector, entry->endSector);
    const auto name = partitions::normaliseFileSystemName(item->text(0).toStdString());
    m_fileSystem->setCurrentText(QString::fromStdString(name));
  } else if (const auto* volume = view.volumeRecord(item)) {
    m_range->setupForSelection(0, volume->totalSectors, 0, volume->totalSectors);
  } else if (const auto* disk = view.diskRecord(item)) {
    m_range->setupForSelection(0, disk->mediumEndSector(), 0, disk->mediumEndSector());
  }
}

// Both stops are raised before anything waits, so the scan can notice them while the listing and
// the commands shut down; the wait for the scan comes last.
CDeepSearch::~CDeepSearch() {
  raiseStop();
  m_scanWorker.requestStop();
  m_commands->shutdown();
  m_browser->shutdown();
  m_scanWorker.waitUntilEnded();
}

void CDeepSearch::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

// The selected drive item and the fields, as the scan start takes them.
std::optional<partitions::DeepRangeInput> CDeepSearch::rangeInput() const {
  // Gives nullopt when no drive listing exists or when the current item is not a partition, volume
  // or disk, for example a recognised item.
  const auto& view = driveTreeView();
  const auto* listing = view.listing();
  if (listing == nullptr) return std::nullopt;
  const QTreeWidgetItem* item = driveTree()->currentItem();
  partitions::DeepRangeInput input;
  input.listing = &listing->state;
  input.startSector = m_range->startSector();
  input.endSector = m_range->endSector();
  // A range control without limits gives 0 for each of them.
  input.minSector = m_range->minSector().value_or(0);
  input.maxSector = m_range->maxSector().value_or(0);
  input.fileSystem = parseFileSystemName(m_fileSystem->currentText().toStdString()).value_or(FileSystemKind::Unknown);
  switch (view.kindOf(item)) {
    case DriveItemKind::Partition:
      input.kind = partitions::DeepDriveKind::Partition;
      if (const auto* entry = view.partitionEntry(item, &input.diskNumber)) {
        input.partitionFirst = entry->firstSector;
        input.partitionEnd = entry->endSector;
      }
      break;
    case DriveItemKind::Volume:
      input.kind = partitions::DeepDriveKind::Logical;
      if (const auto* volume = view.volumeRecord(item)) input.volume = *volume;
      break;
    case DriveItemKind::Disk:
      input.kind = partitions::DeepDriveKind::HardDisk;
      if (const auto* disk = view.diskRecord(item)) input.diskNumber = disk->diskNumber;
      // Looks the disk up by the number just copied from its record; the first partition's sector
      // is filled in only when the disk has at least one partition.
      if (const auto* entry = listing->table.disk(input.diskNumber); entry != nullptr && entry->partitionCount > 0)
        input.firstPartitionSector = entry->entries[0].firstSector;
      break;
    default: return std::nullopt;
  }
  return input;
}

void CDeepSearch::startFromSelection() {
  const auto input = rangeInput();
  // A missing range input is treated as a DeviceGone refusal, so a single switch reports every
  // reason a scan cannot start.
  const auto start = input ? partitions::deepRangeAtScanStart(*input)
                           : Expected<partitions::DeepScanStart, partitions::DeepRangeRefusal>(
                                 Unexpected{partitions::DeepRangeRefusal::DeviceGone});
  if (!start) {
    switch (start.error()) {
      case partitions::DeepRangeRefusal::EndSectorNotAfterStart:
        MessageService::information(this, QString::fromUtf8(partitions::kEndSectorMessage.data()));
        break;
      case partitions::DeepRangeRefusal::UnknownFileSystem:
        MessageService::information(this, texts::kSelectFileSystem);
        m_fileSystem->setFocus();
        break;
      case partitions::DeepRangeRefusal::DeviceGone:
        MessageService::information(this, QString::fromUtf8(partitions::kDeviceGoneMessage.data()));
        break;
    }
    return;
  }
  // Stored before the run starts, because scanEnded takes its first sector from here and
  // scannedSelection reports this record.
  m_lastDeepStart = *start;
  setLastScanStart(start->start);
  emit scanRequested();
  startDeepRun(*start);
}

void CDeepSearch::startDeepRun(const partitions::DeepScanStart& start) {
  const auto& record = start.start.record;
  deep::DeepInput input;
  // The file system is read from the accepted start's record, not from the drop-down.
  input.scan = {record.devicePath, parseFileSystemName(record.fileSystemName).value_or(FileSystemKind::Unknown),
                record.firstSector, record.endSector, m_codePage->codePage()};
  input.fallbackBase = start.ntfsFallbackBase;
  std::shared_ptr<basic::BasicSearch> engine = makeEngine(input);
  if (!engine) return;
  // A result of an earlier run goes: its list, counters, flags and tree.
  m_browser->reset();
  m_view->clear();
  m_engine = std::move(engine);

  enterScanningPhase();  // also counts the result and lowers the stop flag
  m_progress->begin(kDeepSearchMode, record.firstSector, record.endSector);
  activity().scanRunning = true;
  // The job holds its own shared_ptr to the engine, so the engine outlives the run even if
  // m_engine is replaced while the scan is going.
  m_scanWorker.start(
      [this, engine = m_engine, windowStop = stopToken()](std::stop_token workerStop, const GuiPost& post) {
        // Stop and closing raise the window's stop; a worker's own stop
        // comes when it is destroyed.
        const EitherStop stop(windowStop, workerStop);
        ScanRelay relay(post, m_display);
        ScanContext context(stop.token());
        DeepRunEnd end;
        try {
          end.outcome = engine->run(context, relay);
        } catch (const std::exception& error) {
          // An exception becomes failure text that scanEnded shows the user, so a failed scan
          // still ends and delivers a DeepRunEnd.
          end.failure = std::string("The scan ended early: ") + error.what();
        }
        // Placed outside the try block, so the relay is flushed whether the run returned normally
        // or threw.
        relay.flush();
        return end;
      },
      [this](DeepRunEnd end) { scanEnded(end); });
}

// While the trees are built from what the scan found.
void CDeepSearch::stageSeen(basic::ScanStage stage) {
  // Only the Storing stage shows the loading label and bar, and every other stage hides them; a
  // 0..0 range makes the QProgressBar show a busy indicator.
  const bool building = stage == basic::ScanStage::Storing;
  m_loadingTree->setVisible(building);
  m_loadingTreeBar->setVisible(building);
  if (building) m_loadingTreeBar->setRange(0, 0);
}

// Stop: the scan polls the stop flag (raised by the frame), assigns and
// builds what it found; its end finishes the stop.
bool CDeepSearch::stopScan() {
  // Returns false when no scan is running. Otherwise it only shows the wait text, and scanEnded
  // completes the stop once the scan has returned.
  if (!m_scanWorker.busy()) return false;
  countLine()->setText(texts::kItMayTakeAWhile);
  countLine()->show();
  return true;
}

void CDeepSearch::saveSelection() { m_commands->saveChecked(); }

// The scan has ended (by itself or after Stop): the tree is drawn from the
// engine's final tree, and the result phase selects Root, which starts its
// listing. A range where nothing was found still shows an empty Root.
void CDeepSearch::scanEnded(const DeepRunEnd& end) {
  m_engine->readTree([this](const results::ResultTree& tree) { m_view->rebuild(tree); });
  activity().scanRunning = false;
  m_progress->end();
  m_loadingTree->hide();
  m_loadingTreeBar->hide();
  // Failure text takes precedence; when there is none, a device that went away still gets its own
  // message.
  QString message = QString::fromStdString(end.failure);
  if (message.isEmpty() && end.outcome.end == ScanEnd::DeviceUnavailable) message = texts::kDeviceGone;
  auto tell = [this, message] {
    if (!message.isEmpty()) MessageService::information(this, message);
  };
  // The source's lambdas keep their own copy of the engine, so the browser can keep listing nodes
  // after m_engine has been replaced.
  auto engine = m_engine;
  ResultBrowser::Source source{
      [engine](results::NodeId node, std::stop_token stop, basic::ListingSink* sink) {
        engine->expand(node, std::move(stop), sink);
      },
      [engine](results::NodeId node, std::stop_token stop, basic::ListingSink& sink) {
        return engine->list(node, stop, sink);
      }};
  const bool listable = resultTree()->topLevelItemCount() > 0;
  // With a non-empty tree the message is handed to the browser along with the source; with an
  // empty tree it is shown directly at the end of this method.
  m_browser->resultReady(std::move(source), listable ? std::function<void()>(tell) : nullptr);
  {
    // Signals are blocked so that clearing the current item does not start a listing;
    // enterResultsPhase then selects Root itself.
    const QSignalBlocker quiet(resultTree());
    resultTree()->setCurrentItem(nullptr);
  }
  // A result loaded from a log has no deep start, so 0 is used; the NTFS flag is always false for
  // Deep Search notes.
  const std::uint64_t first = m_lastDeepStart ? m_lastDeepStart->start.record.firstSector : 0;
  resultNote()->setText(m_progress->incompleteNote(end.outcome.end, false, first));
  enterResultsPhase();
  if (!listable) tell();
  // A pending Stop finishes only after the result has been drawn.
  if (stopping()) finishStop();
}

// ---- recovery logs ------------------------------------------------------

std::optional<partitions::SelectionRecord> CDeepSearch::scannedSelection() const {
  // Reports the Deep Search start it kept, not the frame's last scan start.
  if (!m_lastDeepStart) return std::nullopt;
  return m_lastDeepStart->start.record;
}

// A loaded result is shown as a finished scan's: its tree drawn, Root
// selected and listed from the medium.
void CDeepSearch::showLoadedResult(std::shared_ptr<basic::BasicSearch> result) {
  // Follows the same phases as a started run, then ends it at once with a default DeepRunEnd: no
  // failure text and a default outcome.
  m_browser->reset();
  m_view->clear();
  m_engine = std::move(result);
  enterScanningPhase();
  activity().scanRunning = true;
  scanEnded({});
}

}  // namespace dravel::app
