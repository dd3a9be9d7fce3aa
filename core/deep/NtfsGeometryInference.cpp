#include "NtfsGeometryInference.h"

#include <algorithm>
#include <bit>

namespace dravel::deep {

namespace {

// Non-resident attribute header fields.
constexpr std::size_t kStartingVcnOffset = 0x10;
constexpr std::size_t kLastVcnOffset = 0x18;
constexpr std::size_t kAllocatedSizeOffset = 0x28;
// Clusters up to 2 MiB.
constexpr std::uint32_t kMaxNtfsSpc = 4096;
// Records 1 to 15 follow record 0 in the MFT; a mirror holds only a few.
constexpr std::uint32_t kRecordsToCompare = 15;
// Copies of records 0 and 1 kept: a volume has two of each, a disk a few
// volumes; the inference compares every pair, so a hostile medium full of
// them must not make it quadratic in the medium's size.
constexpr std::size_t kMaxSightings = 64;

std::optional<ondisk::Attribute> unnamedData(ByteView record) {
  for (const auto& attr : ondisk::recordAttributes(record)) {
    if (attr.type == ondisk::kAttrData && attr.nonResident && attr.nameLength == 0) return attr;
  }
  return std::nullopt;
}

bool usableSpc(std::uint64_t spc) { return spc != 0 && spc <= kMaxNtfsSpc && std::has_single_bit(spc); }

// Bytes per cluster from the stream's allocated size and its cluster count.
std::uint32_t spcFromSizes(ByteView attribute) {
  const auto first = attribute.u64le(kStartingVcnOffset);
  const auto last = attribute.u64le(kLastVcnOffset);
  const auto allocated = attribute.u64le(kAllocatedSizeOffset);
  if (!first || !last || !allocated || *first != 0 || *last == UINT64_MAX) return 0;
  const std::uint64_t clusters = *last + 1;
  if (*allocated % clusters != 0) return 0;
  const std::uint64_t bytes = *allocated / clusters;
  if (bytes % 512 != 0 || !usableSpc(bytes / 512)) return 0;
  return static_cast<std::uint32_t>(bytes / 512);
}

std::optional<std::int64_t> firstClusterOf(const std::vector<ondisk::DataRun>& runs) {
  if (runs.empty() || !runs.front().startCluster || *runs.front().startCluster < 0) return std::nullopt;
  return runs.front().startCluster;
}

}  // namespace

void NtfsSightings::note(std::uint64_t sector, std::uint32_t number, ByteView record) {
  m_numbers.emplace_back(sector, number);
  if (number > 1) return;
  if ((number == 0 ? m_mftCopies.size() : m_mirrorClusters.size()) >= kMaxSightings) return;
  const auto data = unnamedData(record);
  if (!data) return;
  auto runs = ondisk::attributeDataRuns(data->whole);
  const auto first = firstClusterOf(runs);
  if (!first) return;
  if (number == 0) {
    m_mftCopies.push_back({sector, *first, spcFromSizes(data->whole), std::move(runs)});
  } else {
    m_mirrorClusters.push_back(*first);
  }
}

std::uint32_t NtfsSightings::followingRecords(std::uint64_t sector) const {
  std::uint32_t count = 0;
  for (std::uint32_t k = 1; k <= kRecordsToCompare; ++k) {
    const std::pair<std::uint64_t, std::uint32_t> wanted(sector + 2 * std::uint64_t{k}, k);
    if (std::binary_search(m_numbers.begin(), m_numbers.end(), wanted)) ++count;
  }
  return count;
}

// A copy of record 0 where the mirror's first cluster lies.
std::optional<std::uint64_t> NtfsSightings::mirrorAt(std::uint64_t base, std::uint32_t spc) const {
  for (const std::int64_t cluster : m_mirrorClusters) {
    const std::uint64_t sector = base + static_cast<std::uint64_t>(cluster) * spc;
    for (const auto& copy : m_mftCopies) {
      if (copy.sector == sector) return sector;
    }
  }
  return std::nullopt;
}

std::optional<NtfsInferred> NtfsSightings::infer() const {
  std::optional<NtfsInferred> best;
  std::uint32_t bestScore = 0;
  for (const MftCopy& copy : m_mftCopies) {
    // Cluster sizes this copy could be the MFT's own with: its sizes' word,
    // and what every other copy and a mirror cluster give together.
    std::vector<std::uint32_t> sizes;
    if (copy.spcFromSize != 0) sizes.push_back(copy.spcFromSize);
    for (const MftCopy& other : m_mftCopies) {
      for (const std::int64_t mirror : m_mirrorClusters) {
        const std::int64_t clusters = mirror - copy.firstCluster;
        const auto sectors = static_cast<std::int64_t>(other.sector) - static_cast<std::int64_t>(copy.sector);
        if (clusters == 0 || sectors % clusters != 0 || sectors / clusters <= 0) continue;
        if (usableSpc(static_cast<std::uint64_t>(sectors / clusters)))
          sizes.push_back(static_cast<std::uint32_t>(sectors / clusters));
      }
    }
    for (const std::uint32_t spc : sizes) {
      const auto offset = static_cast<std::uint64_t>(copy.firstCluster) * spc;
      if (offset > copy.sector) continue;
      const std::uint64_t base = copy.sector - offset;
      const auto mirror = mirrorAt(base, spc);
      // The records after it in order decide; a mirror where record 1 puts
      // it confirms.
      const std::uint32_t score = 1 + followingRecords(copy.sector) + (mirror ? kRecordsToCompare + 1 : 0);
      if (score > bestScore) {
        bestScore = score;
        best = NtfsInferred{base, spc, copy.sector, copy.runs, mirror};
      }
    }
  }
  return best;
}

}  // namespace dravel::deep
