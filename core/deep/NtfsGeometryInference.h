#pragma once
// Where an NTFS volume begins and how large its clusters are, worked out
// from MFT records found anywhere in a range, without its boot sector.
//
// The $MFT's record 0 says at which cluster the MFT begins (its first data
// run, L0) and how many bytes its clusters hold (allocated size ÷ cluster
// count). The copy of record 0 at the MFT's own start lies at sector
// base + L0 × SPC, so one sighting gives the base once SPC is known. Two
// sightings (the MFT's and its mirror's copy, the mirror placed at cluster
// L1 by record 1) give both: SPC = (P1 − P0) ÷ (L1 − L0). The MFT's own copy
// is told from the mirror's by the records that follow it in order.

#include <cstdint>
#include <optional>
#include <vector>

#include "ondisk/DataRuns.h"
#include "ondisk/MftRecord.h"

namespace dravel::deep {

struct NtfsInferred {
  std::uint64_t base = 0;  // the volume's first sector: cluster c begins at base + c × spc
  std::uint32_t spc = 0;
  std::uint64_t mftSector = 0;
  std::vector<ondisk::DataRun> mftRuns;  // record 0's unnamed data runs
  std::optional<std::uint64_t> mirrorSector;
};

// Collects what the inference needs while the records go by: every
// record's number by sector, and the data runs records 0 and 1 give.
class NtfsSightings {
 public:
  // `sector` ascending; `record` fixed up.
  void note(std::uint64_t sector, std::uint32_t number, ByteView record);
  [[nodiscard]] std::optional<NtfsInferred> infer() const;

 private:
  struct MftCopy {
    std::uint64_t sector = 0;
    std::int64_t firstCluster = 0;
    std::uint32_t spcFromSize = 0;  // 0 when the sizes do not give one
    std::vector<ondisk::DataRun> runs;
  };
  [[nodiscard]] std::uint32_t followingRecords(std::uint64_t sector) const;
  [[nodiscard]] std::optional<std::uint64_t> mirrorAt(std::uint64_t base, std::uint32_t spc) const;

  std::vector<std::pair<std::uint64_t, std::uint32_t>> m_numbers;  // (sector, record number), ascending
  std::vector<MftCopy> m_mftCopies;
  std::vector<std::int64_t> m_mirrorClusters;  // record 1's first cluster, each sighting
};

}  // namespace dravel::deep
