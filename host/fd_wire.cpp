#include "host/fd_wire.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "host/handle_wire.h"

namespace vek {
namespace {

// The device numbers of pseudo-terminal slaves (/dev/pts/N).
constexpr unsigned kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143;

struct TermiosSpeed {
  uint32_t BitsPerSecond;
  speed_t Code;
};

constexpr TermiosSpeed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// A UART divisor gives speeds no termios constant has (115200 / 7, say): take the closest.
speed_t NearestSpeed(uint32_t bits_per_second) {
  speed_t best = B9600;
  uint64_t best_distance = UINT64_MAX;
  for (const TermiosSpeed& s : kSpeeds) {
    const uint64_t distance = s.BitsPerSecond > bits_per_second ? s.BitsPerSecond - bits_per_second
                                                                : bits_per_second - s.BitsPerSecond;
    if (distance < best_distance) {
      best_distance = distance;
      best = s.Code;
    }
  }
  return best;
}

tcflag_t LineFlags(uint8_t data_bits, char parity, uint8_t stop_bits) {
  tcflag_t flags = 0;
  switch (data_bits) {
    case 5:
      flags |= CS5;
      break;
    case 6:
      flags |= CS6;
      break;
    case 7:
      flags |= CS7;
      break;
    default:
      flags |= CS8;
      break;
  }
  switch (parity) {
    case 'E':
    case 'e':
      flags |= PARENB;
      break;
    case 'O':
    case 'o':
      flags |= PARENB | PARODD;
      break;
    case 'M':
    case 'm':
      flags |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':
    case 's':
      flags |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (stop_bits == 2) flags |= CSTOPB;
  return flags;
}

// An inherited descriptor is only a wire when it is open for the way it is used.
bool Usable(int fd, bool reading, bool writing, std::string& reason) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) {
    reason = std::strerror(errno);
    return false;
  }
  const int mode = flags & O_ACCMODE;
  if ((reading && mode == O_WRONLY) || (writing && mode == O_RDONLY)) {
    reason = reading && writing ? "not open for reading and writing"
             : reading          ? "not open for reading"
                                : "not open for writing";
    return false;
  }
  return true;
}

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

WireEnds OpenStdioWire(const WireAddress&, std::string& reason) {
  if (!Usable(STDIN_FILENO, true, false, reason) || !Usable(STDOUT_FILENO, false, true, reason))
    return {};
  return WireEnds{STDIN_FILENO, STDOUT_FILENO, false};
}

WireEnds OpenDescriptorWire(const WireAddress& wire, std::string& reason) {
  const int fd = wire.Descriptor;
  if (!Usable(fd, true, true, reason) || !IsLineDescriptor(fd, reason)) return {};
  return WireEnds{fd, fd, false};
}

WireEnds OpenTtyWire(const WireAddress& wire, std::string& reason) {
  // No controlling terminal taken over, and no wait for carrier on open.
  const int fd = open(wire.Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return {};
  }
  return WireEnds{fd, fd, true};
}

std::unique_ptr<FdWire> FdWire::Open(const WireAddress& wire, std::string& reason) {
  reason.clear();
  const WireEnds ends = WireKindOf(wire.Kind).Open(wire, reason);
  if (ends.Read < 0) return nullptr;
  return std::unique_ptr<FdWire>(new FdWire(ends.Read, ends.Write, ends.Owned));
}

std::unique_ptr<FdWire> FdWire::Open(std::string_view text, std::string& reason) {
  const std::optional<WireAddress> wire = ReadWireAddress(text, reason);
  if (!wire) return nullptr;
  return Open(*wire, reason);
}

std::unique_ptr<FdWire> FdWire::WithoutFarEnd() {
  std::unique_ptr<FdWire> wire(new FdWire(-1, -1, false));
  wire->hung_up_ = true;
  return wire;
}

FdWire::FdWire(int read_fd, int write_fd, bool owned) : owned_(owned), progress_ms_(MonotonicMs()) {
  read_.Fd = read_fd;
  write_.Fd = write_fd;
  if (read_fd < 0) return;
  Prepare(read_);
  if (Shared()) {
    write_ = read_;
  } else {
    Prepare(write_);
  }
  int lines = 0;
  if (read_.IsTerminal && ioctl(read_.Fd, TIOCMGET, &lines) == 0) {
    modem_lines_ = true;
    dcd_ = (lines & TIOCM_CAR) != 0;
    cts_ = (lines & TIOCM_CTS) != 0;
  }
}

FdWire::~FdWire() {
  if (read_.Fd < 0) return;
  // In the reverse order, so that a terminal reached through both descriptors ends up as
  // it was found.
  if (!Shared()) Restore(write_);
  Restore(read_);
  if (owned_) {
    close(read_.Fd);
    if (!Shared()) close(write_.Fd);
  }
}

void FdWire::Prepare(Descriptor& d) {
  d.Flags = fcntl(d.Fd, F_GETFL);
  if (d.Flags != -1) fcntl(d.Fd, F_SETFL, d.Flags | O_NONBLOCK);
  struct stat status {};
  const bool known = fstat(d.Fd, &status) == 0;
  d.IsSocket = known && S_ISSOCK(status.st_mode);
  d.IsPty = known && S_ISCHR(status.st_mode) && major(status.st_rdev) >= kFirstPtySlaveMajor &&
            major(status.st_rdev) <= kLastPtySlaveMajor;
  if (d.IsSocket) {
    socklen_t length = sizeof d.SendBuffer;
    if (getsockopt(d.Fd, SOL_SOCKET, SO_SNDBUF, &d.SendBuffer, &length) != 0) d.SendBuffer = 0;
    // The kernel makes it no smaller than it can work with.
    const int smallest = 1;
    if (d.SendBuffer > 0) setsockopt(d.Fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  }
  d.IsTerminal = tcgetattr(d.Fd, &d.Mode) == 0;
  if (!d.IsTerminal) return;
  // The caller's bytes are the door's to echo and interpret: no line editing, no echo, no
  // signals from control characters, no translation, and carrier watched by the door rather
  // than the kernel. Flow control stays as the sysop set it.
  termios raw = d.Mode;
  cfmakeraw(&raw);
  raw.c_cflag |= CLOCAL | CREAD;
  raw.c_cc[VMIN] = 1;  // a read with nothing there is EAGAIN, never a false end of file
  raw.c_cc[VTIME] = 0;
  tcsetattr(d.Fd, TCSANOW, &raw);
}

void FdWire::Restore(Descriptor& d) {
  if (d.IsTerminal) tcsetattr(d.Fd, TCSANOW, &d.Mode);
  // The kernel reports twice what it was given.
  if (d.IsSocket && d.SendBuffer > 0) {
    const int original = d.SendBuffer / 2;
    setsockopt(d.Fd, SOL_SOCKET, SO_SNDBUF, &original, sizeof original);
  }
  if (d.Flags != -1) fcntl(d.Fd, F_SETFL, d.Flags);
}

size_t FdWire::Receive(uint8_t* buffer, size_t capacity) {
  return receive_.Pop(buffer, capacity);
}

size_t FdWire::Transmit(const uint8_t* data, size_t count) {
  // Nobody is there to wait for: what is sent to a dead line is gone.
  if (hung_up_) return count;
  const size_t taken = transmit_.Push(data, count);
  if (taken < count) transmit_refused_ = true;
  return taken;
}

bool FdWire::TransmitEmpty() {
  return hung_up_ || (transmit_.Empty() && kernel_pending_ == 0);
}

size_t FdWire::TransmitPending() {
  return hung_up_ ? 0 : transmit_.Size() + static_cast<size_t>(kernel_pending_);
}

void FdWire::PurgeTransmit() {
  transmit_.Clear();
  kernel_pending_ = 0;
  if (!hung_up_ && write_.IsTerminal) tcflush(write_.Fd, TCOFLUSH);
}

void FdWire::PurgeReceive() {
  receive_.Clear();
  if (!hung_up_ && read_.IsTerminal) tcflush(read_.Fd, TCIFLUSH);
}

void FdWire::SetLine(uint32_t bits_per_second, uint8_t data_bits, char parity, uint8_t stop_bits) {
  if (hung_up_) return;
  for (Descriptor* d : {&read_, &write_}) {
    if (!d->IsTerminal || (d == &write_ && Shared())) continue;
    termios mode{};
    if (tcgetattr(d->Fd, &mode) != 0) continue;
    if (bits_per_second > 0) {
      cfsetispeed(&mode, NearestSpeed(bits_per_second));
      cfsetospeed(&mode, NearestSpeed(bits_per_second));
    }
    mode.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    mode.c_cflag |= LineFlags(data_bits, parity, stop_bits);
    // Now, as a UART takes a new divisor: bytes already queued are not thrown away.
    tcsetattr(d->Fd, TCSANOW, &mode);
  }
}

void FdWire::SetModemControl(bool dtr, bool rts) {
  if (hung_up_ || !modem_lines_) return;
  int raise = 0;
  int lower = 0;
  (dtr ? raise : lower) |= TIOCM_DTR;
  (rts ? raise : lower) |= TIOCM_RTS;
  if (raise != 0) ioctl(read_.Fd, TIOCMBIS, &raise);
  if (lower != 0) ioctl(read_.Fd, TIOCMBIC, &lower);
}

void FdWire::WriteOut() {
  while (!hung_up_ && !transmit_.Empty()) {
    const std::span<const uint8_t> front = transmit_.Front();
    // A socket's reset must come back as an error, not as SIGPIPE.
    const ssize_t written = write_.IsSocket
                                ? send(write_.Fd, front.data(), front.size(), MSG_NOSIGNAL)
                                : write(write_.Fd, front.data(), front.size());
    if (written > 0) {
      transmit_.Drop(static_cast<size_t>(written));
      progress_ms_ = MonotonicMs();
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written == 0 || WouldBlock(errno)) {
      break;
    } else {
      // EPIPE, ECONNRESET, EIO: the far end is gone. What it sent before it went, a last
      // key say, is still there to be read.
      ReadIn();
      HangUp();
    }
  }
}

bool FdWire::ReadIn() {
  bool arrived = false;
  while (!hung_up_ && !receive_.Full()) {
    const std::span<uint8_t> room = receive_.FreeSpan();
    const ssize_t got = read(read_.Fd, room.data(), room.size());
    if (got > 0) {
      receive_.Commit(static_cast<size_t>(got));
      arrived = true;
      ++news_;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && WouldBlock(errno)) {
      break;
    } else {
      HangUp();  // end of file, or EIO from a terminal whose other side closed
    }
  }
  return arrived;
}

void FdWire::ReadModemLines() {
  if (!modem_lines_) return;
  int lines = 0;
  if (ioctl(read_.Fd, TIOCMGET, &lines) != 0) {
    if (errno == EIO) HangUp();
    return;
  }
  const bool dcd = (lines & TIOCM_CAR) != 0;
  const bool cts = (lines & TIOCM_CTS) != 0;
  if (dcd != dcd_ || cts != cts_) ++news_;
  dcd_ = dcd;
  cts_ = cts;
}

bool FdWire::Pump() {
  if (hung_up_) return false;
  const size_t held = receive_.Size();
  WriteOut();  // a failed write reads in what came before the hangup
  const bool arrived = ReadIn() || receive_.Size() > held;
  ReadModemLines();
  kernel_pending_ = 0;
  // A serial device may still hold bytes we wrote; "sent" means they have left it.
  if (!hung_up_ && write_.IsTerminal && !write_.IsPty && transmit_.Empty()) {
    int queued = 0;
    if (ioctl(write_.Fd, TIOCOUTQ, &queued) == 0 && queued > 0) kernel_pending_ = queued;
  }
  return arrived;
}

size_t FdWire::PollFds(pollfd* out) const {
  if (hung_up_) return 0;
  const short want_read = receive_.Full() ? 0 : POLLIN;
  const short want_write = transmit_.Empty() ? 0 : POLLOUT;
  if (Shared()) {
    out[0] = pollfd{read_.Fd, static_cast<short>(want_read | want_write), 0};
    return 1;
  }
  out[0] = pollfd{read_.Fd, want_read, 0};
  out[1] = pollfd{write_.Fd, want_write, 0};
  return 2;
}

void FdWire::TakePollResult(const pollfd* fds, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if ((fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
    // Poll keeps saying so: the far end is gone. Take what it sent before it went.
    if ((fds[i].revents & POLLNVAL) == 0) ReadIn();
    HangUp();
    return;
  }
}

bool FdWire::TakeTransmitRefused() {
  const bool refused = transmit_refused_;
  transmit_refused_ = false;
  return refused;
}

void FdWire::Drain(int stall_ms, int limit_ms) {
  const int64_t start = MonotonicMs();
  for (;;) {
    WriteOut();
    if (hung_up_ || transmit_.Empty()) return;
    const int64_t now = MonotonicMs();
    const int64_t wait =
        std::min(progress_ms_ + stall_ms - now, start + static_cast<int64_t>(limit_ms) - now);
    if (wait <= 0) return;
    pollfd out{write_.Fd, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(wait)) > 0 &&
        (out.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
      return;
  }
}

void FdWire::HangUp() {
  hung_up_ = true;
  ++news_;
  transmit_.Clear();
  kernel_pending_ = 0;
}

bool FdWire::OriginalTerminalMode(int& fd, termios& mode) const {
  if (!read_.IsTerminal) return false;
  fd = read_.Fd;
  mode = read_.Mode;
  return true;
}

}  // namespace vek
