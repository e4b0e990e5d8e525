#include "door/dropfile/drop_file.h"

#include <string>

#include "door/base/door_context.h"
#include "door/base/setup_error.h"
#include "door/base/text_rules.h"
#include "door/dropfile/formats.h"
#include "machine/com_wiring.h"
#include "machine/per_run.h"
#include "runtime/crt.h"
#include "runtime/program.h"

namespace vek {
namespace {
PerRun<DropFileTaken> drop_file_read;
}  // namespace

DropFileTaken& DropFileRead = *drop_file_read;

void ReadDropFile() {
  Door.BaudRate = 0;
  if (const DropFileFormat* format = DropFileFormatOf(Door.BbsType))
    format->Reader(format->FileName);
  // The BBS gave the door its caller's wire: a drop file that calls the line local (port 0,
  // DOOR32.SYS's comm type 0, which some packages always write) must not leave that caller
  // with a session nobody sees.
  if (Door.LocalMode && Door.BbsType != kBbsLocal) {
    if (const uint8_t port = GivenCallersPort(); port != 0) {
      Door.LocalMode = false;
      Door.ComPort = port;
    }
  }
  Door.UserFirstName = UpperCaseText(Door.UserFirstName);
  Door.UserLastName = UpperCaseText(Door.UserLastName);
  if (Door.NodeNumber == 0) Door.NodeNumber = 1;
  // Both widen to int: a negative TimeAllowed is never above the cap.
  if (Door.TimeAllowed > Door.MaxMinutes) Door.TimeAllowed = static_cast<int16_t>(Door.MaxMinutes);
}

void DropFileError(std::string_view message) {
  ShowError(message);
  Halt(0);
}

void OpenDropFile(TextFile& file, std::string_view name, std::string_view opening,
                  std::string_view cannot_open) {
  if (!opening.empty()) CrtWriteLine(opening);
  file.Assign(DropFileFullName(name));
  if (file.TryReset() != 0) DropFileError(cannot_open);
  DropFileRead.Name = file.Name();
}

void CloseDropFile(TextFile& file) {
  DropFileRead.Name = file.Name();
  DropFileRead.LinesRead = file.LinesRead();
  DropFileRead.FirstLinePastEnd = file.FirstLinePastEnd();
  file.Close();
}

std::string DropFileFullName(std::string_view name) {
  if (!Door.DropFileName.empty()) return Door.DropFileName.str();
  return Door.DropFilePath.str() + std::string(name);
}

uint8_t GivenCallersPort() {
  for (uint8_t port = 1; port <= 4; ++port)
    if (ComWireGiven(port)) return port;
  return 0;
}

void CheckPortNamed(TextFile& file, std::string_view port_line, int32_t port,
                    std::string_view message) {
  constexpr size_t kDigit = 3;  // "COM" comes first
  if (port != 0 || (port_line.size() > kDigit && port_line[kDigit] == '0')) return;
  if (GivenCallersPort() == 0) return;
  file.Close();
  DropFileError(message);
}

void SetCallerName(std::string_view full_name) {
  const FullName name = SplitFullName(full_name);
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
}

void SkipLine(TextFile& file) {
  file.ReadLine();
}

void SkipLines(TextFile& file, int count) {
  for (int i = 0; i < count; ++i) file.ReadLine();
}

int32_t ReadNumberLine(TextFile& file) {
  return TextToNumber(file.ReadLine());
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

int32_t CharacterNumber(std::string_view text, size_t position) {
  return text.size() < position ? 0 : TextToNumber(text.substr(position - 1, 1));
}

}  // namespace vek
