#include "runtime/text_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }

  std::string Dos(std::string_view relative) const { return scratch_.Dos(relative); }
  fs::path Path(std::string_view relative) const { return scratch_.Path(relative); }
  void WriteFile(std::string_view relative, std::string_view bytes) const {
    scratch_.WriteFile(relative, bytes);
  }
  std::string ReadFile(std::string_view relative) const { return scratch_.ReadFile(relative); }

  // The lines a program reading until Eof sees; then checks that the end stays the end.
  std::vector<std::string> ReadLines(std::string_view relative) {
    TextFile file;
    file.Assign(Dos(relative));
    file.Reset();
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLine().str());
    EXPECT_EQ(file.ReadLine(), "");
    EXPECT_EQ(file.ReadChar(), '\x1A');
    EXPECT_TRUE(file.Eof());
    file.Close();
    return lines;
  }

  // Runs body as a program; gives the exit code.
  int Run(const std::function<void()>& body) { return RunProgram(body, {"TEST"}); }

  TestHost host_;
  ScratchDir scratch_;
};

TEST_F(TextFileTest, ReadLineSplitsAtLineFeedsCutsAt255AndStopsAtTheEndMark) {
  const std::string x300(300, 'x');
  // A short line whose CR is the last byte of the first 4 KiB block and its LF the first of
  // the next.
  const std::string across = std::string(4091, 'f') + "\r\n" + "ab\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare LF", "one\ntwo\n", {"one", "two"}},
      {"a CR not before LF stays", "a\rb\r\nc\r", {"a\rb", "c\r"}},
      {"no line end at all", "abc", {"abc"}},
      {"empty lines", "\r\n\n\r\n", {"", "", ""}},
      {"empty file", "", {}},
      {"binary bytes", std::string("a\0b\xff\r\n\x01", 7), {std::string("a\0b\xff", 4), "\x01"}},
      {"end mark in a line",
       "one\r\ntwo\x1A"
       "three\r\n",
       {"one", "two"}},
      {"end mark starting a line", "one\r\n\x1A\r\nmore\r\n", {"one"}},
      {"long line cut, next intact", x300 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"255 and CR LF", std::string(255, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},
      {"256 and CR LF", std::string(256, 'y') + "\r\nz", {std::string(255, 'y'), "z"}},
      {"254 and CR LF", std::string(254, 'y') + "\r\n", {std::string(254, 'y')}},
      {"CR and LF in two blocks", across, {std::string(255, 'f'), "ab"}},
      {"10 MB on one line",
       std::string(10 << 20, 'q') + "\r\nlast",
       {std::string(255, 'q'), "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("LINES.TXT", c.bytes);
    EXPECT_EQ(ReadLines("LINES.TXT"), c.lines);
  }
}

TEST_F(TextFileTest, ReadCharGivesEveryByteThenTheEndMark) {
  WriteFile("CHARS.TXT",
            "a\r\nb\x1A"
            "after");
  TextFile file;
  file.Assign(Dos("CHARS.TXT"));
  file.Reset();
  std::string seen;
  while (!file.Eof()) seen.push_back(file.ReadChar());
  EXPECT_EQ(seen, "a\r\nb");
  EXPECT_EQ(file.ReadChar(), '\x1A');
  EXPECT_EQ(file.ReadChar(), '\x1A');
  EXPECT_EQ(file.ReadLine(), "");
}

TEST_F(TextFileTest, ReadCharAndReadLineShareThePosition) {
  WriteFile("MIXED.TXT", "ab\r\ncd\r\n");
  TextFile file;
  file.Assign(Dos("MIXED.TXT"));
  file.Reset();
  EXPECT_EQ(file.ReadChar(), 'a');
  EXPECT_EQ(file.ReadLine(), "b");
  EXPECT_EQ(file.ReadLine(), "cd");
  // Opening again starts from the beginning.
  file.Reset();
  EXPECT_EQ(file.ReadLine(), "ab");
}

TEST_F(TextFileTest, RewriteWritesCrLfLinesThatReachTheFileAtFlush) {
  WriteFile("OUT.TXT", "old contents");
  TextFile file;
  file.Assign(Dos("out.txt"));
  file.Rewrite();
  file.Write("a");
  file.WriteLine("b");
  file.WriteLine();
  EXPECT_EQ(ReadFile("OUT.TXT"), "");
  file.Flush();
  EXPECT_EQ(ReadFile("OUT.TXT"), "ab\r\n\r\n");
  const std::string big(10000, 'z');
  file.WriteLine(big);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadFile("OUT.TXT"), "ab\r\n\r\n" + big + "\r\n");
  EXPECT_FALSE(fs::exists(Path("out.txt")));  // the file of the other case was reused
}

