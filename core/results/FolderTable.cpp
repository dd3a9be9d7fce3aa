/*
 * Turns the flat folder rows of one scanned file system into tree folders. Rows are sorted by self
 * or by parent as each pass needs, rows with no reachable parent are pointed at the orphan folder,
 * and insertFatTree then puts the root level under Root, attaches children breadth first, and
 * sweeps the rest under the orphan folder. Consumed rows are only marked in m_gone and counted
 * down in m_remaining, so row indices and sort order stay put.
 */
#include "FolderTable.h"

#include <algorithm>
#include <atomic>
#include <ctime>

#include "common/Text.h"

namespace dravel::results {

std::string nextUnnamedFolderName() {
  // Shared by every table and thread; fetch_add returns the old value, so the first name is
  // "DIR_1".
  static std::atomic<int> counter{1};
  return strprintf("DIR_%d", counter.fetch_add(1));
}

std::uint64_t currentFatTimeWord() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Hour from bit 11 up, minute in bits 5 to 10, seconds halved in bits 0 to 4: 13:45:30 gives
  // 13·2048 + 45·32 + 15 = 28079.
  return static_cast<std::uint64_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void FolderTable::add(FolderRow row) {
  m_rows.push_back(std::move(row));
  m_gone.push_back(false);
  ++m_remaining;
}

namespace {

// Sorting carries the consumed marks along with their rows.
template <typename Key>
void sortRows(std::vector<FolderRow>& rows, std::vector<bool>& gone, Key key) {
  // Sorting a permutation of indices lets one order be applied to both vectors; stable_sort keeps
  // rows with equal keys in their former order.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(rows[a]) < key(rows[b]); });
  std::vector<FolderRow> sortedRows;
  std::vector<bool> sortedGone;
  sortedRows.reserve(rows.size());
  sortedGone.reserve(rows.size());
  for (const std::size_t i : order) {
    sortedRows.push_back(std::move(rows[i]));
    sortedGone.push_back(gone[i]);
  }
  rows = std::move(sortedRows);
  gone = std::move(sortedGone);
}

}  // namespace

void FolderTable::sortBySelf() {
  sortRows(m_rows, m_gone, [](const FolderRow& r) { return r.self; });
}

void FolderTable::sortByParent() {
  sortRows(m_rows, m_gone, [](const FolderRow& r) { return r.parent; });
}

void FolderTable::markOrphans(std::uint64_t rootId, const ResultTree& tree) {
  std::vector<std::uint64_t> selves;
  selves.reserve(m_rows.size());
  // Built in row order, so it is sorted only when the table is sorted by self, as binary_search
  // below requires; consumed rows are left out and cannot count as parents.
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (!m_gone[i]) selves.push_back(m_rows[i].self);
  }
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    auto& row = m_rows[i];
    if (m_gone[i] || row.parent == rootId) continue;
    if (std::binary_search(selves.begin(), selves.end(), row.parent)) continue;
    // findFolder never matches the root id and looks only within this table's volume.
    if (row.parent != kOrphanFolderId && tree.findFolder({m_volume, row.parent}, rootId) != nullptr) continue;
    row.parent = kOrphanFolderId;
  }
}

FolderInsert FolderTable::insertOf(const FolderRow& row, NodeId parent, std::string name) const {
  FolderInsert insert;
  insert.parent = parent;
  insert.name = std::move(name);
  insert.volume = m_volume;
  insert.selfId = row.self;
  insert.date = row.date;
  insert.time = row.time;
  insert.parentId = row.parent;
  insert.deleted = row.deleted;
  insert.cluster0Start = row.cluster0Start;
  return insert;
}

void FolderTable::attachChildren(std::uint64_t parentId, NodeId parentNode, ResultTree& tree) {
  // Needs the table sorted by parent; this finds the first row of the run with this parent.
  auto first = std::lower_bound(m_rows.begin(), m_rows.end(), parentId,
                                [](const FolderRow& r, std::uint64_t id) { return r.parent < id; });
  for (auto it = first; it != m_rows.end() && it->parent == parentId; ++it) {
    const auto index = static_cast<std::size_t>(it - m_rows.begin());
    // Non-folder rows are left unconsumed and keep counting in remaining.
    if (m_gone[index] || !it->folder) continue;
    tree.insertFolder(insertOf(*it, parentNode, it->name.empty() ? nextUnnamedFolderName() : it->name));
    m_gone[index] = true;
    --m_remaining;
  }
}

void FolderTable::attachAll(ResultTree& tree) {
  // Index-based: inserts append to the folder list while it is walked.
  for (std::size_t i = 0; i < tree.folders().size() && !empty(); ++i) {
    // Copied, not referenced: attachChildren appends to the folder list and may reallocate it.
    const FolderRecord record = tree.folders()[i];
    // The orphan folder sits on volume 0 but takes children from every table.
    const bool orphanFolder = record.selfId == kOrphanFolderId && record.volume == 0;
    if (record.volume != m_volume && !orphanFolder) continue;
    attachChildren(record.selfId, record.treeItem, tree);
  }
}

void FolderTable::insertRootLevel(ResultTree& tree, NodeId rootNode) {
  for (const auto& row : m_rows) {
    // Parent 0 sorts first, so the root-level rows form the table's head; they are neither marked
    // gone nor given a "DIR_" name here.
    if (row.parent != kFatRootId) break;
    tree.insertFolder(insertOf(row, rootNode, row.name));
  }
}

void FolderTable::placeOrphans(ResultTree& tree, NodeId orphanNode) {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (m_gone[i]) continue;
    const auto& row = m_rows[i];
    // Marked whether or not inserted, so the table ends empty.
    m_gone[i] = true;
    --m_remaining;
    // Rows already shown (the root-level ones) add nothing and use no name.
    if (tree.nodeFor({m_volume, row.self})) continue;
    FolderInsert insert = insertOf(row, orphanNode, row.name.empty() ? nextUnnamedFolderName() : row.name);
    insert.parentId = kOrphanFolderId;
    tree.insertFolder(insert);
  }
}

NodeId FolderTable::insertFatTree(ResultTree& tree) {
  const NodeId root = tree.ensureRoot();
  tree.reserveFolders(m_rows.size() + 1);  // the orphan folder too
  insertRootLevel(tree, root);
  attachAll(tree);
  // With no orphan folder in the tree, the leftover rows stay in the table.
  if (const auto orphan = tree.nodeFor({0, kOrphanFolderId})) placeOrphans(tree, *orphan);
  return root;
}

void FolderTable::clear() {
  m_rows.clear();
  m_gone.clear();
  m_remaining = 0;
}

}  // namespace dravel::results
