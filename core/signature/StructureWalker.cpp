/*
 * Drives the walkers: feed skips bytes until the requested position, then hands chunks to scan or
 * gathers the requested count in m_buffer for onBytes, which must name the next request or end the
 * walk. verdict weighs the end found against how many bytes were fed.
 */
#include "StructureWalker.h"

#include <algorithm>
#include <cstring>

namespace dravel::signature {

std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Complete: return "complete";
    case Verdict::Truncated: return "truncated";
    case Verdict::Damaged: return "damaged";
    case Verdict::Unchecked: break;
  }
  return "-";
}

Verdict EndFinder::verdict() const {
  switch (m_state) {
    // An end past the bytes fed so far, say 1000 after 800 fed, is Truncated.
    case State::Ended: return *m_end <= m_fed ? m_endVerdict : Verdict::Truncated;
    case State::Broken: return Verdict::Damaged;
    case State::Walking: break;
  }
  // A walk still going is Complete only if an end was set and every byte up to it was fed.
  return m_end && *m_end <= m_fed ? Verdict::Complete : Verdict::Truncated;
}

void EndFinder::finishAt(std::uint64_t length, Verdict verdict) {
  m_state = State::Ended;
  m_end = length;
  m_endVerdict = verdict;
}

void StructureWalker::expect(std::uint64_t at, std::size_t count) {
  m_mode = Mode::Gather;
  // A position already passed is not rewound: gathering starts at the current byte.
  m_at = std::max(at, m_position);
  m_need = std::min(count, kMaxGather);
  m_have = 0;
}

void StructureWalker::scanFrom(std::uint64_t at) {
  m_mode = Mode::Scan;
  m_at = std::max(at, m_position);
}

std::size_t StructureWalker::scan(std::span<const std::byte> bytes, std::uint64_t) { return bytes.size(); }

void StructureWalker::feed(std::span<const std::byte> bytes) {
  countFed(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size() && state() == State::Walking) {
    if (m_position < m_at) {  // what lies before the wanted bytes is skipped
      const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(m_at - m_position, bytes.size() - i));
      i += skip;
      m_position += skip;
      continue;
    }
    if (m_mode == Mode::Scan) {
      const std::size_t used = std::min(scan(bytes.subspan(i), m_position), bytes.size() - i);
      i += used;
      m_position += used;
      continue;
    }
    const std::size_t n = std::min(m_need - m_have, bytes.size() - i);
    std::memcpy(m_buffer.data() + m_have, bytes.data() + i, n);
    i += n;
    m_position += n;
    m_have += n;
    if (m_have == m_need) {
      const std::uint64_t at = m_at;
      const std::size_t count = m_need;
      m_have = 0;
      m_at = UINT64_MAX;  // onBytes must say what comes next
      onBytes(at, std::span<const std::uint8_t>(m_buffer.data(), count));
      // Neither a new request nor an end leaves the walk with nothing to wait for, so it counts as
      // broken.
      if (m_at == UINT64_MAX && state() == State::Walking) markBroken();
    }
  }
}

}  // namespace dravel::signature
