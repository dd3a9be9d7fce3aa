#pragma once
// The signature database files: plain text, six lines per record
// ("label:value"), read as they are. They lie beside the program and are
// product data, so they are read as carefully as a medium: a record that is
// cut short, carries no header, a header longer than a record holds, an
// offset below 1 or beyond the window a header is looked for in, or a
// maximum size below 1 is dropped (and counted), never half loaded.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravel::signature {

inline constexpr std::size_t kMaxHeaderBytes = 50;  // 100 hexadecimal digits
// Headers are looked for at most this far into a sector position's bytes
// (1-based offset), so the bytes read ahead of a block stay bounded.
inline constexpr std::int32_t kMaxHeaderOffset = 65536;

// One record as held in memory.
struct FileType1 {
  std::int32_t offset = 1;  // 1-based byte position of the header from a sector's start
  std::int32_t firstByte = 0;
  std::array<std::uint8_t, kMaxHeaderBytes> header{};
  std::int32_t headerLength = 0;  // 1..kMaxHeaderBytes
  std::string extension;          // ".JPG": dot and extension, upper case
  std::int64_t maxSize = 0;       // bytes, at least 1
  std::string headerHex;          // line 3, upper case
  std::string description;        // line 6

  // The extension without its dot: what the user's choice is matched on.
  [[nodiscard]] std::string key() const { return extension.substr(1); }
};

// A record made in code (tests, and searches whose signatures are not read
// from a file): `header` holds 1 to kMaxHeaderBytes bytes.
[[nodiscard]] FileType1 signatureRecord(std::string extension, const std::vector<std::uint8_t>& header,
                                        std::int64_t maxSize, std::int32_t offset = 1);

// The records of one pass and the distinct offsets among them, each once, in
// the order they were first read.
struct RecordList {
  std::vector<FileType1> records;
  std::vector<std::int32_t> offsets;
  void append(FileType1 record);
  [[nodiscard]] bool empty() const { return records.empty(); }
};

// What one file gave: its well-formed records in file order, and how many
// were dropped.
struct DatabaseFile {
  std::vector<FileType1> records;
  std::size_t dropped = 0;
};

// Parses the whole text of a database file.
[[nodiscard]] DatabaseFile parseDatabase(std::string_view text);

// A file that did not open: which, and the errno.
struct DatabaseError {
  std::filesystem::path path;
  int error = 0;
};

// Reads and parses the file; the error when it does not open or read.
struct DatabaseRead {
  std::optional<DatabaseFile> file;
  std::optional<DatabaseError> error;
};
[[nodiscard]] DatabaseRead readDatabase(const std::filesystem::path& path);

// One row of a window's extension list.
struct ExtensionRow {
  std::string key;          // "JPG"
  std::string description;  // of the first record that named it
};

// The extensions the two files name, General first, each once (compared
// without regard to case), in the order they were first read.
[[nodiscard]] std::vector<ExtensionRow> listExtensions(const DatabaseFile& general, const DatabaseFile& thorough);

// The records of `file` whose key is among `chosen` (upper-case keys).
[[nodiscard]] RecordList loadRecords(const DatabaseFile& file, const std::set<std::string>& chosen);

// The database pair of a search.
struct DatabasePair {
  std::string general;   // "ZVTSig.dll"
  std::string thorough;  // "ZVTSigAdv.dll"
};
[[nodiscard]] DatabasePair signatureDatabases();  // Signature Search
[[nodiscard]] DatabasePair videoDatabases();      // Video Search
[[nodiscard]] DatabasePair photoDatabases();      // Photo Search

// The folder the program's files lie in (beside the executable).
[[nodiscard]] std::filesystem::path databaseFolder();

// Opens the Signature Search's General and then its Thorough file in
// `folder`; the first that does not open.
[[nodiscard]] std::optional<DatabaseError> checkDatabasesAtStartup(const std::filesystem::path& folder);

// "Couldn't open source file: " and the system's reason.
[[nodiscard]] std::string databaseErrorMessage(const DatabaseError& error);

}  // namespace dravel::signature
