#include <cmath>
#include <ostream>
#include <string>

#include "door/dropfile/pcboard.h"
#include "tests/door/dropfile/drop_file_fixture.h"

namespace vek {
namespace {

using Bytes = std::array<uint8_t, 4>;

// A record of 128 bytes, blank but for the fields given.
class Record {
 public:
  Record() { bytes_.fill(' '); }
  Record& Put(size_t offset, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) bytes_[offset + i] = static_cast<uint8_t>(text[i]);
    return *this;
  }
  Record& Put(size_t offset, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes_[offset + i] = bytes[i];
    return *this;
  }
  Record& Byte(size_t offset, uint8_t value) {
    bytes_[offset] = value;
    return *this;
  }
  const PcboardRecord& Get() const { return bytes_; }
  std::string Text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

 private:
  PcboardRecord bytes_;
};

// A whole number in Microsoft Binary Format: (1 + F / 2^23) * 2^(e - 129).
Bytes Mbf(double value) {
  if (value == 0) return {0, 0, 0, 0};
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);  // 0.5 <= mantissa < 1
  const auto fraction = static_cast<uint32_t>((mantissa * 2 - 1) * 8388608.0);
  return {static_cast<uint8_t>(fraction), static_cast<uint8_t>(fraction >> 8),
          static_cast<uint8_t>(((fraction >> 16) & 0x7F) | (value < 0 ? 0x80 : 0)),
          static_cast<uint8_t>(exponent + 128)};
}

TEST(MbfSingleToRealTest, ConvertsAndKeepsTheWholePart) {
  struct Case {
    Bytes bytes;
    double value;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x81}, 1},
      {{0x00, 0x00, 0x80, 0x81}, -1},
      {{0x00, 0x00, 0x00, 0x80}, 0},  // 0.5
      {{0x00, 0x00, 0x16, 0x8A}, 600},
      {{0x00, 0x00, 0x30, 0x82}, 2},   // 2.75
      {{0x00, 0x00, 0xB0, 0x82}, -2},  // -2.75, toward zero
      {{0xFF, 0xFF, 0xFF, 0x00}, 0},   // exponent 0 is zero whatever the fraction
      {{0x00, 0x00, 0x00, 0xFF}, std::ldexp(1.0, 126)},
      {{0x00, 0x00, 0x00, 0x01}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MbfSingleToReal(c.bytes), c.value) << c.value;
  EXPECT_EQ(Mbf(600), (Bytes{0x00, 0x00, 0x16, 0x8A}));
}

TEST(Pcb12MinutesLeftTest, RoundsTheMinutesIntoEightBits) {
  struct Case {
    double x, y, z;
    int minutes;
  };
  const Case cases[] = {
      {600, 900, 900, 10},   {100, 30, 100, 1},                      // 0.5 rounds away from zero
      {0, 89, 0, 1},                                                 // 1.48
      {0, 29, 0, 0},                                                 // 0.48
      {0, 60 * 255, 0, 255}, {0, 60 * 300, 0, 255},                  // more than the field holds
      {0, 1e30, 0, 255},     {900, 0, 0, 15},       {0, 0, 600, 0},  // time gone
      {0, -1e30, 0, 0},      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Record record = Record().Put(72, Mbf(c.x)).Put(76, Mbf(c.y)).Put(80, Mbf(c.z));
    EXPECT_EQ(Pcb12MinutesLeft(record.Get()), c.minutes) << c.x << " " << c.y << " " << c.z;
  }
}

Record Pcb12(std::string_view speed, std::string_view name = "JOHN SMITH", char graphics = '1') {
  return Record()
      .Put(10, speed)
      .Put(14, name)
      .Byte(57, static_cast<uint8_t>(graphics))
      .Put(72, Mbf(600))
      .Put(76, Mbf(900))
      .Put(80, Mbf(900));
}

Record Pcb14(char graphics, std::string_view speed, std::string_view local, char port,
             std::string_view first = "JOHN", std::string_view full = "JOHN SMITH",
             uint16_t minutes = 300, uint8_t flags = 0) {
  return Record()
      .Byte(11, static_cast<uint8_t>(graphics))
      .Put(13, speed)
      .Put(18, local)
      .Put(25, first)
      .Put(84, full)
      .Byte(109, static_cast<uint8_t>(minutes))
      .Byte(110, static_cast<uint8_t>(minutes >> 8))
      .Byte(125, static_cast<uint8_t>(port))
      .Byte(127, flags);
}

struct PcboardCase {
  const char* name;
  uint8_t bbs_type;
  Record record;
  Caller caller;
  friend void PrintTo(const PcboardCase& c, std::ostream* out) { *out << c.name; }
};

class PcboardTest : public DropFileTest, public ::testing::WithParamInterface<PcboardCase> {};

TEST_P(PcboardTest, ReadsTheCaller) {
  const PcboardCase& c = GetParam();
  Door.ComPort = 3;  // configured; the PCBoard 12 record has no port
  Door.SecurityLevel = 99;
  Door.LocalMode = true;
  const char* file = c.bbs_type == kBbsPcb12 ? "PCBOARD.SYS" : "PCBoard.Sys";
  EXPECT_EQ(ReadAs(c.bbs_type, file, c.record.Text()), 0);
  EXPECT_EQ(CurrentCaller(), c.caller);
  EXPECT_EQ(host.ScreenText(), "");
}

