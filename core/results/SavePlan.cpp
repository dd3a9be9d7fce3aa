// What a save will write: the selection walked into folders and files, each
// with its path below the destination.

#include <unordered_map>
#include <unordered_set>

#include "SaveJob.h"

namespace dravel::results {

namespace {

// UTF-8 names longer than this do not fit a Linux file name; the longest
// NTFS name (255 UTF-16 units) can take three times as much.
constexpr std::size_t kMaxComponentBytes = 255;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

class CollectRows final : public ListingSink {
 public:
  void row(const ContentRow& row) override { rows.push_back(row); }
  std::vector<ContentRow> rows;
};

// A name in a planned folder (or in the destination).
struct PlacedName {
  std::size_t folder;
  std::string name;
  bool operator==(const PlacedName&) const = default;
};

struct PlacedNameHash {
  std::size_t operator()(const PlacedName& key) const {
    return std::hash<std::string>{}(key.name) ^ (std::hash<std::size_t>{}(key.folder) * 0x9E3779B97F4A7C15ull);
  }
};

// A file row as the listings give it: the same row chosen twice (alone and
// inside its folder) is planned once.
struct FileKey {
  PlacedName placed;
  std::uint64_t id;
  std::uint64_t self;
  bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& key) const {
    return PlacedNameHash{}(key.placed) ^ std::hash<std::uint64_t>{}(key.id * 31 + key.self);
  }
};

class Planner {
 public:
  Planner(RecoveredResult& result, std::stop_token stop, CountProgress& progress)
      : m_result(result), m_stop(stop), m_progress(progress) {}

  SavePlan plan(std::span<const SaveRequest> requests) {
    for (const SaveRequest& request : requests) {
      for (const NodeId node : request.wholeFolders) {
        if (const auto folder = folderOf(node)) walkWhole(node, *folder);
      }
      if (!request.rows.empty()) planRows(request);
    }
    m_plan.stopped = m_stopped;
    return std::move(m_plan);
  }

 private:
  void planRows(const SaveRequest& request) {
    const auto folder = folderOf(request.rowsFolder);
    if (!folder) return;
    for (const ContentRow& row : request.rows) {
      if (m_stopped) return;
      if (!row.folder) {
        addFile(*folder, row);
      } else if (row.node != kNoNode) {
        walkWhole(row.node, addFolder(*folder, safeComponent(row.name)));
      }
    }
  }

  // The rows of a folder, listed once; child folder names are noted.
  const std::vector<ContentRow>* rowsOf(NodeId node) {
    if (const auto it = m_listings.find(node); it != m_listings.end()) return &it->second;
    if (m_stopped || m_stop.stop_requested()) {
      m_stopped = true;
      return nullptr;
    }
    CollectRows sink;
    if (!m_result.list(node, m_stop, sink) && m_stop.stop_requested()) {
      m_stopped = true;
      return nullptr;
    }
    for (const ContentRow& row : sink.rows) {
      if (row.folder && row.node != kNoNode) m_names[row.node] = row.name;
    }
    return &(m_listings[node] = std::move(sink.rows));
  }

  // The planned folder of a node (the destination for Root), with every
  // folder above it: each folder above is listed first, since a folder's
  // name is final only once its parent has been listed.
  std::optional<std::size_t> folderOf(NodeId node) {
    std::vector<NodeId> chain;  // node first, Root last
    bool known = false;
    m_result.readTree([&](const ResultTree& tree) {
      if (node == kNoNode || node >= tree.nodeCount()) return;
      // The tree never holds a cycle; the bound keeps a damaged one finite.
      for (NodeId at = node; at != kNoNode && chain.size() <= tree.nodeCount(); at = tree.node(at).parent) {
        chain.push_back(at);
      }
      known = chain.back() == tree.firstItem();
      for (const NodeId at : chain) m_treeTexts[at] = tree.node(at).text;
    });
    if (!known) return std::nullopt;
    std::size_t folder = kDestinationFolder;
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
      if (!rowsOf(chain[i + 1])) return std::nullopt;
      const auto named = m_names.find(chain[i]);
      folder = addFolder(folder, safeComponent(named != m_names.end() ? named->second : m_treeTexts[chain[i]]));
    }
    return folder;
  }

