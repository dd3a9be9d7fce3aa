#pragma once
// The FAT side of a Deep Search: the sector scan, the assignment of
// directories to file systems, and each file system's folders added to the
// one tree with the Basic Search's tree building.

#include <vector>

#include "DeepSearch.h"
#include "DeepTables.h"
#include "basic/FatSearch.h"

namespace dravel::deep {

class DeepFatSearch final : public basic::FatSearch {
 public:
  DeepFatSearch(const DeepInput& input, basic::SourceFactory sources) : FatSearch(input.scan, std::move(sources)) {}

  // The file systems found, in the order their volume indexes give; read
  // after run().
  [[nodiscard]] const std::vector<FoundFileSystem>& fileSystems() const { return m_found; }
  // A loaded result: the file systems it was found with, by volume index
  // (the volumes and the tree go in through FatSearch::restore).
  void restoreFileSystems(std::vector<FoundFileSystem> found) { m_found = std::move(found); }

 protected:
  basic::ScanOutcome scanAndBuild(ScanContext& context, basic::ScanProgress& progress) override;

 private:
  void decide(storage::SectorSource& source, const std::vector<FatBootRow>& boots,
              std::vector<LostDirectory>& directories, std::uint64_t limit, basic::ScanProgress& progress);
  void build(storage::SectorSource& source, const std::vector<LostDirectory>& directories,
             const std::vector<std::uint64_t>& entrySectors, std::uint64_t limit,
             ScanContext& context, basic::ScanProgress& progress);

  std::vector<FoundFileSystem> m_found;
};

}  // namespace dravel::deep
