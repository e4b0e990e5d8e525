// vek_launcher: plays the BBS for demos and tests. It takes telnet callers on a loopback port,
// gives each the next free node, writes that node's drop file and starts the door as a BBS
// package would; when the door ends the caller hears its exit code and is hung up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "tools/launcher/caller_call.h"
#include "tools/launcher/launcher_options.h"

namespace launcher {
namespace {

int Listen(int port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    close(listener);
    return -1;
  }
  return listener;
}

int BoundPort(int listener) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// The nodes in use, by the process serving each.
struct NodeTable {
  int Count = 0;
  std::map<pid_t, int> NodeOf;

  int NextFree() const {
    for (int node = 1; node <= Count; ++node) {
      bool used = false;
      for (const auto& [pid, taken] : NodeOf) used = used || taken == node;
      if (!used) return node;
    }
    return 0;
  }
};

// What the sysop runs to watch and steer the call: the door's console, at the place the door
// puts it unless its arguments name another.
std::string AttachCommand(const LauncherOptions& options, int node) {
  constexpr std::string_view kConsoleOption = "--console=";
  for (const std::string& argument : options.DoorArguments)
    if (argument.starts_with(kConsoleOption))
      return options.Door + " --attach=" + argument.substr(kConsoleOption.size());
  return options.Door + " --attach=" + std::to_string(node);
}

void Answer(const LauncherOptions& options, NodeTable& nodes, int listener, sigset_t mask) {
  sockaddr_in from{};
  socklen_t size = sizeof from;
  const int caller = accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
  if (caller < 0) return;
  const int node = nodes.NextFree();
  if (node == 0) {
    constexpr char kBusy[] = "Every node is busy; call again later.\r\n";
    (void)!write(caller, kBusy, sizeof kBusy - 1);
    close(caller);
    std::printf("busy: a caller turned away\n");
    return;
  }
  const pid_t call = fork();
  if (call == 0) {
    close(listener);
    sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    _exit(CallServe(options, node, caller));
  }
  close(caller);
  if (call < 0) return;
  nodes.NodeOf[call] = node;
  std::printf("node %d: a caller from port %d; the sysop attaches with: %s\n", node,
              ntohs(from.sin_port), AttachCommand(options, node).c_str());
}

void ReapCalls(NodeTable& nodes) {
  int status = 0;
  for (pid_t done; (done = waitpid(-1, &status, WNOHANG)) > 0;) {
    const auto found = nodes.NodeOf.find(done);
    if (found == nodes.NodeOf.end()) continue;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("node %d: free, door exit code %d\n", found->second, code);
    nodes.NodeOf.erase(found);
  }
}

}  // namespace
}  // namespace launcher

int main(int argc, char** argv) {
  using namespace launcher;
  LauncherOptions options;
  std::string error;
  const std::string name =
      std::filesystem::path(argc > 0 ? argv[0] : "vek_launcher").filename().string();
  switch (LauncherParseOptions(argc, argv, options, error)) {
    case LauncherCommand::kHelp:
      std::fputs(LauncherUsage(name).c_str(), stdout);
      return 0;
    case LauncherCommand::kVersion:
      std::fputs(LauncherVersion(name).c_str(), stdout);
      return 0;
    case LauncherCommand::kError:
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return 2;
    case LauncherCommand::kRun:
      break;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGCHLD);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGHUP);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &mask, SFD_CLOEXEC);
  const int listener = Listen(options.Port);
  if (listener < 0) {
    std::fprintf(stderr, "%s: port %d: %s\n", name.c_str(), options.Port, std::strerror(errno));
    return 1;
  }
  std::printf("telnet 127.0.0.1 %d\n", BoundPort(listener));

  NodeTable nodes{options.Nodes, {}};
  bool stopping = false;
  while (!stopping || !nodes.NodeOf.empty()) {
    pollfd ends[2] = {{signals, POLLIN, 0}, {listener, POLLIN, 0}};
    if (poll(ends, stopping ? 1 : 2, -1) < 0) continue;
    if (ends[0].revents) {
      signalfd_siginfo info{};
      if (read(signals, &info, sizeof info) != sizeof info) continue;
      if (info.ssi_signo == SIGCHLD) {
        ReapCalls(nodes);
      } else if (!stopping) {
        // Every call hangs up; each ends its door or kills it.
        stopping = true;
        close(listener);
        for (const auto& [call, node] : nodes.NodeOf) kill(call, SIGTERM);
      }
    }
    if (!stopping && ends[1].revents) Answer(options, nodes, listener, mask);
  }
  return 0;
}
