/*
 * Builds the folder tree as parallel stores: a node vector indexed by NodeId, folder records in
 * insertion order, and two maps from (volume, id) to the first node and first record. insertFolder
 * is the one path that fills all of them and notifies the observer; the other methods read,
 * relabel or reorder nodes and never remove one.
 */
#include "ResultTree.h"

#include <algorithm>

#include "common/SortKeys.h"

namespace dravel::results {

NodeId ResultTree::addNode(NodeId parent, std::string text, int image) {
  // The id is the node's index in m_nodes; a parent other than kNoNode must already be a valid
  // index.
  const auto id = static_cast<NodeId>(m_nodes.size());
  m_nodes.push_back(TreeNode{std::move(text), parent, {}, image, std::nullopt});
  if (parent == kNoNode) {
    m_topLevel.push_back(id);
  } else {
    m_nodes[parent].children.push_back(id);
  }
  return id;
}

NodeId ResultTree::ensureRoot() {
  const NodeId first = firstItem();
  // Only the first top-level item is checked, and only by its text.
  if (first != kNoNode && m_nodes[first].text == kRootName) return first;
  // A first item under another name (never made by a scan) keeps its place;
  // Root goes after it, as the design has it.
  return addNode(kNoNode, kRootName, kRootImage);
}

void ResultTree::reserveFolders(std::size_t more) {
  m_nodes.reserve(m_nodes.size() + more);
  m_folders.reserve(m_folders.size() + more);
  m_itemTable.reserve(m_itemTable.size() + more);
  m_byKey.reserve(m_byKey.size() + more);
}

NodeId ResultTree::insertFolder(const FolderInsert& folder) {
  NodeId parent = folder.parent;
  // An empty tree gets Root first, and any given parent is then replaced by it.
  if (parent == kNoNode || m_nodes.empty()) parent = ensureRoot();
  const FolderKey key{folder.volume, folder.selfId};
  if (!m_loadingLog) {
    if (const auto it = m_itemTable.find(key); it != m_itemTable.end()) return it->second;
  }
  const NodeId id = addNode(parent, folder.name, kFolderImage);
  // While a log loads, emplace leaves an existing key untouched, so both maps keep pointing at the
  // first node and record.
  m_itemTable.emplace(key, id);

  FolderRecord record;
  record.name = folder.name;
  record.treeItem = id;
  record.volume = folder.volume;
  record.selfId = folder.selfId;
  record.parentId = folder.parentId;
  record.date = folder.date;
  record.time = folder.time;
  record.deleted = folder.deleted;
  record.cluster0Start = folder.cluster0Start;
  // The record's index is the folder list size before the push.
  m_nodes[id].record = m_folders.size();
  m_byKey.emplace(key, m_folders.size());
  m_folders.push_back(std::move(record));
  // Called last, so the observer can already read recordOf(id).
  if (m_observer) m_observer(id);
  return id;
}

const FolderRecord* ResultTree::recordOf(NodeId id) const {
  // Null for Root, which has no record, and for ids beyond the node list.
  if (id >= m_nodes.size() || !m_nodes[id].record) return nullptr;
  return &m_folders[*m_nodes[id].record];
}

FolderRecord* ResultTree::recordOf(NodeId id) {
  if (id >= m_nodes.size() || !m_nodes[id].record) return nullptr;
  return &m_folders[*m_nodes[id].record];
}

const FolderRecord* ResultTree::findFolder(FolderKey key, std::uint64_t rootId) const {
  if (key.id == rootId) return nullptr;
  const auto it = m_byKey.find(key);
  return it == m_byKey.end() ? nullptr : &m_folders[it->second];
}

std::optional<NodeId> ResultTree::nodeFor(FolderKey key) const {
  const auto it = m_itemTable.find(key);
  if (it == m_itemTable.end()) return std::nullopt;
  return it->second;
}

void ResultTree::resolveName(NodeId id, const std::string& name, bool deleted) {
  auto* record = recordOf(id);
  if (record == nullptr) return;
  record->name = name;
  // A false deleted leaves an earlier mark in place.
  if (deleted) record->deleted = true;
  m_nodes[id].text = name;
}

void ResultTree::setText(NodeId id, const std::string& text) {
  m_nodes.at(id).text = text;
  if (auto* record = recordOf(id)) record->name = text;
}

void ResultTree::markExpanded(NodeId id) {
  if (auto* record = recordOf(id)) record->expanded = true;
}

void ResultTree::markDeleted(NodeId id) {
  if (auto* record = recordOf(id)) record->deleted = true;
}

void ResultTree::sortChildren(NodeId id) {
  auto& list = id == kNoNode ? m_topLevel : m_nodes.at(id).children;
  // Stable, so children whose texts compare equal keep their current order.
  std::stable_sort(list.begin(), list.end(), [this](NodeId a, NodeId b) {
    return compareNoCase(m_nodes[a].text, m_nodes[b].text) < 0;
  });
}

void ResultTree::reorderChildren(NodeId id, std::vector<NodeId> order) {
  auto& list = m_nodes.at(id).children;
  auto sortedOld = list;
  auto sortedNew = order;
  std::ranges::sort(sortedOld);
  std::ranges::sort(sortedNew);
  // Children {4,7,9} accept order {9,4,7}; {9,4} or {9,4,7,7} leaves the list unchanged.
  if (sortedOld == sortedNew) list = std::move(order);
}

std::vector<NodeId> ResultTree::preorder() const {
  std::vector<NodeId> out;
  out.reserve(m_nodes.size());
  std::vector<NodeId> stack(m_topLevel.rbegin(), m_topLevel.rend());
  while (!stack.empty()) {
    const NodeId id = stack.back();
    stack.pop_back();
    out.push_back(id);
    const auto& children = m_nodes[id].children;
    // Pushed reversed so the first child is popped and emitted first; every top-level item is
    // walked, not only Root.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return out;
}

std::vector<std::string> ResultTree::pathOf(NodeId id) const {
  std::vector<std::string> names;
  for (NodeId at = id; at != kNoNode && at < m_nodes.size(); at = m_nodes[at].parent) {
    // For Root>A>B, B gives {"A","B"} and Root gives an empty path.
    if (m_nodes[at].parent == kNoNode) break;  // the top-level item itself is not part of the path
    names.push_back(m_nodes[at].text);
  }
  std::reverse(names.begin(), names.end());
  return names;
}

void ResultTree::clear() {
  m_nodes.clear();
  m_topLevel.clear();
  m_folders.clear();
  m_itemTable.clear();
  // The loading flag and the insert observer survive a clear.
  m_byKey.clear();
}

}  // namespace dravel::results
