#include "PostedScanProgress.h"

namespace dravel::app {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(50);

}  // namespace

void PostedScanProgress::stage(basic::ScanStage stage) {
  flush();
  m_post([receive = m_receivers.stage, stage] { receive(stage); });
}

void PostedScanProgress::total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) {
  flush();
  m_post([receive = m_receivers.total, shownTotal, barLow, barHigh] { receive(shownTotal, barLow, barHigh); });
}

// The first report after a quiet spell goes at once; the next ones wait
// until the interval has passed (and the scan reports again) or the end.
void PostedScanProgress::position(std::uint64_t barPosition, std::uint64_t shownNumber) {
  m_position = {barPosition, shownNumber};
  if (Clock::now() - m_positionSent >= kInterval) flushPosition();
}

void PostedScanProgress::folderInserted(std::uint32_t node, std::uint32_t parentNode, const std::string& text) {
  m_folders.append(InsertedFolder{node, parentNode, QString::fromStdString(text)});
  if (Clock::now() - m_foldersSent >= kInterval) flushFolders();
}

void PostedScanProgress::flush() {
  flushFolders();
  flushPosition();
}

void PostedScanProgress::flushFolders() {
  if (m_folders.isEmpty()) return;
  m_post([receive = m_receivers.folders, folders = std::exchange(m_folders, {})] { receive(folders); });
  m_foldersSent = Clock::now();
}

void PostedScanProgress::flushPosition() {
  if (!m_position) return;
  m_post([receive = m_receivers.position, p = *m_position] { receive(p.first, p.second); });
  m_position.reset();
  m_positionSent = Clock::now();
}

}  // namespace dravel::app