  // The folder `name` in `parent`, planned once.
  std::size_t addFolder(std::size_t parent, std::string name) {
    const auto [it, added] = m_folders.try_emplace(PlacedName{parent, name}, m_plan.folders.size());
    if (added) {
      m_plan.folders.push_back({parent, std::move(name)});
      m_progress.counted(m_plan.files.size(), m_plan.folders.size());
    }
    return it->second;
  }

  void addFile(std::size_t folder, const ContentRow& row) {
    std::string name = safeComponent(row.name);
    if (!m_files.insert(FileKey{{folder, name}, row.id, debugSelf(row)}).second) return;
    m_plan.files.push_back({folder, std::move(name), row});
    m_progress.counted(m_plan.files.size(), m_plan.folders.size());
  }

  // A folder with its files and every folder below it; a folder already
  // walked (selected twice, or inside another selected one) adds nothing.
  void walkWhole(NodeId top, std::size_t topFolder) {
    // An explicit stack: a damaged tree can nest deeper than the call stack.
    std::vector<std::pair<NodeId, std::size_t>> pending{{top, topFolder}};
    while (!pending.empty() && !m_stopped) {
      const auto [node, folder] = pending.back();
      pending.pop_back();
      if (!m_walked.insert(node).second) continue;
      if (rowsOf(node) == nullptr) return;
      const std::vector<ContentRow> listing = std::move(m_listings[node]);
      m_listings.erase(node);
      std::vector<std::pair<NodeId, std::size_t>> subfolders;
      for (const ContentRow& row : listing) {
        if (!row.folder) {
          addFile(folder, row);
        } else if (row.node != kNoNode) {
          subfolders.emplace_back(row.node, addFolder(folder, safeComponent(row.name)));
        }
      }
      // Walked in listing order.
      pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
  }

  RecoveredResult& m_result;
  std::stop_token m_stop;
  CountProgress& m_progress;
  SavePlan m_plan;
  bool m_stopped = false;
  std::unordered_map<NodeId, std::vector<ContentRow>> m_listings;  // listed, not walked yet
  std::unordered_map<NodeId, std::string> m_names;      // a folder's name in its parent's listing
  std::unordered_map<NodeId, std::string> m_treeTexts;  // its text in the tree, where no listing named it
  std::unordered_set<NodeId> m_walked;
  std::unordered_map<PlacedName, std::size_t, PlacedNameHash> m_folders;
  std::unordered_set<FileKey, FileKeyHash> m_files;
};

}  // namespace

std::string safeComponent(std::string_view name) {
  if (name.empty() || name == ".") return "_";
  if (name == "..") return "__";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) out += (c == '/' || isControl(static_cast<unsigned char>(c))) ? '_' : c;
  if (out.size() <= kMaxComponentBytes) return out;
  // Too long: the extension stays, the stem is cut.
  const auto dot = out.rfind('.');
  const std::string extension = dot != std::string::npos && out.size() - dot <= 16 ? out.substr(dot) : "";
  return cutUtf8(out.substr(0, out.size() - extension.size()), kMaxComponentBytes - extension.size()) + extension;
}

SavePlan planSave(RecoveredResult& result, std::span<const SaveRequest> requests, std::stop_token stop,
                  CountProgress& progress) {
  return Planner(result, std::move(stop), progress).plan(requests);
}

SavePlan planSave(RecoveredResult& result, const SaveRequest& request, std::stop_token stop,
                  CountProgress& progress) {
  return planSave(result, std::span<const SaveRequest>(&request, 1), std::move(stop), progress);
}

std::string SavePlan::folderPath(std::size_t folder) const {
  std::vector<const std::string*> names;  // innermost first
  // Parents come before their children; the bound keeps a plan made
  // otherwise finite.
  for (std::size_t at = folder; at < folders.size() && names.size() <= folders.size(); at = folders[at].parent) {
    names.push_back(&folders[at].name);
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

std::string SavePlan::filePath(const PlannedFile& file) const {
  std::string path = folderPath(file.folder);
  return path.empty() ? file.name : path + "/" + file.name;
}

}  // namespace dravel::results
