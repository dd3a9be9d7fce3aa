#pragma once
// CRC-32 as GPT headers and entry arrays carry it (the reflected polynomial
// 0xEDB88320, all ones in and out, as zlib computes it).

#include <cstdint>
#include <span>

namespace dravel {

// The CRC of `bytes`, continuing from `crc` (the value returned for the
// bytes before), so that a long run can be fed in pieces.
[[nodiscard]] std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);

}  // namespace dravel
