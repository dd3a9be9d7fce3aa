// The save plan over a result made from the fuzzer's bytes: folders nested
// as deep as the input likes, names with "/", NUL, control characters, ".."
// and any length, and files whose names collide once made safe. Planning
// and placing must stay linear and never leave the destination's tree.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "results/SaveJob.h"

namespace {

using namespace dravel;

class FuzzResult final : public results::RecoveredResult {
 public:
  void readTree(const std::function<void(const results::ResultTree&)>& reader) const override { reader(tree); }
  bool list(results::NodeId node, std::stop_token, results::ListingSink& sink) override {
    if (node >= tree.nodeCount()) return true;
    for (const results::NodeId child : tree.node(node).children) {
      results::ContentRow row;
      row.folder = true;
      row.name = tree.node(child).text;
      row.node = child;
      sink.row(row);
    }
    for (const auto& row : files[node]) sink.row(row);
    return true;
  }
  results::WriteResult writeContent(const results::ContentRow&, results::ContentOutput&,
                                    const results::WriteControl&) override {
    return {results::WriteStatus::NoContent};
  }
  [[nodiscard]] std::string sourceDevicePath() const override { return "fuzz"; }

  results::ResultTree tree;
  std::map<results::NodeId, std::vector<results::ContentRow>> files;
};

// Reads the input a piece at a time; zeros once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  [[nodiscard]] bool done() const { return m_at >= m_size; }
  std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // A name of up to 300 bytes: short ones mostly, long ones sometimes.
  std::string name() {
    const std::size_t length = byte() % 8 == 0 ? 200 + byte() % 101 : byte() % 12;
    std::string out;
    for (std::size_t i = 0; i < length && !done(); ++i) out += static_cast<char>(byte());
    return out;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  FuzzResult result;
  const results::NodeId root = result.tree.ensureRoot();
  result.tree.setText(root, results::kRootName);
  std::vector<results::NodeId> folders{root};
  std::uint64_t id = 2;
  while (!in.done()) {
    const std::uint8_t op = in.byte();
    // Most steps go one folder deeper: chains as deep as the input is long.
    const results::NodeId parent = op % 4 != 0 ? folders.back() : folders[in.byte() % folders.size()];
    if (op % 3 == 0) {
      results::ContentRow row;
      row.name = in.name();
      row.size = in.byte();
      row.id = id++ % 7;  // the same ids again: the same row chosen twice
      result.files[parent].push_back(row);
      continue;
    }
    results::FolderInsert folder;
    folder.parent = parent;
    folder.name = in.name();
    folder.selfId = id++;
    folders.push_back(result.tree.insertFolder(folder));
  }
  fuzz::planWhole(result, root);
  // And the deepest folder chosen alone, beside the files of its parent's listing.
  const results::NodeId deepest = folders.back();
  const results::NodeId above = deepest == root ? root : result.tree.node(deepest).parent;
  const std::vector<results::SaveRequest> requests{{{deepest}, results::kNoNode, {}},
                                                   {{}, above, result.files[above]}};
  results::CountProgress quiet;
  fuzz::placeFolders(results::planSave(result, requests, {}, quiet));
  return 0;
}
