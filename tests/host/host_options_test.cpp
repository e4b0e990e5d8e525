/*
 * Feeds argument vectors to ParseHostOptions and checks what comes back: the result, the filled
 * HostOptions and the error text. Words meant for the host end up in its fields, while the others
 * are left in ProgramArguments in their old order, the program name first. A refusal has to return
 * false and start the error with the word at fault. The vectors come from CommandLine, or from
 * tables of literals where the number of words varies from case to case.
 */
#include "host/host_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/wire_address.h"

namespace vek {
namespace {

// argv as main() gets it, from string literals.
class CommandLine {
 public:
  // Copies the literals, since argv is made of writable char pointers. Don't copy a CommandLine:
  // the copy's pointers would still lead into the strings of the first one.
  CommandLine(std::initializer_list<const char*> arguments)
      : texts_(arguments.begin(), arguments.end()) {
    // The pointers are taken only once texts_ is complete. Adding a string later could move the
    // others and leave these dangling.
    for (std::string& text : texts_) pointers_.push_back(text.data());
    // argv[argc] is null, as main() is promised.
    pointers_.push_back(nullptr);
  }
  // Counts texts_ and not pointers_, so the closing null stays out: "door", "/M1" and an empty
  // word give 3, though pointers_ holds 4.
  int Argc() const { return static_cast<int>(texts_.size()); }
  char** Argv() { return pointers_.data(); }

