/*
 * Carves files out of a raw device by their headers and writes each one below a destination.
 * carvePass opens the output and the device, then drives storage::scanBlocks over the range with a
 * PassRunner as its only visitor. At each sector the runner matches the records and opens a
 * PendingFile per hit. The file takes bytes through attribute until a hit, a block-end budget, its
 * end marker, Stop or the range end closes it; finish then trims it, commits it and reports it. A
 * device failure leaves the runner's nextSector at the failed block, which the loop reopens and
 * reads again once. carveSearch runs a General pass and then a Thorough pass that share one
 * CarveNumbering.
 */
#include "CarveEngine.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "CarveOutput.h"
#include "CarveWriter.h"
#include "SignatureIndex.h"
#include "storage/BlockScanner.h"

namespace dravel::signature {
namespace {

using storage::ScanBlock;

// The size of a scan block in sectors; it sets the rounding in passRange and how far a retry
// reads.
constexpr std::uint64_t kBlockSectors = storage::kDefaultBlockSectors;

// What a device that is gone gives: nothing.
class GoneSource final : public storage::SectorSource {
 public:
  // Every read fails with ENXIO and present() is false, so each block read through this source
  // fails as if the device had been removed.
  storage::ReadStatus read(std::uint64_t, std::uint32_t, std::span<std::byte>) override { return {ENXIO}; }
  bool present() override { return false; }
};

// Forwards every call to a source it does not own, so carvePass can hold and destroy it as a
// unique_ptr while the lent source lives on.
class LentSource final : public storage::SectorSource {
 public:
  explicit LentSource(storage::SectorSource& source) : m_source(source) {}
  storage::ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
    return m_source.read(first, count, buffer);
  }
  bool present() override { return m_source.present(); }
  std::uint64_t sectorCount() const override { return m_source.sectorCount(); }

 private:
  storage::SectorSource& m_source;
};

// A file between its header and its end.
struct PendingFile {
  // Points at the record that matched; limit() and blockEnd read its maxSize, so it is set for
  // every pending file.
  const FileType1* record = nullptr;
  CarvedFile carved;
  std::uint64_t start = 0;    // byte address of its first byte on the device
  std::uint64_t budget = 0;   // what the block ends counted, each capped at the maximum size
  std::string folder;
  std::unique_ptr<results::OutputFile> out;
  std::unique_ptr<EndFinder> finder;
  std::vector<std::byte> kept;  // its bytes, when the settings keep them

  // The device byte address of the next byte the file expects; for example, start 1024 and length
  // 300 give 1324.
  [[nodiscard]] std::uint64_t cursor() const { return start + carved.length; }
  // The most bytes it may hold: its maximum size, or its end once the
  // structure gave one (trimming).
  [[nodiscard]] std::uint64_t limit(bool trim) const {
    // The cap is counted from start. With maxSize 1,000,000 and a finder that ended at 40,000,
    // trimming gives 40,000.
    auto cap = static_cast<std::uint64_t>(record->maxSize);
    if (trim && finder && finder->state() == EndFinder::State::Ended) cap = std::min(cap, *finder->end());
    return cap;
  }
};

class PassRunner final : public storage::BlockVisitor {
 public:
  PassRunner(const CarveRequest& request, const RecordList& records, CarvePass pass, CarveNumbering& numbering,
             CarveObserver& observer, ScanContext& outer, CarveOutput& output)
      : m_request(request), m_index(records), m_pass(pass), m_numbering(numbering), m_observer(observer),
        m_outer(outer), m_output(output), m_trim(request.settings.trim), m_keepBytes(request.settings.keepBytes) {}
  // The pending files' outputs must outlive their queued writes.
  ~PassRunner() override { (void)m_writer.drain(); }
  // Copying is not allowed, because queued writes refer to the pending files' outputs.
  PassRunner(const PassRunner&) = delete;
  PassRunner& operator=(const PassRunner&) = delete;

  [[nodiscard]] std::size_t lookaheadSectors() const {
    // Matching at a sector may read reach() bytes from that sector's start. The bytes past the
    // first sector are rounded up to whole sectors of lookahead; for example, a sector size of 512
    // and a reach of 1000 give 488 bytes, which is one sector.
    const std::size_t beyond = m_index.reach() > kSectorSize ? m_index.reach() - kSectorSize : 0;
    return (beyond + kSectorSize - 1) / kSectorSize;
  }
  // Moves only after a whole block was visited, so after a device failure carvePass resumes at the
  // block that failed.
  [[nodiscard]] std::uint64_t nextSector() const { return m_nextSector; }
  void startAt(std::uint64_t sector) { m_nextSector = sector; }
  [[nodiscard]] bool stopped() const { return m_stopped; }
  [[nodiscard]] std::optional<int> writeError() const { return m_writeError; }
  [[nodiscard]] std::uint64_t filesDone() const { return m_files; }
  // Each scanBlocks call runs under this token, so request_stop in visit or stopAt ends the scan.
  [[nodiscard]] std::stop_token innerToken() const { return m_inner.get_token(); }

