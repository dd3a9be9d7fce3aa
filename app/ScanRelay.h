#pragma once
// The scan thread's progress sink: what a scan reports goes to the GUI
// thread through its worker's poster. Positions, counts and inserted folders
// are held back and sent at most every 50 ms (an NTFS pass reports once per
// record); stages and totals go at once, after what was held back.

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "Worker.h"
#include "basic/ScanProgress.h"
#include "results/FolderRecord.h"

namespace dravel::app {

// A folder the scan put into its tree, copied for the GUI thread.
struct InsertedFolder {
  results::NodeId node = results::kNoNode;
  results::NodeId parent = results::kNoNode;
  QString text;
};

// What the GUI thread does with a scan's reports. Called on the GUI thread
// only, in the order the scan reported.
class ScanReceiver {
 public:
  virtual ~ScanReceiver() = default;
  virtual void scanStage(basic::ScanStage stage) = 0;
  virtual void scanTotal(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) = 0;
  virtual void scanPosition(std::uint64_t barPosition, std::uint64_t shownNumber) = 0;
  virtual void scanFound(std::uint64_t folders, std::optional<std::uint64_t> files) = 0;
  virtual void foldersInserted(const QList<InsertedFolder>& folders) = 0;
};

class ScanRelay final : public basic::ScanProgress {
 public:
  // `receiver` must outlive the calls posted (the worker that runs the
  // posts goes first).
  ScanRelay(GuiPost post, ScanReceiver& receiver) : m_post(std::move(post)), m_receiver(&receiver) {}

  void stage(basic::ScanStage stage) override;
  void total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) override;
  void position(std::uint64_t barPosition, std::uint64_t shownNumber) override;
  void folderInserted(std::uint32_t node, std::uint32_t parentNode, const std::string& text) override;
  void found(std::uint64_t folders, std::optional<std::uint64_t> files) override;

  // Sends what was held back; the scan's job calls it before it returns.
  void flush();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(50);

  // The first report after a quiet spell goes at once; the next ones wait
  // until the interval has passed (and the scan reports again) or the end.
  [[nodiscard]] static bool due(Clock::time_point lastSent) { return Clock::now() - lastSent >= kInterval; }
  void flushFolders();
  void flushPosition();
  void flushFound();

  GuiPost m_post;
  ScanReceiver* m_receiver;
  QList<InsertedFolder> m_folders;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> m_position;
  std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> m_found;
  Clock::time_point m_foldersSent{};
  Clock::time_point m_positionSent{};
  Clock::time_point m_foundSent{};
};

}  // namespace dravel::app
