/*
 * Turns the command line into a single command run. Device options are parsed first, then any
 * --mode and --code-page pairs in front of the command word, and then the command is looked up in
 * kCommands, whose entries also supply the usage text. A Session is built only after a command is
 * found: it gets the mode, the code page and a device namespace that becomes the current one, and
 * its drive list is filled before the handler receives the remaining words. run maps UsageError,
 * Failure and other exceptions to messages and exit codes.
 */
#include "Cli.h"

#include <array>
#include <memory>
#include <ostream>
#include <string_view>

#include "Commands.h"
#include "common/CodePages.h"
#include "common/Text.h"
#include "partitions/DriveListing.h"
#include "platform/DeviceNamespace.h"
#include "platform/DeviceOptions.h"
#include "platform/DeviceQueries.h"

namespace dravel::cli {

namespace {

struct CommandSpec {
  std::string_view name;
  std::string_view usage;  // its lines of the usage text
  CommandHandler run;
  // When false, dispatch rejects any word after the command's name.
  bool takesArguments = true;
};

// The order of the entries is the order of the usage text. Lookup is a linear search by exact
// name.
constexpr std::array kCommands{
    CommandSpec{"disks", "  disks                  print the drive tree\n", commandDisks, false},
    CommandSpec{"partitions",
                "  partitions             one line per recorded partition: disk, number, file system, first, end "
                "sector\n",
                commandPartitions, false},
    CommandSpec{"info",
                "  info DISK [PARTITION]  information rows of a disk (0 or Disk0) or of one of its partitions\n"
                "  info LETTER:           information rows of a logical drive\n",
                commandInfo},
    CommandSpec{"find-partitions",
                "  find-partitions DISK   search the disk for deleted or missing partitions; one line per find,\n"
                "                         as partitions prints them\n",
                commandFindPartitions},
    CommandSpec{"params",
                "  params DISK PARTITION [--find-partitions]\n"
                "                         partition parameters, one name<TAB>value line each\n",
                commandParams},
    CommandSpec{"basic",
                "  basic DISK PARTITION [--find-partitions] [--stop-after N]\n"
                "  basic --volume LETTER [--stop-after N]\n"
                "                         Basic Search: every recovered folder and file, one line each:\n"
                "                         kind, deleted, size, date, time, id, path (tab-separated);\n"
                "                         --save-log FILE then writes the recovery log of the result\n",
                commandBasic},
    CommandSpec{"save",
                "  save DISK PARTITION DEST [PATH]... [--find-partitions] [--on-exists overwrite|skip|rename]\n"
                "  save --volume LETTER DEST [PATH]... [--on-exists overwrite|skip|rename]\n"
                "                         Basic Search, then the files and folders at the PATHs (as basic\n"
                "                         prints them; none: everything) written below DEST\n",
                commandSave},
    CommandSpec{"carve",
                "  carve DISK [PARTITION] DEST [--range FIRST LAST] [--types JPG,PNG,...] [--thorough] [--video]\n"
                "        [--photo] [--trim]\n"
                "  carve --volume LETTER DEST [same options]\n"
                "                         Signature (Video, Photo) Search: every file found by its header written\n"
                "                         below DEST, one line each: pass, type, name, first sector, length,\n"
                "                         verdict, path below DEST (tab-separated)\n",
                commandCarve},
    CommandSpec{"deep",
                "  deep DISK [PARTITION] --as FAT16|FAT32|NTFS [--range FIRST LAST] [--stop-after N]\n"
                "       [--find-partitions] [--save DEST [--on-exists overwrite|skip|rename]]\n"
                "  deep --volume LETTER --as FAT16|FAT32|NTFS [...]\n"
                "                         Deep Search of sectors FIRST up to LAST (the whole drive by\n"
                "                         default): one fs line per file system found, then the tree as\n"
                "                         basic prints it; --save writes every found file below DEST;\n"
                "                         --save-log FILE writes the recovery log of the result\n",
                commandDeep},
    CommandSpec{"log",
                "  log show FILE          load a recovery log (its drive must be attached) and print the\n"
                "                         result as the scan that saved it printed it\n"
                "  log info FILE          the log's header and search parameters, one name<TAB>value line each\n"
                "  log save FILE DEST [PATH]... [--on-exists overwrite|skip|rename]\n"
                "                         load the log, then write what save would below DEST\n",
                commandLog},
};

std::string usageText() {
  std::string text =
      "usage: dravel-cli [--image FILE]... [--images-only] [--mode MODE] [--code-page N] COMMAND [ARGS]\n";
  for (const auto& command : kCommands) text += command.usage;
  text += "MODE is basic (default), deep, photo, video or signature.\n";
  text += "N is the code page FAT 8.3 names were written in: 850 (default), 437, 852, 866, ...\n";
  text += "--find-partitions searches the disk first; its finds are numbered after the table's partitions.\n";
  return text;
}

// Returns nullptr for an unknown name. A returned pointer is into the static array, so it stays
// valid for the whole run.
const CommandSpec* findCommand(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Matching is exact and lower-case, so "Deep" is an unknown mode.
storage::RecoveryMode modeNamed(const std::string& mode) {
  if (mode == "basic") return storage::RecoveryMode::Basic;
  if (mode == "deep") return storage::RecoveryMode::Deep;
  if (mode == "photo") return storage::RecoveryMode::Photo;
  if (mode == "video") return storage::RecoveryMode::Video;
  if (mode == "signature") return storage::RecoveryMode::Signature;
  throw UsageError{"unknown mode '" + mode + "'"};
}

std::uint16_t codePageNamed(const std::string& text) {
  const auto number = parseUnsigned(text);
  // The range is checked before the cast so that a large number cannot wrap onto a known page. For
  // example, 70386 is rejected here, whereas the cast would turn it into 4850.
  if (!number || *number > UINT16_MAX || !isKnownCodePage(static_cast<std::uint16_t>(*number))) {
    std::string known;
    for (const auto page : knownCodePages()) known += (known.empty() ? "" : ", ") + std::to_string(page);
    throw UsageError{"unknown code page '" + text + "' (known: " + known + ")"};
  }
  return static_cast<std::uint16_t>(*number);
}

int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed = platform::parseDeviceOptions(args);
  if (!parsed.error.empty()) throw UsageError{parsed.error};
  std::vector<std::string> rest = parsed.rest;
  std::string mode = "basic";
  std::uint16_t codePage = kDefaultOemCodePage;
  // Takes --mode and --code-page pairs only at the front, in any order and repeated, with the last
  // one winning. It stops at the first other word or when fewer than two words remain. For
  // example, "--mode deep --code-page 437 basic 0 1" leaves "basic 0 1", while a lone "--mode" is
  // left behind to be read as the command name.
  for (bool more = true; more && rest.size() >= 2;) {
    more = false;
    if (rest[0] == "--mode") {
      mode = rest[1];
      rest.erase(rest.begin(), rest.begin() + 2);
      more = true;
    } else if (rest[0] == "--code-page") {
      codePage = codePageNamed(rest[1]);
      rest.erase(rest.begin(), rest.begin() + 2);
      more = true;
    }
  }
  if (rest.empty()) throw UsageError{"no command"};
  const std::string name = rest[0];
  std::vector<std::string> commandArgs(rest.begin() + 1, rest.end());
  // Help is answered before the mode is checked and before any device is set up. As a result,
  // "--mode bogus help" still prints the usage, while a bad code page has already failed above.
  if (name == "help" || name == "--help" || name == "-h") {
    out << usageText();
    return kExitOk;
  }
  const CommandSpec* command = findCommand(name);
  if (command == nullptr) throw UsageError{"unknown command '" + name + "'"};
  if (!command->takesArguments && !commandArgs.empty()) throw UsageError{name + " takes no arguments"};
  Session s;
  // The mode is validated only after the command has been found, so an unknown command is reported
  // first.
  s.mode = modeNamed(mode);
  s.modeName = storage::recoveryModeName(s.mode);
  s.oemCodePage = codePage;
  s.devices = std::make_shared<platform::DeviceNamespace>(parsed.options);
  platform::setCurrentDevices(s.devices);
  // Device problems are only warnings; the command still runs with whatever devices were set up.
  for (const auto& problem : s.devices->problems()) err << "dravel-cli: warning: " << problem << '\n';
  const platform::DeviceQueries queries(s.devices);
  partitions::listDrives(queries, &s.tree, s.modeName, s.table, s.state);
  return command->run(s, std::move(commandArgs), out, err);
}

}  // namespace

// Exit codes: kExitUsage for a UsageError, with the usage text appended, and kExitFailure for a
// Failure or any other std::exception. UsageError and Failure are caught ahead of the generic
// handler, so their own messages are the ones printed.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return dispatch(args, out, err);
  } catch (const UsageError& e) {
    err << "dravel-cli: " << e.message << '\n' << usageText();
    return kExitUsage;
  } catch (const Failure& e) {
    err << "dravel-cli: " << e.message << '\n';
    return kExitFailure;
  } catch (const std::exception& e) {
    err << "dravel-cli: " << e.what() << '\n';
    return kExitFailure;
  }
}

}  // namespace dravel::cli
