// The caller's line by the handle a drop file names: which wire each kind of descriptor
// gives, and the real host taking it for a port the command line left unwired.
#include "host/handle_wire.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/fd_wire.h"
#include "host/real_host.h"
#include "machine/per_run.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wire_address.h"
#include "tests/support/wire_io.h"

namespace vek {
namespace {

std::string Fd(int fd) {
  return "fd:" + std::to_string(fd);
}

class HandleWireTest : public testing::Test {
 protected:
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    near_ = pair[0];
    far_ = pair[1];
  }
  void TearDown() override {
    host_.reset();
    AttachHost(nullptr);
    close(near_);
    close(far_);
  }

  RealHost& MakeHost(const HostOptions& options) {
    StartRun();
    host_ = std::make_unique<RealHost>(options);
    AttachHost(host_.get());
    return *host_;
  }

  int near_ = -1;
  int far_ = -1;
  std::unique_ptr<RealHost> host_;
};

TEST_F(HandleWireTest, EachKindOfHandleGivesItsWire) {
  int pty_master = -1;
  int pty_slave = -1;
  ASSERT_EQ(openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr), 0);
  const int closed = dup(near_);
  close(closed);
  EXPECT_EQ(WireForHandle(near_).Text, Fd(near_)) << "a socket";
  EXPECT_EQ(WireForHandle(pty_slave).Text, Fd(pty_slave)) << "a pty";
  EXPECT_EQ(WireForHandle(0).Text, "stdio");
  EXPECT_EQ(WireForHandle(closed).Text, "stdio") << "the BBS's own handle, not handed over";
  EXPECT_EQ(WireForHandle(-1).Text, "stdio");
  close(pty_master);
  close(pty_slave);
}

// A handle of a file or a directory is named for what it is, and never becomes a line.
TEST_F(HandleWireTest, AFileOrADirectoryIsNoLine) {
  ScratchDir dir;
  dir.WriteFile("DOOR32.SYS", "2\r\n");
  const int file = open(dir.Path("DOOR32.SYS").c_str(), O_RDWR);
  const int directory = open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(file, 0);
  ASSERT_GE(directory, 0);
  for (const auto& [fd, why] : {std::pair{file, "a plain file, not a line"},
                                std::pair{directory, "a directory, not a line"}}) {
    std::string reason;
    EXPECT_FALSE(IsLineDescriptor(fd, reason));
    EXPECT_EQ(reason, why);
  }
  std::string reason;
  EXPECT_EQ(FdWire::Open(WireForHandle(file), reason), nullptr);
  EXPECT_EQ(reason, "a plain file, not a line");
  EXPECT_TRUE(IsLineDescriptor(near_, reason));
  close(file);
  close(directory);
}

TEST_F(HandleWireTest, AnUnwiredPortTakesTheOfferedHandle) {
  HostOptions options;
  options.Headless = true;
  RealHost& host = MakeHost(options);
  host.OfferHandle(1, near_);
  EXPECT_EQ(host.Options().ComWires.at(1).Text, Fd(near_));
  ComWire* wire = host.Wire(1);
  ASSERT_NE(wire, nullptr);
  ASSERT_EQ(write(far_, "hi", 2), 2);
  host.Idle();
  EXPECT_EQ(ReceiveAll(*wire), "hi");
  EXPECT_TRUE(wire->Carrier());
}

// The command line wins over the drop file, and a wire once open stays as it is.
TEST_F(HandleWireTest, AWiredPortKeepsItsWire) {
  HostOptions options;
  options.Headless = true;
  options.ComWires[1] = WireOf("tty:/nonexistent/ttyS9");
  RealHost& host = MakeHost(options);
  host.OfferHandle(1, near_);
  EXPECT_EQ(host.Options().ComWires.at(1).Text, "tty:/nonexistent/ttyS9");

  host.Wire(2);
  host.OfferHandle(2, near_);
  EXPECT_FALSE(host.Options().ComWires.contains(2)) << "COM2 was open before the offer";
  host.OfferHandle(5, near_);
  EXPECT_EQ(host.Options().ComWires.size(), 1u);
}

}  // namespace
}  // namespace vek
