/*
 * Mirrors a DriveListingResult's in-memory tree into the Qt tree widget and maps widget items back
 * to listing data. Every widget item carries two data roles: its kind and an id. For every kind
 * except Recognised the id is a listing tree node; for Recognised it is a row in the window's
 * recognised list. show builds the three fixed nodes and then walks the listing's children
 * recursively, and the record and entry lookups go through the held listing using those ids.
 * addFoundPartition writes to both the listing's disk table and its tree, which keeps the widget
 * and the listing in step.
 */
#include "DriveTreeView.h"

#include <QApplication>
#include <QStyle>
#include <functional>

#include "controls/CTreeClass.h"
#include "partitions/PartitionWalk.h"

namespace dravel::app {
namespace {

// Both roles sit on column 0; the id is stored as qulonglong so a full TreeItem value survives the
// QVariant round trip.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;

// The four pictures of the drive tree, by the index the tree's levels use.
QIcon treeImage(int index) {
  auto* style = QApplication::style();
  switch (index) {
    case 0: return style->standardIcon(QStyle::SP_ComputerIcon);
    case 1: return style->standardIcon(QStyle::SP_DirIcon);
    case 2: return style->standardIcon(QStyle::SP_DriveFDIcon);
    default: return style->standardIcon(QStyle::SP_DriveHDIcon);
  }
}

QTreeWidgetItem* makeItem(const QString& text, int image, DriveItemKind kind, storage::TreeItem id) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setIcon(0, treeImage(image));
  item->setData(0, kKindRole, static_cast<int>(kind));
  item->setData(0, kIdRole, QVariant::fromValue<qulonglong>(id));
  return item;
}

}  // namespace

DriveTreeView::DriveTreeView(controls::CTreeClass* tree) : m_tree(tree) {}

// Drops the held listing too, so the record lookups return nullptr until the next show.
void DriveTreeView::clear() {
  m_tree->clear();
  m_root = m_physical = m_logical = nullptr;
  m_listing.reset();
}

// clear runs first, so a null listing leaves an empty widget and no cached group pointers.
void DriveTreeView::show(std::shared_ptr<DriveListingResult> listing) {
  clear();
  m_listing = std::move(listing);
  if (!m_listing) return;
  const auto& tree = m_listing->tree;
  m_root = makeItem(QStringLiteral("My Computer"), 0, DriveItemKind::MyComputer, tree.root());
  m_physical = makeItem(QStringLiteral("Physical Drives"), 3, DriveItemKind::PhysicalDrives, tree.physicalDrives());
  m_logical = makeItem(QStringLiteral("Logical Drives"), 1, DriveItemKind::LogicalDrives, tree.logicalDrives());
  m_root->addChild(m_physical);
  m_root->addChild(m_logical);
  m_tree->addTopLevelItem(m_root);
  // Disks get picture 3 and logical drives picture 2; addChildren passes 2 further down, so
  // partitions always use picture 2.
  addChildren(m_physical, tree.physicalDrives(), 3);
  addChildren(m_logical, tree.logicalDrives(), 2);
  m_root->setExpanded(true);
  m_logical->setExpanded(true);
  m_physical->setExpanded(true);
  // Opens each disk so that its partitions are visible straight away.
  for (int i = 0; i < m_physical->childCount(); ++i) m_physical->child(i)->setExpanded(true);
  m_tree->setCurrentItem(m_root);
}

// The kind follows the parent: children of the physical group are disks, children of the logical
// group are volumes, and anything deeper is a partition.
void DriveTreeView::addChildren(QTreeWidgetItem* parent, storage::TreeItem node, int image) {
  const auto* n = m_listing->tree.node(node);
  if (n == nullptr) return;
  for (const auto child : n->children) {
    const auto* c = m_listing->tree.node(child);
    DriveItemKind kind = DriveItemKind::Partition;
    if (parent == m_physical) kind = DriveItemKind::Disk;
    if (parent == m_logical) kind = DriveItemKind::Volume;
    auto* item = makeItem(QString::fromStdString(c->text), kind == DriveItemKind::Partition ? 2 : image, kind, child);
    parent->addChild(item);
    addChildren(item, child, 2);
  }
}

storage::TreeItem DriveTreeView::idOf(const QTreeWidgetItem* item) const {
  return item != nullptr ? item->data(0, kIdRole).toULongLong() : storage::kNoItem;
}

DriveItemKind DriveTreeView::kindOf(const QTreeWidgetItem* item) const {
  return item != nullptr ? static_cast<DriveItemKind>(item->data(0, kKindRole).toInt()) : DriveItemKind::None;
}

