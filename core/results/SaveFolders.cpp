#include "SaveFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>

namespace dravel::results {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Descriptors kept open along the current folder's path: enough that moving
// to a sibling or a nearby folder opens one folder, few enough for any limit.
constexpr std::size_t kMaxOpenFolders = 64;
// What Linux allows in one path when the file system does not say.
constexpr long kDefaultPathMax = PATH_MAX;

// One component below `parent`, made when missing; never a link.
Expected<UniqueFd, int> openComponent(int parent, const std::string& name) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != ENOENT) return Unexpected{errno};
    // Made by someone else between the two calls: open it on the next round.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return Unexpected{errno};
  }
  return Unexpected{ENOENT};
}

// Bytes a folder's path below `destination` may take so that the whole
// path of any file in it stays within the file system's limit.
std::size_t pathRoomBelow(const std::filesystem::path& destination, int fd) {
  long pathMax = ::fpathconf(fd, _PC_PATH_MAX);
  if (pathMax <= 0) pathMax = kDefaultPathMax;
  std::error_code error;
  const std::size_t own = std::filesystem::absolute(destination, error).native().size();
  // The terminating NUL, the slashes before the folder's path and before
  // the file's name, and the longest name.
  const std::size_t fixed = own + 3 + kMaxNameBytes;
  return static_cast<std::size_t>(pathMax) > fixed ? static_cast<std::size_t>(pathMax) - fixed : 0;
}

}  // namespace

std::string numberedName(const std::string& name, std::uint64_t number, bool beforeExtension) {
  const auto dot = beforeExtension ? name.rfind('.') : std::string::npos;
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string tail = "_dd_" + std::to_string(number) + (dot == std::string::npos ? "" : name.substr(dot));
  if (stem.size() + tail.size() > kMaxNameBytes && tail.size() < kMaxNameBytes) {
    std::size_t end = kMaxNameBytes - tail.size();
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;
    stem.resize(end);
  }
  return stem + tail;
}

std::size_t SaveFolders::NameKeyHash::operator()(const NameKey& key) const {
  return std::hash<std::string>{}(key.name) ^ (std::hash<std::size_t>{}(key.parent) * 0x9E3779B97F4A7C15ull);
}

Expected<SaveFolders, int> SaveFolders::openDestination(const std::filesystem::path& destination,
                                                       std::optional<std::size_t> pathRoom) {
  const int fd = ::open(destination.c_str(), kFolderFlags);
  if (fd < 0) return Unexpected{errno};
  UniqueFd root(fd);
  const std::size_t room = pathRoom.value_or(pathRoomBelow(destination, root.get()));
  return SaveFolders(std::move(root), room);
}

std::size_t SaveFolders::lengthIn(std::size_t parent, std::size_t nameBytes) const {
  return parent == kDestinationFolder ? nameBytes : m_nodes[parent].length + 1 + nameBytes;
}

bool SaveFolders::fits(std::size_t parent, std::size_t nameBytes) const {
  return lengthIn(parent, nameBytes) <= m_pathRoom;
}

std::size_t SaveFolders::add(std::size_t parent, std::string name) {
  const std::size_t depth = parent == kDestinationFolder ? 1 : m_nodes[parent].depth + 1;
  const std::size_t length = lengthIn(parent, name.size());
  m_byName.emplace(NameKey{parent, name}, m_nodes.size());
  m_nodes.push_back({parent, std::move(name), depth, length});
  return m_nodes.size() - 1;
}

SaveFolders::Placed SaveFolders::place(std::size_t parent, const std::string& name) {
  if (parent != kDestinationFolder && parent >= m_nodes.size()) parent = kDestinationFolder;
  if (fits(parent, name.size()) || parent == kDestinationFolder) {
    if (const auto it = m_byName.find({parent, name}); it != m_byName.end()) return {it->second, false};
    return {add(parent, name), false};
  }
  if (const auto it = m_movedFrom.find({parent, name}); it != m_movedFrom.end()) return {it->second, true};
  // The deepest ancestor whose path leaves room for it, else the
  // destination, under a name of its own there: moved folders never merge
  // with one another or with the folders that stand there in their own right.
  std::string placedName = name;
  std::size_t anchor = m_nodes[parent].parent;
  for (;;) {
    while (anchor != kDestinationFolder && !fits(anchor, placedName.size())) anchor = m_nodes[anchor].parent;
    if (!m_byName.contains({anchor, placedName})) break;
    placedName = numberedName(name, m_movedNumber++, false);
  }
  const std::size_t index = add(anchor, std::move(placedName));
  m_movedFrom.emplace(NameKey{parent, name}, index);
  return {index, true};
}

Expected<int, int> SaveFolders::folderAt(const std::string& relative) {
  std::size_t index = kDestinationFolder;
  for (std::size_t start = 0; start < relative.size();) {
    const std::size_t slash = std::min(relative.find('/', start), relative.size());
    // "a//b" and a trailing '/' name no folder of their own.
    if (slash > start) index = place(index, relative.substr(start, slash - start)).folder;
    start = slash + 1;
  }
  return folder(index);
}

std::string SaveFolders::path(std::size_t index) const {
  if (index >= m_nodes.size()) return {};
  std::string out(m_nodes[index].length, '\0');
  // Filled from the end: each name goes just before the part below it.
  for (std::size_t at = index; at != kDestinationFolder; at = m_nodes[at].parent) {
    const Node& node = m_nodes[at];
    const std::size_t start = node.length - node.name.size();
    out.replace(start, node.name.size(), node.name);
    if (start > 0) out[start - 1] = '/';
  }
  return out;
}

// Where `index` stands among the open folders, if it is open.
std::optional<std::size_t> SaveFolders::openPosition(std::size_t index) const {
  if (m_open.empty()) return std::nullopt;
  const std::size_t firstDepth = m_nodes[m_open.front().first].depth;
  const std::size_t depth = m_nodes[index].depth;
  if (depth < firstDepth || depth - firstDepth >= m_open.size()) return std::nullopt;
  const std::size_t position = depth - firstDepth;
  return m_open[position].first == index ? std::optional(position) : std::nullopt;
}

Expected<int, int> SaveFolders::folder(std::size_t index) {
  if (index == kDestinationFolder) return m_root.get();
  if (index >= m_nodes.size()) return Unexpected{EINVAL};
  // The folders from `index` up to the nearest one that is open (or the destination).
  std::vector<std::size_t> missing;
  std::size_t at = index;
  std::optional<std::size_t> position;
  while (at != kDestinationFolder && !(position = openPosition(at))) {
    missing.push_back(at);
    at = m_nodes[at].parent;
  }
  if (position) {
    m_open.resize(*position + 1);
  } else {
    m_open.clear();
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const int parentFd = m_open.empty() ? m_root.get() : m_open.back().second.get();
    auto next = openComponent(parentFd, m_nodes[*it].name);
    if (!next) return Unexpected{next.error()};
    m_open.emplace_back(*it, std::move(next.value()));
    if (m_open.size() > kMaxOpenFolders) m_open.pop_front();
  }
  return m_open.back().second.get();
}

}  // namespace dravel::results
