// chain.txt, written by WWIV.
#include <string>

#include "door/dropfile/drop_file.h"
#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "runtime/crt.h"

namespace vek {
namespace {

constexpr std::string_view kOpening = "Opening file \"Chain.txt\"";
constexpr std::string_view kFileName = "chain.txt";
constexpr std::string_view kOpenError = "Error in opening \"Chain.txt\"";

// The time left comes in seconds with a fraction ("  3600.00"); only whole minutes count,
// so the fraction goes before the number is read.
int16_t MinutesFromSeconds(std::string_view line) {
  const int32_t seconds = TextToNumber(line.substr(0, line.find('.')));
  return static_cast<int16_t>(seconds / 60);
}

}  // namespace

void ReadChainTxt() {
  CrtWriteLine(kOpening);
  TextFile file;
  if (!OpenDropFile(file, kFileName)) DropFileError(kOpenError);

  SkipLines(file, 1);
  const FullName name = SplitFullName(file.ReadLine());
  Door.UserFirstName = name.First;
  Door.UserLastName = name.Last;
  SkipLines(file, 8);
  Door.SecurityLevel = static_cast<uint16_t>(ReadNumberLine(file));  // line 11
  SkipLines(file, 2);
  Door.DisplayMode = file.ReadLine() == "0" ? kDisplayPlain : kDisplayAnsi;  // line 14
  Door.LocalMode = file.ReadLine() == "0";
  Door.TimeAllowed = MinutesFromSeconds(file.ReadLine());  // line 16
  SkipLines(file, 3);
  Door.BaudRate = ReadNumberLine(file);  // line 20
  Door.ComPort = static_cast<uint8_t>(ReadNumberLine(file));
  Door.BbsName = file.ReadLine();
  const FullName sysop = SplitFullName(file.ReadLine());  // line 23, case kept
  Door.SysopFirstName = sysop.First;
  Door.SysopLastName = sysop.Last;
  file.Close();
}

}  // namespace vek
