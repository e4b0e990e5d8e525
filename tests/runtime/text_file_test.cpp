#include "runtime/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "tests/support/faulty_files.h"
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

  // A file on a disk with no room left: every write that would grow it fails, as on a full
  // disk. (A device such as /dev/full is no file of the door's.)
  std::string FullDisk() {
    if (full_disk_ == nullptr) {
      full_disk_ = std::make_unique<FaultyFiles>(host_.RealFiles());
      host_.UseFiles(full_disk_.get());
    }
    const std::string name = Dos("FULL.TXT");
    full_disk_->DiskFullAfter(name, 0);
    return name;
  }

  TestHost host_;
  ScratchDir scratch_;
  std::unique_ptr<FaultyFiles> full_disk_;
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

// Another node may append to a file while this one reads it: the reader stops where the file
// ended when it opened, so a file that grows without end still ends.
TEST_F(TextFileTest, AReaderStopsWhereTheFileEndedWhenItOpened) {
  WriteFile("GROWS.TXT", "a\r\nb\r\n");
  TextFile file;
  file.Assign(Dos("GROWS.TXT"));
  file.Reset();
  std::ofstream(Path("GROWS.TXT"), std::ios::app) << "c\r\n" << std::string(10000, 'x');
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine().str());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  file.Close();
}

// A read of a long file to its end gives the machine its turn between blocks: a stop that
// comes meanwhile ends the program there rather than after the last block. Appending reads the
// whole file for its end mark; a line without a line end is read to the end of the file.
TEST_F(TextFileTest, ALongReadToTheEndSeesAStop) {
  WriteFile("LONG.TXT", std::string(4 << 20, 'x'));
  const std::pair<const char*, std::function<void(TextFile&)>> cases[] = {
      {"append",
       [](TextFile& file) {
         file.Append();
         file.Write("y");
         file.Close();
       }},
      {"a line as long as the file",
       [](TextFile& file) {
         file.Reset();
         file.ReadLine();
       }},
  };
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    const std::function<void(TextFile&)>& read = body;
    StartRun();
    const uint64_t began = host_.ElapsedMilliseconds();
    host_.StopAfter(began + 1);
    TextFile file;
    EXPECT_EQ(Run([&] {
                file.Assign(Dos("LONG.TXT"));
                read(file);
              }),
              255);
    EXPECT_LT(host_.ElapsedMilliseconds() - began, 2u) << "stopped at the first look after it";
  }
}

// What a reader took that the file did not have: the first line read past its end.
TEST_F(TextFileTest, CountsTheLinesReadAndTheFirstReadPastTheEnd) {
  const struct {
    const char* Case;
    std::string_view Bytes;
    uint32_t FirstPastEnd;  // of five lines read
  } kCases[] = {
      {"three lines", "a\r\nb\r\nc\r\n", 4},
      {"the last without its line end", "a\r\nb\r\nc", 4},
      {"an empty line is a line", "a\r\n\r\nc\r\n", 4},
      {"an end mark ends the lines",
       "a\r\n\x1A"
       "b\r\n",
       2},
      {"an empty file", "", 1},
      {"five lines and more", "1\n2\n3\n4\n5\n6\n", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Case);
    WriteFile("LINES.TXT", c.Bytes);
    TextFile file;
    file.Assign(Dos("LINES.TXT"));
    file.Reset();
    for (int i = 0; i < 5; ++i) file.ReadLine();
    EXPECT_EQ(file.LinesRead(), 5u);
    EXPECT_EQ(file.FirstLinePastEnd(), c.FirstPastEnd);
    file.Reset();  // opening again starts the count again
    EXPECT_EQ(file.LinesRead(), 0u);
    EXPECT_EQ(file.FirstLinePastEnd(), 0u);
    file.Close();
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
    file.Assign(FullDisk());
    file.Rewrite();
    file.Write("lost");
  }
}

