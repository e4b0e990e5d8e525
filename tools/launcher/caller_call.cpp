#include "tools/launcher/caller_call.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tools/launcher/drop_files.h"

namespace launcher {
namespace {

// How long a door has to end by itself after its caller hung up, as a BBS allows.
constexpr int kHangupGraceMs = 5000;
constexpr int kDoorSocketFd = 3;

// Character mode: we echo and suppress go-ahead; eight-bit both ways.
const telnet_telopt_t kTelnetOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

volatile sig_atomic_t stop_requested = 0;

void OnStop(int) {
  stop_requested = 1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

void Say(int socket, const std::string& text) {
  WriteAll(socket, text.data(), text.size());
}

// The telnet session's two ends: bytes for the caller go to the socket, the caller's data to
// the door's pty. Enter arrives as CR LF or CR NUL; the door gets CR alone, as a BBS gives it.
struct Relay {
  int Socket = -1;
  int Master = -1;
  bool AfterCr = false;
  bool SocketFailed = false;
};

void OnTelnetEvent(telnet_t*, telnet_event_t* event, void* data) {
  Relay& relay = *static_cast<Relay*>(data);
  switch (event->type) {
    case TELNET_EV_SEND:
      if (!WriteAll(relay.Socket, event->data.buffer, event->data.size)) relay.SocketFailed = true;
      break;
    case TELNET_EV_DATA: {
      std::string bytes;
      for (size_t i = 0; i < event->data.size; ++i) {
        const char c = event->data.buffer[i];
        const bool follows_cr = relay.AfterCr && (c == '\n' || c == '\0');
        relay.AfterCr = c == '\r';
        if (!follows_cr) bytes += c;
      }
      if (relay.Master >= 0) WriteAll(relay.Master, bytes.data(), bytes.size());
      break;
    }
    case TELNET_EV_ERROR:
      relay.SocketFailed = true;
      break;
    default:
      break;
  }
}

int PidOpen(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int ExitStatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

// Waits for the door; past the deadline its whole process group is killed.
int ReapDoor(pid_t door, int pidfd, int grace_ms) {
  pollfd wait_for{pidfd, POLLIN, 0};
  if (poll(&wait_for, 1, grace_ms) == 0) kill(-door, SIGKILL);
  int status = 0;
  while (waitpid(door, &status, 0) < 0 && errno == EINTR) {
  }
  // Anything the door left in its group goes with it.
  kill(-door, SIGKILL);
  return ExitStatusCode(status);
}

std::vector<std::string> DoorCommand(const LauncherOptions& options, int node,
                                     const std::string& drop_file) {
  std::vector<std::string> command = {options.Door, "/M" + std::to_string(node),
                                      "--dir=" + options.DoorDir, "--dropfile=" + drop_file};
  if (options.Wire == DoorWire::kSocket) {
    command.push_back("--com1=fd:" + std::to_string(kDoorSocketFd));
    command.emplace_back("--telnet");
  } else {
    command.emplace_back("--com1=stdio");
  }
  for (const std::string& argument : options.DoorArguments) command.push_back(argument);
  return command;
}

// In the door's child: its own session (and, on a pty, that pty as its terminal), dying with
// this call's process, then the door itself.
[[noreturn]] void ExecDoor(const std::vector<std::string>& command, int slave, int socket,
                           const std::string& log_path) {
  setsid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  // The node's log keeps every call, each after a line of its own.
  const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log >= 0) {
    const time_t now = time(nullptr);
    char when[32] = "";
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    const std::string line = std::string("----- vek_launcher: a call at ") + when + " -----\n";
    [[maybe_unused]] const ssize_t written = write(log, line.data(), line.size());
  }
  const int null = open("/dev/null", O_RDWR);
  if (slave >= 0) {
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
  } else {
    dup2(null, 0);
    dup2(null, 1);
    dup2(socket, kDoorSocketFd);
  }
  dup2(log >= 0 ? log : null, 2);
  for (int fd = kDoorSocketFd + (slave >= 0 ? 0 : 1); fd < 1024; ++fd) close(fd);
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
  _exit(127);
}

// The pty wire: we are the caller's telnet server and relay to the door's terminal.
int ServeOnPty(int socket, pid_t door, int pidfd, int master) {
  Relay relay{socket, master};
  telnet_t* telnet = telnet_init(kTelnetOptions, OnTelnetEvent, 0, &relay);
  telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  bool hung_up = false;
  char buffer[4096];
  while (!hung_up && !stop_requested && !relay.SocketFailed) {
    pollfd ends[3] = {{socket, POLLIN, 0}, {master, POLLIN, 0}, {pidfd, POLLIN, 0}};
    if (poll(ends, 3, -1) < 0) continue;
    if (ends[0].revents) {
      const ssize_t got = read(socket, buffer, sizeof buffer);
      if (got <= 0)
        hung_up = true;
      else
        telnet_recv(telnet, buffer, static_cast<size_t>(got));
    }
    if (ends[1].revents) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // the door closed its terminal: it is ending
      telnet_send(telnet, buffer, static_cast<size_t>(got));
    }
    if (ends[2].revents) {
      // The door ended; what it wrote last is still in the pty.
      for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
        telnet_send(telnet, buffer, static_cast<size_t>(got));
      break;
    }
  }
  telnet_free(telnet);
  // A hang-up is the door's lost carrier: its terminal goes away.
  close(master);
  return ReapDoor(door, pidfd, kHangupGraceMs);
}

// The socket wire: the door is the telnet server; we only watch for the caller hanging up.
int ServeOnSocket(int socket, pid_t door, int pidfd) {
  while (!stop_requested) {
    pollfd ends[2] = {{pidfd, POLLIN, 0}, {socket, POLLRDHUP, 0}};
    if (poll(ends, 2, -1) < 0) continue;
    if (ends[0].revents || ends[1].revents) break;
  }
  return ReapDoor(door, pidfd, kHangupGraceMs);
}

}  // namespace

int CallServe(const LauncherOptions& options, int node, int socket) {
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGHUP, &stop, nullptr);
  signal(SIGINT, SIG_IGN);  // the launcher's terminal: the launcher stops us itself
  signal(SIGPIPE, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGTERM);

