/*
 * Small string routines: trimming, ASCII case, a strict decimal parse, printf formatting, UTF-16LE
 * to UTF-8 conversion and lower-casing of Latin, Greek and Cyrillic capitals.
 */
#include "Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace dravel {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

// An all-blank or empty text becomes an empty view into the same storage.
std::string_view trimView(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
  return out;
}

bool containsText(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Only the first prefix.size() characters are folded, and only ASCII letters.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return toUpperAscii(text.substr(0, prefix.size())) == toUpperAscii(prefix);
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Rejects a digit that would push value*10+digit past UINT64_MAX: "18446744073709551615"
    // parses, while "18446744073709551616" fails because 1844674407370955161 exceeds
    // (UINT64_MAX-6)/10.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // A va_list can be walked only once, so the sizing pass uses a copy and the real pass keeps the
  // original.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A format error (negative) or an empty result leaves the string empty.
  if (needed > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<std::size_t>(needed));
  }
  va_end(args);
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A trailing odd byte is ignored, since only whole 16-bit units are counted.
std::string utf16leToUtf8(ByteView units, bool stopAtNul) {
  std::string out;
  const std::size_t count = units.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t unit = *units.u16le(i * 2);
    if (unit == 0 && stopAtNul) break;
    // A high surrogate followed by a low one forms one code point, e.g. D83D DE00 gives
    // 0x10000+(0x3D<<10)+0x200 = 0x1F600; an unpaired surrogate reaches appendUtf8, which writes
    // U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char32_t low = *units.u16le((i + 1) * 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    appendUtf8(out, unit);
  }
  return out;
}

char32_t lowerCaseCodePoint(char32_t cp) {
  // Latin-1 capitals 0xC0-0xDE, skipping 0xD7, pair with lower case 0x20 above.
  if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) return cp + 0x20;
  // Latin Extended-A: capitals at even code points, except in the two runs
  // that pair the other way round.
  if (cp == 0x178) return 0xFF;
  const bool oddPairs = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  // Outside the odd runs capitals sit at even code points, so 0x100 becomes 0x101; inside them
  // 0x139 becomes 0x13A.
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149) {
    return (cp % 2 == (oddPairs ? 1U : 0U)) ? cp + 1 : cp;
  }
  if ((cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) || (cp >= 0x410 && cp <= 0x42F)) return cp + 0x20;
  // These Cyrillic capitals pair 0x50 above, so 0x401 becomes 0x451.
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  return cp;
}

}  // namespace dravel
