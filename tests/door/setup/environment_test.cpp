#include "door/setup/environment.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "door/base/time_slice.h"
#include "machine/dos_profile.h"
#include "machine/interrupts.h"
#include "tests/support/door_run.h"

namespace vek {
namespace {

struct MultitaskerCase {
  const char* name;
  DosProfile profile;
  bool network_time_slice;  // switch /W
  uint8_t kind;             // after the start-up's adjustment
  std::string line;
  uint8_t release_interrupt;  // where ReleaseTimeSlice goes; 0: nowhere

  friend void PrintTo(const MultitaskerCase& c, std::ostream* out) {
    const DosProfile& p = c.profile;
    char text[80];
    std::snprintf(text, sizeof text, "DOS %d.%02d", p.MajorVersion, p.MinorVersion);
    *out << text;
    if (p.TrueVersionKnown) {
      std::snprintf(text, sizeof text, " (true %d.%02d)", p.TrueMajorVersion, p.TrueMinorVersion);
      *out << text;
    }
    if (p.DesqviewVersion != 0) {
      std::snprintf(text, sizeof text, ", DESQview %04Xh", p.DesqviewVersion);
      *out << text;
    }
    if (p.WindowsMode != 0) *out << ", Windows mode " << int{p.WindowsMode};
    if (c.network_time_slice) *out << ", /W";
  }
};

DosProfile Dos622() {
  return DosProfile{};
}

DosProfile WithVersion(uint8_t major, uint8_t minor, bool true_known, uint8_t true_major,
                       uint8_t true_minor) {
  DosProfile p;
  p.MajorVersion = major;
  p.MinorVersion = minor;
  p.TrueVersionKnown = true_known;
  p.TrueMajorVersion = true_major;
  p.TrueMinorVersion = true_minor;
  return p;
}

DosProfile Desqview() {
  DosProfile p;
  p.DesqviewVersion = 0x0252;
  return p;
}

DosProfile Windows() {
  DosProfile p;
  p.WindowsMode = 3;
  return p;
}

DosProfile DesqviewAndWindows() {
  DosProfile p = Desqview();
  p.WindowsMode = 3;
  return p;
}

class MultitaskerTest : public DoorRunTest,
                        public ::testing::WithParamInterface<MultitaskerCase> {};

TEST_P(MultitaskerTest, DetectsReportsAndReleases) {
  const MultitaskerCase& c = GetParam();
  StartLocalConsole();
  Dos = c.profile;
  Door.NetworkTimeSlice = c.network_time_slice;
  DetectMultitasker();
  // The start-up's rule: without /W, DOS 5 with network becomes plain DOS 5.
  if (!Door.NetworkTimeSlice && Door.MultitaskerKind == kMultitaskerDos5Network)
    Door.MultitaskerKind = kMultitaskerDos5;
  EXPECT_EQ(Door.MultitaskerKind, c.kind);

  Interrupts = InterruptLog{};
  ReportMultitasker();
  EXPECT_EQ(host.ScreenRowTrimmed(1), c.line);
  EXPECT_EQ(host.AttrAt(1, 1), 0x02);  // green on black
  const uint32_t releases =
      Interrupts.Count[0x28] + Interrupts.Count[0x2F] + Interrupts.Count[0x15];
  EXPECT_EQ(releases, c.release_interrupt == 0 ? 0u : 1u);
  if (c.release_interrupt != 0) {
    EXPECT_EQ(Interrupts.Count[c.release_interrupt], 1u);
  }
  if (c.release_interrupt == 0x2F) {
    EXPECT_EQ(Interrupts.LastAx[0x2F], 0x1680);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MultitaskerTest,
    ::testing::Values(
        MultitaskerCase{"Dos622", Dos622(), false, 6, "Dos 5.0+ Detected", 0x28},
        MultitaskerCase{"Dos622Network", Dos622(), true, 5, "Dos 5.0 with Network Detected", 0x2F},
        MultitaskerCase{"Dos33", WithVersion(3, 30, false, 0, 0), false, 0,
                        "No Multiplexer Detected", 0x28},
        MultitaskerCase{"WindowsNt", WithVersion(5, 0, true, 5, 50), false, 4, "Win/NT Detected",
                        0x2F},
        MultitaskerCase{"Os2Two", WithVersion(20, 30, false, 0, 0), false, 3, "OS/2 Detected",
                        0x2F},
        MultitaskerCase{"Os2One", WithVersion(10, 0, false, 0, 0), false, 3, "OS/2 Detected", 0x2F},
        MultitaskerCase{"Windows", Windows(), false, 2, "Windows 3.xx Detected", 0x2F},
        MultitaskerCase{"DesqviewBeforeWindows", DesqviewAndWindows(), false, 1,
                        "DESQview Detected", 0 /* until the probe has run */}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoorRunTest, DesqviewPausesOnlyOnceTheProbeHasRun) {
  StartLocalConsole();
  Dos = Desqview();
  DetectMultitasker();
  ASSERT_EQ(Door.MultitaskerKind, kMultitaskerDesqview);
  ReleaseTimeSlice();
  EXPECT_EQ(Interrupts.Count[0x15], 0u);
  Door.DesqviewAware = true;
  ReleaseTimeSlice();
  EXPECT_EQ(Interrupts.Count[0x15], 3u);
  EXPECT_EQ(Interrupts.LastAx[0x15], 0x1025);
  EXPECT_EQ(Interrupts.Count[0x28] + Interrupts.Count[0x2F], 0u);
}

TEST_F(DoorRunTest, UnknownKindReleasesThroughTheDosIdleCall) {
  Door.MultitaskerKind = static_cast<MultitaskerKind>(9);
  ReleaseTimeSlice();
  EXPECT_EQ(Interrupts.Count[0x28], 1u);
}

}  // namespace
}  // namespace vek
