/*
 * Builds the search status row (title, count, total and a stretching bar), hidden until shown, and
 * updates it from a search's progress. begin clears the row, total fixes the range a bar position
 * is measured in, and position maps each report to a percent. progressOn wires a
 * PostingProgressSink to total and position.
 */
#include "PartitionSearchStatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "FrameTexts.h"
#include "common/ProgressMeter.h"

namespace dravel::app {

PartitionSearchStatus::PartitionSearchStatus(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("partitionSearchStatus"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(texts::kSearchingPartitions, this);
  title->setObjectName(QStringLiteral("searchingPartitions"));
  m_current = new QLabel(QStringLiteral("0"), this);
  m_current->setObjectName(QStringLiteral("partitionSearchCurrent"));
  m_total = new QLabel(this);
  m_total->setObjectName(QStringLiteral("partitionSearchTotal"));
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("partitionSearchBar"));
  layout->addWidget(title);
  layout->addWidget(m_current);
  layout->addWidget(m_total);
  layout->addWidget(m_bar, 1);
  hide();
}

void PartitionSearchStatus::begin() {
  m_current->setText(QStringLiteral("0"));
  m_total->clear();
  // Before a total arrives the bar shows empty.
  m_bar->setRange(0, 1);
  m_bar->setValue(0);
  m_low = m_high = 0;
}

void PartitionSearchStatus::total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) {
  m_total->setText(texts::readingOfTotal(shownTotal));
  m_low = barLow;
  // A high below the low is raised to it, so the range is never inverted: low 100 with high 50
  // gives 100..100.
  m_high = std::max(barHigh, barLow);
  // The bar shows a percentage: a disk of 2^31 cylinders or sectors must not overflow it.
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
}

void PartitionSearchStatus::position(std::uint64_t barPosition, std::uint64_t shownNumber) {
  m_current->setText(QString::number(shownNumber));
  m_bar->setValue(static_cast<int>(ProgressMeter::percentOf(m_low, m_high, barPosition)));
}

PostingProgressSink progressOn(PartitionSearchStatus* status, PostingProgressSink::Post post) {
  // The lambdas keep the raw status pointer, so the widget must outlive every call the sink posts.
  return PostingProgressSink(
      std::move(post),
      [status](std::uint64_t shown, std::uint64_t low, std::uint64_t high) { status->total(shown, low, high); },
      [status](std::uint64_t bar, std::uint64_t shown) { status->position(bar, shown); });
}

}  // namespace dravel::app
