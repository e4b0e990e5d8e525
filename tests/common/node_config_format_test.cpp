#include "common/node_config_format.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

TEST(NodeConfigLineTest, IsTheKeywordOneBlankAndTheValueAsItStands) {
  EXPECT_EQ(NodeConfigLine(kSysopFirstKeyword, "Sam"), "SYSOPFIRST Sam");
  EXPECT_EQ(NodeConfigLine(kBbsNameKeyword, "  two  blanks "), "BBSNAME   two  blanks ");
  EXPECT_EQ(NodeConfigLine(kBbsTypeKeyword, ""), "BBSTYPE ");
  EXPECT_EQ(NodeConfigLine(kLockBaudWritten, "38400"), "LockBaud 38400");
}

}  // namespace
}  // namespace vek
