#include "door/check/node_check.h"

#include <array>
#include <string>
#include <string_view>

#include "common/node_config_format.h"
#include "common/settings_file.h"
#include "door/app/settings.h"
#include "door/base/door_context.h"
#include "door/base/setup_error.h"
#include "door/dropfile/drop_file.h"
#include "door/dropfile/formats.h"
#include "door/exit/exit_texts.h"
#include "door/setup/command_line.h"
#include "door/setup/node_config.h"
#include "machine/com_wiring.h"
#include "machine/dos_files.h"
#include "machine/per_run.h"
#include "runtime/directory.h"
#include "runtime/file_probe.h"
#include "runtime/program.h"
#include "runtime/standard_output.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

struct NodeCheckState {
  int Faults = 0;
  bool ConfigStops = false;  // the door would stop before it reads the drop file
  bool SettingsRead = false;
};

PerRun<NodeCheckState> node_check;

constexpr std::string_view kConfigFileName = "VEK.CTL";  // what the door's start-up asks for
constexpr std::string_view kSettingsFileName = "VEKBBS.DAT";
constexpr std::string_view kSettingsSearchName = "vekbbs.dat";
constexpr std::string_view kInstructionsFileName = "VEKBBS.HLP";
constexpr int kSettingsLines = 6;
constexpr int kAdvertisementLines = 9;  // three lines of head, six fields
constexpr int kLogLinesPerStore = 2;
constexpr uint16_t kFaultExitCode = 1;

// One line: the item, then "ok" or the fault; an ok may say what it found.
void Report(std::string_view item, std::string_view fault, std::string_view found = {}) {
  std::string line(item);
  line += ": ";
  if (fault.empty()) {
    line += "ok";
    if (!found.empty()) line += " (" + std::string(found) + ")";
  } else {
    line += fault;
    ++node_check->Faults;
  }
  line += '\n';
  WriteStandardOutput(line);
}

std::string BbsTypeWords() {
  std::string words;
  for (const DropFileFormat& format : DropFileFormats()) {
    if (!words.empty()) words += ", ";
    words += format.Keyword;
  }
  return words;
}

void CheckNodeConfig() {
  // What the start-up gives these before the configuration: the readers depend on them.
  Door.NodeNumber = 1;
  Door.ComPort = 0;
  StoreConfigDefaults();
  ParseCommandLine();
  TextFile file;
  const std::string wanted = ConfigFileName(kConfigFileName);
  if (!OpenNodeConfig(file, kConfigFileName)) {
    Report("node configuration " + wanted,
           "missing, and no marlix.ctl either, so the door stops at once; write it with vekinst "
           "(C), or start the door with the /M switch of this node");
    node_check->ConfigStops = true;
    return;
  }
  const std::string item = "node configuration " + file.Name();
  int faults = 0;
  for (int number = 1; !file.Eof(); ++number) {
    const String255 line = file.ReadLine();
    const ConfigLineKind kind = ApplyConfigLine(line);
    const std::string at = item + " line " + std::to_string(number);
    const std::string keyword = ConfigWord(line, 1);
    if (kind == ConfigLineKind::kUnknown) {
      Report(at, keyword +
                     " is no keyword the door knows, so it ignores the line; correct it, "
                     "or make it a comment with a ; in front");
      ++faults;
    } else if (kind == ConfigLineKind::kInvalid) {
      const std::string value = ConfigWord(line, 2);
      if (keyword == kBbsTypeKeyword)
        Report(at, "BBSTYPE " + value +
                       " is no BBS type the door knows, so it stops with "
                       "\"Invalid parameter\"; write one of " +
                       BbsTypeWords());
      else
        Report(at, keyword + " " + value +
                       " is neither ON nor OFF, so the door stops with "
                       "\"Invalid parameter\"; write " +
                       keyword + " ON or " + keyword + " OFF");
      node_check->ConfigStops = true;
      ++faults;
    }
  }
  file.Close();
  if (Door.ForceLocal) Door.BbsType = kBbsLocal;
  const DropFileFormat* format = DropFileFormatOf(Door.BbsType);
  if (faults == 0)
    Report(item, "",
           std::string("BBSTYPE ") + std::string(format != nullptr ? format->Keyword : ""));
}

