/*
 * Checks how a call's facts become one log line, how its ending is judged good or bad, and how a
 * syslog facility is found by name. Facts builds a sample call that the first two tests vary by
 * caller and ending. The line is matched at its start, at its end and by fragments, because the
 * start time in the middle is left out of the comparison.
 */
#include "host/call_log.h"

#include <syslog.h>

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

CallFacts Facts(std::string caller, std::string ending) {
  CallFacts facts;
  facts.Record.Open = true;
  facts.Record.Node = 3;
  facts.Record.Caller = std::move(caller);
  facts.Record.BbsType = "DOORSYS";
  facts.Record.Ending = std::move(ending);
  facts.Wires = {{1, "fd:3"}};
  // Logged as 62 s: the fraction makes rounding differ from cutting off, which would give 61.
  facts.Seconds = 61.6;
  return facts;
}

// The parts of the line that come from the caller or the door's end, as the sysop reads them.
TEST(CallLogTest, TheLineNamesTheCallsFacts) {
  struct Case {
    const char* what;
    CallFacts facts;
    std::string wanted;  // the line after its start time
  };
  CallFacts local = Facts("JOE", "");
  // With no wires the line says "wire local"; the one set in Facts reads "COM1=fd:3".
  local.Wires.clear();
  const Case cases[] = {
      {"a quit", Facts("JOE CALLER", "quit"), ", 62 s, quit, exit code 0"},
      {"control characters in the name", Facts("JOE\x1B[2J\r\nX\x7F", "carrier lost"),
       ", 62 s, carrier lost, exit code 0"},
      {"an end the door never told", local, ", 62 s, ended, exit code 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = CallLogLine(c.facts);
    EXPECT_TRUE(line.starts_with("node 3, caller \"")) << line;
    EXPECT_TRUE(line.ends_with(c.wanted)) << line;
    EXPECT_EQ(line.find_first_of("\x1B\r\n\x7F"), std::string::npos) << line;
  }
  // Escape, carriage return and line feed each become one dot, so a caller's name cannot break the
  // line or steer a terminal.
  EXPECT_NE(CallLogLine(Facts("JOE\x1B[2J\r\nX", "")).find("caller \"JOE.[2J..X\""),
            std::string::npos);
  EXPECT_NE(CallLogLine(Facts("J\x94RG", "")).find("caller \"J\xC3\xB6RG\""), std::string::npos)
      << "CP437 letters are themselves, in UTF-8";
  EXPECT_NE(CallLogLine(local).find(", wire local,"), std::string::npos);
  EXPECT_NE(CallLogLine(Facts("A", "")).find(", BBSTYPE DOORSYS, wire COM1=fd:3,"),
            std::string::npos);
}

TEST(CallLogTest, EndsTheCallerOrSysopChoseAreWellEnded) {
  for (const char* well : {"quit", "time up", "carrier lost", "ejected by the sysop"})
    EXPECT_TRUE(CallEndedWell(Facts("A", well).Record)) << well;
  // An empty ending counts as a fault here, although the log line words it as "ended".
  for (const char* fault : {"", "stop signal SIGTERM", "run-time error 2 (File: ADS.LOG)",
                            "set-up error: Invalid parameter"})
    EXPECT_FALSE(CallEndedWell(Facts("A", fault).Record)) << fault;
}

TEST(CallLogTest, FacilitiesByName) {
  // Both start at values the first lookup must overwrite, so a success that left them alone would
  // fail.
  int facility = -1;
  bool off = true;
  EXPECT_TRUE(SyslogFacilityNamed("local5", facility, off));
  EXPECT_EQ(facility, LOG_LOCAL5);
  EXPECT_FALSE(off);
  EXPECT_TRUE(SyslogFacilityNamed("off", facility, off));
  EXPECT_TRUE(off);
  // A real syslog facility name is still refused when it is not among those the door accepts.
  EXPECT_FALSE(SyslogFacilityNamed("auth", facility, off));
}

}  // namespace
}  // namespace vek
