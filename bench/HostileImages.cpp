// Writes the two hostile disk images bench/hostile.sh measures:
//
//  nested.img  a FAT32 volume of about 33 MB holding N folders (20,000 by
//              default), each inside the one before, each with one small file;
//  chains.img  a FAT32 volume of 128 MiB with 512-byte clusters whose FAT
//              links every cluster to the next, so that every directory's
//              chain runs to the volume's end; 200 folders of 9 subfolders
//              each, every folder with 5 small files.
//
// usage: dravel-bench-hostile-images FOLDER [NESTED_FOLDERS]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/FatImage.h"

namespace {

using dravel::test::DirectoryWriter;
using dravel::test::DiskBuilder;
using dravel::test::FatEntry;
using dravel::test::FatImage;
using dravel::test::FatLayout;

constexpr std::uint64_t kPartitionStart = 2048;
constexpr std::uint64_t kCylinder = 16065;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// "D0001234" as stored: 8 name bytes and a blank extension.
std::string shortName(char first, std::uint64_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%07llu   ", first, static_cast<unsigned long long>(n % 10000000));
  return text;
}

struct Volume {
  explicit Volume(std::uint64_t dataSectors)
      : layout(layoutFor(dataSectors)),
        disk(wholeCylinders(kPartitionStart + layout.totalSectors)),
        image(disk, kPartitionStart, layout, true) {
    disk.mbrEntry(0, 0, 0x0C, kPartitionStart, layout.totalSectors);
  }

  static FatLayout layoutFor(std::uint64_t dataSectors) {
    FatLayout l;
    l.reserved = 32;
    l.sectorsPerCluster = 1;
    l.sectorsPerFat = static_cast<std::uint32_t>(((dataSectors + 2) * 4 + 511) / 512);
    l.totalSectors = static_cast<std::uint32_t>(l.reserved + 2ull * l.sectorsPerFat + dataSectors);
    l.rootCluster = 2;
    return l;
  }
  static std::uint64_t wholeCylinders(std::uint64_t sectors) {
    // And room enough past the partition's start for the partition walk.
    return std::max<std::uint64_t>((sectors + kCylinder - 1) / kCylinder, 2) * kCylinder;
  }

  // A directory at `cluster` with "." and "..", its entries written after them.
  DirectoryWriter folder(std::uint32_t cluster, std::uint32_t parent) {
    image.directoryCluster(cluster, parent);
    return DirectoryWriter(image, image.sectorsOf({cluster}), 2);
  }

  void file(DirectoryWriter& in, std::uint64_t n, std::uint32_t cluster) {
    in.add(FatEntry{shortName('F', n).substr(0, 8) + "TXT", kAttrArchive, cluster, 100});
    image.chain({cluster});
    image.disk().putText(image.clusterSector(cluster) * 512, "content of file " + std::to_string(n));
  }

  FatLayout layout;
  DiskBuilder disk;
  FatImage image;
};

// Folder k at cluster 3 + 2k, its file at 4 + 2k; the root (cluster 2) holds folder 0.
void writeNested(const std::filesystem::path& file, std::uint64_t folders) {
  // About 33 MB at 20,000 folders, as on the disk this was first seen on.
  Volume v(std::max<std::uint64_t>(2 * folders + 2000, 66000));
  DirectoryWriter root(v.image, v.image.rootSectors());
  for (std::uint64_t k = 0; k < folders; ++k) {
    const auto cluster = static_cast<std::uint32_t>(3 + 2 * k);
    const std::uint32_t parent = k == 0 ? 0 : cluster - 2;
    if (k == 0) root.add(FatEntry{shortName('D', k), kAttrDirectory, cluster});
    DirectoryWriter own = v.folder(cluster, parent);
    if (k + 1 < folders) own.add(FatEntry{shortName('D', k + 1), kAttrDirectory, cluster + 2});
    v.file(own, k, cluster + 1);
  }
  v.disk.writeTo(file);
}

// Every cluster's entry names the next one: each directory's chain runs on
// to the volume's end, through other folders and files.
void writeChains(const std::filesystem::path& file) {
  constexpr std::uint64_t kDataSectors = 128ull * 2048;
  constexpr std::uint32_t kTops = 200;
  constexpr std::uint32_t kSubfolders = 9;
  constexpr std::uint32_t kFiles = 5;
  Volume v(kDataSectors);
  const auto lastCluster = static_cast<std::uint32_t>(kDataSectors + 1);
  for (std::uint32_t c = 2; c < lastCluster; ++c) v.image.setFat(c, c + 1);
  v.image.setFat(lastCluster, 0x0FFFFFFF);
  // The root's entries run over clusters 2 to 14; the cluster after each
  // folder is empty, so reading a directory ends at its end marker.
  DirectoryWriter root(v.image, v.image.sectorsOf({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  std::uint64_t n = 0;
  const auto folderCluster = [](std::uint32_t i) { return 100 + i * 120; };
  for (std::uint32_t t = 0; t < kTops; ++t) {
    const std::uint32_t top = folderCluster(t * (kSubfolders + 1));
    root.add(FatEntry{shortName('T', t), kAttrDirectory, top});
    DirectoryWriter topDir = v.folder(top, 0);
    for (std::uint32_t s = 1; s <= kSubfolders; ++s) {
      const std::uint32_t sub = folderCluster(t * (kSubfolders + 1) + s);
      topDir.add(FatEntry{shortName('S', n), kAttrDirectory, sub});
      DirectoryWriter subDir = v.folder(sub, top);
      for (std::uint32_t f = 0; f < kFiles; ++f, ++n) v.file(subDir, n, sub + 10 + f);
    }
    for (std::uint32_t f = 0; f < kFiles; ++f, ++n) v.file(topDir, n, top + 10 + f);
  }
  // The chains run on: folders and files link to the next cluster again.
  for (std::uint32_t c = 2; c < lastCluster; ++c) v.image.setFat(c, c + 1);
  v.disk.writeTo(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [NESTED_FOLDERS]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::uint64_t nested = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20000;
  std::filesystem::create_directories(folder);
  writeNested(folder / "nested.img", nested);
  writeChains(folder / "chains.img");
  return 0;
}
