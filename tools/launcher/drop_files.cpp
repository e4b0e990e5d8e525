#include "tools/launcher/drop_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <initializer_list>

namespace launcher {
namespace {

constexpr std::string_view kBbsName = "Vek Launcher BBS";
constexpr std::string_view kSysopFirst = "Launcher";
constexpr std::string_view kSysopLast = "Sysop";
constexpr std::string_view kSpeed = "38400";

// Lines ended as the DOS packages end them.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string FirstName(const CallFacts& call) {
  return call.CallerName.substr(0, call.CallerName.find(' '));
}

std::string LastName(const CallFacts& call) {
  const size_t blank = call.CallerName.find(' ');
  return blank == std::string::npos ? "" : call.CallerName.substr(blank + 1);
}

std::string Seconds(const CallFacts& call) {
  return std::to_string(call.Minutes * 60);
}

std::string DoorSys(const CallFacts& c) {
  return Lines({"COM1:",
                std::string(kSpeed),
                "8",
                std::to_string(c.Node),
                std::string(kSpeed),
                "Y",
                "Y",
                "Y",
                "Y",
                c.CallerName,
                "Telnet",
                "000-000-0000",
                "000-000-0000",
                "",
                "100",
                "1",
                "01/01/26",
                Seconds(c),
                std::to_string(c.Minutes),
                "GR",
                "25",
                "N"});
}

std::string Door32Sys(const CallFacts& c) {
  return Lines({"2", std::to_string(c.Handle), std::string(kSpeed), "Vek Launcher 1.0", "1",
                c.CallerName, c.CallerName, "100", std::to_string(c.Minutes), "1",
                std::to_string(c.Node)});
}

std::string DorinfoDef(const CallFacts& c) {
  return Lines({std::string(kBbsName), std::string(kSysopFirst), std::string(kSysopLast), "COM1",
                std::string(kSpeed) + " BAUD,N,8,1", " 0", FirstName(c), LastName(c), "Telnet", "2",
                "100", std::to_string(c.Minutes)});
}

std::string ChainTxt(const CallFacts& c) {
  return Lines({"1",
                c.CallerName,
                c.CallerName,
                "",
                "30",
                "M",
                "0",
                "01/01/26",
                "80",
                "25",
                "100",
                "0",
                "0",
                "1",
                "1",
                Seconds(c) + ".00",
                ".",
                ".",
                "LOG.TXT",
                std::string(kSpeed),
                "1",
                std::string(kBbsName),
                std::string(kSysopFirst) + " " + std::string(kSysopLast)});
}

std::string TribbsSys(const CallFacts& c) {
  return Lines({"1", c.CallerName, "", "100", "N", "Y", std::to_string(c.Minutes), "000-000-0000",
                "Telnet", "01/01/96", std::to_string(c.Node), "1", std::string(kSpeed),
                std::string(kSpeed)});
}

std::string SfdoorsDat(const CallFacts& c) {
  return Lines({"1", c.CallerName, "", "", std::string(kSpeed), "1", std::to_string(c.Minutes), "",
                "", "TRUE", "100"});
}

std::string JumperDat(const CallFacts& c) {
  return Lines({"", "", "", "", FirstName(c), LastName(c), "", std::to_string(c.Minutes), "1",
                std::string(kSpeed), "", "", "", "", "TRUE", "TRUE"});
}

std::string CallinfoBbs(const CallFacts& c) {
  std::string text = Lines({c.CallerName, "", "", "100", std::to_string(c.Minutes), "COLOR"});
  for (int line = 7; line <= 27; ++line) text += "\r\n";
  return text + Lines({"REMOTE", "COM1", "", std::string(kSpeed)});
}

std::string InfoBbs(const CallFacts& c) {
  return Lines({c.CallerName, std::string(kSpeed), "1", "100", "FALSE", "",
                std::to_string(c.Minutes), "TRUE", ""});
}

constexpr std::array kFormats = {
    DropFileFormat{"DOORSYS", "DOOR.SYS", DoorSys},
    DropFileFormat{"WC30", "DOOR.SYS", DoorSys},
    DropFileFormat{"DOOR32", "DOOR32.SYS", Door32Sys},
    DropFileFormat{"QUICK", "DORINFO1.DEF", DorinfoDef},
    DropFileFormat{"RBBS", "DORINFO1.DEF", DorinfoDef},
    DropFileFormat{"WWIV", "chain.txt", ChainTxt},
    DropFileFormat{"TRIBBS", "TRIBBS.SYS", TribbsSys},
    DropFileFormat{"SPITFIRE", "SFDOORS.DAT", SfdoorsDat},
    DropFileFormat{"2AM", "JUMPER.DAT", JumperDat},
    DropFileFormat{"CALLINFO", "callinfo.bbs", CallinfoBbs},
    DropFileFormat{"PHOENIX", "info.bbs", InfoBbs},
};

}  // namespace

const DropFileFormat* DropFileFormatNamed(std::string_view keyword) {
  for (const DropFileFormat& format : kFormats)
    if (format.Keyword == keyword) return &format;
  return nullptr;
}

std::string DropFileWrite(const DropFileFormat& format, const std::string& directory,
                          const CallFacts& call) {
  const std::string path = directory + "/" + std::string(format.FileName);
  const std::string text = format.Text(call);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written ? path : "";
}

}  // namespace launcher
