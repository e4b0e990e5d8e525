#include "door/setup/node_config.h"

#include <algorithm>
#include <array>

#include "common/node_config_format.h"
#include "door/base/door_context.h"
#include "door/base/setup_error.h"
#include "door/base/text_rules.h"
#include "door/comm/port.h"
#include "door/dropfile/drop_file.h"
#include "door/dropfile/formats.h"
#include "door/setup/command_line.h"
#include "runtime/crt.h"
#include "runtime/program.h"
#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {
namespace {

using ConfigText = ShortString<80>;  // a word or the rest of a line

constexpr std::string_view kFallbackFileName = "marlix.ctl";
constexpr std::string_view kInvalidParameter = "Invalid parameter";
constexpr char kNoBbsType[] = " has no BBSTYPE line, and a caller's wire was given";
constexpr char kLocalWithWire[] = ": BBSTYPE LOCAL, and a caller's wire was given";

// Comments start with a semicolon in the first or second column.
bool IsSkipped(std::string_view line) {
  if (line.find_first_not_of(' ') == std::string_view::npos) return true;
  return line[0] == ';' || (line.size() > 1 && line[1] == ';');
}

// The n-th word (1-based) as it stands; empty when the line has fewer.
std::string_view NthWord(std::string_view line, int n) {
  size_t start = 0;
  for (int i = 1;; ++i) {
    start = line.find_first_not_of(' ', start);
    if (start == std::string_view::npos) return {};
    const size_t end = std::min(line.find(' ', start), line.size());
    if (i == n) return line.substr(start, end - start);
    start = end;
  }
}

}  // namespace

ConfigLineKind ApplyConfigLine(std::string_view line) {
  if (IsSkipped(line)) return ConfigLineKind::kSkipped;
  const std::string keyword = ConfigWord(line, 1);
  const std::string second = ConfigWord(line, 2);
  const std::string third = ConfigWord(line, 3);
  const std::string rest = ConfigRest(line);

  if (keyword == kSysopFirstKeyword) {
    Door.SysopFirstName = rest;
  } else if (keyword == kSysopLastKeyword) {
    Door.SysopLastName = rest;
  } else if (keyword == kBbsNameKeyword) {
    Door.BbsName = rest;
  } else if (keyword == kBbsTypeKeyword) {
    const DropFileFormat* format = DropFileFormatNamed(second);
    if (format == nullptr) return ConfigLineKind::kInvalid;
    Door.BbsType = format->Type;
  } else if (keyword == kStatusKeyword) {
    if (second != "ON" && second != "OFF") return ConfigLineKind::kInvalid;
    Door.StatusLineEnabled = second == "ON";
  } else if (keyword == kFossilKeyword) {
    Door.UseFossil = true;
  } else if (keyword == kXFossilKeyword) {
    Door.UseFossil = true;
    PortLayer.ExtendedFossil = true;  // held by the port layer
  } else if (keyword == kLockBaudKeyword) {
    Door.LockedBaud = TextToNumber(second);
  } else if (keyword.size() == 5 && keyword.starts_with(kPortKeywordPrefix) && keyword[4] >= '1' &&
             keyword[4] <= '4') {
    // The address is written in hexadecimal without a prefix.
    const size_t port = static_cast<size_t>(keyword[4] - '1');
    Door.PortBase[port] = static_cast<uint16_t>(TextToNumber("$" + second));
    Door.PortIrq[port] = static_cast<uint8_t>(TextToNumber(third));
  } else if (keyword == kStatForeKeyword) {
    Door.StatusForeground = static_cast<uint8_t>(TextToNumber(second));
  } else if (keyword == kStatBackKeyword) {
    Door.StatusBackground = static_cast<uint8_t>(TextToNumber(second));
  } else if (keyword == kMaxTimeKeyword) {
    Door.MaxMinutes = static_cast<uint16_t>(TextToNumber(second));
  } else if (keyword == kColorKeyword) {
    Door.LocalColor = true;
  } else if (keyword == kMonoKeyword) {
    Door.LocalColor = false;
  } else if (keyword == kColor1Keyword) {
    Door.DorinfoColor1 = true;
  } else if (keyword == kComPortKeyword) {
    Door.ComPort = static_cast<uint8_t>(TextToNumber(second));
  } else if (keyword == kPauseCodeKeyword) {
    Door.PauseCode = rest;
  } else if (keyword == kRipKeyword) {
    if (second != "ON" && second != "OFF") return ConfigLineKind::kInvalid;
    Door.RipQueryOff = second == "OFF";
  } else {
    return ConfigLineKind::kUnknown;
  }
  return ConfigLineKind::kApplied;
}

