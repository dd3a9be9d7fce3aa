// ZIP (and the document formats that are ZIPs): the end of central
// directory record whose offsets agree with where it lies, which is the
// outer archive's own (an archive stored inside another has offsets of its
// own start), plus its comment.

#include <cstring>

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::uint8_t kEndSignature[4] = {'P', 'K', 5, 6};
constexpr std::size_t kEndRecord = 22;

class ZipEnd final : public StructureWalker {
 public:
  ZipEnd() { expect(0, 4); }

 private:
  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    if (at == 0) {
      if (b[0] != 'P' || b[1] != 'K' || b[2] != 3 || b[3] != 4) return markBroken();
      return scanFrom(4);
    }
    // The record after its signature, which began 4 bytes before `at`.
    const std::uint64_t record = at - 4;
    const std::uint64_t directorySize = le32(b, 8);
    const std::uint64_t directoryOffset = le32(b, 12);
    if (directoryOffset + directorySize == record) return finishAt(record + kEndRecord + le16(b, 16));
    scanFrom(at + b.size());
  }

  std::size_t scan(std::span<const std::byte> bytes, std::uint64_t position) override {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (m_matched == 0) {
        const void* next = std::memchr(data + i, 'P', bytes.size() - i);
        if (next == nullptr) return bytes.size();
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - data);
      }
      if (data[i] == kEndSignature[m_matched]) {
        if (++m_matched == sizeof kEndSignature) {
          m_matched = 0;
          expect(position + i + 1, kEndRecord - 4);  // the rest of the record
          return i + 1;
        }
      } else {
        m_matched = data[i] == 'P' ? 1 : 0;
      }
    }
    return bytes.size();
  }

  std::size_t m_matched = 0;
};

}  // namespace

std::unique_ptr<EndFinder> makeZipEnd() { return std::make_unique<ZipEnd>(); }

}  // namespace dravel::signature
