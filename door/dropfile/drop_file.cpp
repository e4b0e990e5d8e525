#include "door/dropfile/drop_file.h"

#include "door/dropfile/text_rules.h"
#include "door/setup/door_context.h"
#include "door/setup/node_config.h"
#include "runtime/program.h"

namespace vek {
namespace {

using DropFileReader = void (*)();

// By BbsType; a type without a reader reads no file.
DropFileReader ReaderFor(uint8_t bbs_type) {
  switch (bbs_type) {
    case kBbsLocal:
      return LocalLogon;
    case kBbsQuick:
    case kBbsRbbs:
      return ReadDorinfo;
    case kBbsPcb12:
      return ReadPcboardSys12;
    case kBbsWwiv:
      return ReadChainTxt;
    case kBbsPcb14:
    case kBbsPcb15:
      return ReadPcboardSys;
    case kBbsPhoenix:
      return ReadInfoBbs;
    case kBbsCallinfo:
      return ReadCallinfoBbs;
    case kBbsDoorSys:
      return ReadDoorSys;
    case kBbsSpitfire:
      return ReadSfdoorsDat;
    case kBbs2am:
      return ReadJumperDat;
    case kBbsTribbs:
      return ReadTribbsSys;
    default:
      return nullptr;
  }
}

}  // namespace

void ReadDropFile() {
  Door.BaudRate = 0;
  if (const DropFileReader reader = ReaderFor(Door.BbsType)) reader();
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

bool OpenDropFile(TextFile& file, std::string_view name) {
  file.Assign(Door.DropFilePath.str() + std::string(name));
  return file.TryReset() == 0;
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
