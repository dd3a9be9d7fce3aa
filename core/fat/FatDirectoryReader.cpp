/*
 * Lists a directory's sectors lazily and reads their entries. DirectorySectors fills the FAT16
 * root area when it is built; otherwise it takes clusters from a chain walk, shared through
 * `chains` or kept in m_own, and appends the `then` sectors once the chain is exhausted.
 * readDirectoryEntries asks `at` for successive indices, reads each sector, and decodes its
 * entries. It passes a callback that re-reads the directory's earlier sectors, so a long name that
 * began before a sector or cluster boundary is still found. subfolderNames runs that same reading
 * with a visitor that keeps one name per first cluster.
 */
#include "FatDirectoryReader.h"

#include <algorithm>
#include <cstdint>

#include "ClusterChain.h"

namespace dravel::fat {

namespace {

// Continue reads the next sector; DirectoryEnded ends the reading with true; Stopped ends it with
// false.
enum class SectorEnd { Continue, DirectoryEnded, Stopped };

SectorEnd readSectorEntries(ByteView sector, const FatVolume& volume, EndMarkerRule rule,
                            const PreviousSector& previous, std::stop_token populationStop,
                            const EntryVisitor& visit) {
  for (std::size_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    if (populationStop.stop_requested()) return SectorEnd::Stopped;
    // The offset stays a multiple of kEntrySize below kSectorSize, so the view holds a whole entry
    // and decodeEntry always yields a value.
    const auto entry = decodeEntry(*sector.sub(offset, kEntrySize), volume.fat32, volume.oemCodePage);
    // Under EndsSector only the rest of this sector is skipped; the caller still reads the next
    // sector.
    if (entry->kind == EntryKind::End) {
      return rule == EndMarkerRule::EndsDirectory ? SectorEnd::DirectoryEnded : SectorEnd::Continue;
    }
    if (entry->kind != EntryKind::Directory && entry->kind != EntryKind::File) continue;
    // This cheaper check comes before the long-name walk, so a rejected alias never causes earlier
    // sectors to be read.
    if (!entry->shortName.acceptedBesideLongName) continue;
    const std::string longName = longNameBefore(sector, offset, previous);
    // The stricter `accepted` check matters only when no long name stands beside the entry.
    if (longName.empty() && !entry->shortName.accepted) continue;
    visit(*entry, displayName(longName, entry->shortName));
  }
  return SectorEnd::Continue;
}

}  // namespace

DirectorySectors::DirectorySectors(const FatVolume& volume, storage::SectorSource& source, std::uint64_t folderId,
                                   std::stop_token populationStop, DirectoryChains* chains)
    : m_volume(&volume),
      m_source(&source),
      m_first(folderId == 0 ? volume.rootCluster() : folderId),
      m_stop(std::move(populationStop)),
      m_chains(chains) {
  // Only the FAT16 root is filled here; every other directory starts incomplete and grows from
  // m_first on demand.
  if (folderId != 0 || volume.fat32) return;
  // The FAT16 root area.
  const std::uint64_t start = volume.record.rootStartSec;
  // This is bounded by both the volume's end and the root size: with rootStartSec 100, rootSec 32
  // and endSector 120, only sectors 100 to 119 are listed.
  for (std::uint64_t s = start; s < volume.endSector && s - start < volume.record.rootSec; ++s) m_sectors.push_back(s);
  m_complete = true;
}

// Follows the chain further, at least `wanted` clusters far (in all), and
// adds the sectors of the clusters it found. False when it found none.
bool DirectorySectors::grow(std::uint64_t wanted) {
  DirectoryChains& chains = m_chains != nullptr ? *m_chains : m_own;
  const WalkedChain& walked = chains.follow(*m_volume, *m_source, m_first, wanted, m_stop);
  const std::uint64_t spc = m_volume->record.spc;
  const std::uint64_t before = m_clustersTaken;
  // A longer walk repeats the shorter one and may lengthen its last run.
  const std::uint64_t end = std::min(walked.clusters, wanted);
  while (m_clustersTaken < end && m_run < walked.runs.size()) {
    const ClusterRun& run = walked.runs[m_run];
    if (m_inRun >= run.count) {
      ++m_run;
      m_inRun = 0;
      continue;
    }
    // A chain's clusters begin inside the volume; a last cluster may run past its end.
    if (const auto first = m_volume->clusterSector(run.first + m_inRun)) {
      for (std::uint64_t s = *first; s < m_volume->endSector && s - *first < spc; ++s) m_sectors.push_back(s);
    }
    ++m_inRun;
    ++m_clustersTaken;
  }
  if (walked.complete && m_clustersTaken >= walked.clusters) m_complete = true;
  // Returning false makes the caller mark the list complete.
  return m_clustersTaken > before;
}

std::optional<std::uint64_t> DirectorySectors::at(std::size_t index) {
  while (index >= m_sectors.size() && !m_complete) {
    // At least twice as far as taken so far: a chain read to its end is
    // walked a few times at most.
    if (!grow(std::max<std::uint64_t>(m_clustersTaken + 1, 2 * m_clustersTaken))) m_complete = true;
  }
  // This is reached only once the chain is exhausted, so the `then` sectors always follow the
  // chain's own sectors, and they are appended only once.
  if (index >= m_sectors.size() && !m_after.empty()) {
    m_sectors.insert(m_sectors.end(), m_after.begin(), m_after.end());
    m_after.clear();
  }
  if (index >= m_sectors.size()) return std::nullopt;
  return m_sectors[index];
}

std::vector<std::uint64_t> DirectorySectors::all() {
  while (!m_complete) {
    if (!grow(UINT64_MAX)) m_complete = true;
  }
  // Past every sector: what follows the chain is added.
  (void)at(SIZE_MAX);
  return m_sectors;
}

std::vector<ClusterRun> directoryChain(const FatVolume& volume, storage::SectorSource& source,
                                       std::uint64_t folderId, std::stop_token populationStop,
                                       DirectoryChains* chains) {
  if (folderId == 0 && !volume.fat32) return {};
  DirectoryChains own;
  DirectoryChains& walks = chains != nullptr ? *chains : own;
  // UINT64_MAX asks the walk for as much as it will follow.
  return walks.follow(volume, source, folderId == 0 ? volume.rootCluster() : folderId, UINT64_MAX,
                      std::move(populationStop)).runs;
}

std::vector<std::uint64_t> directorySectors(const FatVolume& volume, storage::SectorSource& source,
                                            std::uint64_t folderId, std::stop_token populationStop) {
  return DirectorySectors(volume, source, folderId, std::move(populationStop)).all();
}

bool readDirectoryEntries(storage::SectorSource& source, DirectorySectors& sectors, const FatVolume& volume,
                          EndMarkerRule rule, std::stop_token populationStop, const EntryVisitor& visit) {
  for (std::size_t i = 0;; ++i) {
    const auto sector = sectors.at(i);
    if (!sector) return true;
    const auto buffer = storage::readSector(source, *sector);
    // An unreadable sector ends the reading, yet counts as a normal end (true).
    if (!buffer) return true;
    // A long name that began in an earlier sector of this directory: the
    // directory's own earlier sectors, which after a cluster boundary are
    // not the sectors just before on the disk.
    const PreviousSector previous = [&](std::size_t stepsBack) -> std::optional<SectorBuffer> {
      // A walk back past the directory's first sector finds nothing. Any index below i is already
      // listed, so `at` grows nothing here.
      if (stepsBack > i) return std::nullopt;
      const auto earlier = sectors.at(i - stepsBack);
      return earlier ? storage::readSector(source, *earlier) : std::nullopt;
    };
    switch (readSectorEntries(ByteView(*buffer), volume, rule, previous, populationStop, visit)) {
      case SectorEnd::Continue: break;
      case SectorEnd::DirectoryEnded: return true;
      case SectorEnd::Stopped: return false;
    }
  }
}

bool readDirectoryEntries(storage::SectorSource& source, const std::vector<std::uint64_t>& sectors,
                          const FatVolume& volume, EndMarkerRule rule, std::stop_token populationStop,
                          const EntryVisitor& visit) {
  // This instance is complete from the start, so no chain is walked.
  DirectorySectors fixed(sectors);
  return readDirectoryEntries(source, fixed, volume, rule, std::move(populationStop), visit);
}

std::unordered_map<std::uint32_t, FolderName> subfolderNames(storage::SectorSource& source, DirectorySectors& sectors,
                                                             const FatVolume& volume, EndMarkerRule rule,
                                                             std::stop_token populationStop) {
  std::unordered_map<std::uint32_t, FolderName> names;
  readDirectoryEntries(source, sectors, volume, rule, populationStop,
                       [&names](const DirectoryEntry& entry, const std::string& name) {
                         if (entry.kind != EntryKind::Directory || name.empty()) return;
                         const auto [it, added] = names.try_emplace(entry.firstCluster, FolderName{name, entry.deleted});
                         // The existing name is replaced when it is deleted or the new entry is
                         // live. For example, a deleted entry followed by a live one for cluster 7
                         // keeps the live name, while a live entry followed by a deleted one keeps
                         // the first.
                         if (!added && (it->second.deleted || !entry.deleted)) it->second = FolderName{name, entry.deleted};
                       });
  return names;
}

std::unordered_map<std::uint32_t, FolderName> subfolderNames(storage::SectorSource& source,
                                                             const std::vector<std::uint64_t>& sectors,
                                                             const FatVolume& volume, EndMarkerRule rule,
                                                             std::stop_token populationStop) {
  DirectorySectors fixed(sectors);
  return subfolderNames(source, fixed, volume, rule, std::move(populationStop));
}

}  // namespace dravel::fat
