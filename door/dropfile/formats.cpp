#include "door/dropfile/formats.h"

#include <algorithm>
#include <array>

namespace vek {

// The readers, one file each.
void LocalLogon(std::string_view);
void ReadDorinfo(std::string_view);
void ReadDoorSys(std::string_view file_name);
void ReadPcboardSys12(std::string_view file_name);
void ReadPcboardSys(std::string_view file_name);
void ReadInfoBbs(std::string_view file_name);
void ReadChainTxt(std::string_view file_name);
void ReadCallinfoBbs(std::string_view file_name);
void ReadSfdoorsDat(std::string_view file_name);
void ReadJumperDat(std::string_view file_name);
void ReadTribbsSys(std::string_view file_name);
void ReadDoor32Sys(std::string_view file_name);

namespace {

// A type named by two words has a row for each; the first row of a type is its own.
constexpr std::array kFormats = {
    DropFileFormat{"LOCAL", kBbsLocal, "", LocalLogon},
    DropFileFormat{"QUICK", kBbsQuick, "DORINFO1.DEF", ReadDorinfo},
    DropFileFormat{"PCB12", kBbsPcb12, "PCBOARD.SYS", ReadPcboardSys12},
    DropFileFormat{"WWIV", kBbsWwiv, "chain.txt", ReadChainTxt},
    DropFileFormat{"PCB15", kBbsPcb15, "PCBoard.Sys", ReadPcboardSys},
    DropFileFormat{"RBBS", kBbsRbbs, "DORINFO1.DEF", ReadDorinfo},
    DropFileFormat{"PHOENIX", kBbsPhoenix, "info.bbs", ReadInfoBbs},
    DropFileFormat{"CALLINFO", kBbsCallinfo, "callinfo.bbs", ReadCallinfoBbs},
    DropFileFormat{"PCB14", kBbsPcb14, "PCBoard.Sys", ReadPcboardSys},
    DropFileFormat{"DOORSYS", kBbsDoorSys, "DOOR.SYS", ReadDoorSys},
    DropFileFormat{"WC30", kBbsDoorSys, "DOOR.SYS", ReadDoorSys},
    DropFileFormat{"SPITFIRE", kBbsSpitfire, "SFDOORS.DAT", ReadSfdoorsDat},
    DropFileFormat{"2AM", kBbs2am, "JUMPER.DAT", ReadJumperDat},
    DropFileFormat{"TRIBBS", kBbsTribbs, "TRIBBS.SYS", ReadTribbsSys},
    DropFileFormat{"DOOR32", kBbsDoor32, "DOOR32.SYS", ReadDoor32Sys},
};

}  // namespace

std::span<const DropFileFormat> DropFileFormats() {
  return kFormats;
}

const DropFileFormat* DropFileFormatNamed(std::string_view keyword) {
  const auto found = std::ranges::find(kFormats, keyword, &DropFileFormat::Keyword);
  return found == kFormats.end() ? nullptr : &*found;
}

const DropFileFormat* DropFileFormatOf(BbsType type) {
  const auto found = std::ranges::find(kFormats, type, &DropFileFormat::Type);
  return found == kFormats.end() ? nullptr : &*found;
}

}  // namespace vek
