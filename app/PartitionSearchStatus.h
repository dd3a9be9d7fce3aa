#pragma once
// The status of a running partition search beside the drive tree:
// "Searching Partitions...", the count being read of its total (" / %lu
// reading") and a bar. Shown only while a search runs. GUI thread only.

#include <QWidget>
#include <cstdint>

#include "PostingProgressSink.h"

class QLabel;
class QProgressBar;

namespace dravel::app {

class PartitionSearchStatus : public QWidget {
  Q_OBJECT
 public:
  explicit PartitionSearchStatus(QWidget* parent = nullptr);

  // A search starts: the count at "0", no total yet.
  void begin();
  void total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh);
  void position(std::uint64_t barPosition, std::uint64_t shownNumber);

  [[nodiscard]] QLabel* current() const { return m_current; }
  [[nodiscard]] QLabel* totalText() const { return m_total; }
  [[nodiscard]] QProgressBar* bar() const { return m_bar; }

 private:
  QLabel* m_current;
  QLabel* m_total;
  QProgressBar* m_bar;
  std::uint64_t m_low = 0;
  std::uint64_t m_high = 0;
};

// A job's progress sink that shows on `status` (on the GUI thread, through `post`).
[[nodiscard]] PostingProgressSink progressOn(PartitionSearchStatus* status, PostingProgressSink::Post post);

}  // namespace dravel::app
