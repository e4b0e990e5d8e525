#include "runtime/undo_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "machine/per_run.h"
#include "runtime/program.h"
#include "runtime/text_file.h"
#include "tests/support/readable_text.h"
#include "tests/support/scratch_dir.h"

namespace vek {
namespace {

class UndoJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRun(); }

  // A journal written as a store writes it: two changes to A.TXT, one to B.TXT.
  std::string WrittenJournal() {
    UndoJournal journal;
    journal.Assign(scratch_.Dos("J.UND"));
    EXPECT_EQ(journal.Record(scratch_.Dos("A.TXT"), 5, "tail\x1A"), 0);
    EXPECT_EQ(journal.Record(scratch_.Dos("B.TXT"), 0, "line\r\nline two\r\n"), 0);
    EXPECT_EQ(journal.Record(scratch_.Dos("A.TXT"), 9, ""), 0);
    EXPECT_TRUE(journal.Pending());
    return scratch_.ReadFile("J.UND");
  }

  // Recovers J.UND as a store would, with A.TXT open and locked.
  void RecoverThroughA() {
    const int code = RunProgram(
        [&] {
          TextFile a;
          a.Assign(scratch_.Dos("A.TXT"));
          a.Append();
          a.Lock();
          TextFile* files[] = {&a};
          UndoJournal journal;
          journal.Assign(scratch_.Dos("J.UND"));
          EXPECT_EQ(journal.Recover(files), 0);
          a.Close();
        },
        {"TEST"});
    EXPECT_EQ(code, 0);
  }

  TestHost host_;
  ScratchDir scratch_;
};

// A journal cut anywhere, as a kill while it was written leaves it, gives the entries that
// were whole, and only those: the change of an entry cut short was never made.
TEST_F(UndoJournalTest, AJournalCutAnywhereGivesTheEntriesWrittenWhole) {
  const std::string journal = WrittenJournal();
  const std::vector<JournalEntry> whole = ReadJournalEntries(journal);
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[0].FileName, scratch_.Dos("A.TXT"));
  EXPECT_EQ(whole[0].Position, 5);
  EXPECT_EQ(whole[0].Bytes, "tail\x1A");
  EXPECT_EQ(whole[1].Bytes, "line\r\nline two\r\n");
  EXPECT_EQ(whole[2].Position, 9);
  EXPECT_EQ(whole[2].Bytes, "");

  size_t seen = 0;
  for (size_t cut = 0; cut < journal.size(); ++cut) {
    const std::vector<JournalEntry> entries = ReadJournalEntries(journal.substr(0, cut));
    ASSERT_GE(entries.size(), seen) << cut;  // a longer piece never gives fewer
    ASSERT_LT(entries.size(), 3u) << cut;    // the last entry is whole only at the end
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].Bytes, whole[i].Bytes);
    seen = entries.size();
  }
  EXPECT_EQ(seen, 2u);
}

TEST_F(UndoJournalTest, ContentsThatAreNoJournalGiveNoEntries) {
  const std::string heading = "VEKBBS UNDO 1\r\n";
  struct Case {
    std::string Contents;
    size_t Entries;
  };
  const Case cases[] = {
      {"", 0},
      {"VEKBBS UNDO 2\r\n0 0 A\r\n\r\n", 0},
      {heading + "-1 0 A\r\n\r\n", 0},
      {heading + "0 -4 A\r\n\r\n", 0},
      {heading + "0 0 \r\n\r\n", 0},  // no name
      {heading + "x 0 A\r\n\r\n", 0},
      {heading + "0 99999999999999999999 A\r\n\r\n", 0},
      {heading + "0 9 A\r\nshort\r\n", 0},
      {heading + "0 2 A\r\nabXY", 0},  // no CR LF after the bytes
      {heading + "3 2 A NAME\r\nab\r\n", 1},
      {heading + "3 2 A\r\nab\r\ngarbage", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadJournalEntries(c.Contents).size(), c.Entries) << ReadableText(c.Contents);
  }
  EXPECT_EQ(ReadJournalEntries(heading + "3 2 A NAME\r\nab\r\n")[0].FileName, "A NAME");
}

// Recovery puts the newest change back first, through the caller's open files, and deletes the
// journal; a file cut shorter since, or not among the caller's, is left alone.
TEST_F(UndoJournalTest, RecoverPutsBackNewestFirstAndDeletesTheJournal) {
  struct Case {
    const char* what;
    std::string before, after;  // A.TXT
  };
  const Case cases[] = {
      {"the second change made, then killed", "headXnew blockmore\r\n", "headXtail\x1A"},
      {"cut where the change began, killed before it wrote", "headX", "headXtail\x1A"},
      {"shorter than both positions", "cut", "cut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WrittenJournal();
    scratch_.WriteFile("A.TXT", c.before);
    scratch_.WriteFile("B.TXT", "x");  // not the caller's: never touched
    RecoverThroughA();
    EXPECT_EQ(scratch_.ReadFile("A.TXT"), c.after);
    EXPECT_EQ(scratch_.ReadFile("B.TXT"), "x");
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path("J.UND")));
  }
}

TEST_F(UndoJournalTest, CommitLeavesNothingToPutBack) {
  UndoJournal journal;
  journal.Assign(scratch_.Dos("J.UND"));
  EXPECT_EQ(journal.Commit(), 0);  // nothing recorded: nothing to do
  EXPECT_EQ(journal.Record("A.TXT", 0, "old"), 0);
  EXPECT_EQ(journal.Commit(), 0);
  EXPECT_FALSE(journal.Pending());
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("J.UND")));
}

}  // namespace
}  // namespace vek
