/*
 * Lists the doors that answer on console sockets, or connects to one and runs a terminal session
 * on it. A look connects, waits for the hello, asks once and reads the facts; attaching does the
 * same on a fresh connection and hands the socket to a loop. That loop copies screens from the
 * door into video memory and keys from the terminal into an outbox. Receives before the loop wait
 * a bounded time, while the loop sleeps in poll until the socket, the keyboard or a signal wakes
 * it.
 */
#include "host/console_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/console_messages.h"
#include "host/console_place.h"
#include "host/signals.h"
#include "host/terminal_view.h"
#include "machine/keyboard.h"

namespace vek {
namespace {

// Ctrl-], as telnet has it: the one key that stays with the console.
constexpr uint16_t kDetachKey = KeyCode(0x1B, 0x1D);
// Spent per message, not per door: a hello and then the facts may each take this long, so one slow
// door can hold up a listing for almost 4 seconds.
constexpr int kAnswerWaitMs = 2000;
// Keys the door has not taken yet are dropped past this, rather than held without end.
constexpr size_t kOutboxLimit = 1 << 20;

struct Door {
  std::string Path;
  ConsoleFacts Facts;
};

void Say(const std::string& line) {
  std::fprintf(stderr, "vekbbs: %s\n", line.c_str());
}

// Gives a connected descriptor that the caller must close, or -1 with one line in error. The
// length is checked first because the copy into sun_path has no bound of its own; the zeroed
// address supplies the closing NUL.
int Connect(const std::string& path, std::string& error) {
  if (!FitsSocketAddress(path)) {
    error = path + ": longer than a Unix socket address holds";
    return -1;
  }
  // Packets keep their bounds, so one recv gives one whole message and no length has to be sent.
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Put together before close, which may change errno.
    error = "cannot reach " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// One message, waiting at most wait_ms; empty when none came.
std::string Receive(int fd, int wait_ms) {
  pollfd ready{fd, POLLIN, 0};
  // A timeout and a failed poll both count as no message.
  if (poll(&ready, 1, wait_ms) <= 0) return "";
  std::string message(kConsoleMessageLimit, '\0');
  const ssize_t got = recv(fd, message.data(), message.size(), 0);
  message.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return message;
}

// After the door's hello; a refusal is given back in refusal.
bool Ask(int fd, ConsoleKind kind, std::string& refusal) {
  const std::string greeting = Receive(fd, kAnswerWaitMs);
  // Kept without its kind byte, ready to be printed as the door worded it.
  if (KindOf(greeting) == ConsoleKind::Refused) refusal = greeting.substr(1);
  if (KindOf(greeting) != ConsoleKind::Hello) return false;
  const char request = static_cast<char>(kind);
  return send(fd, &request, 1, MSG_NOSIGNAL) == 1;
}

// A refusal, a silent door and an answer that is not facts all give nothing, so such a socket is
// left out of the listing without a word.
std::optional<Door> Look(const std::string& path) {
  std::string error;
  const int fd = Connect(path, error);
  if (fd < 0) return std::nullopt;  // a killed door's socket, or not ours
  Door door{path, {}};
  std::string refusal;
  const bool answered =
      Ask(fd, ConsoleKind::List, refusal) && DecodeFacts(Receive(fd, kAnswerWaitMs), door.Facts);
  close(fd);
  if (!answered) return std::nullopt;
  return door;
}

std::vector<Door> RunningDoors(const std::string& directory) {
  std::vector<Door> doors;
  for (const std::string& path : ConsoleSockets(directory))
    if (auto door = Look(path)) doors.push_back(*door);
  // Stable, so that doors of one node stay in the path order ConsoleSockets gave them.
  std::ranges::stable_sort(doors, {}, [](const Door& door) { return door.Facts.Node; });
  return doors;
}

std::string OrDash(const std::string& text) {
  return text.empty() ? "-" : text;
}

void PrintDoors(const std::vector<Door>& doors) {
  std::printf("%-5s %-24s %-7s %-12s %-22s %-8s %-20s %s\n", "node", "caller", "minutes",
              "bbs type", "wire", "pid", "since", "socket");
  for (const Door& door : doors) {
    const ConsoleFacts& f = door.Facts;
    std::printf("%-5d %-24s %-7s %-12s %-22s %-8d %s\n", f.Node, OrDash(f.Caller).c_str(),
                OrDash(f.Minutes).c_str(), OrDash(f.BbsType).c_str(), OrDash(f.Wire).c_str(), f.Pid,
                f.Since.c_str());
  }
}

bool AllDigits(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The door on node N: its own node's socket first, then one a second door of that node took.
const Door* DoorOnNode(const std::vector<Door>& doors, int node) {
  // The facts decide the node and the file name only settles a tie. The search cannot stop at the
  // first match: node1-4242.sock sorts before node1.sock, as '-' comes before '.', so the second
  // door is met first. The result points into doors and lasts no longer than that vector.
  const Door* found = nullptr;
  for (const Door& door : doors) {
    if (door.Facts.Node != node) continue;
    if (door.Path.ends_with("/" + ConsoleSocketName(node))) return &door;
    if (found == nullptr) found = &door;
  }
  return found;
}

class Attached {
 public:
  Attached(int fd, bool steering, const ConsoleFacts& facts)
      : fd_(fd), steering_(steering), node_(facts.Node) {}

  int Run(const std::string& note) {
    InstallSignalHandlers();
    if (!view_.Start()) {
      Say("the terminal cannot show the door's screen (TERM=" +
          std::string(getenv("TERM") != nullptr ? getenv("TERM") : "") + ")");
      return 1;
    }
    view_.SetNote(note);
    view_.Refresh(video_);
    while (!done_) Turn();
    // Shows what the last turn brought before the view is stopped; only then is anything printed.
    view_.Refresh(video_);
    view_.Stop(video_);
    std::fflush(stdout);
    const std::string node = "node " + std::to_string(node_);
    // A detach, a stop signal and a hangup of the terminal set done_ alone. They pass both tests
    // below and give 0, as the door itself runs on.
    if (ended_) {
      Say("the door on " + node + " ended with exit code " + std::to_string(exit_code_));
      return exit_code_;
    }
    if (gone_) {
      Say("the door on " + node + " went away without an exit code");
      return 1;
    }
    Say("detached from " + node + "; the call goes on");
    return 0;
  }

 private:
  void Turn() {
    // POLLOUT is asked for only while keys wait to go out; a socket with room is ready at once,
    // and poll would never sleep.
    pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0},
                     {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    // The call failed, as it does when a signal cuts it short, so revents holds no result and the
    // turn must end before it is read.
    if (ready < 0) {
      if (LookForSignals() && (TakeStopRequest() || TakeHangUp())) done_ = true;
      // A resized terminal: curses says so among the keys.
      TakeKeys();
      view_.Refresh(video_);
      return;
    }
    if ((fds[0].revents & POLLOUT) != 0) SendOutbox();
    // A hangup is also answered by reading: an end message queued before the door closed still
    // gives its exit code.
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) TakeMessages();
    if ((fds[1].revents & POLLIN) != 0) TakeKeys();
    if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) done_ = true;
    view_.Refresh(video_);
  }

  void TakeMessages() {
    std::string message(kConsoleMessageLimit, '\0');
    for (;;) {
      const ssize_t got = recv(fd_, message.data(), message.size(), MSG_DONTWAIT);
      // Nothing more for now; after an interruption the next poll reports the socket ready again.
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      if (got <= 0) {
        gone_ = !ended_;
        done_ = true;
        return;
      }
      const std::string_view text(message.data(), static_cast<size_t>(got));
      // Screens that queued up overwrite one another here, and only the newest is drawn when the
      // turn refreshes. A message that is neither a screen nor an end is passed over.
      if (DecodeScreen(text, video_)) continue;
      if (DecodeEnd(text, exit_code_)) {
        ended_ = true;
        done_ = true;
        return;
      }
    }
  }

  void TakeKeys() {
    std::vector<uint16_t> keys;
    for (const uint16_t key : view_.ReadKeys()) {
      // Keys typed before Ctrl-] in the same batch are still queued and tried once; those after it
      // are dropped.
      if (key == kDetachKey) {
        done_ = true;
        break;
      }
      // A watching console reads its keys too, but only to find Ctrl-].
      if (steering_) keys.push_back(key);
    }
    if (keys.empty()) return;
    // Tested before the new keys are added, so the outbox can pass the limit by one message. The
    // beep tells the sysop that these keys are lost.
    if (outbox_bytes_ > kOutboxLimit) {
      view_.Beep();
      return;
    }
    const std::string message = EncodeKeys(keys);
    outbox_bytes_ += message.size();
    outbox_.push_back(message);
    SendOutbox();
  }

  void SendOutbox() {
    while (!outbox_.empty()) {
      const std::string& message = outbox_.front();
      // A packet goes out whole or not at all. One that fails stays at the front, which keeps the
      // keys in order, and the next turn asks for POLLOUT.
      if (send(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) return;
      // Must come before pop_front, which destroys the string that message refers to.
      outbox_bytes_ -= message.size();
      outbox_.pop_front();
    }
  }

  int fd_;
  bool steering_;
  int node_;
  TerminalView view_;
  VideoMemory video_{};
  std::deque<std::string> outbox_;
  size_t outbox_bytes_ = 0;
  bool done_ = false;
  bool ended_ = false;
  bool gone_ = false;
  int exit_code_ = 0;
};

int AttachTo(const std::string& path, bool watch) {
  std::string error;
  const int fd = Connect(path, error);
  if (fd < 0) {
    Say(error);
    return 1;
  }
  ConsoleFacts facts;
  std::string refusal;
  const std::string answer = Ask(fd, watch ? ConsoleKind::Watch : ConsoleKind::Attach, refusal)
                                 ? Receive(fd, kAnswerWaitMs)
                                 : "";
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    close(fd);
    return 1;
  }
  if (!DecodeFacts(answer, facts)) {
    Say(path + " gave no answer a door gives");
    close(fd);
    return 1;
  }
  // Tested after the door has answered, so that a refusal or a dead socket is reported even
  // without a terminal.
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    Say("attaching needs a terminal to show the door's screen on");
    close(fd);
    return 1;
  }
  const std::string who =
      "Node " + std::to_string(facts.Node) + (facts.Caller.empty() ? "" : ", " + facts.Caller);
  std::string note;
  // The door's answer decides the role, not the request: a console that asked to steer may find
  // another steering, and is then told who.
  if (facts.Steering) {
    note = who + ": steering; Ctrl-] detaches, the call goes on";
  } else if (!facts.Holder.empty() && !watch) {
    note = who + ": watching (" + facts.Holder + "); Ctrl-] detaches";
  } else {
    note = who + ": watching; Ctrl-] detaches";
  }
  Attached attached(fd, facts.Steering, facts);
  const int code = attached.Run(note);
  close(fd);
  return code;
}

}  // namespace

