#pragma once
// The folders a save writes in, below its destination. Each is a name in
// its parent, placed so that its path leaves room for a file name in it:
// a folder nested deeper than the destination's paths allow is made beside
// its deepest ancestor that still leaves room. Recovered names come from
// the medium, so the tree is opened one folder at a time without following
// links: a link planted there (or a name that reads "..") never takes a
// file outside it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OutputFile.h"
#include "SaveJob.h"
#include "common/Expected.h"

namespace dravel::results {

// The longest name of one path component, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// `name` with "_dd_" and `number`: in place of its last "." when
// `beforeExtension` is set and it has one, else at its end; the part before
// is cut (whole UTF-8 sequences) so that the whole stays a name.
[[nodiscard]] std::string numberedName(const std::string& name, std::uint64_t number, bool beforeExtension);

class SaveFolders {
 public:
  // The destination folder itself is the user's choice: a link to it is
  // followed. `pathRoom`: how many bytes a folder's path below it may take;
  // by default what the destination's file system allows in a path, less
  // the destination's own path and a file name. errno when the destination
  // does not open as a folder.
  static Expected<SaveFolders, int> openDestination(const std::filesystem::path& destination,
                                                    std::optional<std::size_t> pathRoom = std::nullopt);

  struct Placed {
    std::size_t folder = kDestinationFolder;
    bool moved = false;  // not in the parent asked for: its path would have been too long
  };
  // Where the folder `name` of `parent` goes (kDestinationFolder: the
  // destination). The same parent and name place the same folder; a moved
  // folder gets a name that no other folder of this save holds beside it.
  Placed place(std::size_t parent, const std::string& name);

  // The placed folder opened, made where missing; valid until the next
  // call. errno when a component cannot be made or is not a real folder
  // (a link, a file).
  Expected<int, int> folder(std::size_t index);

  // The folder at `relative` below the destination ('/'-separated, every
  // component already safe; "" is the destination), each component placed
  // as place() places it, then opened as folder() opens it.
  Expected<int, int> folderAt(const std::string& relative);

  // "Docs/Deep": its path below the destination ("" for the destination).
  [[nodiscard]] std::string path(std::size_t index) const;
  [[nodiscard]] std::size_t parentOf(std::size_t index) const {
    return index < m_nodes.size() ? m_nodes[index].parent : kDestinationFolder;
  }
  [[nodiscard]] std::size_t count() const { return m_nodes.size(); }

 private:
  struct Node {
    std::size_t parent;
    std::string name;
    std::size_t depth;   // 1 for a folder in the destination
    std::size_t length;  // bytes of its path below the destination
  };
  struct NameKey {
    std::size_t parent;
    std::string name;
    bool operator==(const NameKey&) const = default;
  };
  struct NameKeyHash {
    std::size_t operator()(const NameKey& key) const;
  };

  SaveFolders(UniqueFd root, std::size_t pathRoom) : m_root(std::move(root)), m_pathRoom(pathRoom) {}
  [[nodiscard]] std::size_t lengthIn(std::size_t parent, std::size_t nameBytes) const;
  [[nodiscard]] bool fits(std::size_t parent, std::size_t nameBytes) const;
  std::size_t add(std::size_t parent, std::string name);
  [[nodiscard]] std::optional<std::size_t> openPosition(std::size_t index) const;

  UniqueFd m_root;
  std::size_t m_pathRoom;
  std::vector<Node> m_nodes;
  std::unordered_map<NameKey, std::size_t, NameKeyHash> m_byName;     // where each folder stands
  std::unordered_map<NameKey, std::size_t, NameKeyHash> m_movedFrom;  // where a moved folder was asked for
  std::uint64_t m_movedNumber = 1;
  // Open folders, each the parent of the next; the last is the one opened
  // last. Only the deepest few stay open, so deep trees need few descriptors.
  std::deque<std::pair<std::size_t, UniqueFd>> m_open;
};

}  // namespace dravel::results
