// Every signature the program ships, checked against a real file of its
// type made here by the tool people make such files with (ImageMagick,
// ffmpeg, sox, flac, ghostscript, zip, 7z, gzip, exiftool), or, for the
// camera raw formats no Debian tool writes, a file in the format's published
// layout that exiftool names as that format. The files are laid one after
// another on a disk in memory, a few sectors apart, and carved by each
// search with --trim: each record must find its file at its sector, whole
// (exactly, where its structure says where it ends).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>

#include "signature/CarveEngine.h"
#include "signature/SearchDatabases.h"
#include "storage/SectorSource.h"
#include "support/RawPictures.h"
#include "support/TempDir.h"

namespace dravel::signature {
namespace {

namespace fs = std::filesystem;

// One test file: the name its command writes in the work folder, the key (extension) it must be
// carved under, the header hex of the record that must find it, the programs it needs, and the
// shell command that makes it.
struct MadeFile {
  const char* file;
  const char* key;
  const char* header;  // the record that must find it
  std::vector<const char*> tools;
  const char* command;  // run in the work folder
};

// The macros are spliced into the command strings by literal concatenation: VIDEO and AUDIO have
// ffmpeg synthesize a 0.2-second test picture or tone, FF runs it quietly and overwriting, and
// PICTURE is a 40x30 gradient for ImageMagick.
#define VIDEO "-f lavfi -i testsrc=size=32x32:rate=25 -t 0.2"
#define AUDIO "-f lavfi -i sine=frequency=440:duration=0.2"
#define FF "ffmpeg -loglevel error -y "
#define PICTURE "-size 40x30 gradient:red-blue"

const std::vector<MadeFile>& madeFiles() {
  // Built once; the order of the entries is the order the files are laid on the disk.
  static const std::vector<MadeFile> files{
      {"jfif.jpg", "JPG", "FFD8FFE0", {"convert"}, "convert " PICTURE " jfif.jpg"},
      {"exif.jpg", "JPG", "FFD8FFE1", {"convert", "exiftool"},
       "convert " PICTURE " t.jpg && convert " PICTURE " -strip exif.jpg && exiftool -q -overwrite_original "
       "-JFIF:all= -Model=Camera '-ThumbnailImage<=t.jpg' exif.jpg"},
      {"raw.jpg", "JPG", "FFD8FFDB", {"convert", "exiftool"},
       "convert " PICTURE " raw.jpg && exiftool -q -overwrite_original -JFIF:all= raw.jpg"},
      {"cmyk.jpg", "JPG", "FFD8FFEE", {"convert"}, "convert " PICTURE " -colorspace CMYK cmyk.jpg"},
      {"comment.jpg", "JPG", "FFD8FFFE", {"convert", "exiftool"},
       "convert " PICTURE " comment.jpg && exiftool -q -overwrite_original -JFIF:all= -Comment=carving comment.jpg"},
      {"icc.jpg", "JPG", "FFD8FFE2", {"convert", "exiftool"},
       "convert " PICTURE " -profile /usr/share/color/icc/ghostscript/srgb.icc icc.jpg && "
       "exiftool -q -overwrite_original -JFIF:all= icc.jpg"},
      {"rgb.png", "PNG", "89504E470D0A1A0A", {"convert"}, "convert " PICTURE " rgb.png"},
      {"grey16.png", "PNG", "89504E470D0A1A0A", {"convert"}, "convert " PICTURE " -colorspace Gray -depth 16 grey16.png"},
      {"palette.png", "PNG", "89504E470D0A1A0A", {"convert"}, "convert " PICTURE " PNG8:palette.png"},
      {"a87.gif", "GIF", "474946383761", {"convert"}, "convert " PICTURE " GIF87:a87.gif"},
      {"a89.gif", "GIF", "474946383961", {"convert"}, "convert " PICTURE " a89.gif"},
      {"rgb.bmp", "BMP", "000000003600000028000000", {"convert"}, "convert " PICTURE " BMP3:rgb.bmp"},
      {"palette.bmp", "BMP", "000000003604000028000000", {"convert"},
       "convert " PICTURE " -type palette -colors 256 BMP3:palette.bmp"},
      {"v5.bmp", "BMP", "000000008A0000007C000000", {"convert"}, "convert " PICTURE " v5.bmp"},
      {"intel.tif", "TIF", "49492A00", {"convert"}, "convert " PICTURE " -define tiff:endian=lsb intel.tif"},
      {"motorola.tif", "TIF", "4D4D002A", {"convert"}, "convert " PICTURE " -define tiff:endian=msb motorola.tif"},
      {"big.tif", "TIF", "49492B00", {"convert"}, "convert " PICTURE " TIFF64:big.tif"},
      // Raw formats whose header is a plain TIFF one: found as TIFF pictures.
      {"nikon.nef", "TIF", "4D4D002A", {"convert", "exiftool"},
       "convert " PICTURE " -define tiff:endian=msb n.tif && exiftool -q -overwrite_original "
       "'-Make=NIKON CORPORATION' '-Model=NIKON D750' n.tif && mv n.tif nikon.nef"},
      {"sony.arw", "TIF", "49492A00", {"convert", "exiftool"},
       "convert " PICTURE " -define tiff:endian=lsb s.tif && exiftool -q -overwrite_original "
       "-Make=SONY -Model=ILCE-7M3 s.tif && mv s.tif sony.arw"},
      {"adobe.dng", "TIF", "49492A00", {"convert", "exiftool"},
       "convert " PICTURE " -define tiff:endian=lsb d.tif && exiftool -q -overwrite_original "
       "-DNGVersion=1.4.0.0 -Make=Canon d.tif && mv d.tif adobe.dng"},
      {"layers.psd", "PSD", "38425053000100000000", {"convert"}, "convert " PICTURE " layers.psd"},
      {"lossy.webp", "WEBP", "57454250565038", {"convert"}, "convert " PICTURE " lossy.webp"},
      {"doc.pdf", "PDF", "255044462D", {"gs"},
       "gs -q -o doc.pdf -sDEVICE=pdfwrite -c '/Helvetica findfont 20 scalefont setfont 72 720 moveto (carve) show "
       "showpage'"},
      {"files.zip", "ZIP", "504B0304", {"convert", "zip"}, "convert " PICTURE " z.bmp && zip -q files.zip z.bmp"},
      {"files.7z", "7Z", "377ABCAF271C", {"7z"}, "echo carving > s.txt && 7z a -bd s.7z s.txt >/dev/null && mv s.7z files.7z"},
      {"file.gz", "GZ", "1F8B08", {"gzip"}, "echo carving | gzip -c > file.gz"},
      // RAR archives are made only by the non-free rar program.
      {"old.rar", "RAR", "526172211A0700", {"rar"}, "echo carving > r.txt && rar a -inul -ma4 old.rar r.txt"},
      {"new.rar", "RAR", "526172211A070100", {"rar"}, "echo carving > r5.txt && rar a -inul -ma5 new.rar r5.txt"},
      {"text.odt", "ODT", "6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E74657874",
       {"zip"},
       "mkdir -p odt && cd odt && printf application/vnd.oasis.opendocument.text > mimetype && echo '<t/>' > "
       "content.xml && zip -q -X -0 ../text.odt mimetype && zip -q -X ../text.odt content.xml"},
      {"sheet.ods", "ODS", "6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E73707265616473",
       {"zip"},
       "mkdir -p ods && cd ods && printf application/vnd.oasis.opendocument.spreadsheet > mimetype && echo '<s/>' > "
       "content.xml && zip -q -X -0 ../sheet.ods mimetype && zip -q -X ../sheet.ods content.xml"},
      {"slides.odp", "ODP", "6D696D65747970656170706C69636174696F6E2F766E642E6F617369732E6F70656E646F63756D656E742E70726573656E74",
       {"zip"},
       "mkdir -p odp && cd odp && printf application/vnd.oasis.opendocument.presentation > mimetype && echo '<p/>' > "
       "content.xml && zip -q -X -0 ../slides.odp mimetype && zip -q -X ../slides.odp content.xml"},
      {"book.epub", "EPUB", "6D696D65747970656170706C69636174696F6E2F657075622B7A6970", {"zip"},
       "mkdir -p epub && cd epub && printf application/epub+zip > mimetype && echo '<b/>' > content.opf && "
       "zip -q -X -0 ../book.epub mimetype && zip -q -X ../book.epub content.opf"},
      {"letter.docx", "DOCX", "5B436F6E74656E745F54797065735D2E786D6C", {"zip"},
       "mkdir -p docx/word && cd docx && echo '<Types/>' > '[Content_Types].xml' && echo '<w/>' > word/document.xml && "
       "zip -q -X ../letter.docx '[Content_Types].xml' word/document.xml"},
      {"id3v24.mp3", "MP3", "49443304", {"ffmpeg"}, FF AUDIO " id3v24.mp3"},
      {"id3v23.mp3", "MP3", "49443303", {"ffmpeg"}, FF AUDIO " -id3v2_version 3 id3v23.mp3"},
      {"frames.mp3", "MP3", "FFFB90", {"ffmpeg"}, FF AUDIO " -id3v2_version 0 -write_xing 0 -b:a 128k -ar 44100 frames.mp3"},
      {"tone.wav", "WAV", "57415645666D7420", {"sox"}, "sox -n -r 8000 -c 1 tone.wav synth 0.1 sine 440"},
      {"tone.flac", "FLAC", "664C614300000022", {"sox", "flac"},
       "sox -n -r 8000 -c 1 f.wav synth 0.1 sine 440 && flac -s -o tone.flac f.wav"},
      {"tone.ogg", "OGG", "4F6767530002", {"ffmpeg"}, FF AUDIO " -c:a libvorbis tone.ogg"},
      {"tone.m4a", "M4A", "667479704D344120", {"ffmpeg"}, FF AUDIO " -c:a aac tone.m4a"},
      {"clip.avi", "AVI", "415649204C495354", {"ffmpeg"}, FF VIDEO " clip.avi"},
      {"isom.mp4", "MP4", "6674797069736F6D", {"ffmpeg"}, FF VIDEO " isom.mp4"},
      {"mp42.mp4", "MP4", "667479706D703432", {"ffmpeg"}, FF VIDEO " -brand mp42 mp42.mp4"},
      {"mp41.mp4", "MP4", "667479706D703431", {"ffmpeg"}, FF VIDEO " -brand mp41 mp41.mp4"},
      {"avc1.mp4", "MP4", "6674797061766331", {"ffmpeg"}, FF VIDEO " -brand avc1 avc1.mp4"},
      {"clip.m4v", "M4V", "667479704D345620", {"ffmpeg"}, FF VIDEO " -f mp4 -brand 'M4V ' clip.m4v"},
      {"clip.mov", "MOV", "6674797071742020", {"ffmpeg"}, FF VIDEO " clip.mov"},
      // QuickTime files from older cameras start with another box: the
      // same file without its ftyp box (and without its wide box).
      {"wide.mov", "MOV", "77696465", {"ffmpeg"}, FF VIDEO " w.mov && tail -c +21 w.mov > wide.mov"},
      {"mdat.mov", "MOV", "6D646174", {"ffmpeg"}, FF VIDEO " m.mov && tail -c +29 m.mov > mdat.mov"},
      {"moov.mov", "MOV", "6D6F6F76", {"ffmpeg"}, FF VIDEO " -movflags +faststart f.mov && tail -c +21 f.mov > moov.mov"},
      {"gp4.3gp", "3GP", "6674797033677034", {"ffmpeg"}, FF VIDEO " -f mp4 -brand 3gp4 gp4.3gp"},
      {"gp5.3gp", "3GP", "6674797033677035", {"ffmpeg"}, FF VIDEO " -f mp4 -brand 3gp5 gp5.3gp"},
      {"gp6.3gp", "3GP", "6674797033677036", {"ffmpeg"}, FF VIDEO " -f mp4 -brand 3gp6 gp6.3gp"},
      {"clip.mkv", "MKV", "1A45DFA3", {"ffmpeg"}, FF VIDEO " clip.mkv"},
      {"clip.webm", "WEBM", "1A45DFA39F4286810142F7810142F2810442F381084282847765626D", {"ffmpeg"},
       FF VIDEO " -c:v libvpx clip.webm"},
      {"clip.flv", "FLV", "464C5601", {"ffmpeg"}, FF VIDEO " clip.flv"},
      {"clip.wmv", "WMV", "3026B2758E66CF11A6D900AA0062CE6C", {"ffmpeg"}, FF VIDEO " -c:v wmv2 clip.wmv"},
      {"mpeg2.mpg", "MPG", "000001BA44", {"ffmpeg"}, FF VIDEO " -c:v mpeg2video -f vob mpeg2.mpg"},
      {"mpeg1.mpg", "MPG", "000001BA21", {"ffmpeg"}, FF VIDEO " -c:v mpeg1video -f mpeg mpeg1.mpg"},
  };
  return files;
}

bool haveTool(const std::string& tool) {
  // `command -v` exits 0 only when the program is found; its output is discarded.
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::byte> readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const std::byte*>(chars.data());
  return {bytes, bytes + chars.size()};
}

class Collect final : public CarveObserver {
 public:
  // Keeps every carved file in the order the search reports it.
  void fileCarved(const CarvedFile& file) override { files.push_back(file); }
  std::vector<CarvedFile> files;
};

// A file as it was laid: its name, key and header, the sector it starts at, and its bytes to
// compare the carved copy against.
struct Placed {
  std::string file, key, header;
  std::uint64_t sector;
  std::vector<std::byte> bytes;
};

std::string run(const std::string& command) {
  std::string out;
  // When the pipe cannot be opened, the result is empty.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The files laid on one disk, and the headers whose files could not be made.
struct Laid {
  // The disk opens with 64 sectors of 0x11 filler, so the first file starts at sector 64, and no
  // file is surrounded by zeros.
  std::vector<std::byte> disk = std::vector<std::byte>(64 * kSectorSize, std::byte{0x11});
  std::vector<Placed> placed;
  std::set<std::string> missingTools;

  void place(std::string file, std::string key, std::string header, std::vector<std::byte> bytes) {
    // After each placement the disk's size is a whole number of sectors, so each file begins
    // exactly at a sector boundary and this is its number.
    const std::uint64_t sector = disk.size() / kSectorSize;
    disk.insert(disk.end(), bytes.begin(), bytes.end());
    // Filler to the next sector boundary, then a few sectors before the next file.
    disk.resize((disk.size() + kSectorSize - 1) / kSectorSize * kSectorSize + 3 * kSectorSize, std::byte{0x11});
    placed.push_back({std::move(file), std::move(key), std::move(header), sector, std::move(bytes)});
  }
};

void makeToolFiles(const fs::path& work, Laid& laid) {
  for (const auto& made : madeFiles()) {
    std::vector<std::string> absent;
    for (const char* tool : made.tools)
      if (!haveTool(tool)) absent.emplace_back(tool);
    // A file whose programs are missing is not made; its header is recorded so the check of
    // shipped records does not report it untested.
    if (!absent.empty()) {
      laid.missingTools.insert(made.header);
      continue;
    }
    // The command runs in a subshell inside the work folder with all of its output discarded.
    const std::string command = "cd '" + work.string() + "' && (" + made.command + ") >/dev/null 2>&1";
    // An ASSERT here ends only this helper; the test looks for fatal failures after both helpers
    // have run.
    ASSERT_EQ(std::system(command.c_str()), 0) << made.command;
    auto bytes = readAll(work / made.file);
    // A command can succeed without writing its file; an empty read fails here.
    ASSERT_FALSE(bytes.empty()) << made.file;
    laid.place(made.file, made.key, made.header, std::move(bytes));
  }
}

// The raw layouts, each with a real JPEG as its preview, named by exiftool.
void makeRawFiles(const fs::path& work, Laid& laid) {
  const bool haveConvert = haveTool("convert");
  const bool haveExiftool = haveTool("exiftool");
  const std::string preview = "cd '" + work.string() + "' && convert " PICTURE " preview.jpg >/dev/null 2>&1";
  // Without convert, or if the preview cannot be made, no raw file is made; rawPictures is called
  // with an empty preview only to list their headers as missing.
  if (!haveConvert || std::system(preview.c_str()) != 0) {
    for (const auto& raw : test::rawPictures({})) laid.missingTools.insert(raw.header);
    return;
  }
  // Each raw layout is built around the preview JPEG's bytes, written to the work folder and laid
  // after the tool-made files.
  for (auto& raw : test::rawPictures(readAll(work / "preview.jpg"))) {
    const fs::path path = work / raw.file;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.bytes.data()), static_cast<std::streamsize>(raw.bytes.size()));
    if (haveExiftool) {
      // When exiftool is present it must name the file as the format it stands for; without it the
      // file is still laid and carved.
      EXPECT_EQ(run("exiftool -s -s -s -FileType '" + path.string() + "'"), raw.exifType) << raw.file;
    }
    laid.place(raw.file, raw.key, raw.header, std::move(raw.bytes));
  }
}

TEST(SignatureFiles, EveryShippedSignatureFindsARealFileOfItsType) {
  test::TempDir work;
  Laid laid;
  makeToolFiles(work.path(), laid);
  makeRawFiles(work.path(), laid);
  // A fatal failure in either helper stops the test here, before any search runs.
  if (HasFatalFailure()) return;
  // The whole laid disk, filler included, is the source each search reads.
  storage::MemorySectorSource source(laid.disk);

  // Per search: what it carved, and the key and header of every record it ships.
  std::map<std::string, std::vector<CarvedFile>> carved;
  std::map<std::string, std::set<std::pair<std::string, std::string>>> shipped;
  // Three searches, each run over the same disk with its own databases and its own destination
  // folder.
  for (const auto& [pair, name] : {std::pair{signatureDatabases(), "Signature"}, std::pair{videoDatabases(), "Video"},
                                   std::pair{photoDatabases(), "Photo"}}) {
    // An empty result means the database files were not found beside the test program.
    const auto databases = SearchDatabases::read(databaseFolder(), pair);
    ASSERT_TRUE(databases) << "the databases lie beside the test program";
    // What ships is every record of both the general and the thorough database, as (key, header)
    // pairs.
    for (const auto* file : {&databases->general, &databases->thorough})
      for (const auto& r : file->records) shipped[name].emplace(r.key(), r.headerHex);
    const auto keys = databases->allKeys();
    // The request covers sector 0 through the last sector inclusive.
    CarveRequest request{borrowedOpener(source), 0, source.sectorCount() - 1, work / name, {}};
    fs::create_directories(request.destination);
    // The Photo search starts from its own settings; every search then gets its name and trimming.
    if (std::string_view(name) == "Photo") request.settings = photoSearchSettings();
    request.settings.searchName = name;
    request.settings.trim = true;
    Collect observer;
    ScanContext context;
    // The thorough records are handed over as a callable rather than loaded here.
    const auto thorough = [&] { return loadRecords(databases->thorough, keys); };
    const auto outcome = carveSearch(request, loadRecords(databases->general, keys), thorough, observer, context);
    // A search that does not complete fails the test, since the matching below needs everything it
    // carved.
    ASSERT_EQ(outcome.end, ScanEnd::Completed);
    carved[name] = observer.files;
  }

  std::map<std::string, std::set<std::pair<std::string, std::string>>> verified;
  for (const auto& p : laid.placed) {
    SCOPED_TRACE(p.file);
    bool foundAnywhere = false;
    for (const auto& [search, files] : carved) {
      // A match needs all three: the file's first sector, its key as the extension, and the header
      // of the record that carved it.
      const auto found = std::find_if(files.begin(), files.end(), [&](const CarvedFile& f) {
        return f.firstSector == p.sector && f.extension == p.key && f.headerHex == p.header;
      });
      if (found == files.end()) continue;
      foundAnywhere = true;
      const auto written = readAll(found->savedPath);
      // Without a structural end the carve may run past the file, so only its start is required to
      // equal the file's bytes.
      ASSERT_GE(written.size(), p.bytes.size()) << search;
      EXPECT_TRUE(std::equal(p.bytes.begin(), p.bytes.end(), written.begin())) << search << ": not carved with its bytes";
      // Where the format has an end finder, the carve must be Complete and trimmed to exactly the
      // file's length.
      if (endFinderFor(p.key)) {
        EXPECT_EQ(found->verdict, Verdict::Complete) << search;
        EXPECT_EQ(written.size(), p.bytes.size()) << search << ": not trimmed to its structure's end";
      }
      // A record counts as checked only in the search that found the file.
      verified[search].emplace(p.key, p.header);
    }
    // Each laid file must be found by at least one of the three searches.
    EXPECT_TRUE(foundAnywhere) << "not found by its record " << p.key << " " << p.header;
  }
  for (const auto& [search, records] : shipped) {
    for (const auto& [key, header] : records) {
      // Every shipped record of each search needs a file it found in that search, unless its
      // header's programs were missing here.
      if (verified[search].contains({key, header}) || laid.missingTools.contains(header)) continue;
      ADD_FAILURE() << search << " Search: no test file for the shipped signature " << key << " " << header;
    }
  }
  // Headers left unchecked are printed as a note, not reported as failures.
  if (!laid.missingTools.empty()) {
    std::string list;
    for (const auto& h : laid.missingTools) list += " " + h;
    std::cout << "note: not checked, their tools are missing:" << list << '\n';
  }
}

TEST(SignatureFiles, RarArchivesNeedTheRarProgram) {
  // Without rar the test shows as skipped, so the unchecked RAR records are visible in the report.
  if (!haveTool("rar")) GTEST_SKIP() << "rar (non-free) is not installed: the RAR signatures are not checked";
  SUCCEED() << "checked with the other signatures";
}

}  // namespace
}  // namespace dravel::signature
