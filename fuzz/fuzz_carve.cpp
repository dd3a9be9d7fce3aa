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


const RecordList& records() {
  static const RecordList list = [] {
    RecordList l;
    l.append(signatureRecord(".JPG", {0xFF, 0xD8, 0xFF}, 300000));
    l.append(signatureRecord(".PNG", {0x89, 'P', 'N', 'G'}, 100000));
    l.append(signatureRecord(".GIF", {'G', 'I', 'F', '8'}, 70000));
    l.append(signatureRecord(".BMP", {'B', 'M'}, 600000));
    l.append(signatureRecord(".ZIP", {'P', 'K', 3, 4}, 90000));
    l.append(signatureRecord(".PDF", {'%', 'P', 'D', 'F'}, 50000));
    l.append(signatureRecord(".WAV", {'R', 'I', 'F', 'F'}, 40000));
    l.append(signatureRecord(".MP4", {'f', 't', 'y', 'p'}, 400000, 5));
    l.append(signatureRecord(".MOV", {'m', 'o', 'o', 'v'}, 400000, 513));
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
