/*
 * Holds back the latest position and posts it at most every 50 ms, while totals go out at once
 * behind any held position.
 */
#include "PostingProgressSink.h"

namespace dravel::app {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(50);
}

PostingProgressSink::PostingProgressSink(Post post, Total total, Position position)
    : m_post(std::move(post)), m_total(std::move(total)), m_position(std::move(position)) {}

PostingProgressSink::~PostingProgressSink() { flush(); }

void PostingProgressSink::total(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) {
  // Flushing first keeps the GUI's order: the old position lands before the new range.
  flush();
  m_post([f = m_total, shownTotal, barLow, barHigh] { f(shownTotal, barLow, barHigh); });
}

void PostingProgressSink::position(std::uint64_t barPosition, std::uint64_t shownNumber) {
  m_held = {barPosition, shownNumber};
  // m_sent starts at the clock's epoch, so the first position is sent at once.
  if (Clock::now() - m_sent >= kInterval) flush();
}

void PostingProgressSink::flush() {
  if (!m_held) return;
  m_post([f = m_position, p = *m_held] { f(p.first, p.second); });
  m_held.reset();
  m_sent = Clock::now();
}

}  // namespace dravel::app