 private:
  // Owns the characters that pointers_ refers to, so it must not change after construction.
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Host options and door switches are mixed here on purpose, so that taking one out must not
// disturb its neighbours. A lone "-" and the bare "3" are ordinary words. "--" ends the host's
// options and is itself dropped: "--verbose" and "-x" pass after it, though both are refused when
// they stand before it.
TEST(HostOptionsTest, TakesOutTheHostsOptionsAndKeepsTheRestInOrder) {
  CommandLine line{"vekbbs",
                   "/L",
                   "--com1=tty:/dev/ttyUSB0",
                   "/M2",
                   "--headless",
                   "--com2=fd:3",
                   "/P/SRV/BBS/NODE1",
                   "--com4=stdio",
                   "-",
                   "3",
                   "--drive=C:/srv/bbs",
                   "--drive=d:../dos d",
                   "--",
                   "--verbose",
                   "-x"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
  EXPECT_TRUE(options.Headless);
  // Compares a wire by its Text alone. ElementsAre also checks order and count, so a stray entry
  // for port 3 would fail.
  const auto written = [](const char* text) { return testing::Field(&WireAddress::Text, text); };
  EXPECT_THAT(options.ComWires, testing::ElementsAre(testing::Pair(1, written("tty:/dev/ttyUSB0")),
                                                     testing::Pair(2, written("fd:3")),
                                                     testing::Pair(4, written("stdio"))));
  // The drive letter is raised to a capital and everything after the first colon is the path,
  // spaces included: "d:../dos d" becomes 'D' with "../dos d".
  EXPECT_THAT(options.Drives,
              testing::ElementsAre(testing::Pair('C', "/srv/bbs"), testing::Pair('D', "../dos d")));
  EXPECT_THAT(
      options.ProgramArguments,
      testing::ElementsAre("vekbbs", "/L", "/M2", "/P/SRV/BBS/NODE1", "-", "3", "--verbose", "-x"));
}

// --NAME=VALUE and --NAME VALUE are one option; the value may look like a switch.
TEST(HostOptionsTest, TakesAValueJoinedOrAsTheNextWord) {
  // Each row spells one command line in two ways that must parse alike. "--dir /L" shows that the
  // next word is taken as the value even where it looks like a door switch. The drop file rows end
  // in ProgramArguments, so there both spellings, and either case of the name, must leave the same
  // words behind.
  const struct {
    std::vector<const char*> Joined, Apart;
  } kCases[] = {
      {{"--com1=stdio"}, {"--com1", "stdio"}},
      {{"--com3=tcp:[::1]:23"}, {"--com3", "tcp:[::1]:23"}},
      {{"--dir=/doors"}, {"--dir", "/doors"}},
      {{"--dir=/L"}, {"--dir", "/L"}},
      {{"--screen-log=a.log"}, {"--screen-log", "a.log"}},
      {{"--drive=C:/srv"}, {"--drive", "C:/srv"}},
      {{"--dropfile=DOOR.SYS", "/M2"}, {"--dropfile", "DOOR.SYS", "/M2"}},
      {{"--DropFile=DOOR.SYS"}, {"--DROPFILE", "DOOR.SYS"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Joined.front());
    HostOptions joined, apart;
    std::string error;
    // There is no closing null in this vector, so argc alone tells the parser where the words end.
    // The casts hold only as long as the parser doesn't write to its arguments, which are
    // literals.
    std::vector<char*> argv{const_cast<char*>("vekbbs")};
    for (const char* argument : c.Joined) argv.push_back(const_cast<char*>(argument));
    ASSERT_TRUE(ParseHostOptions(static_cast<int>(argv.size()), argv.data(), joined, error))
        << error;
    argv = {const_cast<char*>("vekbbs")};
    for (const char* argument : c.Apart) argv.push_back(const_cast<char*>(argument));
    ASSERT_TRUE(ParseHostOptions(static_cast<int>(argv.size()), argv.data(), apart, error))
        << error;
    // Must come before the loop: operator[] below adds an entry for a port that apart lacks, which
    // would hide a difference in size.
    ASSERT_EQ(joined.ComWires.size(), apart.ComWires.size());
    for (const auto& [port, wire] : joined.ComWires)
      EXPECT_EQ(wire.Text, apart.ComWires[port].Text);
    EXPECT_EQ(joined.Drives, apart.Drives);
    EXPECT_EQ(joined.Directory, apart.Directory);
    EXPECT_EQ(joined.ScreenLog, apart.ScreenLog);
    EXPECT_EQ(joined.ProgramArguments, apart.ProgramArguments);
    EXPECT_FALSE(joined.Headless || joined.Telnet || joined.Utf8 || joined.Check || joined.Help);
  }
}

TEST(HostOptionsTest, TheProgramsOwnWordsAreFlags) {
  const struct {
    const char* Argument;
    // A pointer to member lets one loop check a different field for each word.
    bool HostOptions::*Flag;
  } kCases[] = {
      {"--help", &HostOptions::Help},         {"-h", &HostOptions::Help},
      {"--version", &HostOptions::Version},   {"--check", &HostOptions::Check},
      {"--headless", &HostOptions::Headless}, {"--telnet", &HostOptions::Telnet},
      {"--utf8", &HostOptions::Utf8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Argument);
    CommandLine line{"vekbbs", "/M2", c.Argument};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
    EXPECT_TRUE(options.*c.Flag);
    EXPECT_THAT(options.ProgramArguments, testing::ElementsAre("vekbbs", "/M2"));
  }
}

// What a BBS of today puts on the line: the door's drop file stays the door's.
TEST(HostOptionsTest, TakesTheCallersEndAndThePaths) {
  CommandLine line{"vekbbs",
                   "--telnet",
                   "/M1",
                   "--utf8",
                   "--dir=/doors",
                   "--screen-log=a.log",
                   "--dropfile=/tmp/door32.sys"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
  EXPECT_TRUE(options.Telnet);
  EXPECT_TRUE(options.Utf8);
  EXPECT_FALSE(options.Headless);
  EXPECT_EQ(options.Directory, "/doors");
  EXPECT_EQ(options.ScreenLog, "a.log");
  // The drop file option is known to the parser, so it isn't refused, but it is handed on whole
  // instead of filling a host field.
  EXPECT_THAT(options.ProgramArguments,
              testing::ElementsAre("vekbbs", "/M1", "--dropfile=/tmp/door32.sys"));
}

// Settings of the door itself, Linux-style though they are, pass through to its switches.
TEST(HostOptionsTest, TheDoorsOwnLongOptionsStayTheDoors) {
  // "--no-rip" passes without a "--" before it, while an unknown "--verbose" is refused: a long
  // option reaches the door only if the parser knows it.
  CommandLine line{"vekbbs", "--no-rip", "--com1=stdio", "--dropfile=door32.sys", "/M1"};
  HostOptions options;
  std::string error;
  ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
  EXPECT_THAT(options.ProgramArguments,
              testing::ElementsAre("vekbbs", "--no-rip", "--dropfile=door32.sys", "/M1"));
}

TEST(HostOptionsTest, WithoutHostOptionsEverythingGoesToTheProgram) {
  CommandLine line{"door", "/M1", ""};
  HostOptions options;
  options.Headless = true;  // left from before: parsing starts afresh
  options.ComWires[3] = WireOf("stdio");
  options.Drives['C'] = "/old";
  // A successful parse has to clear the old error too.
  std::string error = "old";
  ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error));
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(options.Headless);
  EXPECT_TRUE(options.ComWires.empty());
  EXPECT_TRUE(options.Drives.empty());
  // An empty argument is a word like the others and keeps its place.
  EXPECT_THAT(options.ProgramArguments, testing::ElementsAre("door", "/M1", ""));
}

TEST(HostOptionsTest, AcceptsEveryWireForm) {
  for (const char* argument : {"--com1=tty:/dev/pts/3", "--com2=tty:relative/path", "--com3=fd:0",
                               "--com3=fd:017", "--com4=stdio", "--com1=tcp:127.0.0.1:2323",
                               "--com1=tcp:[::1]:23", "--com1=tcp:bbs.local:65535",
                               "--com2=unix:/run/bbs/door.sock", "--com2=unix:relative.sock"}) {
    SCOPED_TRACE(argument);
    CommandLine line{"vekbbs", argument};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
    // Stops here on an empty map, since begin() is dereferenced next.
    ASSERT_EQ(options.ComWires.size(), 1u);
    // Builds the argument again from port and Text, which proves that the text is kept as written:
    // "fd:017" must not turn into "fd:17".
    EXPECT_EQ("--com" + std::to_string(options.ComWires.begin()->first) + "=" +
                  options.ComWires.begin()->second.Text,
              argument);
  }
}

TEST(HostOptionsTest, RejectsMalformedHostOptionsNamingThem) {
  // The rows sit just outside what is accepted: COM ports run from 1 to 4, and TCP ports stop at
  // 65535, so 0 and 65536 fail. An option given twice is blamed on its second use, and "C" and "c"
  // count as the same drive. The culprit is the word as typed, except in "-hx", where h is a known
  // letter and only "-x" is named.
  const struct {
    std::vector<const char*> Arguments;
    const char* Culprit;
  } kCases[] = {
      {{"--com0=stdio"}, "--com0=stdio"},
      {{"--com5=stdio"}, "--com5=stdio"},
      {{"--com12=stdio"}, "--com12=stdio"},
      {{"--comx=stdio"}, "--comx=stdio"},
      {{"--com=stdio"}, "--com=stdio"},
      {{"--com"}, "--com"},
      {{"--com1"}, "--com1"},
      {{"--com1="}, "--com1="},
      {{"--com1=tty:"}, "--com1=tty:"},
      {{"--com1=tty"}, "--com1=tty"},
      {{"--com1=fd:"}, "--com1=fd:"},
      {{"--com1=fd:x"}, "--com1=fd:x"},
      {{"--com1=fd:-1"}, "--com1=fd:-1"},
      {{"--com1=fd:3x"}, "--com1=fd:3x"},
      {{"--com1=fd:99999999999999999999"}, "--com1=fd:99999999999999999999"},
      {{"--com1=STDIO"}, "--com1=STDIO"},
      {{"--com1=socket:1"}, "--com1=socket:1"},
      {{"--com1=tcp:"}, "--com1=tcp:"},
      {{"--com1=tcp:localhost"}, "--com1=tcp:localhost"},
      {{"--com1=tcp:localhost:"}, "--com1=tcp:localhost:"},
      {{"--com1=tcp::23"}, "--com1=tcp::23"},
      {{"--com1=tcp:[]:23"}, "--com1=tcp:[]:23"},
      {{"--com1=tcp:localhost:0"}, "--com1=tcp:localhost:0"},
      {{"--com1=tcp:localhost:65536"}, "--com1=tcp:localhost:65536"},
      {{"--com1=tcp:localhost:23x"}, "--com1=tcp:localhost:23x"},
      {{"--com1=unix:"}, "--com1=unix:"},
      {{"--headless=yes"}, "--headless=yes"},
      {{"--telnet=on"}, "--telnet=on"},
      {{"--utf8x"}, "--utf8x"},
      {{"--dir"}, "--dir"},
      {{"--dir="}, "--dir="},
      {{"--screen-log"}, "--screen-log"},
      {{"--screen-log="}, "--screen-log="},
      {{"/L", "--com2=stdio", "--com2=fd:4"}, "--com2=fd:4"},
      {{"--drive"}, "--drive"},
      {{"--drive=C"}, "--drive=C"},
      {{"--drive=C:"}, "--drive=C:"},
      {{"--drive=CC:/x"}, "--drive=CC:/x"},
      {{"--drive=1:/x"}, "--drive=1:/x"},
      {{"--drives=C:/x"}, "--drives=C:/x"},
      {{"--drive=C:/x", "--drive=c:/y"}, "--drive=c:/y"},
      {{"--console"}, "--console"},
      {{"--console="}, "--console="},
      {{"--attach="}, "--attach="},
      {{"--attachx"}, "--attachx"},
      {{"--watch"}, "--watch"},
      {{"--watch="}, "--watch="},
      {{"--attach", "--watch=1"}, "--watch=1"},
      {{"--verbose"}, "--verbose"},
      {{"/M2", "--bogus=1"}, "--bogus=1"},
      {{"-x"}, "-x"},
      {{"/M2", "-hx"}, "-x"},
      {{"--help=1"}, "--help=1"},
      {{"--check=yes"}, "--check=yes"},
      {{"--dropfile"}, "--dropfile"},
      {{"--dropfilex=a"}, "--dropfilex=a"},
      {{"--syslog"}, "--syslog"},
      {{"--syslog="}, "--syslog="},
      {{"--syslog=LOCAL0"}, "--syslog=LOCAL0"},
      {{"--syslog=local8"}, "--syslog=local8"},
      {{"--syslog=kern"}, "--syslog=kern"},
      {{"--syslogs=off"}, "--syslogs=off"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Culprit);
    std::vector<char*> argv{const_cast<char*>("vekbbs")};
    for (const char* argument : c.Arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    HostOptions options;
    std::string error;
    // The closing null isn't counted, so an option such as "--dir" at the end has no next word to
    // take as its value.
    EXPECT_FALSE(ParseHostOptions(static_cast<int>(argv.size()) - 1, argv.data(), options, error));
    // The colon makes the match exact: without it, an error naming "--com1=x" would also satisfy
    // the case for "--com1".
    EXPECT_THAT(error, testing::StartsWith(std::string(c.Culprit) + ":"));
  }
}

// The sysop's console: where the door offers it, and a run that is a console itself.
TEST(HostOptionsTest, TakesTheConsoleOptions) {
  // "--watch=2" sets Attach as well as Watch and shares AttachTo. "--attach" may stand alone and
  // leaves AttachTo empty, whereas "--watch" and "--console" are refused without a value. Values
  // stay text: "3" is not turned into a number, nor "off" into a flag.
  const struct {
    const char* Argument;
    const char* Console;
    bool Attach;
    bool Watch;
    const char* AttachTo;
  } kCases[] = {
      {"--console=off", "off", false, false, ""},
      {"--console=/srv/bbs/node1.sock", "/srv/bbs/node1.sock", false, false, ""},
      {"--attach", "", true, false, ""},
      {"--attach=3", "", true, false, "3"},
      {"--attach=/srv/bbs/node1.sock", "", true, false, "/srv/bbs/node1.sock"},
      {"--watch=2", "", true, true, "2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Argument);
    // "/M1" follows directly to show that a bare "--attach" doesn't swallow the next word as its
    // value.
    CommandLine line{"vekbbs", c.Argument, "/M1"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(line.Argc(), line.Argv(), options, error)) << error;
    EXPECT_EQ(options.Console, c.Console);
    EXPECT_EQ(options.Attach, c.Attach);
    EXPECT_EQ(options.Watch, c.Watch);
    EXPECT_EQ(options.AttachTo, c.AttachTo);
    EXPECT_THAT(options.ProgramArguments, testing::ElementsAre("vekbbs", "/M1"));
  }
}

TEST(HostOptionsTest, TheSystemLogIsUserUnlessNamedOrOff) {
  // The empty argument stands for no option at all and gives the default. Only the first row names
  // std::pair, as the type of the list is deduced from it.
  for (const auto& [argument, syslog] : {std::pair{"", "user"},
                                         {"--syslog=off", "off"},
                                         {"--syslog=local7", "local7"},
                                         {"--syslog=daemon", "daemon"}}) {
    CommandLine line{"vekbbs", argument};
    HostOptions options;
    std::string error;
    // For the empty row argc is 1, which hides the second word; with line.Argc() it would be 2 and
    // the parser would be given an empty argument.
    ASSERT_TRUE(ParseHostOptions(*argument != 0 ? 2 : 1, line.Argv(), options, error)) << error;
    EXPECT_EQ(options.Syslog, syslog);
  }
}

TEST(HostOptionsTest, AMissingArgumentVectorIsSafe) {
  HostOptions options;
  std::string error;
  EXPECT_TRUE(ParseHostOptions(0, nullptr, options, error));
  // Even with no arguments there is one empty entry, so the program name at index 0 can be read.
  EXPECT_THAT(options.ProgramArguments, testing::ElementsAre(""));

  // Here argc claims two words but both are null. The result is still a single empty name, and
  // since options is used again, it also shows that the list is replaced and not added to.
  char* holes[] = {nullptr, nullptr, nullptr};
  EXPECT_TRUE(ParseHostOptions(2, holes, options, error));
  EXPECT_THAT(options.ProgramArguments, testing::ElementsAre(""));
}

}  // namespace
}  // namespace vek