const std::string kZeroPadded("ANN\0LEE\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 25);

INSTANTIATE_TEST_SUITE_P(
    Records, PcboardTest,
    ::testing::Values(
        PcboardCase{"Pcb12At9600", kBbsPcb12, Pcb12("96"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 9600,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12At1200", kBbsPcb12, Pcb12("12"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 1200,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12At19200", kBbsPcb12, Pcb12("19"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 19200,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12At2400", kBbsPcb12, Pcb12("24"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12At4800", kBbsPcb12, Pcb12("48"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 4800,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12UnknownSpeedIs300", kBbsPcb12, Pcb12("38"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 300,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12OneThenFourIs300", kBbsPcb12, Pcb12("14"),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 300,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12Local", kBbsPcb12, Pcb12("L "),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 300,
                           .LocalMode = true,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12NoGraphics", kBbsPcb12, Pcb12("96", "JOHN SMITH", '0'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 3,
                           .BaudRate = 9600,
                           .DisplayMode = 1,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12ZeroPaddedName", kBbsPcb12, Pcb12("96", kZeroPadded),
                    Caller{.First = "ANN",
                           .Last = "LEE",
                           .ComPort = 3,
                           .BaudRate = 9600,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb12ThreeWordName", kBbsPcb12, Pcb12("96", "mary ann lee"),
                    Caller{.First = "MARY",
                           .Last = "ANNLEE",
                           .ComPort = 3,
                           .BaudRate = 9600,
                           .DisplayMode = 3,
                           .TimeAllowed = 10}},
        PcboardCase{"Pcb14", kBbsPcb14, Pcb14('Y', "2400 ", "     ", '2'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 2,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14FullSpeedField", kBbsPcb14, Pcb14('Y', "38400", "     ", '1'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 38400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14LocalWhateverSpeedAndPort", kBbsPcb14, Pcb14('Y', "2400 ", "Local", '2'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .LocalMode = true,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14LocalIsCompared", kBbsPcb14, Pcb14('Y', "2400 ", "LOCAL", '2'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 2,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14SpeedZeroTakesThePort", kBbsPcb14, Pcb14('Y', "0    ", "     ", '2'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .LocalMode = true,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14PortZeroIsLocal", kBbsPcb14, Pcb14('Y', "2400 ", "     ", '0'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .BaudRate = 2400,
                           .LocalMode = true,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14BadPortIsLocal", kBbsPcb14, Pcb14('Y', "2400 ", "     ", 'x'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .BaudRate = 2400,
                           .LocalMode = true,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14NoGraphics", kBbsPcb14, Pcb14('N', "2400 ", "     ", '1'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 1,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14SevenBitIsPlain", kBbsPcb14, Pcb14('7', "2400 ", "     ", '1'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 1,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14OtherGraphicsByteIsPlain", kBbsPcb14, Pcb14('y', "2400 ", "     ", '1'),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 1,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb15RipFlag", kBbsPcb15,
                    Pcb14('N', "2400 ", "     ", '1', "JOHN", "JOHN SMITH", 300, 0x02),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 5,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14IgnoresTheRipFlag", kBbsPcb14,
                    Pcb14('N', "2400 ", "     ", '1', "JOHN", "JOHN SMITH", 300, 0x02),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 1,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb15OtherFlagBits", kBbsPcb15,
                    Pcb14('Y', "2400 ", "     ", '1', "JOHN", "JOHN SMITH", 300, 0xFD),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14NameWithoutBlank", kBbsPcb14,
                    Pcb14('Y', "2400 ", "     ", '1', "prince", "prince" + std::string(19, '\0')),
                    Caller{.First = "PRINCE",
                           .Last = "PRINCE",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14NamesTrimmed", kBbsPcb14,
                    Pcb14('Y', "2400 ", "     ", '1', std::string(" \0ann", 5),
                          std::string("ANN  mc kay\0", 12)),
                    Caller{.First = "ANN",
                           .Last = "MC KAY",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14BlankNameKeepsOneCharacter", kBbsPcb14,
                    Pcb14('Y', "2400 ", "     ", '1', "", "JOHN"),
                    Caller{.First = " ",
                           .Last = " ",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 300}},
        PcboardCase{"Pcb14MinutesAreSixteenBits", kBbsPcb14,
                    Pcb14('Y', "2400 ", "     ", '1', "JOHN", "JOHN SMITH", 0xFFFF),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = -1}},
        PcboardCase{"Pcb14MinutesCapped", kBbsPcb14,
                    Pcb14('Y', "2400 ", "     ", '1', "JOHN", "JOHN SMITH", 5000),
                    Caller{.First = "JOHN",
                           .Last = "SMITH",
                           .ComPort = 1,
                           .BaudRate = 2400,
                           .DisplayMode = 3,
                           .SecurityLevel = 50,
                           .TimeAllowed = 999}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileTest, AShortPcboardRecordIsAReadError) {
  for (const uint8_t type : {kBbsPcb12, kBbsPcb14, kBbsPcb15}) {
    StartRun();
    node.WriteFile("PCBOARD.SYS", std::string(127, ' '));
    EXPECT_EQ(ReadAs(type), 100) << int{type};
    EXPECT_TRUE(Program().ErrorAddrSet);
  }
}

TEST_F(DropFileTest, OnlyTheFirst128BytesCount) {
  node.WriteFile("PCBOARD.SYS", Pcb12("96").Text() + std::string(1000, '\xFF'));
  EXPECT_EQ(ReadAs(kBbsPcb12), 0);
  EXPECT_EQ(CurrentCaller(), (Caller{.First = "JOHN",
                                     .Last = "SMITH",
                                     .BaudRate = 9600,
                                     .DisplayMode = 3,
                                     .TimeAllowed = 10}));
}

}  // namespace
}  // namespace vek
