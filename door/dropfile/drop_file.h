// The caller's data from the drop file the BBS left for the door, in the layout of the
// configured BBS type, or from a log-on at the local console.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/short_string.h"
#include "runtime/text_file.h"

namespace vek {

// Reads the drop file for Door.BbsType, then makes the names upper case, node 0 node 1 and
// caps the minutes at MaxMinutes. A drop file that does not open ends the program.
void ReadDropFile();

// Shows the error on the local screen and ends the program with exit code 0.
[[noreturn]] void DropFileError(std::string_view message);

// The readers, one per layout; each fills the caller fields of Door.
void LocalLogon();
void ReadDorinfo();
void ReadDoorSys();
void ReadPcboardSys12();
void ReadPcboardSys();  // PCBoard 14 and 15
void ReadInfoBbs();
void ReadChainTxt();
void ReadCallinfoBbs();
void ReadSfdoorsDat();
void ReadJumperDat();
void ReadTribbsSys();

// PCBoard's record at the start of its drop file.
using PcboardRecord = std::array<uint8_t, 128>;

// A Microsoft Binary Format single, whole part only (cut toward zero).
double MbfSingleToReal(std::span<const uint8_t, 4> bytes);
// The minutes left that a PCBoard 12 record gives, 0 to 255.
uint8_t Pcb12MinutesLeft(const PcboardRecord& record);

// What the readers share.

// Opens DropFilePath + name for reading; false when it does not open.
bool OpenDropFile(TextFile& file, std::string_view name);
// Reads and throws away count lines.
void SkipLines(TextFile& file, int count);
// Reads one line and converts it to a number.
int32_t ReadNumberLine(TextFile& file);
// The text without its trailing blanks.
std::string_view WithoutTrailingBlanks(std::string_view text);
// The character in the 1-based position, as a number; 0 when the text is shorter.
int32_t CharacterNumber(std::string_view text, size_t position);

}  // namespace vek