void StoreConfigDefaults() {
  Door.MaxMinutes = 999;
  Door.LocalColor = true;
  Door.SysopFirstName = "BRANT";
  Door.SysopLastName = "HALVEY";
  Door.BbsName = "The Copper Kettle BBS";
  Door.PauseCode = "@PAUSE@";
  Door.BbsType = kBbsLocal;
  Door.StatusLineEnabled = true;
  Door.DorinfoColor1 = false;
  Door.NetworkTimeSlice = false;
  Door.LocalScreenOff = false;
  Door.UseFossil = false;
  Door.LockedBaud = 0;
  Door.RipQueryOff = false;
}

std::string ConfigWord(std::string_view line, int n) {
  return UpperCaseText(ConfigText(NthWord(line, n)));
}

std::string ConfigRest(std::string_view line) {
  std::string_view rest = line;
  const std::string_view first = NthWord(line, 1);
  if (!first.empty())
    rest = line.substr(static_cast<size_t>(first.data() - line.data()) + first.size());
  const size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  rest = rest.substr(start, rest.find_last_not_of(' ') - start + 1);
  return ConfigText(rest).str();
}

std::string ConfigFileName(std::string_view file_name) {
  const String255 whole = ShortString<79>(file_name);
  const std::string_view name = whole;
  const size_t directory_end = name.find_last_of("\\:") + 1;  // 0 when there is no directory
  size_t extension = name.rfind('.');
  if (extension == std::string_view::npos || extension < directory_end) extension = name.size();
  std::string rebuilt(name.substr(0, extension));
  rebuilt += Door.ConfigNodeSuffix;
  rebuilt += name.substr(extension);
  return rebuilt;
}

bool OpenNodeConfig(TextFile& file, std::string_view file_name) {
  file.Assign(ConfigFileName(file_name));
  if (file.TryReset() == 0) return true;
  file.Assign(kFallbackFileName);
  return file.TryReset() == 0;
}

void ReadNodeConfig(std::string_view file_name) {
  StoreConfigDefaults();
  ParseCommandLine();
  TextFile file;
  if (!OpenNodeConfig(file, file_name)) {
    ShowError("Configuration file, " + ConfigFileName(file_name) + ", is missing!");
    Halt(0);
  }
  const std::string read_name = file.Name();
  int line_number = 0;
  int bbs_type_line = 0;  // the line that set BbsType last; 0 when none did
  while (!file.Eof()) {
    const String255 line = file.ReadLine();
    ++line_number;
    const ConfigLineKind kind = ApplyConfigLine(line);
    if (kind == ConfigLineKind::kInvalid) {
      ShowError(kInvalidParameter);
      Halt(0);
    }
    if (kind == ConfigLineKind::kApplied && ConfigWord(line, 1) == kBbsTypeKeyword)
      bbs_type_line = line_number;
  }
  file.Close();
  if (Door.ForceLocal) {
    Door.BbsType = kBbsLocal;
  } else if (Door.BbsType == kBbsLocal && GivenCallersPort() != 0) {
    // A local log-on at a console nobody watches, while the caller waits on the wire.
    ShowError(bbs_type_line == 0
                  ? read_name + kNoBbsType
                  : read_name + " line " + std::to_string(bbs_type_line) + kLocalWithWire);
    Halt(0);
  }
}

}  // namespace vek
