/*
 * Exercises carveSearch, which reads a sector range in blocks of kBlock sectors, opens a carved
 * file at every header a signature record matches, and ends that file at the next header or at the
 * record's maximum size. Each carved file is written under the destination and reported to a
 * CarveObserver. The carve helper wraps an in-memory Disk in a MemorySectorSource and keeps what a
 * Collect observer heard. Tests that need a stop token, a failing source or no destination build
 * the CarveRequest themselves. The naming helpers are checked first, then block ends, general and
 * thorough passes, trimming, kept bytes, a pulled device and a failing write.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "signature/CarveEngine.h"
#include "storage/SectorSource.h"
#include "support/TempDir.h"

namespace dravel::signature {
namespace {

// Headers are placed just before, at and after multiples of kBlock to pin down what happens where
// one read ends and the next begins.
constexpr std::uint64_t kBlock = 512;  // sectors per read


// Keeps the given order, which decides hit numbers and file numbers when two records hit one
// sector.
RecordList listOf(std::vector<FileType1> records) {
  RecordList list;
  for (auto& r : records) list.append(std::move(r));
  return list;
}

// kJpg and kExif differ only in their fourth byte, so a record for one never matches the other.
const std::vector<std::uint8_t> kJpg = {0xFF, 0xD8, 0xFF, 0xE0};
const std::vector<std::uint8_t> kExif = {0xFF, 0xD8, 0xFF, 0xE1};
const std::vector<std::uint8_t> kPng = {0x89, 'P', 'N', 'G'};

// Records every carved file and every sector the engine asks about after a failed read, and
// answers each question with answer.
class Collect final : public CarveObserver {
 public:
  void fileCarved(const CarvedFile& file) override { files.push_back(file); }
  DeviceAnswer deviceUnavailable(std::uint64_t sector) override {
    asked.push_back(sector);
    return answer;
  }
  std::vector<CarvedFile> files;
  std::vector<std::uint64_t> asked;
  // Cancel by default, so a failing read ends the scan unless a test picks Retry.
  DeviceAnswer answer = DeviceAnswer::Cancel;
};

// A disk of `sectors` sectors that are 0x11 (so nothing looks like a header)
// unless written.
struct Disk {
  // Every byte starts as 0x11, so only what put writes can match a record.
  explicit Disk(std::uint64_t sectors) : bytes(sectors * kSectorSize, std::byte{0x11}) {}
  // Writes data at byte at of the given sector; the data must fit inside the disk from there.
  void put(std::uint64_t sector, const std::vector<std::uint8_t>& data, std::size_t at = 0) {
    std::memcpy(bytes.data() + sector * kSectorSize + at, data.data(), data.size());
  }
  std::vector<std::byte> bytes;
};

struct Run {
  std::vector<CarvedFile> files;
  CarveOutcome outcome;
};

// Carves from sector 0 to last, clipped to the disk's final sector, so the default UINT64_MAX
// covers the whole disk. A thorough list becomes the function carveSearch calls for the second
// pass, returning a copy each time it is called; without one, the function stays empty.
Run carve(const Disk& disk, const RecordList& general, const test::TempDir& dest, std::uint64_t last = UINT64_MAX,
          CarveSettings settings = {}, const RecordList* thorough = nullptr) {
  storage::MemorySectorSource source(disk.bytes);
  CarveRequest request{borrowedOpener(source), 0, std::min<std::uint64_t>(last, source.sectorCount() - 1),
                       dest.path(), settings};
  Collect observer;
  ScanContext context;
  std::function<RecordList()> second;
  if (thorough != nullptr) second = [thorough] { return *thorough; };
  Run run;
  // The observer's files are copied out before the observer and source go out of scope.
  run.outcome = carveSearch(request, general, second, observer, context);
  run.files = observer.files;
  return run;
}

// Reads the whole saved file so it can be compared byte for byte with the disk.
std::vector<std::byte> contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::vector<std::byte>(reinterpret_cast<const std::byte*>(chars.data()),
                                reinterpret_cast<const std::byte*>(chars.data()) + chars.size());
}

TEST(CarveNaming, NumbersArePaddedToFiveDigitsAndTheTypeFolderFollowsTheName) {
  const struct {
    std::uint64_t n;
    const char* name;
  } names[] = {{3, "JPG00003.JPG"}, {10, "JPG00010.JPG"}, {999, "JPG00999.JPG"}, {9999, "JPG09999.JPG"},
               {10000, "JPG10000.JPG"}, {123456, "JPG123456.JPG"}};
  // Numbers are padded to at least five digits and simply grow past that, as 123456 shows.
  for (const auto& c : names) EXPECT_EQ(carveFileName("JPG", c.n, "", ".JPG"), c.name);
  // The extension gets one leading dot whether or not it was passed with one.
  EXPECT_EQ(carveFileName("GNDR", 2, "", "PNG"), "GNDR00002.PNG");
  EXPECT_EQ(typeFolderOf("JPG00001.JPG"), "JPG");
  EXPECT_EQ(typeFolderOf("IMG_0001.JPG"), "JPG_0001");
  EXPECT_EQ(typeFolderOf("_0001.JPG"), "JPG");  // a "_" in first place does not count
  // The thorough pass writes under Omitted, and the type folder comes from the file name.
  EXPECT_EQ(carvedFolderPath("Video", CarvePass::Thorough, "MP400001.MP4"),
            "Kestavine USB Drive Recovery/Video Search/Omitted/MP4");
}

TEST(CarveEngine, AFileEndsAtTheNextHeader) {
  Disk disk(1024);
  disk.put(100, kJpg);
  disk.put(300, kPng);
  test::TempDir dest;
  const auto run = carve(disk, listOf({signatureRecord(".JPG", kJpg, 1 << 20), signatureRecord(".PNG", kPng, 10000)}), dest);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].name, "JPG00001.JPG");
  EXPECT_EQ(run.files[0].firstSector, 100u);
  // The header at sector 300 ends the file that began at 100, so it holds 300 - 100 = 200 sectors.
  EXPECT_EQ(run.files[0].length, 200u * kSectorSize);
  EXPECT_EQ(run.files[0].relativePath, "Kestavine USB Drive Recovery/Signature Search/General/JPG/JPG00001.JPG");
  const auto written = contentOf(run.files[0].savedPath);
  ASSERT_EQ(written.size(), run.files[0].length);
  // The saved file is the disk's bytes from sector 100 onward.
  EXPECT_TRUE(std::equal(written.begin(), written.end(), disk.bytes.begin() + 100 * kSectorSize));
  EXPECT_EQ(run.files[1].name, "PNG00001.PNG");
  EXPECT_EQ(run.files[1].length, 10000u);  // no header follows: it holds its maximum size
  EXPECT_EQ(run.outcome.generalFiles, 2u);
}

TEST(CarveEngine, TwoHitsAtOneSectorOpenTwoFilesNumberedInTurn) {
  Disk disk(600);
  disk.put(5, kJpg);
  test::TempDir dest;
  const auto run = carve(disk, listOf({signatureRecord(".JPG", kJpg, 4096), signatureRecord(".JPG", kJpg, 4096)}), dest);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].name, "JPG00001.JPG");
  EXPECT_EQ(run.files[1].name, "JPG00002.JPG");
  // hitNumber follows the order of the two records in the list, and both files start at sector 5
  // with the same contents.
  EXPECT_EQ(run.files[0].hitNumber, 0u);
  EXPECT_EQ(run.files[1].hitNumber, 1u);
  EXPECT_EQ(run.files[1].firstSector, 5u);
  EXPECT_EQ(contentOf(run.files[0].savedPath), contentOf(run.files[1].savedPath));
}

TEST(CarveEngine, AnOffsetOf513LooksAtTheNextSector) {
  Disk disk(600);
  disk.put(41, kPng);  // the first bytes of sector 41 ...
  test::TempDir dest;
  // The fourth argument is the header's offset; with this test and the next, 513 matches a header
  // at byte 512 from the sector start, which is the first byte of the following sector, and 511
  // one at byte 510.
  const auto run = carve(disk, listOf({signatureRecord(".PNG", kPng, 1000, 513)}), dest);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].firstSector, 40u);  // ... are found from sector 40
}

TEST(CarveEngine, AHeaderAcrossABlockEndIsComparedWithTheNextBlock) {
  Disk disk(1100);
  disk.put(kBlock - 1, {0xAA, 0xBB}, kSectorSize - 2);
  disk.put(kBlock, {0xCC, 0xDD});
  test::TempDir dest;
  // The header fills bytes 510 to 511 of sector kBlock - 1 and bytes 0 to 1 of sector kBlock, so
  // its match needs both the end of one read and the start of the next.
  const auto run = carve(disk, listOf({signatureRecord(".X", {0xAA, 0xBB, 0xCC, 0xDD}, 1000, 511)}), dest);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].firstSector, kBlock - 1);
}

TEST(CarveEngine, TheMaximumSizeIsCountedAtBlockEnds) {
  // 100 000 bytes: the first block counts at most that (not above it), the
  // second adds as much, so the file ends at the second block's end, before
  // the header in the third block is reached; it holds its maximum size.
  Disk disk(3 * kBlock);
  disk.put(0, kJpg);
  disk.put(2 * kBlock + 10, kPng);
  test::TempDir dest;
  const auto run = carve(disk, listOf({signatureRecord(".JPG", kJpg, 100000), signatureRecord(".PNG", kPng, 600)}), dest);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].name, "JPG00001.JPG");
  EXPECT_EQ(run.files[0].length, 100000u);
  // A maximum above one block gives exactly the maximum, not a whole number of blocks.
  Disk big(3 * kBlock);
  big.put(0, kJpg);
  // 300000 bytes is more than one block, so the count runs across block ends and the file still
  // stops at exactly that size.
  const auto second = carve(big, listOf({signatureRecord(".JPG", kJpg, 300000)}), dest);
  ASSERT_EQ(second.files.size(), 1u);
  EXPECT_EQ(second.files[0].length, 300000u);
}

TEST(CarveEngine, TheLastBlockIsReadWhole) {
  Disk disk(3 * kBlock);
  disk.put(1010, kJpg);  // past the last sector of the range, inside its block
  disk.put(1030, kPng);  // in the next block: not searched
  test::TempDir dest;
  // Sector 999 lies in the block of sectors 512 to 1023, which is read and searched whole, so the
  // header at 1010 is found; the one at 1030 is in a block that is never read.
  const auto run = carve(disk, listOf({signatureRecord(".JPG", kJpg, 1000), signatureRecord(".PNG", kPng, 1000)}), dest, 999);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].firstSector, 1010u);
}

TEST(CarveEngine, NumbersGoOnIntoTheThoroughPassWhichWritesToOmitted) {
  Disk disk(2 * kBlock);
  // Headers at 10, 30, 50, 70 and 90: each file ends at the next header and the last at its
  // 2000-byte maximum.
  for (std::uint64_t s = 0; s < 5; ++s) disk.put(10 + 20 * s, kJpg);
  disk.put(500, kExif);
  test::TempDir dest;
  const auto general = listOf({signatureRecord(".JPG", kJpg, 2000)});
  // Only the thorough record matches the kExif header at 500, so the thorough pass adds exactly
  // one file.
  const auto thorough = listOf({signatureRecord(".JPG", kExif, 2000)});
  const auto run = carve(disk, general, dest, UINT64_MAX, {}, &thorough);
  ASSERT_EQ(run.files.size(), 6u);
  // File numbers carry on from the general pass instead of starting again at 1.
  EXPECT_EQ(run.files[5].name, "JPG00006.JPG");
  EXPECT_EQ(run.files[5].pass, CarvePass::Thorough);
  EXPECT_EQ(run.files[5].relativePath, "Kestavine USB Drive Recovery/Signature Search/Omitted/JPG/JPG00006.JPG");
  EXPECT_EQ(run.outcome.generalFiles, 5u);
  EXPECT_EQ(run.outcome.thoroughFiles, 1u);
}

TEST(CarveEngine, PhotoNamingCountsEveryHitOfAPassInOneSequence) {
  Disk disk(2 * kBlock);
  disk.put(10, kJpg);
  disk.put(20, kPng);
  disk.put(30, kJpg);
  test::TempDir dest;
  CarveSettings photo;
  photo.searchName = "Photo";
  // With perType off, all types in a pass share one sequence: GNDR in the general pass and THDR in
  // the thorough one, each starting at 1.
  photo.naming.perType = false;
  const auto records = listOf({signatureRecord(".JPG", kJpg, 2000), signatureRecord(".PNG", kPng, 2000)});
  // The same records serve both passes, so each pass carves the three hits and files[3] is the
  // first thorough file.
  const auto run = carve(disk, records, dest, UINT64_MAX, photo, &records);
  ASSERT_EQ(run.files.size(), 6u);
  EXPECT_EQ(run.files[0].name, "GNDR00001.JPG");
  EXPECT_EQ(run.files[1].name, "GNDR00002.PNG");
  EXPECT_EQ(run.files[3].name, "THDR00001.JPG");
  EXPECT_EQ(run.files[3].relativePath, "Kestavine USB Drive Recovery/Photo Search/Omitted/JPG/THDR00001.JPG");
}

TEST(CarveEngine, AnEarlierScansFileIsNeverReplaced) {
  Disk disk(600);
  disk.put(0, kJpg);
  test::TempDir dest;
  const auto records = listOf({signatureRecord(".JPG", kJpg, 700)});
  (void)carve(disk, records, dest);
  const auto again = carve(disk, records, dest);
  ASSERT_EQ(again.files.size(), 1u);
  // The second scan finds JPG00001.JPG already there and saves under a -2 name, leaving the first
  // file in place.
  EXPECT_EQ(again.files[0].savedPath.filename(), "JPG00001-2.JPG");
  EXPECT_TRUE(std::filesystem::exists(dest.path() / "Kestavine USB Drive Recovery/Signature Search/General/JPG/JPG00001.JPG"));
}

class StopOnFirst final : public CarveObserver {
 public:
  explicit StopOnFirst(std::stop_source& stop) : m_stop(stop) {}
  // Asks to stop as soon as the first file is reported.
  void fileCarved(const CarvedFile& file) override {
    files.push_back(file);
    m_stop.request_stop();
  }
  std::vector<CarvedFile> files;

 private:
  std::stop_source& m_stop;
};

TEST(CarveEngine, StopEndsThePassBetweenSectorPositionsAndKeepsWhatWasFound) {
  Disk disk(4 * kBlock);
  disk.put(10, kJpg);
  // The file begun at 10 is reported when this header ends it, and the stop is requested then; the
  // file opened at 20 is closed at the next sector position with one sector, and the header at
  // 1500 is never reached.
  disk.put(20, kJpg);  // ends the first file, whose listing asks to stop
  disk.put(1500, kJpg);
  storage::MemorySectorSource source(disk.bytes);
  test::TempDir dest;
  std::stop_source stop;
  StopOnFirst observer(stop);
  ScanContext context(stop.get_token());
  const CarveRequest request{borrowedOpener(source), 0, 4 * kBlock - 1, dest.path(), {}};
  // A null thorough function runs the general pass only.
  const auto outcome = carveSearch(request, listOf({signatureRecord(".JPG", kJpg, 1 << 20)}), nullptr, observer, context);
  EXPECT_EQ(outcome.end, ScanEnd::Stopped);
  ASSERT_EQ(observer.files.size(), 2u);  // the second one is finished at the stop, up to where it was
  EXPECT_EQ(observer.files[1].firstSector, 20u);
  EXPECT_EQ(observer.files[1].length, 1u * kSectorSize);
}

TEST(CarveEngine, TrimEndsAFileWhereItsStructureEndsAndSkipsHeadersInsideIt) {
  // A JPEG whose APP1 holds a thumbnail that starts exactly at a sector
  // boundary: without trimming the thumbnail's header ends the picture.
  std::vector<std::uint8_t> picture = {0xFF, 0xD8, 0xFF, 0xE1, 0x02, 0x10};  // APP1 of 0x210 bytes
  // Pads the first sector so the thumbnail's header begins exactly at byte 512, which is sector 5
  // once the picture sits at sector 4.
  picture.resize(kSectorSize, 0x00);
  const std::vector<std::uint8_t> thumbnail = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xD9};
  picture.insert(picture.end(), thumbnail.begin(), thumbnail.end());
  // The APP1 length counts from its own two length bytes at byte 4, so the segment ends at 4 +
  // 0x210 = 532 bytes and the thumbnail lies inside it.
  picture.resize(6 + 0x210 - 2, 0x00);
  const std::vector<std::uint8_t> scan = {0xFF, 0xDA, 0x00, 0x02, 0x55, 0xFF, 0x00, 0x66, 0xFF, 0xD9};
  picture.insert(picture.end(), scan.begin(), scan.end());
  Disk disk(kBlock);
  disk.put(4, picture);
  // kExif hits the picture at sector 4 and kJpg the thumbnail at sector 5.
  const auto records = listOf({signatureRecord(".JPG", kJpg, 100000), signatureRecord(".JPG", kExif, 100000)});
  test::TempDir plain;
  // Without trimming, the thumbnail's header ends the picture after one sector and opens a second
  // file.
  EXPECT_EQ(carve(disk, records, plain).files.size(), 2u);

  test::TempDir trimmed;
  CarveSettings trim;
  trim.trim = true;
  const auto run = carve(disk, records, trimmed, UINT64_MAX, trim);
  ASSERT_EQ(run.files.size(), 1u);
  // Trimming cuts the file after the closing scan bytes, 542 bytes in all, and the header inside
  // the APP1 opens no file.
  EXPECT_EQ(run.files[0].length, picture.size());
  EXPECT_EQ(run.files[0].verdict, Verdict::Complete);
  const auto written = contentOf(run.files[0].savedPath);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), reinterpret_cast<const std::byte*>(picture.data())));
}

TEST(CarveEngine, KeptBytesAreExactlyWhatWasWrittenForEveryFile) {
  // A JPEG across the first block end, ended by a PNG header; two records
  // that both hit one sector; a file that runs to its maximum size; and a
  // picture cut where its structure ends.
  std::vector<std::uint8_t> picture = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0x00, 0x00};
  const std::vector<std::uint8_t> scan = {0xFF, 0xDA, 0x00, 0x02, 0x55, 0xFF, 0xD9};
  picture.insert(picture.end(), scan.begin(), scan.end());
  Disk disk(3 * kBlock);
  disk.put(500, kJpg);
  disk.put(700, kPng);
  disk.put(900, picture);
  // Both the GIF and GF2 records hit this one sector.
  disk.put(1000, {0x47, 0x49, 0x46});
  const auto records = listOf({signatureRecord(".JPG", kJpg, 1'000'000), signatureRecord(".PNG", kPng, 3000),
                               signatureRecord(".JPG", kExif, 1'000'000), signatureRecord(".GIF", {0x47, 0x49, 0x46}, 4000),
                               signatureRecord(".GF2", {0x47, 0x49, 0x46}, 4000)});
  for (const bool trim : {false, true}) {
    SCOPED_TRACE(trim ? "trimmed" : "as found");
    test::TempDir dest;
    CarveSettings settings = photoSearchSettings();
    settings.keepBytes = true;
    settings.trim = trim;
    const auto run = carve(disk, records, dest, UINT64_MAX, settings);
    // Files begin at 500, 700 and 900, and two at 1000.
    ASSERT_EQ(run.files.size(), 5u);
    for (const auto& file : run.files) {
      SCOPED_TRACE(file.name);
      ASSERT_NE(file.bytes, nullptr);
      EXPECT_EQ(file.bytes->size(), file.length);
      EXPECT_EQ(*file.bytes, contentOf(file.savedPath));
    }
    // The PNG header at 700 ends the file from 500 after 200 sectors, past the block end at sector
    // 512.
    EXPECT_EQ(run.files[0].length, 200 * kSectorSize);  // to the PNG header, across the block end
    if (trim) {
      // The picture at 900 is cut to its own bytes only when trimming.
      EXPECT_EQ(run.files[2].length, picture.size());
    }
  }
  test::TempDir dest;
  const auto plain = carve(disk, records, dest);
  // Without keepBytes no file carries its bytes.
  for (const auto& file : plain.files) EXPECT_EQ(file.bytes, nullptr) << file.name;
}

TEST(CarveEngine, AGoneDeviceAsksAndCancelFinishesWhatWasPending) {
  // Reads fail from the second block on and the medium is not there any more.
  class Pulled final : public storage::SectorSource {
   public:
    explicit Pulled(const std::vector<std::byte>& bytes) : m_memory(bytes) {}
    storage::ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
      // Every read from sector kBlock on fails with ENODEV, and present reports the medium gone.
      if (first >= kBlock) return {ENODEV};
      return m_memory.read(first, count, buffer);
    }
    bool present() override { return false; }
    std::uint64_t sectorCount() const override { return m_memory.sectorCount(); }

   private:
    storage::MemorySectorSource m_memory;
  };
  Disk disk(3 * kBlock);
  disk.put(7, kJpg);
  Pulled source(disk.bytes);
  test::TempDir dest;
  Collect observer;
  ScanContext context;
  const CarveRequest request{borrowedOpener(source), 0, 3 * kBlock - 1, dest.path(), {}};
  const auto outcome = carveSearch(request, listOf({signatureRecord(".JPG", kJpg, 1 << 20)}), nullptr, observer, context);
  EXPECT_EQ(outcome.end, ScanEnd::DeviceUnavailable);
  // The scan asks once, at the first failing block, and Cancel ends it there.
  EXPECT_EQ(observer.asked, (std::vector<std::uint64_t>{kBlock}));
  ASSERT_EQ(observer.files.size(), 1u);
  // The pending file from sector 7 is closed at the end of the last good block: 512 - 7 = 505
  // sectors.
  EXPECT_EQ(observer.files[0].length, (kBlock - 7) * kSectorSize);

  // Retry reads the block once more; a second failure reads it as zeros.
  Collect retrying;
  retrying.answer = DeviceAnswer::Retry;
  const auto again = carveSearch(request, listOf({signatureRecord(".JPG", kJpg, 1 << 20)}), nullptr, retrying, context);
  EXPECT_EQ(again.end, ScanEnd::Completed);
  // With Retry, block 1 is asked about, retried and then read as zeros, and block 2 is asked about
  // in its turn; the two blocks give 1024 unreadable sectors and the scan completes.
  EXPECT_EQ(retrying.asked, (std::vector<std::uint64_t>{kBlock, 2 * kBlock}));
  EXPECT_EQ(again.counters.unreadableSectors, 2 * kBlock);
}

TEST(CarveEngine, AWriteThatFailsEndsTheScanAndKeepsTheFilesWritten) {
  Disk disk(4 * kBlock);
  disk.put(0, kJpg);
  disk.put(10, kJpg);
  test::TempDir dest;
  // The second file outgrows what the process may write.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, a write past the file-size limit fails with EFBIG instead of ending the
  // process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // 64 KiB lets the first file's 10 sectors through but not the second file, whose maximum is 1
  // MiB.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto run = carve(disk, listOf({signatureRecord(".JPG", kJpg, 1 << 20)}), dest);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The old limit and signal action are back in place before any assertion can return early.
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(run.outcome.destinationError);
  EXPECT_EQ(*run.outcome.destinationError, EFBIG);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(contentOf(run.files[0].savedPath).size(), 10u * kSectorSize);
  // Nothing half written stands in the folder.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(run.files[0].savedPath.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(CarveEngine, NoDestinationWritesNothing) {
  Disk disk(600);
  disk.put(0, kJpg);
  storage::MemorySectorSource source(disk.bytes);
  Collect observer;
  ScanContext context;
  // An empty destination path.
  const CarveRequest request{borrowedOpener(source), 0, 599, {}, {}};
  const auto outcome = carveSearch(request, listOf({signatureRecord(".JPG", kJpg, 100)}), nullptr, observer, context);
  // The empty path is reported as a destination error, and no file is reported.
  EXPECT_TRUE(outcome.destinationError);
  EXPECT_TRUE(observer.files.empty());
}

}  // namespace
}  // namespace dravel::signature
