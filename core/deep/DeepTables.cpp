#include "DeepTables.h"

namespace dravel::deep {

std::array<std::string, 12> fileSystemCells(const FoundFileSystem& found) {
  const FatBootRow& g = found.geometry;
  const bool boot = found.source == GeometrySource::BootSector;
  // An inferred row holds what the directories and the FAT search gave; an
  // unknown value stays an empty cell, as the log has always read it.
  const auto cell = [boot](std::uint64_t value) { return boot || value != 0 ? std::to_string(value) : std::string(); };
  return {std::to_string(boot ? g.sector : 0),
          cell(g.spf),
          std::to_string(g.spc),
          cell(g.rootSectors),
          cell(g.rootStart),
          cell(g.reservedSectors),
          std::to_string(g.cluster0Start),
          cell(g.firstFat),
          cell(g.secondFat),
          cell(g.endSector),
          std::string(fileSystemName(g.kind)),
          std::string()};
}

}  // namespace dravel::deep
