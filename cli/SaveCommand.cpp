/*
 * Resolves the paths given on the command line against the search's result tree, plans one save
 * for everything they name, runs it into a destination folder and reports how it went. PathFinder
 * starts at the tree's first item and follows each path one printed name at a time. It lists each
 * folder through the search at most once and keeps the rows. It collects named files under the
 * folder that lists them, and named folders whole. planFor turns that selection into save
 * requests. saveItems runs the plan, answers every "already exists" question the same way, and
 * turns the summary into an exit code.
 */
#include "SaveCommand.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

#include "BasicListing.h"
#include "Cli.h"
#include "DestinationMessages.h"

namespace dravel::cli {

namespace {

using results::ContentRow;
using results::NodeId;

// Keeps every row the listing hands it, in order, so that rowsOf can cache a folder's whole
// listing.
class CollectingSink final : public basic::ListingSink {
 public:
  void row(const ContentRow& row) override { rows.push_back(row); }
  std::vector<ContentRow> rows;
};

// Named folders are saved with everything under them; named files are grouped by the folder whose
// listing holds them, so each group can become one request.
struct Selection {
  std::vector<NodeId> wholeFolders;
  std::map<NodeId, std::vector<ContentRow>> filesByFolder;
};

class PathFinder {
 public:
  // m_root is set inside the readTree callback; find and planFor treat kNoNode as an empty tree.
  explicit PathFinder(basic::BasicSearch& search) : m_search(search) {
    search.readTree([this](const results::ResultTree& tree) { m_root = tree.firstItem(); });
  }

  [[nodiscard]] NodeId root() const { return m_root; }

  // Every row whose printed path is `path`. A folder is entered only when
  // its printed path begins the one looked for; names may hold "/", so
  // every such folder is tried.
  bool find(const std::string& path, Selection& out) {
    bool found = false;
    std::vector<std::pair<NodeId, std::string>> pending;
    // Example: "DCIM/a.jpg" enters folder "DCIM" with "a.jpg" left to match. A folder literally
    // named "DCIM/a.jpg" at the root would match too, since both branches are tried.
    if (m_root != results::kNoNode) pending.emplace_back(m_root, path);
    while (!pending.empty()) {
      // Copied out before pop_back, which destroys the element a reference would point to.
      const auto [node, rest] = pending.back();
      pending.pop_back();
      for (const ContentRow& row : rowsOf(node)) {
        // Compared in the escaped form `basic` prints, so a path typed as it was listed matches.
        const std::string name = escapeField(row.name);
        if (rest == name) {
          found = true;
          // A matching folder row without a node still counts as found but adds nothing to the
          // selection.
          if (!row.folder) {
            out.filesByFolder[node].push_back(row);
          } else if (row.node != results::kNoNode) {
            out.wholeFolders.push_back(row.node);
          }
        } else if (row.folder && row.node != results::kNoNode && rest.size() > name.size() &&
                   rest.starts_with(name) && rest[name.size()] == '/') {
          // The name must be followed by "/", so "DC/x" never enters a folder named "DCIM".
          pending.emplace_back(row.node, rest.substr(name.size() + 1));
        }
      }
    }
    return found;
  }

 private:
  const std::vector<ContentRow>& rowsOf(NodeId node) {
    auto it = m_listings.find(node);
    if (it != m_listings.end()) return it->second;
    CollectingSink sink;
    (void)m_search.list(node, {}, sink);
    // Each folder is listed once; std::map keeps references valid across later insertions, so the
    // returned reference stays usable. The result of list is dropped, and whatever rows reached
    // the sink are cached.
    return m_listings[node] = std::move(sink.rows);
  }

  basic::BasicSearch& m_search;
  NodeId m_root = results::kNoNode;
  std::map<NodeId, std::vector<ContentRow>> m_listings;
};

// With no paths the whole tree is saved from its root. An empty tree gives no requests. The first
// path that matches nothing throws invalid_argument carrying that path, before any planning.
results::SavePlan planFor(basic::BasicSearch& search, const std::vector<std::string>& paths) {
  PathFinder finder(search);
  Selection selection;
  if (paths.empty()) {
    if (finder.root() != results::kNoNode) selection.wholeFolders.push_back(finder.root());
  }
  for (const auto& path : paths) {
    if (!finder.find(path, selection)) throw std::invalid_argument(path);
  }
  // One plan for all of them: a folder or file named twice is saved once.
  std::vector<results::SaveRequest> requests;
  // All whole folders share one request; files get one request per folder, in NodeId order of the
  // map.
  if (!selection.wholeFolders.empty()) requests.push_back({selection.wholeFolders, results::kNoNode, {}});
  for (const auto& [folder, rows] : selection.filesByFolder) requests.push_back({{}, folder, rows});
  results::CountProgress quiet;
  return results::planSave(search, requests, {}, quiet);
}

}  // namespace

// Exact, case-sensitive words; anything else gives nullopt for the caller to reject.
std::optional<results::ExistsChoice> parseOnExists(const std::string& text) {
  if (text == "overwrite") return results::ExistsChoice::Overwrite;
  if (text == "skip") return results::ExistsChoice::Skip;
  if (text == "rename") return results::ExistsChoice::Rename;
  return std::nullopt;
}

int saveItems(basic::BasicSearch& search, const std::filesystem::path& destination,
              const std::vector<std::string>& paths, results::ExistsChoice onExists, std::ostream& out,
              std::ostream& err) {
  const results::SavePlan plan = planFor(search, paths);
  results::SaveControl control;
  // Every existing-file question gets the same fixed answer, so the save never stops to ask.
  control.ask = [onExists](const std::filesystem::path&, const std::filesystem::path&) {
    return results::ExistsAnswer{onExists, true, {}};
  };
  results::SaveProgress quiet;
  const auto summary = results::runSave(search, plan, destination, control, quiet);
  out << "saved " << summary.filesWritten << " files in " << summary.foldersCreated << " folders, "
      << summary.bytesWritten << " bytes\n";
  // The paths in these lines hold recovered names: escaped as `basic` prints them.
  for (const auto& note : summary.notes) err << "dravel-cli: note: " << escapeField(note) << '\n';
  // Each skipped item gets its own line, escaped like the notes.
  for (const auto& skipped : summary.skipped) err << "dravel-cli: skipped: " << escapeField(skipped) << '\n';
  for (const auto& failure : summary.failures) err << "dravel-cli: not saved: " << escapeField(failure) << '\n';
  if (summary.diskFull) err << "dravel-cli: " << kDestinationFullMessage << '\n';
  // Skipped, failed, or not reached after the save ended.
  const std::uint64_t notSaved = plan.files.size() - std::min<std::uint64_t>(summary.filesWritten, plan.files.size());
  // The min keeps the unsigned subtraction from wrapping if more files were written than planned.
  // Example: 10 planned, 7 written → "3 of 10 files were not saved".
  if (notSaved > 0) err << "dravel-cli: " << notSaved << " of " << plan.files.size() << " files were not saved\n";
  // Skipped files count as not saved, so a run that skips anything also exits with kExitFailure.
  return notSaved > 0 || summary.diskFull || !summary.failures.empty() ? kExitFailure : kExitOk;
}

}  // namespace dravel::cli