std::string CallerName() {
  std::string name = Door.UserFirstName.str();
  if (!Door.UserLastName.empty()) name += " " + Door.UserLastName.str();
  return name;
}

// The run time's texts are laid out in columns for the error report.
std::string WithSingleSpaces(std::string_view text) {
  std::string single;
  for (const char c : text)
    if (c != ' ' || (!single.empty() && single.back() != ' ')) single += c;
  return single;
}

bool AnyWireGiven() {
  for (int port = 1; port <= 4; ++port)
    if (ComWireGiven(port)) return true;
  return false;
}

// The reader runs as a program of its own, as a check tool under DOS would start it: its end,
// the door's own stop included, comes back here with the message the door would show.
void CheckDropFile() {
  if (node_check->ConfigStops) {
    Report("drop file", "not checked: the door stops at its node configuration first");
    return;
  }
  const DropFileFormat* format = DropFileFormatOf(Door.BbsType);
  if (format == nullptr || format->FileName.empty()) {
    if (AnyWireGiven())
      Report("drop file",
             "none is read for BBSTYPE LOCAL or /L, so the caller on the wire is never served; "
             "set the BBS type in the node configuration, or leave out the wire");
    else
      Report("drop file", "", "none: the sysop logs on at the console");
    return;
  }
  SetupError.Message.clear();
  DropFileRead = DropFileTaken{};
  const int code = RunProgram(ReadDropFile, Program().Arguments);
  const std::string name =
      DropFileRead.Name.empty() ? DropFileFullName(format->FileName) : DropFileRead.Name;
  const std::string item = "drop file " + name;
  if (!SetupError.Message.empty()) {
    const bool missing = DropFileRead.Name.empty();  // it never opened
    Report(missing ? "drop file" : item,
           "the door stops with \"" + SetupError.Message + "\"; " +
               (missing ? "the BBS writes it in the node's directory; else give its directory "
                          "with /P or the file with --dropfile=PATH"
                        : "the BBS must name the caller's port there (COM1), or leave out the "
                          "wire for a local session"));
    return;
  }
  if (Program().ErrorAddrSet) {
    Report(item, "the door stops reading it with run-time error " + std::to_string(code) + " (" +
                     WithSingleSpaces(RunTimeErrorText(static_cast<uint16_t>(code))) +
                     "); the BBS must write it whole, readable by the door's user");
    return;
  }
  if (DropFileRead.FirstLinePastEnd != 0) {
    Report(item, "has " + std::to_string(DropFileRead.FirstLinePastEnd - 1) +
                     " lines, the door reads " + std::to_string(DropFileRead.LinesRead) +
                     "; is BBSTYPE " + std::string(format->Keyword) + " the BBS's format?");
    return;
  }
  if (!Door.LocalMode && (Door.ComPort < 1 || Door.ComPort > 4)) {
    Report(item, "names COM" + std::to_string(Door.ComPort) +
                     " for the caller; the door has COM1 to COM4, so wire the caller there");
    return;
  }
  if (Door.TimeAllowed <= 0) {
    Report(item,
           "gives the caller " + std::to_string(Door.TimeAllowed) +
               " minutes, so the door ends the call at once; the BBS must write the time left");
    return;
  }
  if (CallerName().empty()) {
    Report(item, "names no caller; the BBS must write the caller's name");
    return;
  }
  std::string found = Door.LocalMode ? "a local caller" : "COM" + std::to_string(Door.ComPort);
  if (!Door.LocalMode && Door.BaudRate != 0) found += " at " + std::to_string(Door.BaudRate);
  found += ", " + CallerName() + ", " + std::to_string(Door.TimeAllowed) + " minutes";
  Report(item, "", found);
}

