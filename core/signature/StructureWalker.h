#pragma once
// The shared mechanics of the format walkers: ask for a few bytes at a
// position of the stream (skipping what lies before it), or hand every byte
// from a position on to a scan. The walkers are then written as if the
// whole file were at hand, one structure at a time.

#include <array>
#include <cstdint>
#include <span>

#include "EndFinder.h"

namespace dravel::signature {

class StructureWalker : public EndFinder {
 public:
  void feed(std::span<const std::byte> bytes) final;

 protected:
  static constexpr std::size_t kMaxGather = 32;

  // The `count` (at most kMaxGather) bytes at stream position `at` (not
  // before the current position) go to onBytes once they are all fed.
  void expect(std::uint64_t at, std::size_t count);
  // Every byte from `at` on goes to scan until it asks for something else.
  void scanFrom(std::uint64_t at);

  virtual void onBytes(std::uint64_t at, std::span<const std::uint8_t> bytes) = 0;
  // Examines `bytes`, which begin at stream position `position`; returns how
  // many it consumed (all of them unless it called expect or ended the walk).
  virtual std::size_t scan(std::span<const std::byte> bytes, std::uint64_t position);

  [[nodiscard]] std::uint64_t position() const { return m_position; }

  static std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
  }
  static std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at];
  }
  static std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
  }
  static std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at + 1] << 8 | b[at]);
  }

 private:
  enum class Mode : std::uint8_t { Gather, Scan };
  Mode m_mode = Mode::Gather;
  std::uint64_t m_position = 0;  // stream position of the next byte fed
  std::uint64_t m_at = 0;        // where the wanted bytes (or the scan) begin
  std::size_t m_need = 0;
  std::size_t m_have = 0;
  std::array<std::uint8_t, kMaxGather> m_buffer{};
};

}  // namespace dravel::signature
