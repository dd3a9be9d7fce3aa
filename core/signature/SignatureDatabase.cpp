#include "SignatureDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/Text.h"
#include "platform/System.h"

namespace dravel::signature {
namespace {

constexpr std::size_t kLinesPerRecord = 6;

// The text after the last colon of a line (the whole line without one).
std::string_view valueOf(std::string_view line) {
  const auto colon = line.rfind(':');
  return colon == std::string_view::npos ? line : line.substr(colon + 1);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // any other character counts as the digit 0
}

// Leading decimal digits with an optional sign, as a conversion that stops at
// the first non-digit reads them; 0 without digits, clipped at the type's range.
std::int64_t leadingNumber(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// The header bytes of line 3; false when there are none or too many.
bool parseHeader(std::string_view hex, FileType1& record) {
  if (hex.empty() || hex.size() > 2 * kMaxHeaderBytes) return false;
  std::size_t n = 0;
  for (std::size_t i = 0; i < hex.size(); i += 2, ++n) {
    // An odd number of digits leaves a final single digit worth its value.
    record.header[n] = static_cast<std::uint8_t>(i + 1 < hex.size() ? 16 * hexDigit(hex[i]) + hexDigit(hex[i + 1])
                                                                    : hexDigit(hex[i]));
  }
  record.headerLength = static_cast<std::int32_t>(n);
  record.firstByte = record.header[0];
  return true;
}

// One record from its six lines; nullopt when it is outside what the engine
// can search for.
std::optional<FileType1> parseRecord(const std::array<std::string_view, kLinesPerRecord>& lines) {
  FileType1 record;
  // The dot must follow the colon directly: the key is what comes after it,
  // and a record written otherwise could never match a chosen row.
  const std::string_view value = valueOf(lines[0]);
  if (value.empty() || value.front() != '.') return std::nullopt;
  const std::string trimmed = toUpperAscii(trimView(value));
  if (trimmed.size() < 2) return std::nullopt;
  record.extension = trimmed;
  record.maxSize = leadingNumber(trimView(valueOf(lines[1])));
  record.headerHex = toUpperAscii(trimView(valueOf(lines[2])));
  const std::int64_t offset = leadingNumber(trimView(valueOf(lines[3])));
  record.description = trim(valueOf(lines[5]));
  if (record.maxSize < 1 || offset < 1 || offset > kMaxHeaderOffset) return std::nullopt;
  record.offset = static_cast<std::int32_t>(offset);
  if (!parseHeader(record.headerHex, record)) return std::nullopt;
  return record;
}

// Lines ended by LF or CR LF; a last line without an end counts too.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool sameKey(std::string_view a, std::string_view b) { return toUpperAscii(a) == toUpperAscii(b); }

}  // namespace

FileType1 signatureRecord(std::string extension, const std::vector<std::uint8_t>& header, std::int64_t maxSize,
                          std::int32_t offset) {
  FileType1 record;
  record.extension = std::move(extension);
  record.maxSize = maxSize;
  record.offset = offset;
  const std::size_t n = std::min(header.size(), kMaxHeaderBytes);
  std::copy_n(header.begin(), n, record.header.begin());
  record.headerLength = static_cast<std::int32_t>(n);
  record.firstByte = n > 0 ? header[0] : 0;
  for (std::size_t i = 0; i < n; ++i) record.headerHex += strprintf("%02X", header[i]);
  return record;
}

void RecordList::append(FileType1 record) {
  if (std::find(offsets.begin(), offsets.end(), record.offset) == offsets.end()) offsets.push_back(record.offset);
  records.push_back(std::move(record));
}

DatabaseFile parseDatabase(std::string_view text) {
  DatabaseFile file;
  const auto lines = splitLines(text);
  std::size_t i = 0;
  for (; i + kLinesPerRecord <= lines.size(); i += kLinesPerRecord) {
    std::array<std::string_view, kLinesPerRecord> record;
    std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(i), kLinesPerRecord, record.begin());
    if (auto parsed = parseRecord(record)) {
      file.records.push_back(std::move(*parsed));
    } else {
      ++file.dropped;
    }
  }
  // A record cut short by the end of the file (trailing blank lines aside).
  for (; i < lines.size(); ++i) {
    if (!trimView(lines[i]).empty()) {
      ++file.dropped;
      break;
    }
  }
  return file;
}

DatabaseRead readDatabase(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, DatabaseError{path, errno != 0 ? errno : ENOENT}};
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return {std::nullopt, DatabaseError{path, EIO}};
  return {parseDatabase(text.str()), std::nullopt};
}

std::vector<ExtensionRow> listExtensions(const DatabaseFile& general, const DatabaseFile& thorough) {
  std::vector<ExtensionRow> rows;
  for (const DatabaseFile* file : {&general, &thorough}) {
    for (const auto& record : file->records) {
      const std::string key = record.key();
      const bool known = std::any_of(rows.begin(), rows.end(), [&](const ExtensionRow& r) { return sameKey(r.key, key); });
      if (!known) rows.push_back({toUpperAscii(key), record.description});
    }
  }
  return rows;
}

RecordList loadRecords(const DatabaseFile& file, const std::set<std::string>& chosen) {
  RecordList list;
  for (const auto& record : file.records) {
    if (chosen.contains(toUpperAscii(record.key()))) list.append(record);
  }
  return list;
}

DatabasePair signatureDatabases() { return {"ZVTSig.dll", "ZVTSigAdv.dll"}; }
DatabasePair videoDatabases() { return {"ZVTVideo.dll", "ZVTVideoAdv.dll"}; }
DatabasePair photoDatabases() { return {"ZVTPhoto.dll", "ZVTPhotoAdv.dll"}; }

std::filesystem::path databaseFolder() { return platform::programPath().parent_path(); }

std::optional<DatabaseError> checkDatabasesAtStartup(const std::filesystem::path& folder) {
  const auto pair = signatureDatabases();
  for (const auto& name : {pair.general, pair.thorough}) {
    const auto path = folder / name;
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return DatabaseError{path, errno != 0 ? errno : ENOENT};
  }
  return std::nullopt;
}

std::string databaseErrorMessage(const DatabaseError& error) {
  return "Couldn't open source file: " + std::string(std::strerror(error.error)) + " (" + error.path.string() + ")";
}

}  // namespace dravel::signature