int RunConsoleClient(const HostOptions& options) {
  const std::string& named = options.AttachTo;
  // A slash marks a path, which is used as it stands with no look at the directory.
  if (named.find('/') != std::string::npos) return AttachTo(named, options.Watch);
  if (!named.empty() && !AllDigits(named)) {
    Say("--attach=" + named + ": name a node by its number, or a console socket by its path");
    return 2;
  }
  std::vector<Door> doors;
  // Only looked at: root attaches to the doors of a BBS's own user, whose directory this is.
  const std::string directory = ConsoleDirectoryPath();
  // A console path in the options narrows the search to that one socket; "off" counts as none
  // named and the directory is searched.
  if (!options.Console.empty() && options.Console != "off") {
    if (auto door = Look(options.Console)) doors.push_back(*door);
  } else {
    doors = RunningDoors(directory);
  }
  if (doors.empty()) {
    const bool named_socket = !options.Console.empty() && options.Console != "off";
    Say("no door of this user is running (none answers in " +
        (named_socket ? options.Console : directory) + ")");
    return 1;
  }
  if (!named.empty()) {
    // Leading zeros do not matter: 07 finds node 7.
    const Door* door = DoorOnNode(doors, std::atoi(named.c_str()));
    if (door == nullptr) {
      Say("no door of this user runs on node " + named);
      return 1;
    }
    // Look has closed its own connection, so this makes a new one and reports it if the door has
    // gone since.
    return AttachTo(door->Path, options.Watch);
  }
  if (doors.size() == 1) return AttachTo(doors[0].Path, options.Watch);
  PrintDoors(doors);
  std::printf(
      "Attach to one with --attach=NODE, watch it with --watch=NODE, or name its socket's path.\n");
  return 0;
}

}  // namespace vek
