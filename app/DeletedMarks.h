#pragma once
// How a deleted folder or file looks in the result tree and the content
// list: its text in a muted red, a small red cross on its icon, and a
// tooltip that says what deleted means for its content. The orphan folder
// says what it holds. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QString>

class QTreeWidgetItem;

namespace dravel::app {

[[nodiscard]] QColor deletedTextColour();
// `icon` with the cross in its lower right corner, at every size it has.
[[nodiscard]] QIcon markedDeleted(const QIcon& icon);

// Marks `item` deleted in each of its `columns`: colour, tooltip, and the
// cross on its first column's icon.
void markDeleted(QTreeWidgetItem& item, bool folder, int columns);

inline const QString kDeletedFolderTip =
    QStringLiteral("Deleted folder: it was removed, and what it held may be partly overwritten.");
inline const QString kDeletedFileTip =
    QStringLiteral("Deleted file: its content may be partly overwritten by newer data.");
inline const QString kOrphanFolderTip = QStringLiteral("Folders whose parent folder was not found.");

}  // namespace dravel::app
