#pragma once
// The texts of a scan's progress area: the mode, the searched range, the
// current sector beside "sectors scanned of total %llu", the fields of the
// partition parameter search, and the stage text and bar of the frame;
// below them the time the scan has taken, the time it will still take at
// the rate it reads, and what it has found so far. Fed by the scan's
// reports; GUI thread only.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "basic/ScanProgress.h"
#include "common/ScanContext.h"

class QLabel;
class QProgressBar;

namespace dravel::app {

class SearchFrame;

class ScanProgressPanel : public QWidget {
  Q_OBJECT
 public:
  // Goes into the frame's progress area, below its bar.
  explicit ScanProgressPanel(SearchFrame& frame);

  // A scan starts: mode text, "Search Range : " first " to " end, the bar
  // from first to end, the first sector as the current one, and
  // "Validating Partition ...".
  void begin(const QString& modeText, std::uint64_t firstSector, std::uint64_t endSector);

  void stage(basic::ScanStage stage);
  void total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh);
  void position(std::uint64_t barPosition, std::uint64_t shownNumber);
  // Folders (and, where the engine knows them, files) come upon so far.
  void found(std::uint64_t folders, std::optional<std::uint64_t> files);
  // The scan has ended: the clock stops.
  void end();

  // The current number the scan last showed while it read (a sector, or an
  // NTFS pass's record count); nothing before it began reading.
  [[nodiscard]] std::optional<std::uint64_t> reached() const { return m_reached; }
  // For a result that is not the whole range (stopped, the medium gone):
  // where the scan was, said beside the count line; empty otherwise. The
  // number read is an MFT record when `countsRecords` (an NTFS pass), and
  // `firstSector` when the scan never got to read.
  [[nodiscard]] QString incompleteNote(ScanEnd end, bool countsRecords, std::uint64_t firstSector) const;
  // "Elapsed 0:42", the estimate and the counts, as shown.
  [[nodiscard]] QLabel* timing() const { return m_timing; }
  // The estimate of what is left from the read rate of the clock's last
  // `elapsedMs` (the tests' clock); nullopt while it cannot be told yet.
  [[nodiscard]] static std::optional<std::uint64_t> secondsLeft(std::uint64_t done, std::uint64_t remaining,
                                                                std::int64_t elapsedMs);

  [[nodiscard]] QLabel* modeText() const { return m_mode; }
  [[nodiscard]] QLabel* rangeText() const { return m_range; }
  [[nodiscard]] QLabel* currentSector() const { return m_current; }
  [[nodiscard]] QLabel* paramsCurrent() const { return m_paramsCurrent; }
  [[nodiscard]] QLabel* paramsTotal() const { return m_paramsTotal; }

 private:
  void setBarRange(std::uint64_t low, std::uint64_t high);
  void setBarPosition(std::uint64_t position);
  void showParams(bool show);
  void showTiming();

  QLabel* m_stageText;
  QProgressBar* m_bar;
  QLabel* m_mode = nullptr;
  QLabel* m_range = nullptr;
  QLabel* m_current = nullptr;
  QWidget* m_params = nullptr;
  QLabel* m_paramsCurrent = nullptr;
  QLabel* m_paramsTotal = nullptr;
  QLabel* m_timing = nullptr;
  QElapsedTimer m_clock;       // from begin()
  QElapsedTimer m_readClock;   // from the first position of the reading stage
  QTimer m_tick;               // the elapsed time moves on while nothing is reported
  std::uint64_t m_readFrom = 0;  // bar position when m_readClock started
  std::uint64_t m_barAt = 0;
  std::optional<std::uint64_t> m_reached;
  std::uint64_t m_folders = 0;
  std::optional<std::uint64_t> m_files;
  basic::ScanStage m_stage = basic::ScanStage::Validating;
  std::uint64_t m_barLow = 0;
  std::uint64_t m_barHigh = 0;
  bool m_barPercent = false;  // a span too wide for the bar's int range is shown in percent
};

}  // namespace dravel::app
