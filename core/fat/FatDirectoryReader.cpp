#include "FatDirectoryReader.h"

#include "ClusterChain.h"

namespace dravel::fat {

namespace {

enum class SectorEnd { Continue, DirectoryEnded, Stopped };

SectorEnd readSectorEntries(ByteView sector, bool fat32, EndMarkerRule rule, const PreviousSector& previous,
                            std::stop_token populationStop, const EntryVisitor& visit) {
  for (std::size_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    if (populationStop.stop_requested()) return SectorEnd::Stopped;
    const auto entry = decodeEntry(*sector.sub(offset, kEntrySize), fat32);
    if (entry->kind == EntryKind::End) {
      return rule == EndMarkerRule::EndsDirectory ? SectorEnd::DirectoryEnded : SectorEnd::Continue;
    }
    if (entry->kind != EntryKind::Directory && entry->kind != EntryKind::File) continue;
    if (!entry->shortName.acceptedBesideLongName) continue;
    const std::string longName = longNameBefore(sector, offset, previous);
    if (longName.empty() && !entry->shortName.accepted) continue;
    visit(*entry, displayName(longName, entry->shortName));
  }
  return SectorEnd::Continue;
}

void appendRange(std::vector<std::uint64_t>& sectors, std::uint64_t from, std::uint64_t count, std::uint64_t end) {
  for (std::uint64_t s = from; s < end && s - from < count; ++s) sectors.push_back(s);
}

}  // namespace

std::vector<std::uint64_t> directorySectors(const FatVolume& volume, storage::SectorSource& source,
                                            std::uint64_t folderId, std::stop_token populationStop,
                                            DirectoryChains* chains) {
  std::vector<std::uint64_t> sectors;
  if (folderId == 0 && !volume.fat32) {
    appendRange(sectors, volume.record.rootStartSec, volume.record.rootSec, volume.endSector);
    return sectors;
  }
  const std::uint64_t first = folderId == 0 ? volume.rootCluster() : folderId;
  DirectoryChains once;
  const auto runs = (chains != nullptr ? *chains : once).runs(volume, source, first, std::move(populationStop));
  // A run's clusters are consecutive, and so are their sectors.
  for (const ClusterRun& run : runs) {
    if (const auto start = volume.clusterSector(run.first)) {
      appendRange(sectors, *start, run.count * volume.record.spc, volume.endSector);
    }
  }
  return sectors;
}

bool readDirectoryEntries(storage::SectorSource& source, const std::vector<std::uint64_t>& sectors, bool fat32,
                          EndMarkerRule rule, std::stop_token populationStop, const EntryVisitor& visit) {
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const auto buffer = storage::readSector(source, sectors[i]);
    if (!buffer) return true;
    // A long name that began in an earlier sector of this directory: the
    // directory's own earlier sectors, which after a cluster boundary are
    // not the sectors just before on the disk.
    const PreviousSector previous = [&](std::size_t stepsBack) -> std::optional<SectorBuffer> {
      if (stepsBack > i) return std::nullopt;
      return storage::readSector(source, sectors[i - stepsBack]);
    };
    switch (readSectorEntries(ByteView(*buffer), fat32, rule, previous, populationStop, visit)) {
      case SectorEnd::Continue: break;
      case SectorEnd::DirectoryEnded: return true;
      case SectorEnd::Stopped: return false;
    }
  }
  return true;
}

std::unordered_map<std::uint32_t, FolderName> subfolderNames(storage::SectorSource& source,
                                                             const std::vector<std::uint64_t>& sectors, bool fat32,
                                                             EndMarkerRule rule,
                                                             std::stop_token populationStop) {
  std::unordered_map<std::uint32_t, FolderName> names;
  readDirectoryEntries(source, sectors, fat32, rule, populationStop,
                       [&names](const DirectoryEntry& entry, const std::string& name) {
                         if (entry.kind != EntryKind::Directory || name.empty()) return;
                         const auto [it, added] = names.try_emplace(entry.firstCluster, FolderName{name, entry.deleted});
                         if (!added && (it->second.deleted || !entry.deleted)) it->second = FolderName{name, entry.deleted};
                       });
  return names;
}

}  // namespace dravel::fat
