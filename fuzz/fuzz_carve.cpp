// Arbitrary bytes as a small disk, carved with records of the common
// formats (each with a structure walker) and small maximum sizes, with and
// without trimming: the engine's block-end accounting, the walkers fed the
// hostile bytes in block-sized pieces, and the files written. A hostile disk
// must give fewer or shorter files, never an out-of-bounds read or a hang.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "signature/CarveEngine.h"
#include "storage/SectorSource.h"

namespace {

using namespace dravel;
using namespace dravel::signature;

FileType1 record(const char* extension, std::vector<std::uint8_t> header, std::int64_t maxSize,
                 std::int32_t offset = 1) {
  FileType1 r;
  r.extension = extension;
  r.maxSize = maxSize;
  r.offset = offset;
  r.headerLength = static_cast<std::int32_t>(header.size());
  std::copy(header.begin(), header.end(), r.header.begin());
  r.firstByte = header[0];
  return r;
}

const RecordList& records() {
  static const RecordList list = [] {
    RecordList l;
    l.append(record(".JPG", {0xFF, 0xD8, 0xFF}, 300000));
    l.append(record(".PNG", {0x89, 'P', 'N', 'G'}, 100000));
    l.append(record(".GIF", {'G', 'I', 'F', '8'}, 70000));
    l.append(record(".BMP", {'B', 'M'}, 600000));
    l.append(record(".ZIP", {'P', 'K', 3, 4}, 90000));
    l.append(record(".PDF", {'%', 'P', 'D', 'F'}, 50000));
    l.append(record(".WAV", {'R', 'I', 'F', 'F'}, 40000));
    l.append(record(".MP4", {'f', 't', 'y', 'p'}, 400000, 5));
    l.append(record(".MOV", {'m', 'o', 'o', 'v'}, 400000, 513));
    return l;
  }();
  return list;
}

class Quiet final : public CarveObserver {
 public:
  void fileCarved(const CarvedFile&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dravel-fuzz-carve-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  storage::MemorySectorSource disk(std::vector<std::byte>(bytes + 1, bytes + size));
  CarveRequest request{borrowedOpener(disk), 0, disk.sectorCount() + 2, folder, {}};
  request.settings.trim = (data[0] & 1) != 0;
  request.settings.naming.perType = (data[0] & 2) == 0;
  Quiet observer;
  ScanContext context;
  (void)carveSearch(request, records(), [] { return records(); }, observer, context);
  return 0;
}
