/*
 * Serves a door's console socket from calls the door makes, with sends and reads that do not
 * block. Open settles the path and binds it; Service then accepts consoles, reads their packets
 * and refreshes their screens, while PollFds and TakePollResult let the door's own wait watch the
 * same descriptors. A console is greeted, asks once and is then attached, after which its Stale
 * and Blocked flags decide when it gets a screen. A connection that fails is closed and set to -1,
 * and DropClosed removes it once the loop over the list is done.
 */
#include "host/console_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/console_place.h"
#include "host/terminal_view.h"

namespace vek {
namespace {

constexpr int kBacklog = 8;
// While nobody waits in poll() for the listener (the door is busy), it is looked at this often.
constexpr int64_t kAcceptIntervalNs = 100'000'000;
constexpr int kStatusRow = VideoMemory::kRows - 1;
constexpr char kHelpSeparator[] = "\u2502";  // the F1 help line's separator, as UTF-8
constexpr char kNodeTitle[] = " - Node ";

// Setting the wall clock does not move this one, so the accept interval keeps its length.
int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::string LocalTime() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  // A user without an entry is shown by number.
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(uid);
}

// Copies without a bound, so the path must have passed FitsSocketAddress; the zeroed rest ends it
// with a NUL.
sockaddr_un Address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// Whether a door answers on path: a socket that refuses is one a killed door left.
bool Answers(const std::string& path) {
  const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Without a probe nothing is known, and the path counts as live so that a running door's socket
  // is not removed.
  if (probe < 0) return true;
  const sockaddr_un address = Address(path);
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Any other failure counts as an answer: a door whose queue of connections is full gives EAGAIN,
  // yet it is alive.
  const bool refused = result != 0 && (errno == ECONNREFUSED || errno == ENOENT);
  close(probe);
  return !refused;
}

// The status row as the door draws it: the caller's name from column 1, the minutes and
// seconds left at the end; the help line shows no name.
void StatusRowFacts(const VideoMemory& video, std::string& caller, std::string& minutes) {
  const std::string row = ScreenRowText(video, kStatusRow);
  // Three spaces end the name, so single spaces inside it are kept. Row text of "GUEST USER", a
  // wide gap and "59:30" at its end gives the caller GUEST USER and the minutes 59. What is not
  // found leaves its string as it was.
  const size_t gap = row.find("   ");
  if (row.find(kHelpSeparator) == std::string::npos && gap != std::string::npos)
    caller = row.substr(0, gap);
  const size_t last = row.find_last_of(' ');
  const std::string tail = last == std::string::npos ? row : row.substr(last + 1);
  const size_t colon = tail.find(':');
  // The minus sign lets time that has run out through: -3:10 gives -3.
  if (colon != std::string::npos && colon > 0 &&
      std::all_of(tail.begin(), tail.begin() + static_cast<long>(colon),
                  [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
    minutes = tail.substr(0, colon);
}

std::string DropFileName(const std::vector<std::string>& arguments) {
  constexpr std::string_view kOption = "--dropfile=";
  for (const std::string& argument : arguments) {
    if (argument.size() <= kOption.size()) continue;
    bool matches = true;
    // The option's name is matched in either case, as the argument's letters are lowered first.
    for (size_t i = 0; i < kOption.size(); ++i)
      matches = matches && std::tolower(static_cast<unsigned char>(argument[i])) == kOption[i];
    if (!matches) continue;
    const size_t slash = argument.find_last_of("/\\");
    // Starts after the last slash of either kind, or right after the option when there is none:
    // --dropfile=C:\BBS\DOOR.SYS gives DOOR.SYS, and --dropfile=DOOR.SYS the same by way of
    // kOption.size(), which is 11.
    return argument.substr(std::max(slash == std::string::npos ? 0 : slash + 1, kOption.size()));
  }
  return "";
}

std::string WireText(const HostOptions& options) {
  std::string text;
  for (const auto& [port, wire] : options.ComWires)
    text += (text.empty() ? "" : " ") + ("com" + std::to_string(port) + "=" + wire.Text);
  if (text.empty()) text = "local";
  if (options.Telnet) text += " telnet";
  if (options.Utf8) text += " utf8";
  return text;
}

std::string TooLongNote(const std::string& path) {
  return "vekbbs: no sysop's console: the socket path " + path + " is " +
         std::to_string(path.size()) + " bytes, more than a Unix socket address holds (" +
         std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) + ")";
}

}  // namespace

ConsoleServer::~ConsoleServer() {
  Close();
}

// A failure only costs the console: note gets the reason, listener_ stays -1, and the other calls
// then do nothing. The note can also be set on success, when the socket had to take another name.
void ConsoleServer::Open(const HostOptions& options, std::string& note) {
  note.clear();
  if (options.Console == "off" || Offered()) return;
  bool node_given = false;
  node_ = ConsoleNode(options.ProgramArguments, node_given);
  bbs_type_ = DropFileName(options.ProgramArguments);
  wire_ = WireText(options);
  since_ = LocalTime();
  std::string error;
  if (!options.Console.empty()) {
    path_ = options.Console;
  } else {
    std::string directory;
    if (!ConsoleDirectory(directory, error)) {
      note = "vekbbs: no sysop's console: " + error;
      return;
    }
    path_ = directory + "/" + ConsoleSocketName(node_);
    directory_ = directory;
    // Without a node in the arguments the name is provisional, and the status row may correct it
    // later. A path given in the options is never renamed.
    follow_status_row_ = !node_given;
  }
  if (!Bind(note)) {
    path_.clear();
    return;
  }
}

// Doors of a node that start together take turns at the directory, so that none takes a
// socket bound but not yet listening for a killed door's. A holder that keeps the lock (only
// another user could, in a directory named with --console) delays a door this long at most.
constexpr int kLockTries = 100;
// 100 pauses of 10 ms make one second.
constexpr useconds_t kLockPauseUs = 10'000;

bool ConsoleServer::Bind(std::string& note) {
  const size_t slash = path_.find_last_of('/');
  // The slash is kept, so that a socket in the root gives "/" and not an empty name.
  const std::string directory = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  // The directory itself carries the lock, so no lock file is left behind. If it cannot be opened
  // or the lock is not had in time, the bind goes ahead without it.
  const int lock = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int tries = 0; lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0 && tries < kLockTries;
       ++tries)
    usleep(kLockPauseUs);
  // One that loses the bind all the same looks again and finds the winner's socket live.
  bool in_use = true;
  bool bound = false;
  // The second look comes only after EADDRINUSE; any other failure would just repeat.
  for (int look = 0; look < 2 && in_use && !bound; ++look) bound = BindOnce(note, in_use);
  // Closing the descriptor also releases the lock, which must last until listen has been called.
  if (lock >= 0) close(lock);
  return bound;
}

bool ConsoleServer::BindOnce(std::string& note, bool& in_use) {
  in_use = false;
  if (!FitsSocketAddress(path_)) {
    note = TooLongNote(path_);
    return false;
  }
  struct stat found {};
  if (lstat(path_.c_str(), &found) == 0) {
    // Anything that is not a socket is somebody's file and is left in place.
    if (!S_ISSOCK(found.st_mode)) {
      note = "vekbbs: no sysop's console: " + path_ + " is there and is not a socket";
      return false;
    }
    if (!Answers(path_)) {
      unlink(path_.c_str());  // a killed door's
    } else {
      const std::string taken = path_;
      // From here on path_ is the new name, so binding, renaming and removal all work on this
      // door's own socket.
      path_ = ConsoleDuplicatePath(path_, getpid());
      if (!FitsSocketAddress(path_)) {
        note = TooLongNote(path_);
        return false;
      }
      note = "vekbbs: " + taken + " is a running door's; this door's console is at " + path_;
    }
  }
  listener_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un address = Address(path_);
  // Only the door's user may connect; the peer check is the second lock.
  const mode_t mask = umask(0177);
  const bool bound = listener_ >= 0 && bind(listener_, reinterpret_cast<const sockaddr*>(&address),
                                            sizeof address) == 0;
  // Saved before later calls can change errno; a failed listen sets its own, and the line for
  // error picks the right one.
  const int bind_error = errno;
  umask(mask);
  if (!bound || listen(listener_, kBacklog) != 0) {
    const int error = bound ? errno : bind_error;
    in_use = error == EADDRINUSE;
    note = "vekbbs: no sysop's console: " + path_ + ": " + std::strerror(error);
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return false;
  }
  // Remembered so that Close can tell this socket from another made later at the same path.
  if (stat(path_.c_str(), &found) == 0) inode_ = found.st_ino;
  return true;
}

// The listener takes slot 0 and console i slot i + 1. TakePollResult relies on that, so the list
// must not change between the two calls. The array needs room for kMaxConsoles + 1 entries.
size_t ConsoleServer::PollFds(pollfd* out, size_t keys_waiting) const {
  if (listener_ < 0) return 0;
  size_t count = 0;
  out[count++] = pollfd{listener_, POLLIN, 0};
  // With the backlog full, input is not asked for, and unread keys wait in the socket until the
  // door catches up.
  const bool want_input = keys_waiting < kKeyBacklog;
  for (const Console& console : consoles_) {
    short events = want_input ? POLLIN : 0;
    if (console.Blocked) events |= POLLOUT;
    out[count++] = pollfd{console.Fd, events, 0};
  }
  return count;
}

void ConsoleServer::TakePollResult(const pollfd* fds, size_t count) {
  // PollFds gives 0 without a listener, and slot 0 then holds nothing to read.
  if (count == 0) return;
  // The wait watched the listener: no need to look at it again soon unless it is ready.
  listener_ready_ = (fds[0].revents & POLLIN) != 0;
  last_accept_ns_ = MonotonicNs();
  for (size_t i = 1; i < count && i - 1 < consoles_.size(); ++i) {
    Console& console = consoles_[i - 1];
    // There is room again, so the next Refresh may send the screen this console missed.
    if ((fds[i].revents & POLLOUT) != 0) console.Blocked = false;
    // Gone while its keys were not wanted: poll would report that at every turn.
    if ((fds[i].revents & (POLLHUP | POLLERR)) != 0 && (fds[i].events & POLLIN) == 0) {
      close(console.Fd);
      console.Fd = -1;
    }
  }
  DropClosed();
}

void ConsoleServer::Accept() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Most often the queue is simply empty; any other error ends the round as well, and a later
    // one tries again.
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    Console console;
    console.Fd = fd;
    // The kernel noted these ids when the peer connected, so they do not rest on anything the
    // console says.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
      close(fd);
      continue;
    }
    console.Uid = peer.uid;
    console.Pid = peer.pid;
    console.Since = LocalTime();
    std::string refusal;
    // Root is let in beside the door's own user.
    if (peer.uid != geteuid() && peer.uid != 0) {
      refusal = "vekbbs: the console of node " + std::to_string(node_) + " is " +
                UserName(geteuid()) + "'s; " + UserName(peer.uid) + " is refused";
    } else if (consoles_.size() >= kMaxConsoles) {
      refusal = "vekbbs: node " + std::to_string(node_) + " has " + std::to_string(kMaxConsoles) +
                " consoles already";
    }
    if (!refusal.empty()) {
      const std::string message = EncodeRefused(refusal);
      // The result does not matter, as the connection is closed either way.
      send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    const char hello = static_cast<char>(ConsoleKind::Hello);
    // The console asks nothing before it has this byte, so one that cannot be greeted is let go.
    if (send(fd, &hello, 1, MSG_DONTWAIT | MSG_NOSIGNAL) != 1) {
      close(fd);
      continue;
    }
    consoles_.push_back(console);
  }
}

