#pragma once
// A scan's progress sink for a job running on a Worker: what the scan
// reports is posted to the GUI thread through the job's poster, stages and
// totals at once, positions and inserted folders at most every 50 ms (an
// NTFS pass reports once per record). The receivers run on the GUI thread.

#include <QList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ScanWorker.h"
#include "basic/ScanProgress.h"

namespace dravel::app {

struct ScanReceivers {
  std::function<void(basic::ScanStage)> stage;
  std::function<void(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh)> total;
  std::function<void(std::uint64_t barPosition, std::uint64_t shownNumber)> position;
  std::function<void(const QList<InsertedFolder>&)> folders;
};

class PostedScanProgress final : public basic::ScanProgress {
 public:
  using Post = std::function<void(std::function<void()>)>;
  PostedScanProgress(Post post, ScanReceivers receivers)
      : m_post(std::move(post)), m_receivers(std::move(receivers)) {}

  void stage(basic::ScanStage stage) override;
  void total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) override;
  void position(std::uint64_t barPosition, std::uint64_t shownNumber) override;
  void folderInserted(std::uint32_t node, std::uint32_t parentNode, const std::string& text) override;
  // Sends what is held back; the job calls it before it returns.
  void flush();

 private:
  using Clock = std::chrono::steady_clock;
  void flushFolders();
  void flushPosition();

  Post m_post;
  ScanReceivers m_receivers;
  QList<InsertedFolder> m_folders;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> m_position;
  Clock::time_point m_foldersSent{};
  Clock::time_point m_positionSent{};
};

}  // namespace dravel::app
