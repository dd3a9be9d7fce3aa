#include "Assignment.h"

#include <algorithm>
#include <map>
#include <optional>

namespace dravel::deep {

namespace {

// For each cluster size, the directories whose cluster 0 would lie at or
// after sector 0 with that size, sorted by that sector and then by table
// row: a bucket of equal keys is the directories that fit one geometry, in
// table order (which is sector order, so also in cluster order).
class GeometryIndex {
 public:
  explicit GeometryIndex(const std::vector<LostDirectory>& rows) : m_rows(rows) {
    for (std::size_t s = 0; s < kClusterSizes.size(); ++s) {
      auto& order = m_order[s];
      for (std::uint32_t i = 0; i < rows.size(); ++i) {
        if (key(i, kClusterSizes[s])) order.push_back(i);
      }
      std::sort(order.begin(), order.end(), [this, s](std::uint32_t a, std::uint32_t b) {
        return std::pair(*key(a, kClusterSizes[s]), a) < std::pair(*key(b, kClusterSizes[s]), b);
      });
    }
  }

  // Where cluster 0 lies if row `i`'s cluster has `spc` sectors; nothing
  // when that would be before sector 0.
  [[nodiscard]] std::optional<std::uint64_t> key(std::uint32_t i, std::uint32_t spc) const {
    const auto offset = std::uint64_t{m_rows[i].self} * spc;
    if (offset > m_rows[i].sector) return std::nullopt;
    return m_rows[i].sector - offset;
  }

  // The rows of bucket (spc, cluster0) from row `after` on (exclusive), or
  // from its start when `after` is none, in table order.
  template <typename Visit>
  void forBucket(std::size_t sizeIndex, std::uint64_t cluster0, std::optional<std::uint32_t> after,
                 Visit visit) const {
    const auto& order = m_order[sizeIndex];
    const std::uint32_t spc = kClusterSizes[sizeIndex];
    const auto start = std::pair(cluster0, after ? std::uint64_t{*after} + 1 : 0);
    auto it = std::lower_bound(order.begin(), order.end(), start, [&](std::uint32_t row, const auto& wanted) {
      return std::pair(*key(row, spc), std::uint64_t{row}) < wanted;
    });
    for (; it != order.end() && *key(*it, spc) == cluster0; ++it) {
      if (!visit(*it)) return;
    }
  }

 private:
  const std::vector<LostDirectory>& m_rows;
  std::array<std::vector<std::uint32_t>, kClusterSizes.size()> m_order;
};

std::optional<std::size_t> sizeIndexOf(std::uint32_t spc) {
  const auto it = std::find(kClusterSizes.begin(), kClusterSizes.end(), spc);
  if (it == kClusterSizes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - kClusterSizes.begin());
}

class Assigner {
 public:
  Assigner(std::vector<LostDirectory>& rows, ProgressSink& progress)
      : m_rows(rows), m_index(rows), m_progress(progress) {
    m_progress.total(100, 0, 100);
  }

  // Boot sectors of one geometry (copies of one boot sector, or a volume
  // made again in place) go through its bucket once between them: rows
  // are in sector order, so a later boot sector only looks past where the
  // last one of its geometry stopped.
  void bootPass(const std::vector<FatBootRow>& boots) {
    std::map<std::pair<std::size_t, std::uint64_t>, std::optional<std::uint32_t>> examined;
    for (const FatBootRow& boot : boots) {
      const auto sizeIndex = sizeIndexOf(boot.spc);
      if (!sizeIndex) continue;
      auto& last = examined[{*sizeIndex, boot.cluster0Start}];
      std::optional<std::uint32_t> added;
      m_index.forBucket(*sizeIndex, boot.cluster0Start, last, [&](std::uint32_t row) {
        LostDirectory& d = m_rows[row];
        if (d.sector > boot.endSector) return false;
        last = row;
        if (d.fileSystem != kUndecided) return true;
        if (!added) added = addFileSystem({boot, GeometrySource::BootSector});
        decide(d, *added, boot.cluster0Start);
        return true;
      });
    }
  }

  void pairPass(FileSystemKind chosen) {
    for (std::uint32_t i = 0; i < m_rows.size(); ++i) {
      if (m_rows[i].fileSystem != kUndecided) continue;
      const auto pair = firstPartner(i);
      if (!pair) {
        decide(m_rows[i], kNoFileSystem, 0);
        continue;
      }
      FatBootRow geometry;
      geometry.spc = kClusterSizes[pair->sizeIndex];
      geometry.cluster0Start = pair->cluster0;
      geometry.kind = chosen;
      const std::uint32_t index = addFileSystem({geometry, GeometrySource::Inferred});
      std::uint32_t largest = m_rows[pair->row].self;
      m_index.forBucket(pair->sizeIndex, pair->cluster0, std::nullopt, [&](std::uint32_t row) {
        if (m_rows[row].fileSystem != kUndecided) return true;
        largest = std::max(largest, m_rows[row].self);
        decide(m_rows[row], index, pair->cluster0);
        return true;
      });
      if (largest > kLargestFat16Cluster) m_found[index].geometry.kind = FileSystemKind::Fat32;
    }
  }

  std::vector<FoundFileSystem> take() { return std::move(m_found); }

 private:
  struct Partner {
    std::uint32_t row = 0;
    std::size_t sizeIndex = 0;
    std::uint64_t cluster0 = 0;
  };

  // The first later undecided row that forms a usable pair with row i, over
  // every cluster size. Within a bucket the rows after i have larger
  // clusters and sectors (sector order), so only the first undecided one
  // can be i's partner: if its cluster is not below i's sector, no later
  // one's is.
  [[nodiscard]] std::optional<Partner> firstPartner(std::uint32_t i) const {
    const LostDirectory& first = m_rows[i];
    std::optional<Partner> best;
    for (std::size_t s = 0; s < kClusterSizes.size(); ++s) {
      const auto cluster0 = m_index.key(i, kClusterSizes[s]);
      if (!cluster0 || *cluster0 == 0) continue;  // the first cluster must begin after sector 0
      m_index.forBucket(s, *cluster0, i, [&](std::uint32_t row) {
        const LostDirectory& second = m_rows[row];
        if (second.fileSystem != kUndecided) return true;
        const bool usable = second.self > first.self && second.sector > first.sector && first.sector > second.self &&
                            second.sector > second.self;
        if (usable && (!best || row < best->row)) best = Partner{row, s, *cluster0};
        return false;
      });
    }
    return best;
  }

  std::uint32_t addFileSystem(FoundFileSystem found) {
    m_found.push_back(found);
    return static_cast<std::uint32_t>(m_found.size() - 1);
  }

  void decide(LostDirectory& row, std::uint32_t fileSystem, std::uint64_t cluster0) {
    row.fileSystem = fileSystem;
    row.cluster0Start = cluster0;
    ++m_decided;
    m_progress.position(m_decided * 100 / m_rows.size(), m_decided);
  }

  std::vector<LostDirectory>& m_rows;
  GeometryIndex m_index;
  ProgressSink& m_progress;
  std::vector<FoundFileSystem> m_found;
  std::uint64_t m_decided = 0;
};

}  // namespace

std::vector<FoundFileSystem> assignFileSystems(const std::vector<FatBootRow>& boots,
                                               std::vector<LostDirectory>& directories, FileSystemKind chosen,
                                               ProgressSink& progress) {
  Assigner assigner(directories, progress);
  assigner.bootPass(boots);
  assigner.pairPass(chosen);
  return assigner.take();
}

}  // namespace dravel::deep