// The title on the status row ends in the node the door took from its drop file.
void ConsoleServer::FollowStatusRow(const VideoMemory& video) {
  const VideoCell* row = video.Cells[kStatusRow];
  // The row is searched only when it has changed since the last look, which keeps the usual call
  // to one comparison.
  if (std::equal(row, row + VideoMemory::kColumns, followed_row_)) return;
  std::copy(row, row + VideoMemory::kColumns, followed_row_);
  const std::string text = ScreenRowText(video, kStatusRow);
  const size_t at = text.find(kNodeTitle);
  // No title yet, so following goes on with the next change of the row.
  if (at == std::string::npos) return;
  // atoi stops at the first character that is no digit: " - Node 3 " gives 3, and text without a
  // number gives 0.
  const int node = std::atoi(text.c_str() + at + std::strlen(kNodeTitle));
  if (node <= 0) return;
  // The first node read ends the following for good, whether or not the rename below succeeds.
  follow_status_row_ = false;
  if (node == node_) return;
  const std::string renamed = directory_ + "/" + ConsoleSocketName(node);
  struct stat found {};
  if (lstat(renamed.c_str(), &found) == 0) {
    if (!S_ISSOCK(found.st_mode) || Answers(renamed)) return;  // that node's door keeps it
    unlink(renamed.c_str());
  }
  // Renaming keeps the bound socket and its inode: the listener goes on, attached consoles notice
  // nothing, and Close still knows the file. On failure path_ and node_ stay as they were, so both
  // still name the old socket.
  if (rename(path_.c_str(), renamed.c_str()) != 0) return;
  path_ = renamed;
  node_ = node;
}

