// The door's side of the sysop's console: its local screen and keyboard offered on a Unix
// socket, a second view beside the terminal view. Consoles of the door's own user (and root)
// may watch; one at a time may steer, and what it sends reaches the door only as local keys.
// Nothing here ever waits: a console that cannot keep up gets the latest screen when it can.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/console_messages.h"
#include "host/host_options.h"
#include "machine/video.h"

namespace vek {

class ConsoleServer {
 public:
  static constexpr size_t kMaxConsoles = 16;
  static constexpr size_t kMaxPollFds = 1 + kMaxConsoles;
  // While this many keys wait for the door, no console is read: a flood waits in its socket.
  static constexpr size_t kKeyBacklog = 64;

  ConsoleServer() = default;
  ~ConsoleServer();
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // Offers the console unless --console=off. Sets note to a line for the screen log when
  // there is something to say: why there is no console, or where it went instead.
  void Open(const HostOptions& options, std::string& note);
  bool Offered() const { return listener_ >= 0; }
  const std::string& Path() const { return path_; }
  bool AnyAttached() const { return attached_ > 0; }

  size_t PollFds(pollfd* out, size_t keys_waiting) const;
  // After every poll of those entries, whatever it gave: revents are 0 where nothing happened.
  void TakePollResult(const pollfd* fds, size_t count);
  // Takes in new consoles, their requests and the steering console's keys. True when keys came.
  bool Service(const VideoMemory& video, std::deque<uint16_t>& keys);
  // Sends the screen to the attached consoles when it changed, or to one that missed it.
  void Refresh(const VideoMemory& video);
  // The last screen and the exit code to every console; then the socket goes.
  void End(const VideoMemory& video, int exit_code);
  void Close();

 private:
  struct Console {
    int Fd = -1;
    bool Asked = false;     // its request came
    bool Attached = false;  // gets the screen
    bool Steering = false;
    bool Blocked = false;  // its socket took no more: waiting for room
    bool Stale = true;     // has not got the latest screen
    bool Polled = false;   // asked for POLLIN in the last poll
    uid_t Uid = 0;
    pid_t Pid = 0;
    std::string Since;
  };

  bool Bind(std::string& note);
  // in_use: another socket took the path between the look and the bind.
  bool BindOnce(std::string& note, bool& in_use);
  void Accept();
  // False when the console is to go.
  bool Read(Console& console, const VideoMemory& video, std::deque<uint16_t>& keys,
            bool& keys_came);
  bool Take(Console& console, std::string_view message, const VideoMemory& video,
            std::deque<uint16_t>& keys, bool& keys_came);
  bool Send(Console& console, const std::string& message);
  ConsoleFacts Facts(const VideoMemory& video) const;
  void FollowStatusRow(const VideoMemory& video);
  std::string Holder() const;
  void Drop(size_t index);
  void DropClosed();

  int listener_ = -1;
  std::string path_;
  ino_t inode_ = 0;
  int node_ = 1;
  // Without /M the node comes from the drop file: the socket is named after the status row's.
  bool follow_status_row_ = false;
  std::string directory_;
  VideoCell followed_row_[VideoMemory::kColumns] = {};
  std::string bbs_type_;
  std::string wire_;
  std::string since_;
  bool listener_ready_ = false;
  int64_t last_accept_ns_ = 0;
  std::vector<Console> consoles_;
  size_t attached_ = 0;
  VideoMemory sent_{};
};

}  // namespace vek
