#pragma once
// NTFS results: one pass over every record of the master file table in the
// order it lies on the disk, deleted records included. Folders go into the
// tree as soon as their parent is there, or wait in the folder table until
// the pass ends; files wait in the NTFS file table until their folder is
// listed, when their names and sizes are completed.
//
// The record handling takes a geometry found anywhere (the boot sector, or
// inferred from records a Deep Search found) and records found anywhere:
// Basic Search feeds it the MFT's records in order, a Deep Search every
// record it recognises.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "BasicSearch.h"
#include "FatSearch.h"
#include "ntfs/NtfsContent.h"
#include "ntfs/NtfsRecords.h"
#include "ondisk/MftExtents.h"
#include "partitions/PartitionRecord.h"
#include "results/FolderTable.h"
#include "results/NtfsFileTable.h"

namespace dravel::basic {

// What reading an NTFS volume's records and files needs: cluster size and
// the volume's first sector (record.spc, record.cluster0Start), where its
// MFT lies, and the MFT's extents (empty when unknown).
struct NtfsGeometry {
  partitions::PartitionRecord record;
  ondisk::MftLayout mft;
  std::uint64_t endSector = 0;  // one past the volume's last sector
};

// The geometry of the NTFS volume of `range` from its boot sector (or the
// backup) and its MFT's record 0 (or the mirror's).
[[nodiscard]] Expected<NtfsGeometry, GeometryFailure> findNtfsGeometry(storage::SectorSource& source,
                                                                        storage::SectorRange range);

class NtfsSearch : public BasicSearch {
 public:
  NtfsSearch(ScanInput input, SourceFactory sources) : BasicSearch(std::move(input), std::move(sources)) {}

  [[nodiscard]] std::uint64_t rootId() const override { return results::kNtfsRootId; }

  // What saving a file needs after the scan: the geometry and the MFT's
  // extents. Read them once run() has returned.
  [[nodiscard]] const partitions::PartitionRecord& partition() const { return m_geometry.record; }
  [[nodiscard]] const ondisk::MftLayout& mft() const { return m_geometry.mft; }
  [[nodiscard]] const NtfsGeometry& geometry() const { return m_geometry; }
  // The file rows as the listings have completed them so far.
  [[nodiscard]] const results::NtfsFileTable& files() const { return m_files; }

  // A result loaded instead of scanned (files already under the folders
  // they are listed in). Call before the result is shared with another
  // thread.
  void restore(NtfsGeometry geometry, results::ResultTree tree, results::NtfsFileTable files);

 protected:
  ScanOutcome scanAndBuild(ScanContext& context, ScanProgress& progress) override;
  void nameChildren(results::NodeId /*node*/, std::stop_token /*populationStop*/,
                    ListingSink* /*sink*/) override {}  // NTFS names are final when found
  void listFiles(results::NodeId node, std::stop_token populationStop, ListingSink& sink) override;
  results::WriteResult writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                 const results::WriteControl& control) override;
  [[nodiscard]] results::Timestamp folderTime(const results::FolderRecord& record) const override;

  // Starts an empty result (Root only) on this geometry.
  void begin(NtfsGeometry geometry);
  // The geometry listings and contents use from now on, keeping what was
  // found (a Deep Search learns it from the records themselves).
  void setGeometry(NtfsGeometry geometry) { m_geometry = std::move(geometry); }
  // One record (read at `sector`, record number `index`), fixed up: a
  // folder goes into the tree or waits, a file into the file table.
  void takeRecord(std::uint64_t index, std::uint64_t sector, ntfs::MftRecordBuffer& record,
                  storage::SectorSource& source);
  // After the records: the waiting folders are attached, the rest go under
  // the orphan folder.
  void attachFolders(ScanProgress& progress);

 private:
  // NtfsSearch.cpp
  bool completeRow(results::NtfsFileRow& row, storage::SectorSource* source);

  void placeOrphanFiles();
  [[nodiscard]] ntfs::NtfsVolumeBounds volumeBounds() const;

  // NtfsMftPass.cpp
  ScanEnd recordPass(storage::SectorSource& source, ScanContext& context, ScanProgress& progress);
  void takeFolder(std::uint64_t index, std::uint64_t sector, const ondisk::FileName& name, bool inUse);
  [[nodiscard]] std::optional<results::NodeId> parentNode(std::uint64_t parent) const;
  // Whether a name made under `parent` with `sequence` belongs to the folder
  // whose record `parent` is now (false when the record was reused since).
  [[nodiscard]] bool parentFits(std::uint64_t parent, std::uint16_t sequence) const;
  void ensureOrphanFolder();

  // Every folder record seen: its sequence number and whether it is in use.
  struct FolderState {
    std::uint16_t sequence = 0;
    bool inUse = false;
  };
  std::unordered_map<std::uint64_t, FolderState> m_folderRecords;

  NtfsGeometry m_geometry;
  results::NtfsFileTable m_files;
  results::FolderTable m_folders;
  results::NodeId m_root = results::kNoNode;
  std::optional<results::NodeId> m_orphanNode;
  std::optional<results::NodeId> m_lastInserted;
};

[[nodiscard]] std::unique_ptr<BasicSearch> makeNtfsSearch(const ScanInput& input, SourceFactory sources);

}  // namespace dravel::basic