// To be called regularly by the door; gives true when keys were added. New consoles are accepted
// before the reads, and the refresh comes last, so a request that is already waiting is answered
// with facts and a screen in one call.
bool ConsoleServer::Service(const VideoMemory& video, std::deque<uint16_t>& keys) {
  if (listener_ < 0) return false;
  if (follow_status_row_) [[unlikely]]
    FollowStatusRow(video);
  const int64_t now = MonotonicNs();
  // Between waits this saves a system call on most turns: unless poll has reported the listener,
  // it is tried once in 100 ms.
  if (listener_ready_ || now - last_accept_ns_ >= kAcceptIntervalNs) {
    listener_ready_ = false;
    last_accept_ns_ = now;
    Accept();
  }
  bool keys_came = false;
  for (Console& console : consoles_) {
    // Consoles not reached keep their messages in the socket for a later call.
    if (keys.size() >= kKeyBacklog) break;
    if (!Read(console, video, keys, keys_came)) {
      close(console.Fd);
      // Only marked, because erasing would upset the loop that is running over the list.
      console.Fd = -1;
    }
  }
  DropClosed();
  Refresh(video);  // a console that has just attached gets the screen at once
  return keys_came;
}

bool ConsoleServer::Read(Console& console, const VideoMemory& video, std::deque<uint16_t>& keys,
                         bool& keys_came) {
  char buffer[kConsoleMessageLimit];
  // Tested between messages, so one message can carry the queue past the backlog, by up to 4095
  // keys in 8192 bytes.
  while (keys.size() < kKeyBacklog) {
    // MSG_TRUNC gives the packet's true length even when it did not fit, which is how the test
    // below finds the long ones.
    const ssize_t got = recv(console.Fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    // An empty socket is no fault and keeps the console; other errors have it closed.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;
    // A message longer than any a console sends is junk, and so is nothing at all.
    if (static_cast<size_t>(got) > sizeof buffer) continue;
    if (!Take(console, std::string_view(buffer, static_cast<size_t>(got)), video, keys, keys_came))
      return false;
  }
  return true;
}

// False tells the caller to close the console, which covers a request that makes no sense and also
// a listing that is finished.
bool ConsoleServer::Take(Console& console, std::string_view message, const VideoMemory& video,
                         std::deque<uint16_t>& keys, bool& keys_came) {
  const ConsoleKind kind = KindOf(message);
  if (!console.Asked) {
    // Set before the kind is judged: a console gets one request, and what follows is read as keys.
    console.Asked = true;
    if (kind != ConsoleKind::Attach && kind != ConsoleKind::Watch && kind != ConsoleKind::List)
      return false;
    ConsoleFacts facts = Facts(video);
    const bool steerer_exists =
        std::ranges::any_of(consoles_, [](const Console& other) { return other.Steering; });
    // Steering is given only here, at the request. A watcher stays one when the steerer leaves,
    // and the next console to ask for it steers.
    console.Steering = kind == ConsoleKind::Attach && !steerer_exists;
    facts.Steering = console.Steering;
    if (!console.Steering) facts.Holder = Holder();
    if (!Send(console, EncodeFacts(facts)) || kind == ConsoleKind::List) return false;
    console.Attached = true;
    // Forces a full screen at the next Refresh even if nothing on it has changed.
    console.Stale = true;
    // Counted down again in Drop. The two must stay paired, as Refresh does nothing at 0.
    ++attached_;
    return true;
  }
  // Only a steering console's keys reach the door; anything else it may send is dropped.
  if (kind != ConsoleKind::Keys || !console.Steering) return true;
  std::vector<uint16_t> decoded;
  DecodeKeys(message, decoded);
  for (const uint16_t key : decoded) keys.push_back(key);
  if (!decoded.empty()) keys_came = true;
  return true;
}

// Gives a line such as "sysop steers, pid 812 since 10:15:00". Since holds a date, a space and the
// time, and only the part after the space is used.
std::string ConsoleServer::Holder() const {
  for (const Console& console : consoles_)
    if (console.Steering)
      return UserName(console.Uid) + " steers, pid " + std::to_string(console.Pid) + " since " +
             console.Since.substr(console.Since.find(' ') + 1);
  return "";
}

ConsoleFacts ConsoleServer::Facts(const VideoMemory& video) const {
  ConsoleFacts facts;
  facts.Node = node_;
  // Read from the screen at this moment, while the drop file's name, the wire and the start time
  // were fixed in Open.
  StatusRowFacts(video, facts.Caller, facts.Minutes);
  facts.BbsType = bbs_type_;
  facts.Wire = wire_;
  facts.Pid = getpid();
  facts.Since = since_;
  return facts;
}

// False means the connection is broken. A full queue gives true with Blocked set, though the
// message did not go out, so a caller that must deliver has to look at Blocked too.
bool ConsoleServer::Send(Console& console, const std::string& message) {
  if (send(console.Fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
    return true;
  }
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  console.Blocked = true;
  return true;
}

void ConsoleServer::Refresh(const VideoMemory& video) {
  // With nobody attached, sent_ is left alone; an old copy does no harm, as a new console starts
  // out stale.
  if (attached_ == 0) return;
  const bool changed = video.CursorColumn != sent_.CursorColumn ||
                       video.CursorRow != sent_.CursorRow ||
                       video.CursorStart != sent_.CursorStart || video.Mode != sent_.Mode ||
                       video.CursorEnd != sent_.CursorEnd ||
                       std::memcmp(video.Cells, sent_.Cells, sizeof video.Cells) != 0;
  if (changed) {
    sent_ = video;
    // Also marks consoles that are blocked, so they catch up later.
    for (Console& console : consoles_) console.Stale = true;
  }
  std::string frame;
  for (Console& console : consoles_) {
    // A blocked console is skipped and nothing is queued for it. Once writable it gets the newest
    // screen, and those in between are never sent.
    if (!console.Attached || !console.Stale || console.Blocked) continue;
    // Encoded at most once a call, and not at all when no console needs it.
    if (frame.empty()) frame = EncodeScreen(video);
    if (!Send(console, frame)) {
      close(console.Fd);
      console.Fd = -1;
    } else if (!console.Blocked) {
      // Cleared only when the screen went out; a send that blocked leaves it set for another try.
      console.Stale = false;
    }
  }
  DropClosed();
}

void ConsoleServer::End(const VideoMemory& video, int exit_code) {
  if (listener_ < 0) return;
  // The last screen goes first, because a console stops reading at the end message.
  Refresh(video);
  const std::string message = EncodeEnd(exit_code);
  // Tried once for each attached console, as Close follows at once. One whose queue is full sees
  // the connection close without a code.
  for (Console& console : consoles_)
    if (console.Attached) Send(console, message);
  Close();
}

void ConsoleServer::Drop(size_t index) {
  Console& console = consoles_[index];
  // A console marked earlier has its descriptor closed already, and the number may belong to
  // something else by now.
  if (console.Fd >= 0) close(console.Fd);
  if (console.Attached) --attached_;
  consoles_.erase(consoles_.begin() + static_cast<long>(index));
}

void ConsoleServer::DropClosed() {
  // Runs from the back, so an erase moves only entries that have been looked at.
  for (size_t i = consoles_.size(); i-- > 0;)
    if (consoles_[i].Fd < 0) Drop(i);
}

void ConsoleServer::Close() {
  while (!consoles_.empty()) Drop(consoles_.size() - 1);
  // Both End and the destructor come here; the second time the listener is gone and the path is
  // not touched.
  if (listener_ < 0) return;
  close(listener_);
  listener_ = -1;
  // Only the socket this door made: a door that found it gone and made its own keeps that.
  struct stat found {};
  if (stat(path_.c_str(), &found) == 0 && found.st_ino == inode_) unlink(path_.c_str());
}

}  // namespace vek
