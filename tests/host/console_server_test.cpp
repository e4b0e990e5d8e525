// The door's side of the sysop's console on a real socket in a scratch directory: who may
// attach and as what, what reaches the door, and that nothing a console does makes the door
// wait.
#include "host/console_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/console_messages.h"
#include "host/console_place.h"
#include "host/wire_address.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

int ConnectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A console at the far end of the socket, speaking the messages by hand.
class RawConsole {
 public:
  explicit RawConsole(const std::string& path) : fd_(ConnectTo(path)) {}
  ~RawConsole() {
    if (fd_ >= 0) close(fd_);
  }
  RawConsole(const RawConsole&) = delete;
  RawConsole& operator=(const RawConsole&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // The door's first word: a hello, or a refusal.
  std::string Greeting() const {
    pollfd ready{fd_, POLLIN, 0};
    poll(&ready, 1, 5000);
    return Receive(nullptr);
  }
  void Send(std::string_view message) const {
    ASSERT_EQ(send(fd_, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
  }
  void Ask(ConsoleKind kind) const { Send(std::string(1, static_cast<char>(kind))); }
  // The next message after the hello; empty when none is there. closed says whether the
  // door hung up.
  std::string Next(bool* closed = nullptr) const {
    std::string message = Receive(closed);
    if (KindOf(message) == ConsoleKind::Hello) message = Receive(closed);
    return message;
  }
  std::vector<std::string> All() const {
    std::vector<std::string> messages;
    for (std::string message; !(message = Next()).empty();) messages.push_back(message);
    return messages;
  }
  int Fd() const { return fd_; }

 private:
  std::string Receive(bool* closed) const {
    std::string message(kConsoleMessageLimit, '\0');
    const ssize_t got = recv(fd_, message.data(), message.size(), MSG_DONTWAIT);
    if (closed != nullptr) *closed = got == 0;
    message.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return message;
  }

  int fd_;
};

class ConsoleServerTest : public testing::Test {
 protected:
  ConsoleServerTest() {
    options_.Console = (scratch_.Root() / "node1.sock").string();
    options_.ProgramArguments = {"vekbbs", "/M1", "--dropfile=/srv/bbs/node1/DOOR.SYS"};
    std::string why;
    options_.ComWires = {{1, *ReadWireAddress("fd:3", why)}};
    options_.Telnet = true;
  }

  void Open() {
    std::string note;
    server_.Open(options_, note);
    ASSERT_TRUE(server_.Offered()) << note;
    EXPECT_EQ(note, "");
  }

  // One turn of the door's wait: what poll says, then the consoles served.
  bool Turn(int wait_ms = 20) {
    pollfd fds[ConsoleServer::kMaxPollFds];
    const size_t count = server_.PollFds(fds, keys_.size());
    if (poll(fds, count, wait_ms) > 0) server_.TakePollResult(fds, count);
    return server_.Service(video_, keys_);
  }

  void WriteStatusRow(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      video_.Cells[VideoMemory::kRows - 1][i].Char = static_cast<uint8_t>(text[i]);
  }

  ScratchDir scratch_;
  HostOptions options_;
  ConsoleServer server_;
  VideoMemory video_{};
  std::deque<uint16_t> keys_;
};

TEST_F(ConsoleServerTest, AListingGetsTheDoorsFactsFromItsStatusRowAndIsClosed) {
  Open();
  WriteStatusRow("TELNET CALLER           Vek-BBS - Version 2.00 - Node 1                  29:60");
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::List);
  Turn();
  ConsoleFacts facts;
  ASSERT_TRUE(DecodeFacts(console.Next(), facts));
  EXPECT_EQ(facts.Node, 1);
  EXPECT_EQ(facts.Caller, "TELNET CALLER");
  EXPECT_EQ(facts.Minutes, "29");
  EXPECT_EQ(facts.BbsType, "DOOR.SYS");
  EXPECT_EQ(facts.Wire, "com1=fd:3 telnet");
  EXPECT_EQ(facts.Pid, getpid());
  EXPECT_FALSE(server_.AnyAttached());
  bool closed = false;
  EXPECT_EQ(console.Next(&closed), "");
  EXPECT_TRUE(closed);
}

TEST_F(ConsoleServerTest, TheHelpLineOnTheStatusRowNamesNoCaller) {
  Open();
  WriteStatusRow(
      " F1=Help Toggel \xB3 F2=Chat \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3"
      "            12:05");
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::List);
  Turn();
  ConsoleFacts facts;
  ASSERT_TRUE(DecodeFacts(console.Next(), facts));
  EXPECT_EQ(facts.Caller, "");
  EXPECT_EQ(facts.Minutes, "12");
}

// The first to attach steers; a second is told who does and watches; only the steering
// console's keys reach the door.
TEST_F(ConsoleServerTest, OneSteersTheOthersWatchAndOnlyTheSteerersKeysArrive) {
  Open();
  RawConsole first(server_.Path());
  first.Ask(ConsoleKind::Attach);
  Turn();
  RawConsole second(server_.Path());
  second.Ask(ConsoleKind::Attach);
  RawConsole watcher(server_.Path());
  watcher.Ask(ConsoleKind::Watch);
  Turn();
  Turn();
  ConsoleFacts facts;
  ASSERT_TRUE(DecodeFacts(first.Next(), facts));
  EXPECT_TRUE(facts.Steering);
  ASSERT_TRUE(DecodeFacts(second.Next(), facts));
  EXPECT_FALSE(facts.Steering);
  EXPECT_NE(facts.Holder.find("pid " + std::to_string(getpid())), std::string::npos)
      << facts.Holder;
  ASSERT_TRUE(DecodeFacts(watcher.Next(), facts));
  EXPECT_FALSE(facts.Steering);

  second.Send(EncodeKeys({0x4400}));   // F10
  watcher.Send(EncodeKeys({0x4400}));  // F10
  first.Send(EncodeKeys({0x1E61, 0x3C00}));
  Turn();
  EXPECT_EQ(keys_, (std::deque<uint16_t>{0x1E61, 0x3C00}));

  // The steerer leaves: the next to attach steers.
  close(dup(first.Fd()));
  shutdown(first.Fd(), SHUT_RDWR);
  Turn();
  RawConsole third(server_.Path());
  third.Ask(ConsoleKind::Attach);
  Turn();
  ASSERT_TRUE(DecodeFacts(third.Next(), facts));
  EXPECT_TRUE(facts.Steering);
}

// Whatever a console sends, nothing but the keys of a steering console's keys messages
// reaches the door.
TEST_F(ConsoleServerTest, JunkFromAConsoleIsDroppedAndItsKeysStillArrive) {
  struct Case {
    const char* Name;
    std::string Message;
    std::deque<uint16_t> Keys;
  };
  const Case cases[] = {
      {"an unknown kind", "Zjunk", {}},
      {"an attach again", "A", {}},
      {"a screen", EncodeScreen(VideoMemory{}), {}},
      {"keys with an odd last byte", std::string("K\x61\x1E\x62", 4), {0x1E61}},
      {"an empty keys message", "K", {}},
      {"bytes above any key", std::string("K\xff\xff", 3), {0xFFFF}},
      {"longer than any message", "K" + std::string(kConsoleMessageLimit + 10, 'x'), {}},
  };
  Open();
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::Attach);
  Turn();
  console.All();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    keys_.clear();
    console.Send(c.Message);
    Turn();
    EXPECT_EQ(keys_, c.Keys);
    EXPECT_TRUE(server_.AnyAttached());
  }
}

