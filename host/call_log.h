// The system log's line for each call the door served (syslog(3), ident "vekbbs"): who called
// on which node, through which drop file and wire, when, for how long, and how it ended. A
// sysop whose BBS swallows the door's standard error still finds why a caller was dropped.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "machine/call_record.h"

namespace vek {

// --syslog=FACILITY: "user" (the default), "daemon", "local0" .. "local7", or "off". False when
// the word is none of them.
bool SyslogFacilityNamed(std::string_view word, int& facility, bool& off);

struct CallFacts {
  CallRecord Record;
  std::map<int, std::string> Wires;  // COM number -> wire, as written; none for a local call
  time_t Started = 0;
  double Seconds = 0;
  int ExitCode = 0;
};

// The line, in UTF-8: control characters in the caller's name are "." and CP437 letters are
// themselves.
std::string CallLogLine(const CallFacts& facts);

// Whether the end is one the caller or the sysop chose, or a fault the sysop should look at.
bool CallEndedWell(const CallRecord& record);

// To syslog(3), or, when the environment names VEK_TEST_SYSLOG_SOCKET, as a datagram in
// syslog's own form to that Unix socket: how the tests read the line back.
void SendCallLog(int facility, const CallFacts& facts);

}  // namespace vek