// The wires given, and the caller's port, as the host finds them without opening any.
void CheckWires() {
  const bool caller = !node_check->ConfigStops && !Door.LocalMode && Door.ComPort >= 1 &&
                      Door.ComPort <= 4 && DropFileFormatOf(Door.BbsType) != nullptr &&
                      !DropFileFormatOf(Door.BbsType)->FileName.empty();
  for (int port = 1; port <= 4; ++port) {
    const bool callers_port = caller && port == Door.ComPort;
    if (!ComWireGiven(port) && !callers_port) continue;
    const std::string item = "COM" + std::to_string(port);
    std::string what;
    if (!ComWireCheck(port, what)) {
      Report(item, what);
    } else if (caller && !callers_port) {
      Report(item, what + " is wired, but the drop file puts the caller on COM" +
                       std::to_string(Door.ComPort) + "; give --com" +
                       std::to_string(Door.ComPort) + "= instead");
    } else {
      Report(item, "", what);
    }
  }
}

constexpr std::array<std::string_view, kSettingsLines> kSettingsMeanings = {
    "the door's directory",      "the advertisement log",        "the ANSI file of all ads",
    "the ASCII file of all ads", "the ANSI file of the last ad", "the ASCII file of the last ad",
};

// Why the path is not found here, and the mend: a drive no directory stands for has its own
// note, which names the path and the option.
std::string UnresolvedPath(std::string_view path, std::string_view mend) {
  const std::string note = FileNameNote(path);
  if (!note.empty()) return note;
  return std::string(path) + ": its directory is not found; " + std::string(mend);
}

void CheckSettings() {
  const std::string item = "settings " + std::string(kSettingsFileName);
  if (!FileExists(kSettingsSearchName)) {
    Report(item,
           "missing from the node's directory, so the door stops with \"VEKBBS.DAT not "
           "Found\"; write it with vekinst (I)");
    return;
  }
  TextFile file;
  file.Assign(kSettingsFileName);
  if (const uint16_t error = file.TryReset(); error != 0) {
    Report(item, "cannot be read (" + WithSingleSpaces(RunTimeErrorText(error)) +
                     "); the door's user must be able to read it");
    return;
  }
  int lines = 0;
  while (!file.Eof()) {
    file.ReadLine();
    ++lines;
  }
  file.Close();
  file.Reset();
  ReadSettingsFile(file, ProgramSettings);
  file.Close();
  node_check->SettingsRead = true;
  int faults = 0;
  if (lines < kSettingsLines) {
    Report(item, "has " + std::to_string(lines) +
                     " lines, the door needs six; write it again "
                     "with vekinst (I)");
    ++faults;
  }
  for (size_t i = 0; i < kSettingsFileLines.size(); ++i) {
    const std::string path = (ProgramSettings.*kSettingsFileLines[i]).str();
    const std::string at = item + " line " + std::to_string(i + 1);
    std::string fault;
    uint8_t attributes = 0;
    if (path.empty()) {
      fault = "is empty; give " + std::string(kSettingsMeanings[i]) + " with vekinst (I)";
    } else if (i == 0 && path.back() != '\\') {
      fault = path + " does not end in a backslash, so the door looks for " + path +
              std::string(kInstructionsFileName) + "; add the backslash";
    } else if ((i == 0 && !FileExists(path)) ||
               (i > 0 && FileAttributes(path, attributes) == dos_error::kPathNotFound)) {
      fault =
          UnresolvedPath(path, "give " + std::string(kSettingsMeanings[i]) + " with vekinst (I)");
    }
    if (!fault.empty()) {
      Report(at, fault);
      ++faults;
    }
  }
  if (faults == 0) Report(item, "");
}

// How many lines make one whole piece of the file: a store writes whole pieces only.
struct DataFile {
  String255 ProgramSettingsRecord::*Path;
  std::string_view Kind;
  int Piece;
  bool OnePieceAtMost;
};