TEST_F(TextFileTest, DestroyingAnOpenFileWritesWhatIsBufferedWithoutAnError) {
  {
    TextFile file;
    file.Assign(Dos("KEPT.TXT"));
    file.Rewrite();
    file.Write("kept");
  }
  EXPECT_EQ(ReadFile("KEPT.TXT"), "kept");
  {
    TextFile file;
    file.Assign("/dev/full");
    file.Rewrite();
    file.Write("lost");
  }
}

TEST_F(TextFileTest, AppendWritesAtTheEndAfterCuttingAnEndMarkOfTheLastBlock) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string far_mark = "a\x1A" + std::string(200, 'b');
  const std::string edge_mark = std::string(10, 'p') + "\x1A" + std::string(127, 'c');
  const Case cases[] = {
      {"no mark", "old\r\n", "old\r\nnew\r\n"},
      {"trailing mark", "old\r\n\x1A", "old\r\nnew\r\n"},
      {"cut at the first mark", "old\x1A\x1Ajunk", "oldnew\r\n"},
      {"mark before the last 128 bytes", far_mark, far_mark + "new\r\n"},
      {"mark 128 bytes from the end", edge_mark, std::string(10, 'p') + "new\r\n"},
      {"empty file", "", "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("LOG.TXT", c.before);
    TextFile file;
    file.Assign(Dos("log.txt"));
    file.Append();
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(ReadFile("LOG.TXT"), c.after);
  }
}

TEST_F(TextFileTest, EveryPartOfTheNameIsFoundWhateverItsCase) {
  fs::create_directories(Path("Node1/Sub"));
  WriteFile("Node1/Sub/file.txt", "found\r\n");
  TextFile file;
  file.Assign(Dos("NODE1\\sub\\FILE.TXT"));
  file.Reset();
  EXPECT_EQ(file.ReadLine(), "found");
  file.Assign(Dos("NODE1\\SUB\\New.Txt"));
  file.Rewrite();
  file.Close();
  EXPECT_TRUE(fs::exists(Path("Node1/Sub/New.Txt")));
}

