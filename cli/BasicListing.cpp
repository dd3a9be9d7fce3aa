/*
 * Walks a Basic Search result depth first, starting at the tree's first item, and prints one
 * tab-separated line per row, each with a path of escaped names joined by '/'. Each folder is read
 * through the search's list call into a sink that only collects rows. Folders wait on an explicit
 * stack of Pending entries, and each folder's subfolders are pushed in reverse. As a result, all
 * of a folder's rows are printed, then the whole contents of its first subfolder, and only after
 * that its next subfolder. escapeField keeps names read from a disk from putting raw control bytes
 * on a terminal.
 */
#include "BasicListing.h"

#include <ostream>
#include <vector>

#include "common/Text.h"

namespace dravel::cli {

namespace {

using results::ContentRow;
using results::NodeId;

// Keeps every row the listing hands it, in the order given, for the walk to print afterwards.
class CollectingSink final : public basic::ListingSink {
 public:
  void row(const ContentRow& row) override { rows.push_back(row); }
  std::vector<ContentRow> rows;
};

void printRow(std::ostream& out, const ContentRow& row, const std::string& path) {
  // The orphan folder has no stored date of its own, so it is printed with today's local date.
  const auto when = row.orphanFolder ? results::todayLocal() : row.when;
  out << (row.folder ? "dir" : "file") << '\t' << (row.deleted ? 1 : 0) << '\t' << row.size << '\t'
      << results::formatIsoDate(when) << '\t' << results::formatListTime(when) << '\t' << row.id << '\t' << path
      << '\n';
}

struct Pending {
  NodeId node;
  std::string path;  // escaped, "" for Root
};

}  // namespace

// Copies printable bytes unchanged, including bytes of 0x80 and above other than the C1 pair, so
// valid UTF-8 names stay readable. For example, "a<TAB>b" becomes "a\tb", the byte 0x01 becomes
// "\x01", and C2 85 becomes "\xC2\x85". The c1 test checks i + 1 against the size, so a lone
// trailing 0xC2 is copied as is.
std::string escapeField(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // U+0080 to U+009F (0xC2 0x80 to 0xC2 0x9F): controls too, which some
    // terminals obey.
    const bool c1 = c == 0xC2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80;
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += strprintf("\\x%02X", c);
    } else if (c1) {
      // The pre-increment consumes the second byte so the loop does not copy it again.
      out += strprintf("\\x%02X\\x%02X", c, static_cast<unsigned char>(name[++i]));
    } else {
      out += name[i];
    }
  }
  return out;
}

void printBasicResult(basic::BasicSearch& search, std::ostream& out) {
  NodeId root = results::kNoNode;
  search.readTree([&](const results::ResultTree& tree) { root = tree.firstItem(); });
  // An empty result prints nothing at all.
  if (root == results::kNoNode) return;
  // An explicit stack: a chain of nested folders on a hostile disk can be
  // deeper than the call stack.
  std::vector<Pending> pending{{root, ""}};
  while (!pending.empty()) {
    // The entry is moved out before pop_back, because the reference from back() dies when the
    // element is popped.
    const Pending folder = std::move(pending.back());
    pending.pop_back();
    CollectingSink sink;
    (void)search.list(folder.node, {}, sink);
    std::vector<Pending> subfolders;
    for (const auto& row : sink.rows) {
      const std::string path = folder.path.empty() ? escapeField(row.name) : folder.path + "/" + escapeField(row.name);
      printRow(out, row, path);
      // A folder row without a node is still printed but is not descended into.
      if (row.folder && row.node != results::kNoNode) subfolders.push_back({row.node, path});
    }
    // Reversed so that the first subfolder in listing order is the next one popped.
    pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
  }
}

}  // namespace dravel::cli
