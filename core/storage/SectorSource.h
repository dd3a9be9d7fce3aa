#pragma once
// Where an engine's sectors come from: a device path through the sector
// reader, or bytes in memory (tests and fuzzers feed engines this way).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BlockReader.h"
#include "ondisk/Sector.h"

namespace dravel::storage {

// How a read ended: 0, or the errno it failed with (EIO for a bad sector,
// ENODEV or ENXIO for a device that went away, EINVAL for a request that
// cannot be made). True when the read succeeded.
struct ReadStatus {
  int error = 0;
  [[nodiscard]] bool ok() const { return error == 0; }
  explicit operator bool() const { return ok(); }
};

class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Same contract as readSectors: fails when the first sector lies at or
  // past the end, zeros past the end otherwise.
  [[nodiscard]] virtual ReadStatus read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) = 0;
  // After a failed read: whether the medium is still there (a pulled stick
  // fails every read from then on, and a scan must say so rather than find
  // nothing). Sources that cannot go away say yes.
  [[nodiscard]] virtual bool present() { return true; }
  // Sectors of the medium, when known (reads stop there); 0 when unknown.
  [[nodiscard]] virtual std::uint64_t sectorCount() const { return 0; }
};

// One sector, or nullopt when it cannot be read.
[[nodiscard]] std::optional<SectorBuffer> readSector(SectorSource& source, std::uint64_t sector);

// True for the errors a read gives once the device is gone.
[[nodiscard]] bool isDeviceGoneError(int error);

class DeviceSectorSource final : public SectorSource {
 public:
  explicit DeviceSectorSource(std::string devicePath) : m_path(std::move(devicePath)) {}
  [[nodiscard]] ReadStatus read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) override;
  [[nodiscard]] const std::string& devicePath() const { return m_path; }

 private:
  std::string m_path;
};

// One read-only descriptor kept open for a whole scan or listing: engines
// that read thousands of times do not pay an open per read.
class OpenDeviceSource final : public SectorSource {
 public:
  // nullopt when the path is unknown or the device does not open.
  static std::optional<OpenDeviceSource> open(const std::string& devicePath);
  [[nodiscard]] ReadStatus read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) override;
  [[nodiscard]] bool present() override;
  [[nodiscard]] std::uint64_t sectorCount() const override { return m_reader.sectorCount(); }

 private:
  explicit OpenDeviceSource(BlockReader reader) : m_reader(std::move(reader)) {}
  BlockReader m_reader;
};

class MemorySectorSource final : public SectorSource {
 public:
  explicit MemorySectorSource(std::vector<std::byte> bytes) : m_bytes(std::move(bytes)) {}
  [[nodiscard]] ReadStatus read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) override;
  [[nodiscard]] std::uint64_t sectorCount() const override { return (m_bytes.size() + kSectorSize - 1) / kSectorSize; }
  [[nodiscard]] std::vector<std::byte>& bytes() { return m_bytes; }

 private:
  std::vector<std::byte> m_bytes;
};

// A disk of `sectors` sectors that are zero unless written: a 150 MiB test
// disk or a hostile fuzzer disk costs only the sectors it holds.
class SparseSectorSource final : public SectorSource {
 public:
  explicit SparseSectorSource(std::uint64_t sectors) : m_sectors(sectors) {}
  // Copies `bytes` from sector `first` on (a partial last sector is padded
  // with zeros); bytes past the disk's end are dropped.
  void write(std::uint64_t first, std::span<const std::byte> bytes);
  [[nodiscard]] ReadStatus read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) override;
  [[nodiscard]] std::uint64_t sectorCount() const override { return m_sectors; }
  [[nodiscard]] std::size_t storedSectors() const { return m_data.size(); }

 private:
  std::uint64_t m_sectors;
  std::map<std::uint64_t, SectorBuffer> m_data;
};

}  // namespace dravel::storage