  const std::string node_dir = options.DropDir + "/node" + std::to_string(node);
  mkdir(options.DropDir.c_str(), 0755);
  mkdir(node_dir.c_str(), 0755);
  const DropFileFormat& format = *DropFileFormatNamed(options.DropFormat);
  const CallFacts call{node, options.CallerName, options.Minutes,
                       options.Wire == DoorWire::kSocket ? kDoorSocketFd : 0};
  const std::string drop_file = DropFileWrite(format, node_dir, call);
  if (drop_file.empty()) {
    Say(socket, "The launcher cannot write the drop file.\r\n");
    return 255;
  }
  // The door finds the drop file from where it stands, whatever --dir says.
  char* absolute = realpath(drop_file.c_str(), nullptr);
  const std::vector<std::string> command = DoorCommand(options, node, absolute);
  std::free(absolute);
  const std::string log_path = node_dir + "/door.log";

  int master = -1;
  int slave = -1;
  if (options.Wire == DoorWire::kPty) {
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 255;
    fcntl(master, F_SETFD, FD_CLOEXEC);
  }
  const pid_t door = fork();
  if (door < 0) return 255;
  if (door == 0) ExecDoor(command, slave, socket, log_path);
  if (slave >= 0) close(slave);
  const int pidfd = PidOpen(door);
  const int code = options.Wire == DoorWire::kPty ? ServeOnPty(socket, door, pidfd, master)
                                                  : ServeOnSocket(socket, door, pidfd);
  Say(socket, "\r\nThe door ended with exit code " + std::to_string(code) + ".\r\n");
  shutdown(socket, SHUT_RDWR);
  close(socket);
  return code;
}

}  // namespace launcher
