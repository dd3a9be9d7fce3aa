#include "SectorSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "SectorReader.h"
#include "ondisk/Sector.h"
#include "platform/DeviceHandle.h"

namespace dravel::storage {

namespace {

// Fills [from, bytes) of the buffer with zeros: past the end of the medium
// nothing is the medium's, so it must not look like data of an earlier read.
void zeroTail(std::span<std::byte> buffer, std::size_t from, std::size_t bytes) {
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.begin() + static_cast<std::ptrdiff_t>(bytes),
            std::byte{0});
}

// The request's length in bytes, or nullopt when it does not fit the buffer.
std::optional<std::size_t> requestBytes(std::uint32_t count, std::span<std::byte> buffer) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * kSectorSize;
  if (buffer.size() < bytes) return std::nullopt;
  return static_cast<std::size_t>(bytes);
}

}  // namespace

std::optional<SectorBuffer> readSector(SectorSource& source, std::uint64_t sector) {
  SectorBuffer buffer{};
  if (!source.read(sector, 1, buffer)) return std::nullopt;
  return buffer;
}

bool isDeviceGoneError(int error) { return error == ENODEV || error == ENXIO || error == ENOMEDIUM; }

ReadStatus DeviceSectorSource::read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) {
  if (readSectors(SectorReadRequest{m_path, firstSector, count, buffer})) return {};
  return {EIO};
}

std::optional<OpenDeviceSource> OpenDeviceSource::open(const std::string& devicePath) {
  auto reader = BlockReader::open(devicePath);
  if (!reader) return std::nullopt;
  return OpenDeviceSource(std::move(*reader));
}

ReadStatus OpenDeviceSource::read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) {
  const auto bytes = requestBytes(count, buffer);
  if (!bytes) return {EINVAL};
  if (*bytes == 0) return {};
  const auto r = m_reader.read(firstSector, buffer.first(*bytes));
  if (r.error != 0) return {r.error};
  if (r.bytes == 0) return {ENXIO};  // at or past the end
  zeroTail(buffer, r.bytes, *bytes);
  return {};
}

bool OpenDeviceSource::present() {
  // The path must still name a device that opens: a pulled stick's node is
  // gone, and an image whose file was removed no longer resolves.
  return platform::DeviceHandle::open(m_reader.devicePath()).has_value();
}

ReadStatus MemorySectorSource::read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) {
  const auto bytes = requestBytes(count, buffer);
  if (!bytes) return {EINVAL};
  if (*bytes == 0) return {};
  if (firstSector >= sectorCount()) return {ENXIO};
  const std::uint64_t offset = firstSector * kSectorSize;
  const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(*bytes, m_bytes.size() - offset));
  std::memcpy(buffer.data(), m_bytes.data() + offset, available);
  zeroTail(buffer, available, *bytes);
  return {};
}

void SparseSectorSource::write(std::uint64_t first, std::span<const std::byte> bytes) {
  for (std::size_t done = 0; done < bytes.size() && first < m_sectors; done += kSectorSize, ++first) {
    SectorBuffer& sector = m_data[first];
    const std::size_t n = std::min<std::size_t>(kSectorSize, bytes.size() - done);
    std::memcpy(sector.data(), bytes.data() + done, n);
    std::fill(sector.begin() + static_cast<std::ptrdiff_t>(n), sector.end(), std::byte{0});
  }
}

ReadStatus SparseSectorSource::read(std::uint64_t firstSector, std::uint32_t count, std::span<std::byte> buffer) {
  const auto bytes = requestBytes(count, buffer);
  if (!bytes) return {EINVAL};
  if (*bytes == 0) return {};
  if (firstSector >= m_sectors) return {ENXIO};
  const std::uint64_t inside = std::min<std::uint64_t>(count, m_sectors - firstSector);
  zeroTail(buffer, 0, *bytes);
  for (auto it = m_data.lower_bound(firstSector); it != m_data.end() && it->first - firstSector < inside; ++it) {
    std::memcpy(buffer.data() + (it->first - firstSector) * kSectorSize, it->second.data(), kSectorSize);
  }
  return {};
}

}  // namespace dravel::storage
