#pragma once
// Where a carved file ends by its own structure, and whether that structure
// holds: one small walker per format family, fed the file's bytes in order
// as the carving engine attributes them. A walker reads only what it is fed
// and keeps a few bytes of its own, so a file of any length costs no memory.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace dravel::signature {

// The structural check of one carved file.
enum class Verdict : std::uint8_t {
  Unchecked,  // no walker knows the format
  Complete,   // the structure ends inside the file's bytes
  Truncated,  // the bytes ran out while the structure was still sound
  Damaged,    // the structure broke
};

// "complete", "truncated", "damaged", or "-" when unchecked.
[[nodiscard]] std::string_view verdictName(Verdict verdict);

class EndFinder {
 public:
  enum class State : std::uint8_t { Walking, Ended, Broken };

  virtual ~EndFinder() = default;
  // The file's next bytes, in order from its first byte on. Bytes fed once
  // the walk has ended or broken are ignored.
  virtual void feed(std::span<const std::byte> bytes) = 0;

  [[nodiscard]] State state() const { return m_state; }
  // Ended: the file's length by its structure. Walking: the length to cut at
  // should the bytes run out now (the last end marker seen), if any.
  [[nodiscard]] std::optional<std::uint64_t> end() const { return m_end; }
  // True when the byte at file position `at` (the bytes before it fed) lies
  // inside the structure, so that a header found there is part of this file.
  [[nodiscard]] bool claims(std::uint64_t at) const {
    return m_state != State::Broken && m_claims && (!m_end || at < *m_end);
  }
  // The verdict were the file to end with the bytes fed so far.
  [[nodiscard]] Verdict verdict() const;

 protected:
  void finishAt(std::uint64_t length, Verdict verdict = Verdict::Complete);
  void markBroken() { m_state = State::Broken; }
  void setCandidateEnd(std::uint64_t length) { m_end = length; }
  void setClaims(bool claims) { m_claims = claims; }
  void countFed(std::size_t bytes) { m_fed += bytes; }

 private:
  std::uint64_t m_fed = 0;  // bytes fed so far
  State m_state = State::Walking;
  std::optional<std::uint64_t> m_end;
  Verdict m_endVerdict = Verdict::Complete;
  bool m_claims = false;
};

// A walker for the type with this key ("JPG"), or nullptr when none knows it.
[[nodiscard]] std::unique_ptr<EndFinder> endFinderFor(std::string_view key);

}  // namespace dravel::signature
