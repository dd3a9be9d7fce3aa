#pragma once
// The NTFS side of a Deep Search: every sector of the range that begins a
// 1024-byte MFT record is handed to the Basic Search's record handling as
// it is found; after the scan the volume's geometry is inferred from the
// records and the waiting folders are attached.

#include <optional>
#include <vector>

#include "DeepSearch.h"
#include "NtfsGeometryInference.h"
#include "basic/NtfsSearch.h"

namespace dravel::deep {

// How the geometry of the result was obtained.
enum class NtfsGeometrySource { Inferred, Assumed };

class DeepNtfsSearch final : public basic::NtfsSearch {
 public:
  DeepNtfsSearch(const DeepInput& input, basic::SourceFactory sources)
      : NtfsSearch(input.scan, std::move(sources)), m_fallbackBase(input.fallbackBase),
        m_fallbackSpc(input.fallbackSpc) {}

  // Read after run().
  [[nodiscard]] NtfsGeometrySource geometrySource() const { return m_geometrySource; }
  // A loaded result: how its geometry was obtained when it was scanned.
  void restoreGeometrySource(NtfsGeometrySource source) { m_geometrySource = source; }

  // Fixes up and hands on the record that begins at `sector`, its first
  // 1024 bytes in `bytes` (shorter when the record runs past what was read).
  void takeCandidate(std::uint64_t sector, ByteView bytes, storage::SectorSource& source);

 protected:
  basic::ScanOutcome scanAndBuild(ScanContext& context, basic::ScanProgress& progress) override;

 private:
  [[nodiscard]] basic::NtfsGeometry assumedGeometry(std::uint64_t endSector) const;
  [[nodiscard]] basic::NtfsGeometry inferredGeometry(const NtfsInferred& inferred, std::uint64_t endSector) const;

  // A record whose attribute list names extension records, kept until the
  // scan has found the MFT through which they are read.
  struct Deferred {
    std::uint64_t number;
    std::uint64_t sector;
    ntfs::MftRecordBuffer record;
  };

  std::vector<Deferred> m_deferred;
  std::uint64_t m_recordsTaken = 0;
  std::uint64_t m_fallbackBase;
  std::uint32_t m_fallbackSpc;
  NtfsSightings m_sightings;
  NtfsGeometrySource m_geometrySource = NtfsGeometrySource::Assumed;
};

}  // namespace dravel::deep
