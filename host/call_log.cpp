#include "host/call_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/cp437.h"

namespace vek {
namespace {

constexpr char kIdent[] = "vekbbs";
constexpr char kTestSocketVariable[] = "VEK_TEST_SYSLOG_SOCKET";

struct Facility {
  std::string_view Name;
  int Code;
};
constexpr Facility kFacilities[] = {
    {"user", LOG_USER},     {"daemon", LOG_DAEMON}, {"local0", LOG_LOCAL0}, {"local1", LOG_LOCAL1},
    {"local2", LOG_LOCAL2}, {"local3", LOG_LOCAL3}, {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5},
    {"local6", LOG_LOCAL6}, {"local7", LOG_LOCAL7},
};

// The ends the caller or the sysop chose.
constexpr std::string_view kWellEnded[] = {"quit", "time up", "carrier lost",
                                           "ejected by the sysop"};

std::string Printable(std::string_view cp437) {
  std::string text;
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      text += '.';
    } else {
      AppendCp437AsUtf8(byte, text);
    }
  }
  return text;
}

std::string WiresText(const std::map<int, std::string>& wires) {
  if (wires.empty()) return "local";
  std::string text;
  for (const auto& [port, wire] : wires) {
    if (!text.empty()) text += " ";
    text += "COM" + std::to_string(port) + "=" + wire;
  }
  return text;
}

std::string TimeText(time_t when) {
  struct tm local {};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A datagram as syslog(3) would send it: the priority, the ident and pid, the text.
void SendToTestSocket(const char* path, int priority, const std::string& line) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  const std::string datagram =
      "<" + std::to_string(priority) + ">" + kIdent + "[" + std::to_string(getpid()) + "]: " + line;
  [[maybe_unused]] const ssize_t sent =
      sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
             sizeof address);
  close(fd);
}

}  // namespace

bool SyslogFacilityNamed(std::string_view word, int& facility, bool& off) {
  off = word == "off";
  if (off) return true;
  for (const Facility& known : kFacilities) {
    if (known.Name != word) continue;
    facility = known.Code;
    return true;
  }
  return false;
}

bool CallEndedWell(const CallRecord& record) {
  for (const std::string_view well : kWellEnded)
    if (record.Ending == well) return true;
  return false;
}

std::string CallLogLine(const CallFacts& facts) {
  const CallRecord& call = facts.Record;
  std::string line = "node " + std::to_string(call.Node);
  line += ", caller \"" + Printable(call.Caller) + "\"";
  line += ", BBSTYPE " + (call.BbsType.empty() ? std::string("unknown") : call.BbsType);
  line += ", wire " + WiresText(facts.Wires);
  line += ", started " + TimeText(facts.Started);
  line += ", " + std::to_string(std::lround(facts.Seconds)) + " s";
  line += ", " + (call.Ending.empty() ? std::string("ended") : Printable(call.Ending));
  line += ", exit code " + std::to_string(facts.ExitCode);
  return line;
}

void SendCallLog(int facility, const CallFacts& facts) {
  const int priority = facility | (CallEndedWell(facts.Record) ? LOG_INFO : LOG_WARNING);
  const std::string line = CallLogLine(facts);
  if (const char* test_socket = std::getenv(kTestSocketVariable); test_socket != nullptr) {
    SendToTestSocket(test_socket, priority, line);
    return;
  }
  openlog(kIdent, LOG_PID | LOG_NDELAY, facility);
  syslog(priority, "%s", line.c_str());
  closelog();
}

}  // namespace vek
