// The steps of the Signature and Video Search windows: their controls, Next
// and Back, the range and the summary. The scan and its list are in
// CarveSearchRun.cpp.

#include "CarveSearchWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "CarveTexts.h"
#include "DialogParts.h"
#include "FrameTexts.h"
#include "controls/CColorStatic.h"
#include "controls/CHideColumn.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "controls/SectorRangeControl.h"
#include "partitions/ScanStart.h"

namespace dravel::app {

using controls::MessageService;

namespace {

// Empty unless a test or caller installs one through setDestinationCheck; destinationAccepted then
// uses platform::checkDestination.
CarveSearchWindow::DestinationCheck& destinationCheck() {
  static CarveSearchWindow::DestinationCheck installed;
  return installed;
}

// When empty, browse uses QFileDialog.
CarveSearchWindow::FolderChooser& folderChooser() {
  static CarveSearchWindow::FolderChooser installed;
  return installed;
}

}  // namespace

void CarveSearchWindow::setDestinationCheck(DestinationCheck check) { destinationCheck() = std::move(check); }

// Finds a frame button by object name. Callers dereference the result without a check, so the
// frame must have created each name used here.
QPushButton* CarveSearchWindow::frameButton(const char* name) const {
  return findChild<QPushButton*>(QString::fromLatin1(name));
}

// An empty destination would write at the root of the file system, and one
// on the medium being searched would overwrite what is being recovered.
bool CarveSearchWindow::destinationAccepted(const std::filesystem::path& folder) {
  const auto& installed = destinationCheck();
  // An empty path is rejected without calling either check.
  const auto problem = folder.empty() ? platform::DestinationProblem::Invalid
                       : installed    ? installed(folder, m_target->devicePath)
                                      : platform::checkDestination(folder, m_target->devicePath);
  switch (problem) {
    case platform::DestinationProblem::Invalid: MessageService::information(this, texts::kInvalidDestination); break;
    case platform::DestinationProblem::OnSourceDrive:
      MessageService::information(this, texts::kDestinationOnSourceDrive);
      break;
    case platform::DestinationProblem::None: return true;
  }
  // On any rejection the focus returns to the destination field, so the user can correct it.
  m_destination->setFocus();
  return false;
}
void CarveSearchWindow::setFolderChooser(FolderChooser chooser) { folderChooser() = std::move(chooser); }

// The range control goes into the extra area before the step panels, and wireButtons runs last,
// once the panels it works with exist.
CarveSearchWindow::CarveSearchWindow(CarveWindowKind kind, QWidget* parent)
    : SearchFrame(kind.mode, kind.title, parent), m_kind(std::move(kind)) {
  // No result to save or log: the files are written as they are found.
  for (const char* name : {"save", "loadLog", "saveLog"}) frameButton(name)->hide();
  m_range = new controls::SectorRangeControl(this);
  m_range->setObjectName(QStringLiteral("sectorRange"));
  m_range->setHelpToolTip(m_kind.rangeHelpToolTip);
  extraArea()->addWidget(m_range);
  m_leftStack = treeStack();
  buildStepOne();
  buildStepTwo();
  wireButtons();
}

void CarveSearchWindow::buildStepOne() {
  // Step 1 puts the extension list into the frame's left stack and the summary, options and
  // destination panel into the extra area, hidden until enterStepOne.
  m_extensionPage = new QWidget(m_leftStack);
  auto* left = new QVBoxLayout(m_extensionPage);
  left->setContentsMargins(0, 0, 0, 0);
  m_extensions = new QTreeWidget(m_extensionPage);
  m_extensions->setObjectName(QStringLiteral("extensionList"));
  m_extensions->setRootIsDecorated(false);
  m_extensions->setHeaderLabels({QStringLiteral("Extension"), QStringLiteral("Description")});
  m_extensions->setColumnWidth(0, 100);
  m_extensions->setColumnWidth(1, 240);
  auto* checks = new QHBoxLayout;
  auto* all = parts::button(m_extensionPage, QStringLiteral("Check All"), QStringLiteral("checkAll"));
  auto* none = parts::button(m_extensionPage, QStringLiteral("Uncheck All"), QStringLiteral("uncheckAll"));
  checks->addWidget(all);
  checks->addWidget(none);
  checks->addStretch(1);
  left->addWidget(m_extensions, 1);
  left->addLayout(checks);
  m_leftStack->addWidget(m_extensionPage);
  connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });

  m_stepOnePanel = new QWidget(this);
  auto* panel = new QVBoxLayout(m_stepOnePanel);
  panel->setContentsMargins(0, 0, 0, 0);
  m_summary = new controls::CHideColumn(m_stepOnePanel);
  m_summary->setObjectName(QStringLiteral("summaryList"));
  m_summary->setColumns({{QStringLiteral("Name"), 365}, {QStringLiteral("Value"), 360}});
  m_thorough = new QCheckBox(carve_texts::kThoroughOption, m_stepOnePanel);
  m_thorough->setObjectName(QStringLiteral("thoroughOption"));
  m_trim = new QCheckBox(carve_texts::kTrimOption, m_stepOnePanel);
  m_trim->setObjectName(QStringLiteral("trimOption"));
  auto* infoBox = new QGroupBox(m_stepOnePanel);
  auto* infoLayout = new QVBoxLayout(infoBox);
  auto* info = new QLabel(carve_texts::kInformation, infoBox);
  info->setWordWrap(true);
  infoLayout->addWidget(info);
  auto* destinationBox = new QGroupBox(m_stepOnePanel);
  auto* destinationLayout = new QVBoxLayout(destinationBox);
  destinationLayout->addWidget(new QLabel(carve_texts::kDestinationLabel, destinationBox));
  auto* row = new QHBoxLayout;
  m_destination = new QLineEdit(destinationBox);
  m_destination->setObjectName(QStringLiteral("destination"));
  auto* browseButton = parts::button(destinationBox, QStringLiteral("Browse"), QStringLiteral("browse"));
  row->addWidget(m_destination, 1);
  row->addWidget(browseButton);
  destinationLayout->addLayout(row);
  panel->addWidget(m_summary, 1);
  panel->addWidget(m_thorough);
  panel->addWidget(m_trim);
  panel->addWidget(infoBox);
  panel->addWidget(destinationBox);
  extraArea()->addWidget(m_stepOnePanel);
  m_stepOnePanel->hide();
  connect(browseButton, &QPushButton::clicked, this, &CarveSearchWindow::browse);
}

