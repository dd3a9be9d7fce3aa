/*
 * Keeps a CTreeClass in step with a result tree and maps node ids to the items that draw them.
 * Every item is made by makeItem, which stores the node id in the item and records the item in
 * m_items, so itemOf and nodeOf undo each other. m_items is emptied when the tree's model is about
 * to reset, so a clear made elsewhere leaves no stale pointers. addLive grows the tree during a
 * scan, rebuild replaces it afterwards, and folderChanged patches single items.
 */
#include "ResultTreeView.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidgetItem>

#include "DeletedMarks.h"
#include "controls/CTreeClass.h"

namespace dravel::app {
namespace {

// Roles past Qt::UserRole keep the node id and the deleted flag apart from the text and
// check-state data.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kDeletedRole = Qt::UserRole + 2;

}  // namespace

ResultTreeView::ResultTreeView(controls::CTreeClass* tree) : m_tree(tree) {
  auto* style = QApplication::style();
  // The icon order fixes the image indices later passed to setItemImage.
  m_tree->setImageList({style->standardIcon(QStyle::SP_DriveHDIcon), style->standardIcon(QStyle::SP_DirIcon)});
  m_tree->setCheckBoxesEnabled(true);
  // The frame empties the tree on Back and on a new drive listing; the items
  // known here go with it.
  m_resetConnection = QObject::connect(m_tree->model(), &QAbstractItemModel::modelAboutToBeReset, m_tree,
                                      [this] { m_items.clear(); });
}

// The tree outlives the view and empties its model once more when it goes.
ResultTreeView::~ResultTreeView() { QObject::disconnect(m_resetConnection); }

// A null parent makes a top-level item. insert replaces any earlier entry for the same node, so
// itemOf finds the latest item.
QTreeWidgetItem* ResultTreeView::makeItem(results::NodeId node, QTreeWidgetItem* parent, const QString& text,
                                          int image) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kNodeRole, node);
  if (parent != nullptr)
    parent->addChild(item);
  else
    m_tree->addTopLevelItem(item);
  m_tree->setItemImage(item, image);
  m_items.insert(node, item);
  return item;
}

void ResultTreeView::addLive(results::NodeId node, results::NodeId parent, const QString& text) {
  // A node already shown is ignored, so a repeated report makes no second item.
  if (m_items.contains(node)) return;
  QTreeWidgetItem* parentItem = itemOf(parent);
  // A parent that is not shown and is not kNoNode is made as an expanded top-level Root item. A
  // node whose parent is kNoNode becomes top-level itself.
  if (parentItem == nullptr && parent != results::kNoNode) {
    parentItem = makeItem(parent, nullptr, QString::fromUtf8(results::kRootName), results::kRootImage);
    parentItem->setExpanded(true);
  }
  makeItem(node, parentItem, text, results::kFolderImage);
}

void ResultTreeView::rebuild(const results::ResultTree& result) {
  // With updates off, the widget is not redrawn per item while the whole tree is built.
  m_tree->setUpdatesEnabled(false);
  clear();
  // Preorder makes each parent before its children, so itemOf(node.parent) finds it; a parent that
  // is not shown yields nullptr and a top-level item.
  for (const results::NodeId id : result.preorder()) {
    const auto& node = result.node(id);
    auto* item = makeItem(id, itemOf(node.parent), QString::fromStdString(node.text),
                          result.isRoot(id) ? results::kRootImage : node.image);
    const auto* record = result.recordOf(id);
    // Nodes without a record keep the plain look.
    if (record == nullptr) continue;
    if (record->deleted) setDeleted(*item);
    if (record->selfId == results::kOrphanFolderId) item->setToolTip(0, kOrphanFolderTip);
  }
  if (auto* root = m_tree->topLevelItem(0)) root->setExpanded(true);
  m_tree->setUpdatesEnabled(true);
}

void ResultTreeView::clear() {
  m_tree->clear();
  m_items.clear();
}

QTreeWidgetItem* ResultTreeView::itemOf(results::NodeId node) const { return m_items.value(node, nullptr); }

results::NodeId ResultTreeView::nodeOf(const QTreeWidgetItem* item) {
  // A null item, or one made elsewhere without node data, gives kNoNode.
  if (item == nullptr) return results::kNoNode;
  const QVariant node = item->data(0, kNodeRole);
  return node.isValid() ? node.value<results::NodeId>() : results::kNoNode;
}

bool ResultTreeView::isRoot(const QTreeWidgetItem* item) const {
  // Root is the first top-level item.
  return item != nullptr && item == m_tree->topLevelItem(0);
}

void ResultTreeView::folderChanged(results::NodeId node, const QString& name, bool deleted) {
  auto* item = itemOf(node);
  if (item == nullptr) return;
  // An empty name keeps the current text, and the deleted mark is only ever added, never removed.
  if (!name.isEmpty()) item->setText(0, name);
  if (deleted) setDeleted(*item);
}

void ResultTreeView::setDeleted(QTreeWidgetItem& item) {
  // The role flag makes marking happen once, however often a folder is reported deleted.
  if (isDeleted(&item)) return;
  item.setData(0, kDeletedRole, true);
  markDeleted(item, true, 1);
}

bool ResultTreeView::isDeleted(const QTreeWidgetItem* item) {
  return item != nullptr && item->data(0, kDeletedRole).toBool();
}

}  // namespace dravel::app
