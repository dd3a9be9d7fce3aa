/*
 * Shows a scan's progress in the search window's progress area. It reuses that window's stage
 * text, bar and current-number label, and adds a row for the mode, the range and the
 * partition-parameter counters, plus a timing line. begin resets everything for a new scan and
 * starts a one-second tick that redraws the timing line until end. stage, total, position and
 * found then update the display as reports arrive, each read in the meaning of the current stage.
 * The time left is estimated only in the scanning stage, from the rate since the first position of
 * the current range.
 */
#include "ScanProgressPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

#include "FrameTexts.h"
#include "SearchFrame.h"
#include "common/ProgressMeter.h"

namespace dravel::app {
namespace {

QLabel* namedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// "0:42", "12:05", "1:02:03".
QString clockText(std::int64_t seconds) {
  const auto h = seconds / 3600;
  const auto m = seconds / 60 % 60;
  const auto sec = seconds % 60;
  // For example, 3723 seconds gives 1:02:03 and 42 seconds gives 0:42; minutes are zero-padded
  // only when hours are shown.
  if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

// The first seconds of reading say little about its rate (caches, spin-up).
constexpr std::int64_t kRateWarmUpMs = 2000;

}  // namespace

ScanProgressPanel::ScanProgressPanel(SearchFrame& frame)
    : QWidget(frame.progressArea()), m_stageText(frame.progressText()), m_bar(frame.progressBar()),
      m_current(frame.progressCurrent()) {
  setObjectName(QStringLiteral("scanProgressPanel"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QHBoxLayout;
  rows->addLayout(layout);
  m_timing = namedLabel(QString(), "scanTiming", this);
  rows->addWidget(m_timing);
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &ScanProgressPanel::showTiming);
  m_mode = namedLabel(QString(), "scanMode", this);
  m_range = namedLabel(QString(), "scanRange", this);
  m_params = new QWidget(this);
  auto* params = new QHBoxLayout(m_params);
  params->setContentsMargins(0, 0, 0, 0);
  params->addWidget(namedLabel(texts::kCalculatingParams, "paramsTitle", m_params));
  m_paramsCurrent = namedLabel(QStringLiteral("0"), "paramsCurrent", m_params);
  m_paramsTotal = namedLabel(texts::paramsOfTotal(0), "paramsTotal", m_params);
  params->addWidget(m_paramsCurrent);
  params->addWidget(m_paramsTotal);
  m_params->hide();
  layout->addWidget(m_mode);
  layout->addWidget(m_range);
  layout->addWidget(m_params);
  layout->addStretch(1);
  // Appended as a new row spanning every column, but only when the progress area is laid out in a
  // grid.
  if (auto* grid = qobject_cast<QGridLayout*>(frame.progressArea()->layout()))
    grid->addWidget(this, grid->rowCount(), 0, 1, grid->columnCount());
}

void ScanProgressPanel::begin(const QString& modeText, std::uint64_t firstSector, std::uint64_t endSector) {
  m_mode->setText(modeText);
  m_range->setText(texts::searchRange(firstSector, endSector));
  m_current->setText(QString::number(firstSector));
  m_stageText->setText(texts::kValidatingPartition);
  // Every scan starts in the validating stage, with the parameter fields hidden.
  m_stage = basic::ScanStage::Validating;
  showParams(false);
  setBarRange(firstSector, endSector);
  setBarPosition(firstSector);
  m_clock.start();
  // The rate clock stays invalid until the scanning stage reports its first position.
  m_readClock.invalidate();
  m_reached.reset();
  m_folders = 0;
  m_files.reset();
  m_tick.start();
  // Shows an elapsed time of 0:00 at once, without waiting for the first tick.
  showTiming();
}

void ScanProgressPanel::end() {
  m_tick.stop();
  // With the tick stopped, this draws the timing line one last time with the final values.
  showTiming();
}

void ScanProgressPanel::found(std::uint64_t folders, std::optional<std::uint64_t> files) {
  m_folders = folders;
  // A report without a file count keeps the previous one, so a folders-only report does not erase
  // it.
  if (files) m_files = files;
  showTiming();
}

std::optional<std::uint64_t> ScanProgressPanel::secondsLeft(std::uint64_t done, std::uint64_t remaining,
                                                            std::int64_t elapsedMs) {
  // No estimate is given during the warm-up or before anything has been read.
  if (elapsedMs < kRateWarmUpMs || done == 0) return std::nullopt;
  const long double perMs = static_cast<long double>(done) / static_cast<long double>(elapsedMs);
  // For example, 1000 done in 2000 ms is 0.5 per ms; 9000 remaining then takes 18000 ms, so 18
  // seconds (rounded up).
  return static_cast<std::uint64_t>(std::ceil(static_cast<long double>(remaining) / perMs / 1000.0L));
}

void ScanProgressPanel::showTiming() {
  QStringList parts;
  if (m_clock.isValid()) parts << QStringLiteral("Elapsed %1").arg(clockText(m_clock.elapsed() / 1000));
  if (m_stage == basic::ScanStage::Scanning && m_readClock.isValid()) {
    // Taking the larger of the two keeps high minus m_barAt from wrapping below zero; the min
    // below does the same for the amount done.
    const std::uint64_t high = std::max(m_barHigh, m_barAt);
    const auto left = secondsLeft(m_barAt - std::min(m_readFrom, m_barAt), high - m_barAt, m_readClock.elapsed());
    parts << (left ? QStringLiteral("about %1 left").arg(clockText(static_cast<std::int64_t>(*left)))
                   : QStringLiteral("estimating the time left\u2026"));
  }
  parts << (m_files ? QStringLiteral("%1 folders, %2 files found so far").arg(m_folders).arg(*m_files)
                    : QStringLiteral("%1 folders found so far").arg(m_folders));
  m_timing->setText(parts.join(QStringLiteral("   \u00B7   ")));
}

void ScanProgressPanel::stage(basic::ScanStage stage) {
  m_stage = stage;
  m_readClock.invalidate();  // each stage reads at its own rate
  showParams(stage == basic::ScanStage::CalculatingParams);
  switch (stage) {
    case basic::ScanStage::Validating: m_stageText->setText(texts::kValidatingPartition); break;
    // This stage shows its own fields in place of the stage text.
    case basic::ScanStage::CalculatingParams: m_stageText->clear(); break;
    case basic::ScanStage::Scanning: break;  // its text comes with its total
    case basic::ScanStage::SearchingLost: m_stageText->setText(texts::kSearchingLost); break;
    case basic::ScanStage::Storing: m_stageText->setText(texts::kStoring); break;
  }
  showTiming();
}

void ScanProgressPanel::total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) {
  if (m_stage == basic::ScanStage::CalculatingParams) {
    m_paramsTotal->setText(texts::paramsOfTotal(shownTotal));
  } else if (m_stage == basic::ScanStage::Scanning) {
    m_stageText->setText(texts::sectorsScannedOfTotal(shownTotal));
    m_readClock.invalidate();  // a new range is read from its start
  }
  setBarRange(barLow, barHigh);
  // The bar starts again at the low end of the new range.
  setBarPosition(barLow);
}

void ScanProgressPanel::position(std::uint64_t barPosition, std::uint64_t shownNumber) {
  if (m_stage == basic::ScanStage::CalculatingParams) {
    m_paramsCurrent->setText(QString::number(shownNumber));
  } else if (m_stage == basic::ScanStage::Scanning) {
    m_current->setText(QString::number(shownNumber));
    // Only scanning positions are kept; incompleteNote reports the last one.
    m_reached = shownNumber;
    if (!m_readClock.isValid()) {
      m_readClock.start();
      // The first position in a range is where the rate is measured from.
      m_readFrom = barPosition;
    }
    m_barAt = barPosition;
  }
  setBarPosition(barPosition);
  showTiming();
}

// The partition parameter search shows its own fields in place of the bar.
void ScanProgressPanel::showParams(bool show) {
  m_params->setVisible(show);
  m_current->setVisible(!show);
  m_bar->setVisible(!show);
}

// The scan reports absolute positions, throttled, so the bar is set to
// where the scan is rather than stepped once per report.
void ScanProgressPanel::setBarRange(std::uint64_t low, std::uint64_t high) {
  m_barLow = low;
  m_barHigh = high;
  const std::uint64_t span = high >= low ? high - low : 0;
  // Spans of at least kLargeSpan are shown as percent (0 to 100) via percentOf; smaller spans are
  // shown in raw units.
  m_barPercent = span >= ProgressMeter::kLargeSpan;
  m_bar->setRange(0, m_barPercent ? 100 : static_cast<int>(span));
  m_bar->setValue(0);
}

void ScanProgressPanel::setBarPosition(std::uint64_t position) {
  if (m_barPercent) {
    m_bar->setValue(static_cast<int>(ProgressMeter::percentOf(m_barLow, m_barHigh, position)));
    return;
  }
  const std::uint64_t done = position > m_barLow ? position - m_barLow : 0;
  // Clamped to the span. For example, with low 100 and high 600, a position of 50 shows 0 and a
  // position of 700 shows 500.
  m_bar->setValue(static_cast<int>(std::min<std::uint64_t>(done, m_barHigh - std::min(m_barLow, m_barHigh))));
}

QString ScanProgressPanel::incompleteNote(ScanEnd end, bool countsRecords, std::uint64_t firstSector) const {
  // A record number is used only when the scan counts records and a position was reached.
  // Otherwise a sector is used, falling back to firstSector if nothing was reached.
  const QString where = countsRecords && m_reached ? texts::mftRecordReached(*m_reached)
                                                   : texts::sectorReached(m_reached.value_or(firstSector));
  switch (end) {
    case ScanEnd::Stopped: return texts::stoppedIncomplete(where);
    case ScanEnd::DeviceUnavailable: return texts::mediumGoneIncomplete(where);
    case ScanEnd::Completed:
    // A completed scan, or one ended for lack of geometry, gets no note.
    case ScanEnd::NoGeometry: break;
  }
  return {};
}

}  // namespace dravel::app
