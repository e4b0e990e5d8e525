#include "door/console/cursor.h"

#include <gtest/gtest.h>

#include <ostream>

#include "machine/interrupts.h"
#include "machine/per_run.h"
#include "machine/video.h"
#include "machine/video_adapter.h"

namespace vek {
namespace {

struct AdapterCase {
  const char* Name;
  VideoAdapterKind Kind;
  bool EgaOrBetter;
  uint8_t Type;
  uint16_t Height;
  friend void PrintTo(const AdapterCase& c, std::ostream* out) { *out << c.Name; }
};

class CursorTest : public testing::TestWithParam<AdapterCase> {
 protected:
  void SetUp() override {
    StartRun();
    Adapter.Kind = GetParam().Kind;
  }
};

TEST_P(CursorTest, TheAdapterDecidesTheUnderline) {
  const AdapterCase& c = GetParam();
  EXPECT_EQ(IsEgaOrBetter(), c.EgaOrBetter);
  EXPECT_EQ(QueryAdapterType(), c.Type);
  EXPECT_EQ(CharacterHeight(), c.Height);
  // A block cursor from before the door, hidden, then shown as the underline.
  Registers block;
  block.SetAH(0x01);
  block.CX = 0x0007;
  Intr(0x10, block);
  CursorOff();
  EXPECT_TRUE(Video.CursorHidden());
  CursorOn();
  EXPECT_FALSE(Video.CursorHidden());
  EXPECT_EQ(Video.CursorStart, c.Height - 2);
  EXPECT_EQ(Video.CursorEnd, c.Height - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, CursorTest,
    testing::Values(AdapterCase{"Vga", VideoAdapterKind::Vga, true, 3, 16},
                    AdapterCase{"EgaColour", VideoAdapterKind::EgaColor, true, 3, 14},
                    AdapterCase{"EgaMonochrome", VideoAdapterKind::EgaMonochrome, true, 2, 14},
                    AdapterCase{"Cga", VideoAdapterKind::Cga, false, 1, 8},
                    AdapterCase{"Monochrome", VideoAdapterKind::Monochrome, false, 0, 14}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vek
