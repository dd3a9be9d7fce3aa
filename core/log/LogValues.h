#pragma once
// The value encodings of a recovery log: little-endian integers, the
// archive string (a UTF-16 mark, a length in one of three forms, the code
// units) and UTF-16LE lines ended by CR LF. Text is UTF-8 on our side of
// these functions and UTF-16 in the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ByteView.h"

namespace dravel::log {

class LogWriter {
 public:
  void i16(std::uint16_t value) { le(value, 2); }
  void i32(std::uint32_t value) { le(value, 4); }
  void i64(std::uint64_t value) { le(value, 8); }
  // The archive string form; invalid UTF-8 becomes U+FFFD.
  void string(std::string_view utf8);
  // Code units, then CR LF.
  void line(std::string_view utf8);
  // Bytes of a section written by another writer (a sized block).
  void raw(std::string_view bytes) { m_bytes.append(bytes); }

  [[nodiscard]] const std::string& bytes() const { return m_bytes; }
  [[nodiscard]] std::string take() { return std::move(m_bytes); }

 private:
  void le(std::uint64_t value, int size);
  void units(const std::u16string& text);

  std::string m_bytes;
};

// Reads one value at a time from the front of a log's bytes. A read that
// does not find a well-formed value returns nullopt and leaves the offset
// where that value began, so the caller can say where the log stops making
// sense. Nothing is allocated before the bytes it stands for are known to
// be there.
class LogReader {
 public:
  explicit LogReader(ByteView bytes) : m_bytes(bytes) {}

  [[nodiscard]] std::optional<std::uint16_t> i16();
  [[nodiscard]] std::optional<std::uint32_t> i32();
  [[nodiscard]] std::optional<std::uint64_t> i64();
  [[nodiscard]] std::optional<std::string> string();
  // The code units up to LF; a CR before it is dropped. A line the file
  // ends in without LF is not a line.
  [[nodiscard]] std::optional<std::string> line();

  [[nodiscard]] std::size_t offset() const { return m_offset; }
  [[nodiscard]] std::size_t remaining() const { return m_bytes.size() - m_offset; }
  [[nodiscard]] bool atEnd() const { return m_offset == m_bytes.size(); }
  [[nodiscard]] ByteView rest() const { return *m_bytes.sub(m_offset, remaining()); }
  void skip(std::size_t bytes) { m_offset += std::min(bytes, remaining()); }

 private:
  [[nodiscard]] std::optional<std::size_t> stringLength(std::size_t& at) const;

  ByteView m_bytes;
  std::size_t m_offset = 0;
};

// UTF-8 to UTF-16 code units; invalid sequences become U+FFFD.
[[nodiscard]] std::u16string toUtf16(std::string_view utf8);

}  // namespace dravel::log
