/*
 * Keeps NTFS file rows in the order added, beside a map from parent id to row indices, so a
 * folder's files are found without scanning every row; reparent rebuilds that map from scratch.
 */
#include "NtfsFileTable.h"

namespace dravel::results {

void NtfsFileTable::add(NtfsFileRow row) {
  m_byParent[row.parent].push_back(m_rows.size());
  m_rows.push_back(std::move(row));
}

const std::vector<std::size_t>& NtfsFileTable::rowsOf(std::uint64_t parent) const {
  // A static empty list gives unknown parents a reference that outlives the call.
  static const std::vector<std::size_t> kNone;
  const auto it = m_byParent.find(parent);
  return it == m_byParent.end() ? kNone : it->second;
}

void NtfsFileTable::reparent(const std::function<std::optional<std::uint64_t>(const NtfsFileRow&)>& newParent) {
  bool moved = false;
  for (auto& row : m_rows) {
    if (const auto parent = newParent(row)) {
      row.parent = *parent;
      moved = true;
    }
  }
  if (!moved) return;
  m_byParent.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i) m_byParent[m_rows[i].parent].push_back(i);
}

void NtfsFileTable::clear() {
  m_rows.clear();
  m_byParent.clear();
}

}  // namespace dravel::results