  void visit(const ScanBlock& block) override {
    for (std::uint32_t s = 0; s < block.sectors; ++s) {
      // Stop or a write error is checked before every sector, and the pending files then end at
      // this sector's address.
      if (m_outer.stopRequested() || m_writeError) return stopAt(block, s);
      const std::size_t p = std::size_t{s} * kSectorSize;
      // The buffer is reused for every sector and cleared so that it holds only this sector's
      // hits.
      m_hits.clear();
      m_index.match(block.bytes, p, [this](std::uint32_t record) { m_hits.push_back(record); });
      if (!m_hits.empty()) hitsAt(block, s);
    }
    // Gives every pending file the rest of the block and applies the size budgets.
    blockEnd(block);
    m_nextSector = block.endSector();
    m_outer.blockDone();
    // A stop or write error that arrived during the last sector or at blockEnd also halts the
    // scanner.
    if (m_outer.stopRequested() || m_writeError) {
      m_stopped = true;
      m_inner.request_stop();
    }
  }

  // A block that could not be read even after the device was opened again:
  // matched as zeros, as its bytes are unknown.
  void visitZeros(std::uint64_t firstSector, std::uint32_t sectors) {
    // The zeros are held in a member so that the ByteView stays valid while visit runs.
    m_zeros.assign(std::size_t{sectors} * kSectorSize, std::byte{0});
    visit(ScanBlock{firstSector, sectors, ByteView(m_zeros)});
  }

  // Ends every pending file, oldest first, with what it holds.
  void flush() {
    // finish does not remove a file, so the list is cleared afterwards.
    for (auto& file : m_pending) finish(file);
    m_pending.clear();
  }

 private:
  void stopAt(const ScanBlock& block, std::uint32_t sector) {
    for (auto& file : m_pending) attribute(file, block, byteAddress(block.firstSector + sector));
    flush();
    m_stopped = true;
    m_inner.request_stop();
  }

  static std::uint64_t byteAddress(std::uint64_t sector) { return sector * kSectorSize; }

  // Gives `file` the bytes of `block` from its cursor up to byte address
  // `upTo`, within its limit, written and fed to its walker.
  void attribute(PendingFile& file, const ScanBlock& block, std::uint64_t upTo) {
    const std::uint64_t blockStart = byteAddress(block.firstSector);
    const std::uint64_t end = std::min(upTo, file.start + file.limit(m_trim));
    // A cursor before the block's first byte would need bytes this block does not have, so the
    // file then takes nothing, as it does when it has reached upTo or its limit.
    if (end <= file.cursor() || file.cursor() < blockStart) return;
    const auto bytes = block.bytes.sub(static_cast<std::size_t>(file.cursor() - blockStart),
                                       static_cast<std::size_t>(end - file.cursor()));
    if (!bytes) return;
    // The finder is fed first, because the bytes may reveal the end and so lower the limit used
    // below.
    if (file.finder) file.finder->feed(bytes->bytes());
    // Feeding may have shown an end before these bytes' end (or before them).
    const std::uint64_t limit = file.start + file.limit(m_trim);
    // For example, with cursor 1000 and end 1500, a finder that ends at 1200 gives keep 200; an
    // end at or before the cursor gives 0.
    const std::uint64_t keep = limit > file.cursor() ? std::min(end, limit) - file.cursor() : 0;
    if (file.out && !m_writeError) {
      m_writer.write(*file.out, bytes->bytes().first(static_cast<std::size_t>(keep)));
      if (const int error = m_writer.error(); error != 0) m_writeError = error;
    }
    if (m_keepBytes) {
      const auto kept = bytes->bytes().first(static_cast<std::size_t>(keep));
      file.kept.insert(file.kept.end(), kept.begin(), kept.end());
    }
    // Only the kept bytes advance the cursor, so a file at its limit takes nothing more.
    file.carved.length += keep;
  }

  // In trim mode a file whose structure has ended is finished there.
  void finishEnded() {
    std::erase_if(m_pending, [this](PendingFile& file) {
      // When the file is finished, its length has reached the structure's end.
      const bool done = m_trim && file.finder && file.finder->state() == EndFinder::State::Ended &&
                        file.carved.length >= file.limit(m_trim);
      if (done) finish(file);
      return done;
    });
  }

