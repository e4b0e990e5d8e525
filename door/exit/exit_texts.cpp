#include "door/exit/exit_texts.h"

#include <string_view>

#include "door/console/output.h"

namespace vek {
namespace {

struct NumberedText {
  uint16_t Number;
  std::string_view Text;
};

constexpr NumberedText kExitReasons[] = {
    {0, "Normal Termination"},
    {1, "Carrier Lost"},
    {2, "Time Limit Exceeded"},
    {3, "User Inactivity Timeout"},
    {4, "Cannot Find Dorinfo1.def"},
    {5, "Cannot Find ExitInfo.Bbs"},
    {6, "Directory Change/Read Error"},
    {7, "CTS Timeout"},
    {8, "Forced Exit via RAXIT Semaphore"},
    {9, "Cannot Find Door.Sys"},
};

constexpr NumberedText kExitMessages[] = {
    {0, "Normal Termination"},
    {1, "Carrier lost"},
    {2, "*** TIME LIMIT HAS EXPIRED ***"},
    {3, "User Inactive for 5+ minutes"},
};

constexpr NumberedText kRunTimeErrors[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Bad file handle"},
    {12, "Bad file access code"},
    {15, "Bad drive number"},
    {16, "Can't remove current dir"},
    {17, "Can't rename across drives"},
    {100, "Disk read error, read past eof on Typed File"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Bad numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown diskette unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown diskette type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check"},
    {202, "Stack overflow"},
    {203, "Heap overflow (Not enough memory to run)"},
    {204, "Bad pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Bad floating point operation"},
};

template <size_t N>
const std::string_view* Find(const NumberedText (&table)[N], uint16_t number) {
  for (const NumberedText& entry : table)
    if (entry.Number == number) return &entry.Text;
  return nullptr;
}

template <size_t N>
std::string TextOrNumber(const NumberedText (&table)[N], uint16_t number) {
  const std::string_view* text = Find(table, number);
  return text != nullptr ? std::string(*text) : std::to_string(number);
}

std::string_view ErrorClass(uint16_t number) {
  if (number >= 1 && number <= 99) return "DOS ERROR      :";
  if (number >= 100 && number <= 149) return "I/O ERROR      :";
  if (number >= 150 && number <= 199) return "CRITICAL ERROR :";
  if (number >= 200 && number <= 249) return "FATAL ERROR    :";
  return "UNKNOWN ERROR  :";
}

}  // namespace

std::string ExitReasonText(uint16_t exit_code) {
  return TextOrNumber(kExitReasons, exit_code);
}

std::string RunTimeErrorText(uint16_t error_number) {
  return std::string(ErrorClass(error_number)) + TextOrNumber(kRunTimeErrors, error_number);
}

std::string HexWord(uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

void ShowExitMessage(uint8_t exit_code) {
  if (const std::string_view* message = Find(kExitMessages, exit_code)) ConsoleWriteLine(*message);
}

}  // namespace vek