TEST_F(ConsoleServerTest, AConsoleWhoseFirstMessageIsNoRequestIsClosed) {
  Open();
  RawConsole console(server_.Path());
  console.Send(EncodeKeys({0x4400}));
  Turn();
  EXPECT_TRUE(keys_.empty());
  bool closed = false;
  console.Next(&closed);
  EXPECT_TRUE(closed);
}

// A flood waits in its socket: the door holds a bounded number of keys at a time, and gets
// every key, in order, as it takes them.
TEST_F(ConsoleServerTest, AFloodOfKeysArrivesWholeAndInOrderWithoutPilingUp) {
  Open();
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::Attach);
  Turn();
  constexpr uint16_t kSent = 3000;
  std::vector<uint16_t> batch;
  for (uint16_t key = 1; key <= kSent; ++key) {
    batch.push_back(key);
    if (batch.size() == 100) {
      console.Send(EncodeKeys(batch));
      batch.clear();
    }
  }
  std::vector<uint16_t> taken;
  size_t most_held = 0;
  for (int turn = 0; turn < 1000 && taken.size() < kSent; ++turn) {
    Turn(1);
    most_held = std::max(most_held, keys_.size());
    while (!keys_.empty()) {
      taken.push_back(keys_.front());
      keys_.pop_front();
    }
  }
  ASSERT_EQ(taken.size(), kSent);
  for (uint16_t i = 0; i < kSent; ++i) ASSERT_EQ(taken[i], i + 1);
  EXPECT_LE(most_held, ConsoleServer::kKeyBacklog + 100);
}