TEST_F(TextFileTest, AppendWritesBeforeTheFirstEndMarkAndKeepsTheRestAfterIt) {
  struct Case {
    const char* what;
    std::string before;
    std::string written;
    std::string after;
  };
  const std::string far_mark = "a\x1A" + std::string(200, 'b');
  // What ANSI editors put after a drawing: the end mark, then a SAUCE record of 128 bytes.
  const std::string sauce = "\x1ASAUCE00" + std::string(121, 's');
  const std::string big(10000, 'z');  // more than one buffer: several pieces, in order
  const Case cases[] = {
      {"no mark", "old\r\n", "new\r\n", "old\r\nnew\r\n"},
      {"trailing mark", "old\r\n\x1A", "new\r\n", "old\r\nnew\r\n\x1A"},
      {"before the first of two marks", "old\x1A\x1Ajunk", "new\r\n", "oldnew\r\n\x1A\x1Ajunk"},
      {"mark far from the end", far_mark, "new\r\n", "anew\r\n" + far_mark.substr(1)},
      {"drawing with a SAUCE record", "art\r\n" + sauce, "new\r\n", "art\r\nnew\r\n" + sauce},
      {"empty file", "", "new\r\n", "new\r\n"},
      {"nothing written", "old\x1Atail", "", "old\x1Atail"},
      {"several buffers",
       "a\x1A"
       "b",
       big + "\r\n",
       "a" + big +
           "\r\n\x1A"
           "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("LOG.TXT", c.before);
    TextFile file;
    file.Assign(Dos("log.txt"));
    file.Append();
    EXPECT_EQ(ReadFile("LOG.TXT"), c.before);  // opening changes nothing
    if (!c.written.empty()) file.WriteLine(c.written.substr(0, c.written.size() - 2));
    file.Close();
    EXPECT_EQ(ReadFile("LOG.TXT"), c.after);
  }
}

TEST_F(TextFileTest, RewriteInPlaceWritesThroughTheNameWhenFlushedOrClosed) {
  WriteFile("NODE2.ASC", "the previous advertisement\r\n");
  fs::permissions(Path("NODE2.ASC"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("NODE2.ASC", Path("LAST.ASC"));  // one node's file linked to another's
  TextFile file;
  file.Assign(Dos("last.asc"));
  file.RewriteInPlace();
  file.WriteLine("new");
  EXPECT_EQ(ReadFile("NODE2.ASC"), "the previous advertisement\r\n");
  file.Flush();
  EXPECT_EQ(ReadFile("NODE2.ASC"), "new\r\n");
  file.WriteLine("more");
  file.Close();
  EXPECT_EQ(ReadFile("NODE2.ASC"), "new\r\nmore\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("LAST.ASC")));
  EXPECT_EQ(fs::status(Path("NODE2.ASC")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // Nothing written: the file is emptied, or made.
  file.Assign(Dos("NEW.ASC"));
  file.RewriteInPlace();
  file.Close();
  EXPECT_TRUE(fs::exists(Path("NEW.ASC")));
  EXPECT_EQ(ReadFile("NEW.ASC"), "");

  // Neither flushed nor closed: the old contents stay, and a file the open made goes.
  {
    TextFile kept;
    kept.Assign(Dos("NODE2.ASC"));
    kept.RewriteInPlace();
    kept.WriteLine("lost");
    TextFile made;
    made.Assign(Dos("MADE.ASC"));
    made.RewriteInPlace();
    made.WriteLine("lost");
  }
  EXPECT_EQ(ReadFile("NODE2.ASC"), "new\r\nmore\r\n");
  EXPECT_FALSE(fs::exists(Path("MADE.ASC")));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch_.Root()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"LAST.ASC", "NEW.ASC", "NODE2.ASC"}));
}

// Another program's lock: an open file description lock, which this process's own locks
// conflict with as another process's would.
class OtherProgramsLock {
 public:
  explicit OtherProgramsLock(const fs::path& path) : fd_(open(path.c_str(), O_RDWR)) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &lock), 0);
  }
  ~OtherProgramsLock() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

OtherProgramsLock* lock_to_release = nullptr;
int tries_before_release = 0;
int tries_seen = 0;

void CountTry() {
  ++tries_seen;
  if (lock_to_release != nullptr && tries_seen == tries_before_release) lock_to_release->Release();
}

// A file system that keeps no locks (NFS without its lock daemon) lets the program go ahead
// unlocked at once: there is nothing to wait for.
TEST_F(TextFileTest, LockWaitsInShortTriesAndGivesUpAfterThePatience) {
  struct Case {
    const char* what;
    int release_after;  // tries; 0 for never
    int exit_code;
    int tries;
    bool keeps_locks = true;
  };
  const int all_tries = TextFile::kLockPatience / TextFile::kLockTry;
  const Case cases[] = {
      {"released after five tries", 5, 0, 5},
      {"held for ever", 0, 33, all_tries},
      {"on a file system without locks", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    WriteFile("SHARED.TXT", "");
    OtherProgramsLock other(Path("SHARED.TXT"));
    FaultyFiles files(host_.RealFiles());
    if (!c.keeps_locks) files.KeepNoLocks();
    host_.UseFiles(&files);
    lock_to_release = &other;
    tries_before_release = c.release_after;
    tries_seen = 0;
    const uint64_t start = host_.ElapsedMilliseconds();
    TextFile file;
    EXPECT_EQ(Run([&] {
                file.Assign(Dos("SHARED.TXT"));
                file.Append();
                file.Lock(CountTry);
                EXPECT_TRUE(file.Locked());
                file.Close();
              }),
              c.exit_code);
    EXPECT_EQ(tries_seen, c.tries);
    // Each try's pause, and the few microseconds its polls cost the virtual clock.
    EXPECT_NEAR(static_cast<double>(host_.ElapsedMilliseconds() - start),
                TextFile::kLockTry * c.tries, 5);
    lock_to_release = nullptr;
    host_.UseFiles(nullptr);
  }
}

TEST_F(TextFileTest, WhatALockCoveredIsTakenBackWhenTheProgramEndsFirst) {
  const std::string all =
      "one\r\n\x1A"
      "SAUCE00";
  const std::string last = "the previous one, longer than the new\r\n";
  for (const bool let_go : {false, true}) {
    SCOPED_TRACE(let_go ? "unlocked, then ended" : "ended under the lock");
    StartRun();
    WriteFile("ALL.TXT", all);
    WriteFile("LAST.TXT", last);
    // The files are the program's own: the end of the program unwinds through them.
    EXPECT_EQ(Run([&] {
                TextFile all_file, last_file, made_file;
                all_file.Assign(Dos("ALL.TXT"));
                all_file.Append();
                last_file.Assign(Dos("LAST.TXT"));
                last_file.RewriteInPlace();
                made_file.Assign(Dos("MADE.TXT"));
                made_file.RewriteInPlace();
                for (TextFile* file : {&all_file, &last_file, &made_file}) file->Lock();
                all_file.BeginBlock();
                all_file.WriteLine("two");
                all_file.EndBlock();
                for (TextFile* file : {&last_file, &made_file}) {
                  file->WriteLine("two");
                  file->Flush();
                }
                EXPECT_EQ(ReadFile("ALL.TXT"),
                          "one\r\ntwo\r\n\x1A"
                          "SAUCE00");
                EXPECT_EQ(ReadFile("LAST.TXT"), "two\r\n");
                if (let_go) {
                  for (TextFile* file : {&all_file, &last_file, &made_file}) file->Unlock();
                }
                RunError(201);
              }),
              201);
    EXPECT_EQ(ReadFile("ALL.TXT"), let_go ? "one\r\ntwo\r\n\x1A"
                                            "SAUCE00"
                                          : all);
    EXPECT_EQ(ReadFile("LAST.TXT"), let_go ? "two\r\n" : last);
    EXPECT_EQ(fs::exists(Path("MADE.TXT")), let_go);
    fs::remove(Path("MADE.TXT"));
  }
}

TEST_F(TextFileTest, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
  const std::string before =
      "earlier\r\n\x1A"
      "SAUCE00";
  struct Case {
    const char* what;
    void (TextFile::*open)();
    bool block;
  };
  const Case cases[] = {
      {"an appended block", &TextFile::Append, true},
      {"appended text", &TextFile::Append, false},
      {"rewritten in place", &TextFile::RewriteInPlace, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    WriteFile("FULL.TXT", before);
    FaultyFiles disk(host_.RealFiles());
    disk.DiskFullAfter(Dos("FULL.TXT"), 6);
    host_.UseFiles(&disk);
    EXPECT_EQ(Run([&] {
                TextFile file;
                file.Assign(Dos("FULL.TXT"));
                (file.*c.open)();
                if (c.block) file.BeginBlock();
                file.WriteLine("a line longer than the room left");
                if (c.block) file.EndBlock();
                file.Close();
              }),
              101);
    host_.UseFiles(nullptr);
    EXPECT_EQ(ReadFile("FULL.TXT"), before);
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
  file.Assign(FullDisk());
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
  WriteFile("RO.TXT", "kept");
  fs::permissions(Path("RO.TXT"), fs::perms::owner_read | fs::perms::group_read);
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
      {"Append, read-only", [&](TextFile& f) { f.Assign(Dos("RO.TXT")), f.Append(); }, 5},
      {"RewriteInPlace, read-only",
       [&](TextFile& f) { f.Assign(Dos("RO.TXT")), f.RewriteInPlace(); }, 5},
      {"RewriteInPlace, path missing",
       [&](TextFile& f) { f.Assign(Dos("NONE\\X.TXT")), f.RewriteInPlace(); }, 3},
      {"Rewrite, read-only", [&](TextFile& f) { f.Assign(Dos("RO.TXT")), f.Rewrite(); }, 5},
      {"Lock, closed", [](TextFile& f) { f.Lock(); }, 103},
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
       [&](TextFile& f) { opened(FullDisk(), &TextFile::Rewrite)(f), f.Write("x"), f.Close(); },
       101},
      {"Write, disk full when the buffer fills",
       [&](TextFile& f) {
         opened(FullDisk(), &TextFile::Rewrite)(f), f.Write(std::string(5000, 'x'));
       },
       101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    TextFile file;
    EXPECT_EQ(Run([&] { c.body(file); }), c.error);
    EXPECT_TRUE(Program().ErrorAddrSet);
    // A file that would not open is named in the report; other failures add nothing.
    const std::string_view what = c.what;
    const bool opening = what.starts_with("Reset,") || what.starts_with("Rewrite,") ||
                         what.starts_with("Append,") || what.starts_with("RewriteInPlace,");
    EXPECT_EQ(Program().ErrorNote, opening ? "File: " + file.Name() : "");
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
       [&](TextFile& f) {
         f.Assign(FullDisk());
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
