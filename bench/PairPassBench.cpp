// Times the Deep Search's assignment of lost directories to file systems on
// N synthetic directories (four file systems of different cluster sizes and
// one directory in ten that fits none, in sector order as a scan finds
// them) against sorting N ids once, measured in the same run. Target: under
// one second for 100,000 directories.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "deep/Assignment.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace dravel;

std::vector<deep::LostDirectory> makeDirectories(std::uint32_t count) {
  struct Geometry {
    std::uint64_t cluster0;
    std::uint32_t spc;
  };
  const Geometry geometries[] = {{2'000, 1}, {5'000'000, 8}, {20'000'000, 64}, {60'000'000, 4}};
  std::mt19937_64 rng(5);
  std::vector<deep::LostDirectory> rows;
  rows.reserve(count);
  std::vector<std::uint64_t> used;
  for (std::uint32_t i = 0; i < count; ++i) {
    deep::LostDirectory d;
    if (i % 10 == 9) {
      d.self = static_cast<std::uint32_t>(2 + rng() % 4'000'000);
      d.sector = rng() % 100'000'000;
    } else {
      const auto& g = geometries[i % 4];
      d.self = static_cast<std::uint32_t>(2 + i);
      d.sector = g.cluster0 + std::uint64_t{d.self} * g.spc;
    }
    rows.push_back(d);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sector < b.sector; });
  rows.erase(std::unique(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sector == b.sector; }),
             rows.end());
  return rows;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  const auto count = static_cast<std::uint32_t>(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000);
  auto rows = makeDirectories(count);
  const auto start = Clock::now();
  const auto found = deep::assignFileSystems({}, rows, FileSystemKind::Fat32, noProgress());
  const double took = seconds(start);

  std::mt19937 rng(11);
  std::vector<std::uint32_t> ids(count);
  for (auto& id : ids) id = static_cast<std::uint32_t>(rng());
  const auto sortStart = Clock::now();
  std::sort(ids.begin(), ids.end());
  const double baseline = seconds(sortStart);

  std::size_t unassigned = 0;
  for (const auto& d : rows) unassigned += d.fileSystem == deep::kNoFileSystem ? 1 : 0;
  std::printf("pair pass: %zu directories, %zu file systems, %zu in none: %.3f s (sort of %u ids %.4f s, ratio %.0f)\n",
              rows.size(), found.size(), unassigned, took, count, baseline, baseline > 0 ? took / baseline : 0.0);
  return 0;
}
