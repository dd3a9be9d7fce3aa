#pragma once
// The two-stage match of the loaded records at a sector position: only the
// distinct offsets are visited, and at each only the records whose first
// header byte equals the byte found there are compared in full. The records
// are bucketed by (offset, first byte) once, so no record list is walked per
// sector.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SignatureDatabase.h"
#include "common/ByteView.h"

namespace dravel::signature {

class SignatureIndex {
 public:
  explicit SignatureIndex(const RecordList& list);

  // Calls onHit(record index in the list) for every record whose header lies
  // offset - 1 bytes after `position` in `bytes`, in the order of the offset
  // list and, within one offset, of the record list. A header that would
  // run past the bytes is no match.
  template <typename OnHit>
  void match(ByteView bytes, std::size_t position, OnHit&& onHit) const {
    for (const Slot& slot : m_slots) {
      const std::size_t at = position + slot.skip;
      const auto first = bytes.u8(at);
      if (!first) continue;
      for (std::uint32_t i = slot.begin[*first]; i < slot.begin[*first + 1u]; ++i) {
        const std::uint32_t index = m_members[i];
        const FileType1& record = m_records[index];
        const auto header = bytes.sub(at, static_cast<std::size_t>(record.headerLength));
        if (header && std::memcmp(header->bytes().data(), record.header.data(), header->size()) == 0) onHit(index);
      }
    }
  }

  // How many bytes from a sector position's start a header may need:
  // the bytes to read beyond a block so that every header is seen whole.
  [[nodiscard]] std::size_t reach() const { return m_reach; }
  [[nodiscard]] bool empty() const { return m_records.empty(); }
  [[nodiscard]] const FileType1& record(std::uint32_t index) const { return m_records[index]; }

 private:
  struct Slot {
    std::size_t skip = 0;                     // offset - 1
    std::array<std::uint32_t, 257> begin{};   // bucket of first byte b: m_members[begin[b], begin[b + 1])
  };
  std::vector<FileType1> m_records;
  std::vector<Slot> m_slots;             // in the order of the offset list
  std::vector<std::uint32_t> m_members;  // record indices, bucketed
  std::size_t m_reach = 0;
};

}  // namespace dravel::signature