void CarveSearchWindow::buildStepTwo() {
  // Step 2 puts the type table into the left stack and the found list, progress and folder button
  // into the extra area, hidden until enterStepTwo.
  m_types = new controls::CHideColumn(m_leftStack);
  m_types->setObjectName(QStringLiteral("typeTable"));
  m_leftStack->addWidget(m_types);

  m_stepTwoPanel = new QWidget(this);
  auto* panel = new QVBoxLayout(m_stepTwoPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  m_found = new QListWidget(m_stepTwoPanel);
  m_found->setObjectName(QStringLiteral("foundFiles"));
  m_found->setViewMode(QListView::IconMode);
  m_found->setSelectionMode(QAbstractItemView::SingleSelection);
  m_found->setResizeMode(QListView::Adjust);
  m_found->setMinimumHeight(260);
  m_cleared = new QLabel(m_kind.clearedText, m_stepTwoPanel);
  m_cleared->setObjectName(QStringLiteral("clearedText"));
  m_cleared->hide();

  m_progressArea = new QGroupBox(m_stepTwoPanel);
  m_progressArea->setObjectName(QStringLiteral("carveProgress"));
  auto* grid = new QGridLayout(m_progressArea);
  m_currentSector = new QLabel(m_progressArea);
  m_currentSector->setObjectName(QStringLiteral("currentSector"));
  m_rangeText = new QLabel(m_progressArea);
  m_rangeText->setObjectName(QStringLiteral("rangeText"));
  m_passLine = new QLabel(m_progressArea);
  m_passLine->setObjectName(QStringLiteral("passLine"));
  m_bar = new QProgressBar(m_progressArea);
  m_bar->setObjectName(QStringLiteral("scanBar"));
  // Kept equal to kBarSteps in the scan code.
  m_bar->setRange(0, 1000);
  m_bar->setTextVisible(false);
  m_stop = parts::button(m_progressArea, QStringLiteral("Stop"), QStringLiteral("carveStop"));
  grid->addWidget(m_currentSector, 0, 0);
  grid->addWidget(m_rangeText, 0, 1);
  grid->addWidget(m_passLine, 1, 0, 1, 2);
  grid->addWidget(m_bar, 2, 0);
  grid->addWidget(m_stop, 2, 1);
  m_openFolder = parts::button(m_stepTwoPanel, QStringLiteral("Open Containing Folder"), QStringLiteral("openContainingFolder"));
  m_openFolder->hide();
  panel->addWidget(m_cleared);
  panel->addWidget(m_found, 1);
  panel->addWidget(m_progressArea);
  panel->addWidget(m_openFolder, 0, Qt::AlignRight);
  extraArea()->addWidget(m_stepTwoPanel);
  m_stepTwoPanel->hide();
  connect(m_stop, &QPushButton::clicked, this, &CarveSearchWindow::stopScanNow);
  connect(m_openFolder, &QPushButton::clicked, this, &CarveSearchWindow::openContainingFolder);
  connect(m_found, &QListWidget::itemDoubleClicked, this, &CarveSearchWindow::openItem);
}

// Next and Back step through the window's own steps; the frame's guards
// still run for the drive selection.
void CarveSearchWindow::wireButtons() {
  // The frame's own Next and Back slots on this window are replaced by step-aware ones;
  // nextPressed still calls the frame's next on step 0.
  auto* back = frameButton("back");
  auto* next = frameButton("next");
  disconnect(back, &QPushButton::clicked, this, nullptr);
  disconnect(next, &QPushButton::clicked, this, nullptr);
  connect(back, &QPushButton::clicked, this, &CarveSearchWindow::backPressed);
  connect(next, &QPushButton::clicked, this, &CarveSearchWindow::nextPressed);
}

QString CarveSearchWindow::infoLine() const { return hintText(); }

void CarveSearchWindow::setInfoLine(const QString& text) {
  if (auto* hint = findChild<controls::CColorStatic*>(QStringLiteral("hint"))) hint->setText(text);
}

void CarveSearchWindow::checkAll(bool checked) {
  for (int i = 0; i < m_extensions->topLevelItemCount(); ++i)
    m_extensions->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CarveSearchWindow::browse() {
  const auto& chooser = folderChooser();
  // Cancel empties the field.
  m_destination->setText(chooser ? chooser(this, texts::kBrowseDestination)
                                 : QFileDialog::getExistingDirectory(this, texts::kBrowseDestination));
}

// Presets the range to the whole of the selection. A partition uses its disk sectors, while a
// volume and a disk count from 0.
void CarveSearchWindow::drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item) {
  const auto& view = driveTreeView();
  if (kind == DriveItemKind::Partition) {
    int disk = -1;
    if (const auto* entry = view.partitionEntry(item, &disk))
      m_range->setupForSelection(entry->firstSector, entry->endSector, entry->firstSector, entry->endSector);
  } else if (const auto* volume = view.volumeRecord(item)) {
    m_range->setupForSelection(0, volume->totalSectors, 0, volume->totalSectors);
  } else if (const auto* disk = view.diskRecord(item)) {
    m_range->setupForSelection(0, disk->mediumEndSector(), 0, disk->mediumEndSector());
  }
}

// On step 2, Next does nothing; it is disabled there anyway.
void CarveSearchWindow::nextPressed() {
  if (m_step == 0) {
    next();  // the frame's guards, then startFromSelection()
  } else if (m_step == 1) {
    startScan();
  }
}

// Back goes from step 2 to 1 and from 1 to 0; only from step 0 does it reach the frame's back.
void CarveSearchWindow::backPressed() {
  if (scanRunning() || !frameButton("back")->isEnabled()) return;
  if (m_step == 2) {
    enterStepOne();
  } else if (m_step == 1) {
    enterStepZero();
  } else {
    back();
  }
}

void CarveSearchWindow::startFromSelection() {
  const auto start = m_range->startSector();
  const auto end = m_range->endSector();
  if (!start) {
    MessageService::information(this, carve_texts::kEnterStartSector);
    return;
  }
  // A missing or zero end, or an end not past the start, is rejected.
  if (!end || *end == 0 || *end <= *start) {
    MessageService::information(this, QString::fromUtf8(partitions::kEndSectorMessage.data()));
    return;
  }
  m_target = targetFromFields(*start, *end);
  if (!m_target) {
    MessageService::information(this, QString::fromUtf8(partitions::kDeviceGoneMessage.data()));
    return;
  }
  // Read again on each entry into step 1, so a missing database ends the window through
  // exitRequested.
  auto databases = signature::SearchDatabases::read(signature::databaseFolder(), m_kind.databases);
  if (!databases) {
    // Without its database files the search cannot run at all.
    MessageService::information(this, QString::fromStdString(signature::databaseErrorMessage(databases.error())));
    emit exitRequested();
    return;
  }
  m_databases = std::move(databases.value());
  fillExtensionList();
  fillSummary(*m_target);
  // The thorough pass is on again after every Next from the drive step.
  m_thorough->setChecked(true);
  enterStepOne();
}

// The range on the physical disk: a logical drive's fields count from its
// own first sector.
std::optional<CarveSearchWindow::Target> CarveSearchWindow::targetFromFields(std::uint64_t start,
                                                                             std::uint64_t end) const {
  // Example: a volume at disk sectors 2048..4096 with fields 0..1000 gives first 2048 and last
  // min(3048, 4095) = 3048. A partition keeps base 0, because its fields are already disk sectors.
  const auto& view = driveTreeView();
  const auto* listing = view.listing();
  const auto* item = driveTree()->currentItem();
  if (listing == nullptr || item == nullptr) return std::nullopt;
  int diskNumber = -1;
  std::uint64_t base = 0;
  std::uint64_t limit = UINT64_MAX;
  if (const auto* volume = view.volumeRecord(item)) {
    diskNumber = volume->diskNumber;
    base = volume->diskFirstSector;
    limit = volume->diskEndSector;
  } else if (const auto* disk = view.diskRecord(item)) {
    diskNumber = disk->diskNumber;
  } else if (view.partitionEntry(item, &diskNumber) == nullptr) {
    return std::nullopt;
  }
  const auto* disk = listing->disk(diskNumber);
  // A disk with no medium end sector gives no target, which startFromSelection reports as a lost
  // device.
  if (disk == nullptr || disk->mediumEndSector() == 0) return std::nullopt;
  limit = std::min(limit, disk->mediumEndSector());
  // A start at or past the limit gives no target; the end is clipped to limit - 1.
  if (base + start >= limit) return std::nullopt;
  return Target{disk->devicePath(), base + start, std::min(base + end, limit - 1)};
}

// A disk gets three rows. Anything else gets a fourth, for the partition type taken from the panel
// rows, or a volume's file-system name when one is selected.
void CarveSearchWindow::fillSummary(const Target& target) {
  m_summary->clearRows();
  const auto kind = driveTreeView().kindOf(driveTree()->currentItem());
  const QString first = QString::number(target.first);
  const QString last = QString::number(target.last);
  if (kind == DriveItemKind::Disk) {
    m_summary->appendRow({QStringLiteral("1. Search Type : "), m_kind.searchType});
    m_summary->appendRow({QStringLiteral("2. Start Sector : "), first});
    m_summary->appendRow({QStringLiteral("3. End Sector : "), last});
    return;
  }
  QString type = QString::fromStdString(partitions::panelValue(panelRows(), partitions::panel_row::kPartitionType));
  if (const auto* volume = driveTreeView().volumeRecord(driveTree()->currentItem()))
    type = QString::fromStdString(volume->fileSystemName);
  m_summary->appendRow({QStringLiteral("1. Search Type : "), m_kind.searchType});
  m_summary->appendRow({QStringLiteral("2. Partition Type : "), type});
  m_summary->appendRow({QStringLiteral("3. Start Sector : "), first});
  m_summary->appendRow({QStringLiteral("4. End Sector : "), last});
}

void CarveSearchWindow::fillExtensionList() {
  m_extensions->clear();
  for (const auto& row : m_databases->extensions()) {
    auto* item = new QTreeWidgetItem(m_extensions, {QString::fromStdString(row.key), QString::fromStdString(row.description)});
    // Every extension starts checked.
    item->setCheckState(0, Qt::Checked);
  }
}

// Returns to drive selection, clearing the extensions, summary and destination, and reselecting
// the tree root.
void CarveSearchWindow::enterStepZero() {
  m_step = 0;
  m_extensions->clear();
  m_summary->clearRows();
  m_destination->clear();
  m_stepOnePanel->hide();
  m_leftStack->show();
  m_leftStack->setCurrentWidget(drivePage());
  m_range->show();
  heading()->show();
  infoList()->show();
  for (const char* name : {"refreshTree", "searchMorePartitions"}) frameButton(name)->show();
  if (auto* root = driveTreeView().root()) driveTree()->setCurrentItem(root);
  setInfoLine(texts::kHintDriveSelection);
}

void CarveSearchWindow::clearResults() {
  m_found->clear();
  m_types->clearRows();
  m_cleared->hide();
}

// The layout is a QVBoxLayout, as set in buildStepTwo, so the cast does not return null.
QVBoxLayout* CarveSearchWindow::resultsLayout() const { return qobject_cast<QVBoxLayout*>(m_stepTwoPanel->layout()); }

// Clears the previous scan's results, and shows the extension page only in windows that let the
// user choose types.
void CarveSearchWindow::enterStepOne() {
  m_step = 1;
  clearResults();
  m_openFolder->hide();
  m_stepTwoPanel->hide();
  m_range->hide();
  heading()->hide();
  infoList()->hide();
  for (const char* name : {"refreshTree", "searchMorePartitions", "stopSearchingPartitions"})
    frameButton(name)->hide();
  m_leftStack->setCurrentWidget(m_extensionPage);
  m_leftStack->setVisible(choosesTypes());
  m_stepOnePanel->show();
  frameButton("next")->setEnabled(true);
  frameButton("back")->setEnabled(true);
  m_stop->setEnabled(true);
  m_extensions->setFocus();
  setInfoLine(carve_texts::resultsText(m_kind.searchName));
}

// Next and Back stay disabled during the scan; scanFinished re-enables Back and enterStepOne
// re-enables Next.
void CarveSearchWindow::enterStepTwo() {
  m_step = 2;
  m_stepOnePanel->hide();
  m_leftStack->setCurrentWidget(m_types);
  m_stepTwoPanel->show();
  m_found->clear();
  m_found->setVisible(choosesTypes());
  m_cleared->hide();
  m_openFolder->hide();
  showProgress(true);
  frameButton("next")->setEnabled(false);
  frameButton("back")->setEnabled(false);
  setInfoLine(texts::kHintScanning);
  if (choosesTypes()) m_types->setFocus();
}

void CarveSearchWindow::showProgress(bool show) {
  m_progressArea->setVisible(show);
  // Clearing the label on hide keeps a stale sector from showing when the next scan starts.
  if (!show) m_currentSector->clear();
}

}  // namespace dravel::app
