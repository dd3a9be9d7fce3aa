/*
 * Forwards each scan report to the receiver on the GUI thread through m_post. Positions and counts
 * keep only their latest value, while folders pile up in a batch. Each kind goes out when its own
 * last send is at least kInterval old, or when flush() runs. Stage and total first flush whatever
 * is held back, so the GUI sees reports in the order the scan made them.
 */
#include "ScanRelay.h"

namespace dravel::app {

void ScanRelay::stage(basic::ScanStage stage) {
  // Flushing first means a held position, count or folder batch reaches the receiver before the
  // new stage, not after it.
  flush();
  m_post([r = m_receiver, stage] { r->scanStage(stage); });
}

void ScanRelay::total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) {
  flush();
  m_post([r = m_receiver, shownTotal, barLow, barHigh] { r->scanTotal(shownTotal, barLow, barHigh); });
}

void ScanRelay::position(std::uint64_t barPosition, std::uint64_t shownNumber) {
  // Overwrites any unsent position. For example, with 10 sent, then 11 and 12 reported within the
  // interval, only 12 goes out, on the next report after the interval or at flush().
  m_position = {barPosition, shownNumber};
  if (due(m_positionSent)) flushPosition();
}

void ScanRelay::folderInserted(std::uint32_t node, std::uint32_t parentNode, const std::string& text) {
  m_folders.append(InsertedFolder{node, parentNode, QString::fromStdString(text)});
  if (due(m_foldersSent)) flushFolders();
}

void ScanRelay::found(std::uint64_t folders, std::optional<std::uint64_t> files) {
  m_found = {folders, files};
  if (due(m_foundSent)) flushFound();
}

void ScanRelay::flush() {
  flushFolders();
  flushPosition();
  flushFound();
}

void ScanRelay::flushFolders() {
  if (m_folders.isEmpty()) return;
  // std::exchange empties m_folders and hands the whole batch to the lambda, so the next insert
  // starts a new batch.
  m_post([r = m_receiver, folders = std::exchange(m_folders, {})] { r->foldersInserted(folders); });
  m_foldersSent = Clock::now();
}

void ScanRelay::flushPosition() {
  if (!m_position) return;
  m_post([r = m_receiver, p = *m_position] { r->scanPosition(p.first, p.second); });
  m_position.reset();
  m_positionSent = Clock::now();
}

void ScanRelay::flushFound() {
  if (!m_found) return;
  m_post([r = m_receiver, f = *m_found] { r->scanFound(f.first, f.second); });
  m_found.reset();
  m_foundSent = Clock::now();
}

}  // namespace dravel::app