// A console that stops reading costs the door nothing; when it reads again it gets the latest
// screen, not the ones it missed.
TEST_F(ConsoleServerTest, AConsoleThatStopsReadingGetsTheLatestScreenWhenItReadsAgain) {
  Open();
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::Attach);
  Turn();
  constexpr int kChanges = 5000;
  for (int change = 1; change <= kChanges; ++change) {
    video_.Cells[0][0].Char = static_cast<uint8_t>(change);
    video_.Cells[0][1].Char = static_cast<uint8_t>(change >> 8);
    server_.Refresh(video_);
  }
  std::vector<std::string> seen = console.All();
  EXPECT_LT(seen.size(), static_cast<size_t>(kChanges)) << "the socket never filled";
  // Read now: the door's next wait finds room and sends what the screen shows.
  Turn();
  server_.Refresh(video_);
  for (const std::string& message : console.All()) seen.push_back(message);
  VideoMemory last{};
  ASSERT_FALSE(seen.empty());
  ASSERT_TRUE(DecodeScreen(seen.back(), last));
  EXPECT_EQ(last.Cells[0][0].Char, static_cast<uint8_t>(kChanges));
  EXPECT_EQ(last.Cells[0][1].Char, static_cast<uint8_t>(kChanges >> 8));
}

TEST_F(ConsoleServerTest, AtTheEndEachConsoleGetsTheLastScreenAndTheCodeAndTheSocketGoes) {
  Open();
  RawConsole console(server_.Path());
  console.Ask(ConsoleKind::Watch);
  Turn();
  console.All();
  video_.Cells[3][0].Char = 'Q';
  server_.End(video_, 7);
  const std::vector<std::string> messages = console.All();
  ASSERT_EQ(messages.size(), 2u);
  VideoMemory last{};
  ASSERT_TRUE(DecodeScreen(messages[0], last));
  EXPECT_EQ(last.Cells[3][0].Char, 'Q');
  int code = 0;
  ASSERT_TRUE(DecodeEnd(messages[1], code));
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(std::filesystem::exists(options_.Console));
}

// A socket that a killed door left is taken over; one a live door holds is left to it, and the
// second door says where its own console is.
TEST_F(ConsoleServerTest, AKilledDoorsSocketIsReplacedAndALiveOnesIsLeftAlone) {
  {
    const int left = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, options_.Console.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(left, 1);
    close(left);  // as SIGKILL leaves it: the file stays
  }
  Open();
  EXPECT_EQ(server_.Path(), options_.Console);

  ConsoleServer second;
  std::string note;
  second.Open(options_, note);
  ASSERT_TRUE(second.Offered()) << note;
  const std::string expected = ConsoleDuplicatePath(options_.Console, getpid());
  EXPECT_EQ(second.Path(), expected);
  EXPECT_EQ(note, "vekbbs: " + options_.Console +
                      " is a running door's; this door's console is at " + expected);
  second.Close();
  EXPECT_FALSE(std::filesystem::exists(expected));
  EXPECT_TRUE(std::filesystem::exists(options_.Console)) << "the first door's socket was taken";
}

