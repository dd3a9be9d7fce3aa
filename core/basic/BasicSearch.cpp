/*
 * Holds the part shared by the FAT and NTFS engines. create picks the engine for the input's file
 * system, run performs that engine's scan, and list, expand and readTree serve the tree
 * afterwards. Each of these entry points holds m_mutex for its whole call, so an engine's
 * scanAndBuild, nameChildren and listFiles always run with the tree locked. list builds the
 * subfolder rows itself from the tree, in record order, then hands the file rows to the engine.
 * When the folder is deleted, it wraps the sink so that every file row comes out deleted too.
 */
#include "BasicSearch.h"

#include <algorithm>

#include "FatSearch.h"
#include "NtfsSearch.h"

namespace dravel::basic {

using results::ContentRow;
using results::FolderRecord;
using results::NodeId;

namespace {

// Passes folder changes on unchanged and copies every row with deleted set, whatever the engine
// read for that file.
class DeletedFolderSink final : public ListingSink {
 public:
  explicit DeletedFolderSink(ListingSink& next) : m_next(next) {}
  void folderChanged(NodeId node, const std::string& name, bool deleted) override {
    m_next.folderChanged(node, name, deleted);
  }
  void row(const ContentRow& row) override {
    ContentRow marked = row;
    marked.deleted = true;
    m_next.row(marked);
  }

 private:
  ListingSink& m_next;
};

}  // namespace

// The path is captured by value, so the factory does not depend on the input living on. Each call
// opens a fresh device reader and yields nullptr when opening fails.
SourceFactory deviceSourceFactory(const std::string& devicePath) {
  return [devicePath]() -> std::unique_ptr<storage::SectorSource> {
    auto source = storage::OpenDeviceSource::open(devicePath);
    if (!source) return nullptr;
    return std::make_unique<storage::OpenDeviceSource>(std::move(*source));
  };
}

std::unique_ptr<BasicSearch> BasicSearch::create(const ScanInput& input, SourceFactory sources) {
  if (!sources) sources = deviceSourceFactory(input.devicePath);
  switch (input.fileSystem) {
    case FileSystemKind::Fat16:
    case FileSystemKind::Fat32: return makeFatSearch(input, std::move(sources));
    case FileSystemKind::Ntfs: return makeNtfsSearch(input, std::move(sources));
    // Unknown, like any value not handled above, gives nullptr.
    case FileSystemKind::Unknown: break;
  }
  return nullptr;
}

ScanOutcome BasicSearch::run(ScanContext& context, ScanProgress& progress) {
  const std::lock_guard lock(m_mutex);
  // Reports each folder the build inserts to the progress sink. The observer holds progress by
  // reference, so it is removed as soon as scanAndBuild returns; later insertions from expand or
  // list then never reach a progress object that may be gone.
  m_tree.setInsertObserver([this, &progress](NodeId id) {
    const auto& node = m_tree.node(id);
    progress.folderInserted(id, node.parent, node.text);
  });
  context.setProgress(&progress);
  progress.stage(ScanStage::Validating);
  ScanOutcome outcome = scanAndBuild(context, progress);
  m_tree.setInsertObserver({});
  // Counters and nothingFound are filled in even when the engine ended early, for example with
  // DeviceUnavailable.
  outcome.counters = context.counters();
  outcome.nothingFound = nothingFound();
  return outcome;
}

// Runs inside run with m_mutex already held, so it must not lock it again. No root counts as
// nothing found. A root whose only child is an orphan folder with no subfolders also counts as
// nothing found. An orphan folder with a child, or any other folder, means something was found.
bool BasicSearch::nothingFound() const {
  const NodeId root = m_tree.firstItem();
  if (root == results::kNoNode) return true;
  for (const NodeId child : m_tree.node(root).children) {
    const auto* record = m_tree.recordOf(child);
    const bool emptyOrphan = record != nullptr && record->selfId == results::kOrphanFolderId &&
                             m_tree.node(child).children.empty();
    if (!emptyOrphan) return false;
  }
  return true;
}

void BasicSearch::expand(NodeId node, std::stop_token populationStop, ListingSink* sink) {
  const std::lock_guard lock(m_mutex);
  auto* record = m_tree.recordOf(node);
  if (record == nullptr || record->expanded) return;  // Root resolves nothing
  // expanded is set before naming, so a naming cut short by the population stop is not tried again
  // by a later expand. The orphan folder is marked expanded but never named.
  record->expanded = true;
  if (record->selfId == results::kOrphanFolderId) return;
  nameChildren(node, populationStop, sink);
}

bool BasicSearch::list(NodeId node, std::stop_token populationStop, ListingSink& sink) {
  const std::lock_guard lock(m_mutex);
  // An id past the tree's end lists nothing and still reports success, since no stop ended it.
  if (node >= m_tree.nodeCount()) return true;
  const auto* record = m_tree.recordOf(node);
  const bool orphan = record != nullptr && record->selfId == results::kOrphanFolderId;
  // Unlike expand, this names the children on every listing of a folder that has any.
  if (!orphan && !m_tree.node(node).children.empty()) nameChildren(node, populationStop, &sink);
  listSubfolders(node, populationStop, sink);
  // If the stop came during the subfolder rows, no file rows are listed.
  if (populationStop.stop_requested()) return false;
  if (record != nullptr && record->deleted) {
    // A file inside a deleted folder is as deleted as the folder, whatever
    // its own entry says.
    DeletedFolderSink marking(sink);
    listFiles(node, populationStop, marking);
  } else {
    listFiles(node, populationStop, sink);
  }
  return !populationStop.stop_requested();
}

void BasicSearch::listSubfolders(NodeId node, std::stop_token populationStop, ListingSink& sink) {
  const auto* folder = m_tree.recordOf(node);
  const std::uint64_t folderId = folder != nullptr ? folder->selfId : rootId();
  const bool folderDeleted = folder != nullptr && folder->deleted;
  // The folder list's order: children whose record names this folder as parent.
  std::vector<NodeId> children;
  // Only children whose record names this folder's id as parent get a row; the others stay in the
  // tree unlisted. Root has no record, so rootId() stands in for its id.
  for (const NodeId child : m_tree.node(node).children) {
    const auto* record = m_tree.recordOf(child);
    if (record != nullptr && record->parentId == folderId) children.push_back(child);
  }
  std::sort(children.begin(), children.end(),
            [this](NodeId a, NodeId b) { return *m_tree.node(a).record < *m_tree.node(b).record; });
  for (const NodeId child : children) {
    if (populationStop.stop_requested()) return;
    // A live subfolder of a deleted folder is marked deleted in the tree when listed, and the sink
    // is told. Deletion therefore spreads down one level per listing.
    if (folderDeleted && !m_tree.recordOf(child)->deleted) {
      m_tree.markDeleted(child);
      sink.folderChanged(child, m_tree.node(child).text, true);
    }
    const FolderRecord& record = *m_tree.recordOf(child);
    ContentRow row;
    row.folder = true;
    row.name = record.name;
    row.type = "FOLDER";
    row.when = folderTime(record);
    row.orphanFolder = record.selfId == results::kOrphanFolderId;
    row.deleted = record.deleted;
    row.id = record.selfId;
    row.parent = record.parentId;
    row.node = child;
    sink.row(row);
  }
}

// The reader runs under the lock and must not call expand, list or readTree, which take the same
// non-recursive mutex.
void BasicSearch::readTree(const std::function<void(const results::ResultTree&)>& reader) const {
  const std::lock_guard lock(m_mutex);
  reader(m_tree);
}

}  // namespace dravel::basic
