// The caller's data from the drop file the BBS left for the door, in the layout of the
// configured BBS type (the table in formats.h), or from a log-on at the local console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text_file.h"

namespace vek {

// Reads the drop file for Door.BbsType, then makes the names upper case, node 0 node 1 and
// caps the minutes at MaxMinutes. A drop file that does not open ends the program.
void ReadDropFile();

// Shows the error on the local screen and ends the program with exit code 0.
[[noreturn]] void DropFileError(std::string_view message);

// The lowest COM port the command line gave a caller's wire, or 0 when none was given.
uint8_t GivenCallersPort();

// What the readers share.

// The file a reader opens: the one named on the command line, else DropFilePath + name.
std::string DropFileFullName(std::string_view name);
// Shows `opening` on the local screen unless it is empty, then opens DropFileFullName(name);
// when it does not open, ends the program with `cannot_open`.
void OpenDropFile(TextFile& file, std::string_view name, std::string_view opening,
                  std::string_view cannot_open);
// Closes a reader's file, noting what the reader took from it for a node check.
void CloseDropFile(TextFile& file);
struct DropFileTaken {
  std::string Name;               // the file as opened; empty until one opens
  uint32_t LinesRead = 0;         // how many lines the reader read
  uint32_t FirstLinePastEnd = 0;  // the first it read past the end of the file; 0 for none
};
extern DropFileTaken& DropFileRead;
// A port line "COMn" that gave port 0 without the digit 0 names no port. When the door was
// started with a wire for a caller that is a broken file, not a local session nobody would
// see: closes the file and ends the program with `message`.
void CheckPortNamed(TextFile& file, std::string_view port_line, int32_t port,
                    std::string_view message);
// The caller's first and last name from a full name.
void SetCallerName(std::string_view full_name);
// Reads a line the door does not use.
void SkipLine(TextFile& file);
// Reads and throws away count lines, for a run of lines the door does not use.
void SkipLines(TextFile& file, int count);
// Reads one line and converts it to a number.
int32_t ReadNumberLine(TextFile& file);
// The text without its trailing blanks.
std::string_view WithoutTrailingBlanks(std::string_view text);
// The character in the 1-based position, as a number; 0 when the text is shorter.
int32_t CharacterNumber(std::string_view text, size_t position);

}  // namespace vek
