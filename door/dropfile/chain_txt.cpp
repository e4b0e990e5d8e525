// chain.txt, written by WWIV.
#include <string>

#include "door/base/door_context.h"
#include "door/base/text_rules.h"
#include "door/dropfile/drop_file.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"Chain.txt\"";
constexpr std::string_view kOpenError = "Error in opening \"Chain.txt\"";

// The time left comes in seconds with a fraction ("  3600.00"); only whole minutes count,
// so the fraction goes before the number is read.
int16_t MinutesFromSeconds(std::string_view line) {
  const int32_t seconds = TextToNumber(line.substr(0, line.find('.')));
  return static_cast<int16_t>(seconds / 60);
}

}  // namespace

void ReadChainTxt(std::string_view file_name) {
  TextFile file;
  OpenDropFile(file, file_name, kOpening, kOpenError);

  SkipLine(file);                                                    // 1 user number
  SetCallerName(file.ReadLine());                                    // 2 caller's name (alias)
  SkipLine(file);                                                    // 3 real name
  SkipLine(file);                                                    // 4 call sign
  SkipLine(file);                                                    // 5 age
  SkipLine(file);                                                    // 6 sex
  SkipLine(file);                                                    // 7 gold
  SkipLine(file);                                                    // 8 date of the last call
  SkipLine(file);                                                    // 9 screen columns
  SkipLine(file);                                                    // 10 screen lines
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // 11 security level
  SkipLine(file);                                                    // 12 co-sysop
  SkipLine(file);                                                    // 13 sysop
  Door.DisplayMode = file.ReadLine() == "0" ? kDisplayPlain : kDisplayAnsi;  // 14 ANSI
  Door.LocalMode = file.ReadLine() == "0";                                   // 15 remote
  Door.TimeAllowed = MinutesFromSeconds(file.ReadLine());                    // 16 seconds left
  SkipLine(file);                                             // 17 text files directory
  SkipLine(file);                                             // 18 data directory
  SkipLine(file);                                             // 19 log file
  Door.BaudRate = ReadNumberLine(file);                       // 20 speed
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));  // 21 port
  Door.BbsName = file.ReadLine();                             // 22 BBS name
  const FullName sysop = SplitFullName(file.ReadLine());      // 23 sysop's name, case kept
  Door.SysopFirstName = sysop.First;
  Door.SysopLastName = sysop.Last;
  CloseDropFile(file);
}

}  // namespace vek
