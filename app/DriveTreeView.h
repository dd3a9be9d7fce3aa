#pragma once
// Shows a drive listing in a search window's drive tree and answers what a
// selected item is: "My Computer", a group node, a disk, a partition or a
// logical drive, with the drive record it carries.

#include <QTreeWidgetItem>
#include <memory>

#include "DriveListing.h"
#include "partitions/PartitionSearch.h"

namespace dravel::controls {
class CTreeClass;
}

namespace dravel::app {

enum class DriveItemKind { None, MyComputer, PhysicalDrives, LogicalDrives, Disk, Partition, Volume, Recognised };

class DriveTreeView {
 public:
  explicit DriveTreeView(controls::CTreeClass* tree);

  // Rebuilds the tree from nothing; the root, "Logical Drives" and
  // "Physical Drives" are expanded and the root is selected. The view owns
  // the listing from then on: partition searches add to its disk table.
  void show(std::shared_ptr<DriveListingResult> listing);
  void clear();

  [[nodiscard]] const DriveListingResult* listing() const { return m_listing.get(); }

  // Records a partition found on the disk of `diskItem` as its next one and
  // appends its green item; nullptr when the disk's table is full.
  QTreeWidgetItem* addFoundPartition(QTreeWidgetItem* diskItem, const partitions::FoundPartition& found);
  // Appends a recognised-partition item under a logical drive; `row` is the
  // item's row in the window's recognised list.
  QTreeWidgetItem* addRecognised(QTreeWidgetItem* volumeItem, const QString& text, std::size_t row);
  // The recognised list's row of a recognised item; nullopt for other items.
  [[nodiscard]] std::optional<std::size_t> recognisedRow(const QTreeWidgetItem* item) const;
  // The item that shows listing node `node`; nullptr when none does.
  [[nodiscard]] QTreeWidgetItem* itemOf(storage::TreeItem node) const;
  [[nodiscard]] DriveItemKind kindOf(const QTreeWidgetItem* item) const;
  [[nodiscard]] const storage::PhysicalDriveRecord* diskRecord(const QTreeWidgetItem* item) const;
  [[nodiscard]] const storage::LogicalDriveRecord* volumeRecord(const QTreeWidgetItem* item) const;
  // The disk table entry of a partition item, with its disk number; nullptr when not found.
  [[nodiscard]] const partitions::PartitionEntry* partitionEntry(const QTreeWidgetItem* item, int* diskNumber) const;

  [[nodiscard]] QTreeWidgetItem* root() const { return m_root; }
  [[nodiscard]] QTreeWidgetItem* physicalNode() const { return m_physical; }
  [[nodiscard]] QTreeWidgetItem* logicalNode() const { return m_logical; }
  // The first item whose text is `text`, searched depth first.
  [[nodiscard]] QTreeWidgetItem* findItem(const QString& text) const;

 private:
  void addChildren(QTreeWidgetItem* parent, storage::TreeItem node, int image);
  [[nodiscard]] storage::TreeItem idOf(const QTreeWidgetItem* item) const;

  controls::CTreeClass* m_tree;
  std::shared_ptr<DriveListingResult> m_listing;
  QTreeWidgetItem* m_root = nullptr;
  QTreeWidgetItem* m_physical = nullptr;
  QTreeWidgetItem* m_logical = nullptr;
};

}  // namespace dravel::app
