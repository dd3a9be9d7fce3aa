#pragma once
// The commands of the command line. Each one lives in a file of its own and
// is listed once in Cli.cpp's command table with its usage lines.

#include <iosfwd>
#include <string>
#include <vector>

#include "Session.h"
#include "basic/BasicSearch.h"
#include "log/RecoveryLog.h"

namespace dravel::cli {

// Returns the exit code; throws UsageError or Failure.
using CommandHandler = int (*)(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);

// DriveCommands.cpp
int commandDisks(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
int commandPartitions(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
int commandInfo(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
int commandParams(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);

// FindPartitionsCommand.cpp
int commandFindPartitions(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);

// BasicCommands.cpp
// Says on `err` how a file-system scan ended when that is news (a device
// gone, no geometry, sectors that could not be read); true when the scan
// failed.
bool reportOutcome(const basic::ScanOutcome& outcome, const partitions::SelectionRecord& record, std::ostream& err);
int commandBasic(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
int commandSave(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);

// CarveCommand.cpp
int commandCarve(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
// DeepCommand.cpp
int commandDeep(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);
// The "fs" lines of a Deep Search result (nothing for a Basic one).
void printFileSystems(basic::BasicSearch& search, std::ostream& out);

// LogCommands.cpp
// Writes the recovery log of a finished scan of `record`; Failure when the
// file cannot be written.
void saveScanLog(const Session& s, const std::string& file, const partitions::SelectionRecord& record,
                 log::LogMode mode, basic::BasicSearch& search);
int commandLog(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err);

}  // namespace dravel::cli
