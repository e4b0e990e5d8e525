#include "runtime/byte_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class ByteFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }
  int Run(const std::function<void()>& body) { return RunProgram(body, {"TEST"}); }

  TestHost host_;
  ScratchDir scratch_;
};

TEST_F(ByteFileTest, ReadsRecordsInTurnWhateverTheNamesCase) {
  scratch_.WriteFile("rec.bin", std::string("abc\0\x1A\xFF"
                                            "defg",
                                            10));
  std::string first(6, ' ');
  std::string second(4, ' ');
  EXPECT_EQ(Run([&] {
              ByteFile file;
              file.Assign(scratch_.Dos("REC.BIN"));
              file.Reset(DosAccess::Read);
              file.Read(first.data(), first.size());  // an end mark is just a byte here
              file.Read(second.data(), second.size());
              file.Close();
              EXPECT_FALSE(file.IsOpen());
            }),
            0);
  EXPECT_EQ(first, std::string("abc\0\x1A\xFF", 6));
  EXPECT_EQ(second, "defg");
}

TEST_F(ByteFileTest, FailuresAreRunTimeErrors) {
  scratch_.WriteFile("short.bin", "12345");
  struct Case {
    const char* what;
    std::function<void(ByteFile&)> body;
    int code;
  };
  const std::string missing = scratch_.Dos("missing.bin");
  const std::string short_file = scratch_.Dos("short.bin");
  const Case cases[] = {
      {"a record past the end",
       [&](ByteFile& f) {
         f.Assign(short_file);
         f.Reset();
         char record[6];
         f.Read(record, sizeof record);
       },
       100},
      {"a missing file",
       [&](ByteFile& f) {
         f.Assign(missing);
         f.Reset(DosAccess::Read);
       },
       2},
      {"a missing directory",
       [&](ByteFile& f) {
         f.Assign(scratch_.Dos("nodir\\x.bin"));
         f.Reset();
       },
       3},
      {"reading a closed file",
       [](ByteFile& f) {
         char c;
         f.Read(&c, 1);
       },
       103},
      {"closing a closed file", [](ByteFile& f) { f.Close(); }, 103},
  };
  for (const Case& c : cases) {
    StartRun();
    const int code = Run([&] {
      ByteFile file;
      c.body(file);
    });
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_TRUE(Program().ErrorAddrSet) << c.what;
    // Only a file that would not open is named in the report.
    const bool opening = c.code == 2 || c.code == 3;
    EXPECT_EQ(Program().ErrorNote.starts_with("File: "), opening) << c.what;
  }
}

TEST_F(ByteFileTest, TryResetGivesTheErrorAndReopeningClosesFirst) {
  scratch_.WriteFile("a.bin", "A");
  scratch_.WriteFile("b.bin", "B");
  Run([&] {
    ByteFile file;
    file.Assign(scratch_.Dos("none.bin"));
    EXPECT_EQ(file.TryReset(), 2);
    EXPECT_FALSE(file.IsOpen());
    file.Assign(scratch_.Dos("a.bin"));
    EXPECT_EQ(file.TryReset(DosAccess::Read), 0);
    file.Assign(scratch_.Dos("b.bin"));
    EXPECT_EQ(file.TryReset(DosAccess::Read), 0);
    char c = 0;
    file.Read(&c, 1);
    EXPECT_EQ(c, 'B');
  });
}

}  // namespace
}  // namespace vek