  void hitsAt(const ScanBlock& block, std::uint32_t sector) {
    const std::uint64_t at = byteAddress(block.firstSector + sector);
    // With trim, the bytes before the header go to the finders first, so a structure that ends
    // just before the header is finished and cannot claim the header.
    if (m_trim) {
      for (auto& file : m_pending) attribute(file, block, at);
      finishEnded();
      const bool inside = std::any_of(m_pending.begin(), m_pending.end(), [at](const PendingFile& file) {
        return file.finder && file.finder->claims(at - file.start);
      });
      // A header inside a pending structure, such as a thumbnail, is ignored: no file opens and
      // none is closed.
      if (inside) return;
    }
    // A new header ends every file still open.
    for (auto& file : m_pending) attribute(file, block, at);
    flush();
    std::uint32_t hitNumber = 0;
    // Every record that hit at this sector opens its own file, numbered 0, 1, 2 by hitNumber; all
    // of them stay pending until the next hit.
    for (const std::uint32_t index : m_hits) open(m_index.record(index), block.firstSector + sector, hitNumber++);
  }

  void open(const FileType1& record, std::uint64_t sector, std::uint32_t hitNumber) {
    PendingFile file;
    file.record = &record;
    file.start = byteAddress(sector);
    auto& carved = file.carved;
    carved.pass = m_pass;
    carved.extension = record.key();
    carved.description = record.description;
    carved.headerHex = record.headerHex;
    carved.headerOffset = record.offset;
    carved.hitNumber = hitNumber;
    carved.firstSector = sector;
    const auto& naming = m_request.settings.naming;
    if (naming.perType) {
      // Per-type numbers live in the shared map, so they go on into the Thorough pass.
      carved.number = ++m_numbering.lastByType[carved.extension];
      carved.name = carveFileName(carved.extension, carved.number, "", carved.extension);
    } else {
      // carvePass resets the sequence, so each pass starts again at 1.
      carved.number = ++m_numbering.sequence;
      const auto& prefix = m_pass == CarvePass::General ? naming.generalPrefix : naming.thoroughPrefix;
      carved.name = carveFileName(prefix, carved.number, "", carved.extension);
    }
    file.folder = carvedFolderPath(m_request.settings.searchName, m_pass, carved.name);
    if (auto out = m_output.create(file.folder)) {
      file.out = std::make_unique<results::OutputFile>(std::move(out.value()));
    } else if (!m_writeError) {
      m_writeError = out.error();
    }
    // May be null; every use checks.
    file.finder = endFinderFor(carved.extension);
    m_pending.push_back(std::move(file));
  }

  // Each file counts the block's bytes from its start, capped at its maximum
  // size, and ends once that count passes the maximum.
  void blockEnd(const ScanBlock& block) {
    const std::uint64_t blockStart = byteAddress(block.firstSector);
    const std::uint64_t blockEnd = byteAddress(block.endSector());
    for (auto& file : m_pending) {
      attribute(file, block, blockEnd);
      const auto maxSize = static_cast<std::uint64_t>(file.record->maxSize);
      // Counts only the bytes from the file's start; for example, a file starting 100 bytes before
      // the block end adds 100. With maxSize 1500 and 1000-byte blocks the budget runs 100, then
      // 1100, then 2100, so the file ends after its third block.
      file.budget += std::min(blockEnd - std::max(blockStart, file.start), maxSize);
    }
    finishEnded();
    std::erase_if(m_pending, [this](PendingFile& file) {
      const bool done = file.budget > static_cast<std::uint64_t>(file.record->maxSize);
      if (done) finish(file);
      return done;
    });
  }

  void finish(PendingFile& file) {
    // Draining first makes truncate and commit see every queued byte.
    if (const int error = m_writer.drain(); error != 0 && !m_writeError) m_writeError = error;
    auto& carved = file.carved;
    if (file.finder) {
      carved.verdict = file.finder->verdict();
      const auto end = file.finder->end();
      // Cut at the structure's end (or the last end marker) when more was written.
      if (m_trim && end && *end < carved.length && file.finder->state() != EndFinder::State::Broken) {
        carved.length = *end;
        if (file.out && !m_writeError) {
          if (const int error = file.out->truncate(carved.length); error != 0) m_writeError = error;
        }
      }
      // A structure found complete but cut short by the maximum size, the range end or Stop is
      // marked Truncated.
      if (carved.verdict == Verdict::Complete && end && carved.length < *end) carved.verdict = Verdict::Truncated;
    }
    if (!file.out || m_writeError) return;  // discarded: its temporary file goes with it
    // The name may differ from carved.name when that name is taken, so the paths below use the
    // returned one.
    const auto name = m_output.commit(*file.out, file.folder, carved.name);
    if (!name) {
      m_writeError = name.error();
      return;
    }
    if (m_keepBytes) {
      // Trimming can leave more bytes kept than the length, so the buffer is shrunk to match it.
      file.kept.resize(std::min<std::size_t>(file.kept.size(), static_cast<std::size_t>(carved.length)));
      carved.bytes = std::make_shared<const std::vector<std::byte>>(std::move(file.kept));
    }
    carved.relativePath = file.folder + "/" + name.value();
    carved.savedPath = m_output.destination() / file.folder / name.value();
    // Only committed files are counted.
    ++m_files;
    m_observer.fileCarved(carved);
  }