TEST_F(TextFileTest, TheTryFormsGiveTheErrorAndLeaveTheFileClosed) {
  fs::create_directories(Path("Dir"));
  TextFile file;
  file.Assign(Dos("MISSING.TXT"));
  EXPECT_EQ(file.TryReset(), 2);
  EXPECT_EQ(file.TryAppend(), 2);
  EXPECT_FALSE(file.IsOpen());
  file.Assign(Dos("DIR"));
  EXPECT_EQ(file.TryRewrite(), 5);
  EXPECT_FALSE(file.IsOpen());
  file.Assign(Dos("NONE\\NEW.TXT"));
  EXPECT_EQ(file.TryRewriteReplacing(), 3);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.TryClose(), 103);
  file.Assign(Dos("NEW.TXT"));
  EXPECT_EQ(file.TryRewrite(), 0);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, TryCloseGivesTheErrorOfTheLastWrite) {
  TextFile file;
  file.Assign("/dev/full");
  file.Rewrite();
  file.Write("x");
  EXPECT_EQ(file.TryClose(), 101);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, AReplacementReachesTheNameOnlyAtClose) {
  WriteFile("OLD.TXT", "old\r\n");
  TextFile file;
  file.Assign(Dos("old.txt"));
  ASSERT_EQ(file.TryRewriteReplacing(), 0);
  file.WriteLine("new");
  file.Flush();
  EXPECT_EQ(ReadFile("OLD.TXT"), "old\r\n");
  EXPECT_EQ(file.TryClose(), 0);
  EXPECT_EQ(ReadFile("OLD.TXT"), "new\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.Root()), fs::directory_iterator()), 1);
}

TEST_F(TextFileTest, AFailedOperationEndsTheProgramWithItsRunTimeError) {
  fs::create_directories(Path("Dir"));
  WriteFile("IN.TXT", "line\r\n");
  WriteFile("OUT.TXT", "");
  const std::string in = Dos("IN.TXT");
  const std::string out = Dos("OUT.TXT");
  struct Case {
    const char* what;
    std::function<void(TextFile&)> body;
    uint16_t error;
  };
  auto opened = [](const std::string& name, void (TextFile::*open)()) {
    return [name, open](TextFile& f) {
      f.Assign(name);
      (f.*open)();
    };
  };
  const Case cases[] = {
      {"Reset, file missing", [&](TextFile& f) { f.Assign(Dos("MISSING.TXT")), f.Reset(); }, 2},
      {"Reset, empty name", [](TextFile& f) { f.Assign(""), f.Reset(); }, 2},
      {"Reset, no name", [](TextFile& f) { f.Reset(); }, 2},
      {"Reset, path missing", [&](TextFile& f) { f.Assign(Dos("NONE\\IN.TXT")), f.Reset(); }, 3},
      {"Reset, a directory", [&](TextFile& f) { f.Assign(Dos("DIR")), f.Reset(); }, 5},
      {"Rewrite, path missing", [&](TextFile& f) { f.Assign(Dos("NONE\\X.TXT")), f.Rewrite(); }, 3},
      {"Append, file missing", [&](TextFile& f) { f.Assign(Dos("MISSING.TXT")), f.Append(); }, 2},
      {"ReadLine, closed", [](TextFile& f) { f.ReadLine(); }, 103},
      {"ReadChar, closed", [](TextFile& f) { f.ReadChar(); }, 103},
      {"Eof, closed", [](TextFile& f) { f.Eof(); }, 103},
      {"Write, closed", [](TextFile& f) { f.Write("x"); }, 103},
      {"Flush, closed", [](TextFile& f) { f.Flush(); }, 103},
      {"Close, closed", [](TextFile& f) { f.Close(); }, 103},
      {"ReadLine, output", [&](TextFile& f) { opened(out, &TextFile::Rewrite)(f), f.ReadLine(); },
       104},
      {"ReadChar, output", [&](TextFile& f) { opened(out, &TextFile::Append)(f), f.ReadChar(); },
       104},
      {"Eof, output", [&](TextFile& f) { opened(out, &TextFile::Rewrite)(f), f.Eof(); }, 104},
      {"Write, input", [&](TextFile& f) { opened(in, &TextFile::Reset)(f), f.Write("x"); }, 105},
      {"WriteLine, input", [&](TextFile& f) { opened(in, &TextFile::Reset)(f), f.WriteLine(); },
       105},
      {"Close, disk full",
       [&](TextFile& f) { opened("/dev/full", &TextFile::Rewrite)(f), f.Write("x"), f.Close(); },
       101},
      {"Write, disk full when the buffer fills",
       [&](TextFile& f) {
         opened("/dev/full", &TextFile::Rewrite)(f), f.Write(std::string(5000, 'x'));
       },
       101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    TextFile file;
    EXPECT_EQ(Run([&] { c.body(file); }), c.error);
    EXPECT_TRUE(Program().ErrorAddrSet);
  }
  // Flushing a file open for reading does nothing.
  StartRun();
  TextFile reader;
  EXPECT_EQ(Run([&] { opened(in, &TextFile::Reset)(reader), reader.Flush(); }), 0);
  EXPECT_FALSE(Program().ErrorAddrSet);
}

// Callers whose own code must be where the error is reported; the barrier keeps the call
// from becoming a jump that would report the test's code instead.
[[gnu::noinline]] void CallReset(TextFile& file) {
  file.Reset();
  asm volatile("" ::: "memory");
}
[[gnu::noinline]] void CallReadLine(TextFile& file) {
  file.ReadLine();
  asm volatile("" ::: "memory");
}
[[gnu::noinline]] void CallClose(TextFile& file) {
  file.Close();
  asm volatile("" ::: "memory");
}

uint32_t Linear(ErrorAddress address) {
  return (static_cast<uint32_t>(address.Segment) << 16) | address.Offset;
}

TEST_F(TextFileTest, TheErrorAddressIsTheCodeThatCalledTheOperation) {
  struct Case {
    const char* what;
    void (*caller)(TextFile&);
    std::function<void(TextFile&)> prepare;
  };
  const Case cases[] = {
      {"Reset", CallReset, [&](TextFile& f) { f.Assign(Dos("MISSING.TXT")); }},
      {"ReadLine", CallReadLine, [](TextFile&) {}},
      {"Close", CallClose,
       [](TextFile& f) {
         f.Assign("/dev/full");
         f.Rewrite();
         f.Write("x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    TextFile file;
    EXPECT_NE(Run([&] {
                c.prepare(file);
                c.caller(file);
              }),
              0);
    ASSERT_TRUE(Program().ErrorAddrSet);
    const uint32_t start = Linear(CodeAddressToErrorAddr(reinterpret_cast<const void*>(c.caller)));
    const uint32_t error = Linear(Program().ErrorAddr);
    EXPECT_GT(error, start);
    EXPECT_LT(error, start + 512);
  }
}

}  // namespace
}  // namespace vek