// Doors of one node that start at the same moment: each gets a console, one under the node's
// name and the others under theirs with their pids.
TEST_F(ConsoleServerTest, DoorsOfANodeStartingTogetherEachGetAConsole) {
  constexpr int kDoors = 16;
  int go[2];
  int hold[2];  // the doors run until this closes
  int told[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(hold), 0);
  ASSERT_EQ(pipe(told), 0);
  std::vector<pid_t> doors;
  for (int i = 0; i < kDoors; ++i) {
    const pid_t door = fork();
    if (door == 0) {
      close(go[1]);
      close(hold[1]);
      char start = 0;
      (void)!read(go[0], &start, 1);
      ConsoleServer server;
      std::string note;
      server.Open(options_, note);
      const char answer = !server.Offered() ? 'n' : server.Path() == options_.Console ? 'p' : 'd';
      (void)!write(told[1], &answer, 1);
      (void)!read(hold[0], &start, 1);  // until every door has answered
      _exit(0);
    }
    doors.push_back(door);
  }
  close(go[0]);
  close(hold[0]);
  close(told[1]);
  ASSERT_EQ(write(go[1], std::string(kDoors, 'g').data(), kDoors), kDoors);
  std::string answers;
  char answer = 0;
  pollfd answered{told[0], POLLIN, 0};
  while (answers.size() < kDoors && poll(&answered, 1, 10'000) == 1 &&
         read(told[0], &answer, 1) == 1)
    answers += answer;
  close(go[1]);
  close(hold[1]);
  for (const pid_t door : doors) waitpid(door, nullptr, 0);
  close(told[0]);
  std::ranges::sort(answers);
  EXPECT_EQ(answers, std::string(kDoors - 1, 'd') + "p");
}

// A door whose socket someone removed and another door made again leaves the new one be.
TEST_F(ConsoleServerTest, ADoorRemovesOnlyTheSocketItMade) {
  Open();
  std::filesystem::remove(options_.Console);
  ConsoleServer second;
  std::string note;
  second.Open(options_, note);
  ASSERT_TRUE(second.Offered()) << note;
  EXPECT_EQ(second.Path(), options_.Console);
  server_.Close();
  EXPECT_TRUE(std::filesystem::exists(options_.Console));
  second.Close();
  EXPECT_FALSE(std::filesystem::exists(options_.Console));
}

TEST_F(ConsoleServerTest, WhereNoConsoleCanBeTheDoorSaysWhyInOneLineAndRunsWithout) {
  struct Case {
    const char* Name;
    std::string Path;
    std::string Note;
  };
  scratch_.WriteFile("plain", "not a socket");
  const std::string long_path = scratch_.Root().string() + "/" + std::string(120, 'x');
  const Case cases[] = {
      {"a path too long", long_path,
       "vekbbs: no sysop's console: the socket path " + long_path + " is " +
           std::to_string(long_path.size()) +
           " bytes, more than a Unix socket address holds (107)"},
      {"a file that is no socket", scratch_.Path("plain").string(),
       "vekbbs: no sysop's console: " + scratch_.Path("plain").string() +
           " is there and is not a socket"},
      {"a directory that is not there", scratch_.Path("gone/node1.sock").string(),
       "vekbbs: no sysop's console: " + scratch_.Path("gone/node1.sock").string() +
           ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    options_.Console = c.Path;
    ConsoleServer server;
    std::string note;
    server.Open(options_, note);
    EXPECT_FALSE(server.Offered());
    EXPECT_EQ(note, c.Note);
  }
  EXPECT_EQ(scratch_.ReadFile("plain"), "not a socket");
}

// Without /M the door's node is the drop file's, which the status row shows once the door is
// up: the socket takes its name, unless a live door of that node holds it.
TEST_F(ConsoleServerTest, WithoutAnMSwitchTheSocketTakesTheNodeOnTheStatusRow) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", scratch_.Root().c_str(), 1);
  options_.Console.clear();
  const std::string directory = scratch_.Root().string() + "/vekbbs";
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    bool SeventhTaken;  // a live door holds node7.sock
    std::string Path;
  };
  const Case cases[] = {
      {"no switch", {"vekbbs", "--dropfile=DOOR.SYS"}, false, directory + "/node7.sock"},
      {"an /M switch", {"vekbbs", "/M2"}, false, directory + "/node2.sock"},
      {"node 7 taken", {"vekbbs"}, true, directory + "/node1.sock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ConsoleServer seventh;
    if (c.SeventhTaken) {
      HostOptions other = options_;
      other.ProgramArguments = {"vekbbs", "/M7"};
      std::string note;
      seventh.Open(other, note);
      ASSERT_TRUE(seventh.Offered()) << note;
    }
    options_.ProgramArguments = c.Arguments;
    ConsoleServer server;
    std::string note;
    server.Open(options_, note);
    ASSERT_TRUE(server.Offered()) << note;
    video_ = VideoMemory{};
    server.Service(video_, keys_);
    WriteStatusRow(
        "JOE CALLER              Vek-BBS - Version 2.00 - Node 7                  59:60");
    server.Service(video_, keys_);
    EXPECT_EQ(server.Path(), c.Path);
    EXPECT_TRUE(std::filesystem::exists(c.Path));
    server.Close();
    EXPECT_FALSE(std::filesystem::exists(c.Path));
  }
  if (saved != nullptr) {
    setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST_F(ConsoleServerTest, OffMeansNoSocketAndNothingToSay) {
  options_.Console = "off";
  std::string note;
  server_.Open(options_, note);
  EXPECT_FALSE(server_.Offered());
  EXPECT_EQ(note, "");
  pollfd fds[ConsoleServer::kMaxPollFds];
  EXPECT_EQ(server_.PollFds(fds, 0), 0u);
}

// The directory keeps others out; should the socket itself be opened to them, the peer check
// still refuses them, in one line.
TEST_F(ConsoleServerTest, AnotherUserIsRefusedInOneLine) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  Open();
  chmod(scratch_.Root().c_str(), 0755);
  chmod(server_.Path().c_str(), 0666);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    RawConsole console(server_.Path());
    if (!console.Connected()) _exit(4);
    const std::string message = console.Greeting();
    (void)!write(answer[1], message.data(), message.size());
    _exit(0);
  }
  close(answer[1]);
  int status = 0;
  for (int turn = 0; turn < 500 && waitpid(child, &status, WNOHANG) == 0; ++turn) Turn(10);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  char text[512] = {};
  const ssize_t got = read(answer[0], text, sizeof text);
  close(answer[0]);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(text, static_cast<size_t>(got)),
            "Rvekbbs: the console of node 1 is root's; nobody is refused");
  EXPECT_FALSE(server_.AnyAttached());
  EXPECT_TRUE(keys_.empty());
}

}  // namespace
}  // namespace vek