constexpr DataFile kDataFiles[] = {
    {&ProgramSettingsRecord::LogFilePath, "advertisement log", kLogLinesPerStore, false},
    {&ProgramSettingsRecord::AllAdsAnsiPath, "all ads, ANSI", kAdvertisementLines, false},
    {&ProgramSettingsRecord::AllAdsAsciiPath, "all ads, ASCII", kAdvertisementLines, false},
    {&ProgramSettingsRecord::LastAdAnsiPath, "last ad, ANSI", kAdvertisementLines, true},
    {&ProgramSettingsRecord::LastAdAsciiPath, "last ad, ASCII", kAdvertisementLines, true},
};

// Exists, is a file, opens for reading and writing, takes the lock a store takes; empty when
// all hold.
std::string FileFault(std::string_view path, bool written) {
  uint8_t attributes = 0;
  const uint16_t found = FileAttributes(path, attributes);
  if (found == dos_error::kFileNotFound)
    return "missing; create it empty (touch it) in the place VEKBBS.DAT names";
  if (found != 0) return "not found: " + UnresolvedPath(path, "mend VEKBBS.DAT with vekinst (I)");
  if (attributes & dos_attribute::kDirectory) return "is a directory; name a file in VEKBBS.DAT";
  if (attributes & dos_attribute::kDevice)
    return "is no file of the disk (a device, pipe or socket); name a file in VEKBBS.DAT";
  if (written && (attributes & dos_attribute::kReadOnly))
    return "is read-only; let the door's user write it (chmod u+w)";
  switch (ProbeFile(path, written ? DosAccess::ReadWrite : DosAccess::Read)) {
    case 0:
      return {};
    case dos_error::kLockViolation:
      return "is locked by another program (a node storing?); check again when it is done";
    case dos_error::kInvalidFunction:
      return "cannot be locked on its file system, so two nodes could store at once; keep the "
             "files where locks work";
    default:
      return std::string("cannot be opened for ") + (written ? "reading and writing" : "reading") +
             " by the door's user; mend its owner or mode";
  }
}

int LineCount(std::string_view path) {
  TextFile file;
  file.Assign(path);
  file.Reset();
  int lines = 0;
  while (!file.Eof()) {
    file.ReadLine();
    ++lines;
  }
  file.Close();
  return lines;
}

void CheckDataFiles() {
  if (!node_check->SettingsRead) return;
  for (const DataFile& data : kDataFiles) {
    const std::string path = (ProgramSettings.*data.Path).str();
    const std::string item = std::string(data.Kind) + " " + path;
    if (path.empty()) continue;  // told with VEKBBS.DAT
    std::string fault = FileFault(path, true);
    if (fault.empty()) {
      const int lines = LineCount(path);
      const bool whole =
          data.OnePieceAtMost ? lines == 0 || lines == data.Piece : lines % data.Piece == 0;
      if (!whole)
        fault = "holds " + std::to_string(lines) + " lines, not whole pieces of " +
                std::to_string(data.Piece) +
                ": a store was cut short or the file was edited; "
                "mend it by hand";
    }
    Report(item, fault);
  }
}

void CheckInstructions() {
  if (!node_check->SettingsRead || ProgramSettings.ProgramPath.empty()) return;
  const std::string path = ProgramSettings.ProgramPath.str() + std::string(kInstructionsFileName);
  std::string fault = FileFault(path, false);
  if (fault.starts_with("missing"))
    fault =
        "missing, so a caller's I shows no instructions; put VEKBBS.HLP in the door's "
        "directory";
  Report("instructions " + path, fault);
}

}  // namespace

void CheckNodeMain() {
  SetupError.Quiet = true;
  CheckNodeConfig();
  CheckDropFile();
  CheckWires();
  CheckSettings();
  CheckDataFiles();
  CheckInstructions();
  Halt(node_check->Faults == 0 ? 0 : kFaultExitCode);
}

}  // namespace vek