  const CarveRequest& m_request;
  SignatureIndex m_index;
  CarvePass m_pass;
  CarveNumbering& m_numbering;
  CarveObserver& m_observer;
  ScanContext& m_outer;
  CarveOutput& m_output;
  bool m_trim;
  bool m_keepBytes;
  std::stop_source m_inner;
  std::vector<std::uint32_t> m_hits;
  std::vector<PendingFile> m_pending;  // oldest first
  std::vector<std::byte> m_zeros;
  std::uint64_t m_nextSector = 0;
  std::uint64_t m_files = 0;
  bool m_stopped = false;
  // The first errno; once it is set, nothing more is written or committed and the scan halts.
  std::optional<int> m_writeError;
  CarveWriter m_writer;  // last, so destroyed first: its writes end before their files go
};

// The sectors the pass reads: whole blocks from the first sector until the
// one that holds the last sector, not beyond the medium.
storage::SectorRange passRange(const CarveRequest& request, std::uint64_t mediumSectors) {
  std::uint64_t last = request.lastSector;
  if (mediumSectors != 0) last = std::min(last, mediumSectors - 1);
  // A last sector before the first gives an empty range.
  if (last < request.firstSector) return {request.firstSector, request.firstSector};
  const std::uint64_t blocks = (last - request.firstSector) / kBlockSectors + 1;
  const std::uint64_t room = UINT64_MAX - request.firstSector;
  // The end is clamped to UINT64_MAX when the whole blocks would overflow past it.
  const std::uint64_t end = blocks > room / kBlockSectors ? UINT64_MAX : request.firstSector + blocks * kBlockSectors;
  return {request.firstSector, end};
}

// The unreadable sectors are summed; the outer context keeps the first error it saw.
void addCounters(ScanContext& outer, const ScanCounters& inner) {
  outer.counters().unreadableSectors += inner.unreadableSectors;
  if (!outer.counters().firstError) outer.counters().firstError = inner.firstError;
}

// Opens the device, asking again while the answer is Retry; a device that
// stays away reads as gone (every block then asks, or reads as zeros).
std::unique_ptr<storage::SectorSource> openDevice(const CarveRequest& request, CarveObserver& observer,
                                                  bool& cancelled) {
  // There are two attempts, each failed one asking the observer. After a second Retry a GoneSource
  // is returned, so the scan's first block fails and the retry loop in carvePass takes over.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A null opener counts as a device that does not open.
    if (auto source = request.open ? request.open() : nullptr) return source;
    if (observer.deviceUnavailable(request.firstSector) == DeviceAnswer::Cancel) {
      cancelled = true;
      return nullptr;
    }
  }
  return std::make_unique<GoneSource>();
}

}  // namespace

CarveSettings photoSearchSettings() {
  CarveSettings settings;
  settings.searchName = "Photo";
  settings.naming.perType = false;
  settings.readWithoutRecords = true;
  return settings;
}

SourceOpener deviceOpener(std::string devicePath) {
  // The path is captured by value, so each call, including a reopen after Retry, opens the device
  // afresh.
  return [path = std::move(devicePath)]() -> std::unique_ptr<storage::SectorSource> {
    auto source = storage::OpenDeviceSource::open(path);
    if (!source) return nullptr;
    return std::make_unique<storage::OpenDeviceSource>(std::move(*source));
  };
}

SourceOpener borrowedOpener(storage::SectorSource& source) {
  // The source is captured by reference and must outlive every source this opener returns.
  return [&source]() -> std::unique_ptr<storage::SectorSource> { return std::make_unique<LentSource>(source); };
}