// A disk item's record is the PhysicalDriveRecord alternative of the variant stored by the
// listing's sink; any other alternative gives nullptr.
const storage::PhysicalDriveRecord* DriveTreeView::diskRecord(const QTreeWidgetItem* item) const {
  if (!m_listing || kindOf(item) != DriveItemKind::Disk) return nullptr;
  const auto found = m_listing->records.find(idOf(item));
  if (found == m_listing->records.end()) return nullptr;
  return std::get_if<storage::PhysicalDriveRecord>(&found->second);
}

const storage::LogicalDriveRecord* DriveTreeView::volumeRecord(const QTreeWidgetItem* item) const {
  if (!m_listing || kindOf(item) != DriveItemKind::Volume) return nullptr;
  const auto found = m_listing->records.find(idOf(item));
  if (found == m_listing->records.end()) return nullptr;
  return std::get_if<storage::LogicalDriveRecord>(&found->second);
}

// Works only when the partition item hangs directly under a disk item. The loop is bounded by both
// the recorded count and the table's fixed capacity, then matches the entry whose tree node equals
// this item's id.
const partitions::PartitionEntry* DriveTreeView::partitionEntry(const QTreeWidgetItem* item, int* diskNumber) const {
  if (!m_listing || kindOf(item) != DriveItemKind::Partition) return nullptr;
  const auto* disk = diskRecord(item->parent());
  if (disk == nullptr) return nullptr;
  const auto* entry = m_listing->table.disk(disk->diskNumber);
  if (entry == nullptr) return nullptr;
  const auto id = idOf(item);
  const int count = std::min(entry->partitionCount, partitions::kPartitionEntries);
  for (int i = 0; i < count; ++i) {
    if (entry->entries[static_cast<std::size_t>(i)].item == id) {
      if (diskNumber != nullptr) *diskNumber = disk->diskNumber;
      return &entry->entries[static_cast<std::size_t>(i)];
    }
  }
  return nullptr;
}

QTreeWidgetItem* DriveTreeView::addFoundPartition(QTreeWidgetItem* diskItem, const partitions::FoundPartition& found) {
  const auto* disk = diskRecord(diskItem);
  if (disk == nullptr) return nullptr;
  // recordFound gives no index when the disk's table cannot take another entry; nothing is added
  // then.
  const auto index = partitions::recordFound(m_listing->table, disk->diskNumber, found);
  if (!index) return nullptr;
  const auto text = partitions::partitionItemText(*index, std::string(fileSystemName(found.kind)));
  const storage::TreeItem node = m_listing->tree.addPartition(idOf(diskItem), text);
  // Links the new table entry to its tree node, so partitionEntry can later find it by the item's
  // id.
  m_listing->table.setItem(disk->diskNumber, *index, node);
  auto* item = makeItem(QString::fromStdString(text), 2, DriveItemKind::Partition, node);
  diskItem->addChild(item);
  m_tree->setItemColour(item, QColor::fromRgb(controls::CTreeClass::kDarkGreen));
  diskItem->setExpanded(true);
  return item;
}

QTreeWidgetItem* DriveTreeView::addRecognised(QTreeWidgetItem* volumeItem, const QString& text, std::size_t row) {
  if (kindOf(volumeItem) != DriveItemKind::Volume) return nullptr;
  // The row number is stored in the id role, so this item's id is not a listing node.
  auto* item = makeItem(text, 2, DriveItemKind::Recognised, row);
  volumeItem->addChild(item);
  volumeItem->setExpanded(true);
  return item;
}

std::optional<std::size_t> DriveTreeView::recognisedRow(const QTreeWidgetItem* item) const {
  if (kindOf(item) != DriveItemKind::Recognised) return std::nullopt;
  return static_cast<std::size_t>(idOf(item));
}

// Depth-first from the root through a recursive std::function. Recognised items are skipped
// because their id is a row number and could collide with a real node id.
QTreeWidgetItem* DriveTreeView::itemOf(storage::TreeItem node) const {
  if (node == storage::kNoItem || m_root == nullptr) return nullptr;
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
    if (kindOf(item) != DriveItemKind::Recognised && idOf(item) == node) return item;
    for (int i = 0; i < item->childCount(); ++i) {
      if (auto* hit = find(item->child(i))) return hit;
    }
    return nullptr;
  };
  return find(m_root);
}

QTreeWidgetItem* DriveTreeView::findItem(const QString& text) const {
  // Qt::MatchRecursive searches every level of column 0, not just the top; the first match is
  // returned.
  const auto found = m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

}  // namespace dravel::app
