/*
 * Encodes and decodes the values a recovery log is made of. LogWriter appends little-endian
 * integers, length-prefixed UTF-16 strings and CR LF ended UTF-16 lines to one byte string.
 * LogReader reads the same forms from a ByteView, moving its offset only when a whole value is
 * present. UTF-8 text is turned into UTF-16 by a local decoder that replaces bad input one byte at
 * a time.
 */
#include "LogValues.h"

#include <algorithm>

#include "common/Text.h"

namespace dravel::log {

namespace {

// Every malformed or out-of-range sequence decodes to this one code point.
constexpr char32_t kReplacement = 0xFFFD;

// One code point from the front of `text`; invalid or overlong sequences
// and surrogates give U+FFFD and consume one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
  // Bytes are read as unsigned so the comparisons with 0x80 and the masks behave the same whether
  // char is signed or not.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // The lead's top bits give the count of continuation bytes: 110xxxxx gives 1, 1110xxxx gives 2,
  // 11110xxx gives 3. The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80,
  // so it is replaced.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  // The lead and all its continuation bytes must be inside the text. For a two-byte lead as the
  // last byte, size − at is 1, which is not more than extra (1), so the lead is replaced.
  if (text.size() - at <= static_cast<std::size_t>(extra)) {
    ++at;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    // Only the lead is consumed on failure, so the byte that broke the sequence is decoded again
    // as the start of the next code point.
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Besides overlong forms, this rejects values above U+10FFFF and the surrogate range, which
  // UTF-8 must not encode.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++at;
    return kReplacement;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

constexpr std::uint8_t kLengthEscape = 0xFF;
constexpr std::uint16_t kUnicodeMark = 0xFFFE;
constexpr std::uint16_t kLongLength = 0xFFFF;

}  // namespace

// Reserving the byte count is always enough: each UTF-8 sequence of n bytes yields at most n
// UTF-16 units.
std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t cp = nextCodePoint(utf8, at);
    // Code points above the BMP become a surrogate pair. For U+1F600, cp − 0x10000 is 0xF600;
    // 0xF600 >> 10 is 0x3D, giving D83D, and 0xF600 & 0x3FF is 0x200, giving DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Writes the low `size` bytes of value, least significant first.
void LogWriter::le(std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void LogWriter::units(const std::u16string& text) {
  for (const char16_t unit : text) le(unit, 2);
}

// The string is written as FF, then the mark as the bytes FE FF, then the length. Three units give
// FF FE FF 03. A length of 300 gives FF FE FF FF 2C 01. A length of 0xFFFE or more gives FF FE FF
// FF FF FF and then four bytes. The code units follow.
void LogWriter::string(std::string_view utf8) {
  const std::u16string text = toUtf16(utf8);
  le(kLengthEscape, 1);
  le(kUnicodeMark, 2);
  const std::size_t length = text.size();
  if (length < kLengthEscape) {
    le(length, 1);
  } else if (length < kUnicodeMark) {
    le(kLengthEscape, 1);
    le(length, 2);
  } else {
    le(kLengthEscape, 1);
    le(kLongLength, 2);
    le(length, 4);
  }
  units(text);
}

// Lines carry no length and end at CR LF. Text that itself holds LF would be read back by
// LogReader::line as more than one line.
void LogWriter::line(std::string_view utf8) {
  units(toUtf16(utf8));
  le(u'\r', 2);
  le(u'\n', 2);
}

// The offset moves only when all the value's bytes were present. This is what lets a failed read
// leave the offset at the start of the value.
std::optional<std::uint16_t> LogReader::i16() {
  const auto value = m_bytes.u16le(m_offset);
  if (value) m_offset += 2;
  return value;
}

std::optional<std::uint32_t> LogReader::i32() {
  const auto value = m_bytes.u32le(m_offset);
  if (value) m_offset += 4;
  return value;
}

std::optional<std::uint64_t> LogReader::i64() {
  const auto value = m_bytes.u64le(m_offset);
  if (value) m_offset += 8;
  return value;
}

// The length in code units after the mark; `at` moves past it.
std::optional<std::size_t> LogReader::stringLength(std::size_t& at) const {
  if (m_bytes.u8(at) != kLengthEscape || m_bytes.u16le(at + 1) != kUnicodeMark) return std::nullopt;
  at += 3;
  const auto shortLength = m_bytes.u8(at);
  if (!shortLength) return std::nullopt;
  ++at;
  if (*shortLength != kLengthEscape) return *shortLength;
  const auto middle = m_bytes.u16le(at);
  if (!middle) return std::nullopt;
  at += 2;
  if (*middle != kLongLength) return *middle;
  const auto longLength = m_bytes.u32le(at);
  if (!longLength) return std::nullopt;
  at += 4;
  return *longLength;
}

std::optional<std::string> LogReader::string() {
  std::size_t at = m_offset;
  const auto length = stringLength(at);
  // The length is checked against the bytes there before anything is made
  // from it: a lying length ends the read, it never sizes a buffer.
  if (!length || *length > (m_bytes.size() - std::min(at, m_bytes.size())) / 2) return std::nullopt;
  auto units = m_bytes.sub(at, *length * 2);
  if (!units) return std::nullopt;
  m_offset = at + *length * 2;
  return utf16leToUtf8(*units, false);
}

// Scans whole 16-bit units from the offset until it finds LF. If the bytes run out first, it
// returns nullopt and the offset stays where the line began.
std::optional<std::string> LogReader::line() {
  std::size_t at = m_offset;
  while (true) {
    const auto unit = m_bytes.u16le(at);
    if (!unit) return std::nullopt;
    if (*unit == u'\n') break;
    at += 2;
  }
  std::size_t end = at;
  // The end > m_offset check keeps the CR test inside the line. An empty line (LF alone) never
  // looks behind its own start.
  if (end > m_offset && m_bytes.u16le(end - 2) == u'\r') end -= 2;
  std::string text = utf16leToUtf8(*m_bytes.sub(m_offset, end - m_offset), false);
  // The next read begins after the LF, which the returned text does not include.
  m_offset = at + 2;
  return text;
}

}  // namespace dravel::log