CarveOutcome carvePass(const CarveRequest& request, const RecordList& records, CarvePass pass,
                       CarveNumbering& numbering, CarveObserver& observer, ScanContext& context) {
  CarveOutcome outcome;
  if (!request.settings.naming.perType) numbering.sequence = 0;
  observer.passStarted(pass, request.firstSector, request.lastSector);
  // The pass reports its start and returns Completed with no files.
  if (records.empty() && !request.settings.readWithoutRecords) return outcome;
  auto output = CarveOutput::open(request.destination);
  if (!output) {
    outcome.end = ScanEnd::Stopped;
    outcome.destinationError = output.error();
    return outcome;
  }
  bool cancelled = false;
  auto source = openDevice(request, observer, cancelled);
  if (cancelled) {
    outcome.end = ScanEnd::DeviceUnavailable;
    return outcome;
  }
  PassRunner runner(request, records, pass, numbering, observer, context, output.value());
  const storage::SectorRange range = passRange(request, source->sectorCount());
  // Progress is given the requested sectors, not the block-rounded range.
  context.progress().total(request.lastSector, request.firstSector, request.lastSector);
  runner.startAt(range.first);
  storage::BlockVisitor* visitors[] = {&runner};
  const storage::BlockScanOptions options{static_cast<std::uint32_t>(kBlockSectors),
                                          static_cast<std::uint32_t>(runner.lookaheadSectors()), true};
  constexpr std::uint64_t kNone = UINT64_MAX;
  std::uint64_t retrying = kNone;  // the block being read again after Retry
  while (true) {
    storage::SectorRange part{runner.nextSector(), range.end};
    // While retrying, only the one block is read, so the result shows whether that block read.
    if (retrying != kNone) part.end = std::min(range.end, retrying + kBlockSectors);
    // A fresh context is used for each call; its counters are added into the outer one.
    ScanContext inner(runner.innerToken(), &context.progress());
    const ScanEnd end = storage::scanBlocks(*source, part, visitors, inner, options);
    addCounters(context, inner.counters());
    if (runner.stopped()) break;
    if (end == ScanEnd::DeviceUnavailable) {
      const std::uint64_t failed = runner.nextSector();
      if (retrying == failed) {  // failed again after Retry: its bytes are zeros
        // The length is clamped so that the zeros do not run past the range end.
        const auto sectors = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSectors, range.end - failed));
        context.unreadable(IoError{failed, sectors, ENXIO});
        runner.visitZeros(failed, sectors);
        retrying = kNone;
      } else if (observer.deviceUnavailable(failed) == DeviceAnswer::Cancel) {
        outcome.end = ScanEnd::DeviceUnavailable;
        break;
      } else {
        retrying = failed;
        auto reopened = request.open ? request.open() : nullptr;
        // A reopen that fails gives a GoneSource, so the block fails again and is read as zeros.
        source = reopened ? std::move(reopened) : std::make_unique<GoneSource>();
      }
    } else if (retrying != kNone) {
      retrying = kNone;  // the block read again was read: on with the rest
    } else {
      break;
    }
    // The loop ends when the runner stopped or nothing is left to read.
    if (runner.stopped() || runner.nextSector() >= range.end) break;
  }
  // Files still pending at the range end finish with what they hold.
  runner.flush();
  // A stop or write error gives Stopped, unless DeviceUnavailable was already set.
  if (runner.stopped() && outcome.end == ScanEnd::Completed) outcome.end = ScanEnd::Stopped;
  outcome.destinationError = runner.writeError();
  (pass == CarvePass::General ? outcome.generalFiles : outcome.thoroughFiles) = runner.filesDone();
  outcome.counters = context.counters();
  return outcome;
}

CarveOutcome carveSearch(const CarveRequest& request, const RecordList& general,
                         const std::function<RecordList()>& thorough, CarveObserver& observer,
                         ScanContext& context) {
  CarveNumbering numbering;
  CarveOutcome outcome = carvePass(request, general, CarvePass::General, numbering, observer, context);
  // The Thorough pass is skipped after a stop, an unavailable device, a write error, a null
  // `thorough` or a stop request.
  if (outcome.end != ScanEnd::Completed || outcome.destinationError || !thorough || context.stopRequested())
    return outcome;
  const RecordList records = thorough();
  if (records.empty() && !request.settings.readWithoutRecords) return outcome;
  // Both passes share the numbering and the context, so the second pass's counters cover both
  // passes while the General file count is kept from the first.
  const CarveOutcome second = carvePass(request, records, CarvePass::Thorough, numbering, observer, context);
  outcome.end = second.end;
  outcome.destinationError = second.destinationError;
  outcome.thoroughFiles = second.thoroughFiles;
  outcome.counters = second.counters;
  return outcome;
}

}  // namespace dravel::signature
