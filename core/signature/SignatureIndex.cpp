/*
 * Builds the tables match reads: per distinct offset, one slot whose begin array cuts the flat
 * m_members list into buckets of record indices by first header byte.
 */
#include "SignatureIndex.h"

namespace dravel::signature {

SignatureIndex::SignatureIndex(const RecordList& list) : m_records(list.records) {
  for (const std::int32_t offset : list.offsets) {
    Slot slot;
    slot.skip = static_cast<std::size_t>(offset - 1);
    std::array<std::vector<std::uint32_t>, 256> buckets;
    for (std::uint32_t i = 0; i < m_records.size(); ++i) {
      const FileType1& record = m_records[i];
      if (record.offset != offset) continue;
      buckets[static_cast<std::uint8_t>(record.firstByte)].push_back(i);
      // Reach is the farthest byte any header ends at: offset 3 with a 4-byte header needs 6
      // bytes.
      m_reach = std::max(m_reach, slot.skip + static_cast<std::size_t>(record.headerLength));
    }
    for (std::size_t b = 0; b < 256; ++b) {
      slot.begin[b] = static_cast<std::uint32_t>(m_members.size());
      m_members.insert(m_members.end(), buckets[b].begin(), buckets[b].end());
    }
    slot.begin[256] = static_cast<std::uint32_t>(m_members.size());
    m_slots.push_back(slot);
  }
}

}  // namespace dravel::signature
