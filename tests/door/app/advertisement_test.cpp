#include "door/app/advertisement.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "door/app/door_main.h"
#include "door/app/settings.h"
#include "door/console/input.h"
#include "host/signals.h"
#include "host/test/caller_terminal.h"
#include "tests/support/door_node.h"
#include "tests/support/faulty_files.h"
#include "tests/support/readable_text.h"

namespace vek {
namespace {

const std::string ESC = "\x1b";
const std::string kStars = " *****************************************************";

std::string AsciiBlock(const std::vector<std::string>& v) {
  return " \r\n" + kStars + "\r\n \r\n" + "BBS Name          : " + v[0] + "\r\n" +
         "Sysop Name        : " + v[1] + "\r\n" + "Phone Numbers     : " + v[2] + "\r\n" +
         "Hours             : " + v[3] + "\r\n" + "Baud Rates        : " + v[4] + "\r\n" +
         "Other Information : " + v[5] + "\r\n";
}

// The values as they appear in the ANSI file: colour codes already turned into sequences.
std::string AnsiBlock(const std::vector<std::string>& v) {
  const std::string white = ESC + "[1;37m";
  return " \r\n" + kStars + "\r\n \r\n" + white + "BBS Name          : " + v[0] + "\r\n" + white +
         "Sysop Name        : " + v[1] + "\r\n" + white + "Phone Numbers     : " + v[2] + "\r\n" +
         white + "Hours             : " + v[3] + "\r\n" + white + "Baud Rates        : " + v[4] +
         "\r\n" + white + "Other Information : " + v[5] + "\r\n";
}

std::string Typed(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& answer : answers) keys += answer + "\r";
  return keys;
}

class AdvertisementTest : public DoorNodeTest {};

TEST_F(AdvertisementTest, StoresPlainAnswersInAllFourFilesAndTheLog) {
  const std::vector<std::string> answers = {"Joe's BBS", "Joe", "555-1234", "24h", "14400", ""};
  TypeAfterLogOn("A" + Typed(answers) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(host.Stalled);
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), AsciiBlock(answers));
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), AsciiBlock(answers));
  EXPECT_EQ(node.ReadFile("ALLADS.ANS"), AnsiBlock(answers));
  EXPECT_EQ(node.ReadFile("LASTAD.ANS"), AnsiBlock(answers));
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "SAM SYSOP : Joe's BBS\r\nSAM SYSOP : Joe's BBS\r\n");
}

TEST_F(AdvertisementTest, ColourCodesBecomeSequencesInAnsiAndVanishInAscii) {
  const std::vector<std::string> answers = {"`$Joe's `!BBS", "Joe`", "555",
                                            "`%24h",         "9600", "`4Fido`2 net"};
  TypeAfterLogOn("A" + Typed(answers) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  const std::vector<std::string> plain = {"Joe's BBS", "Joe", "555", "24h", "9600", "Fido net"};
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), AsciiBlock(plain));
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), AsciiBlock(plain));
  std::vector<std::string> coloured = {ESC + "[1;33mJoe's " + ESC + "[1;36mBBS",
                                       "Joe`",
                                       "555",
                                       ESC + "[1;37m24h",
                                       "9600",
                                       "Fido net"};
  EXPECT_EQ(node.ReadFile("ALLADS.ANS"), AnsiBlock(coloured));
  coloured[5] = ESC + "[0;31mFido" + ESC + "[0;32m net";  // only the last advertisement keeps them
  EXPECT_EQ(node.ReadFile("LASTAD.ANS"), AnsiBlock(coloured));
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "SAM SYSOP : `$Joe's `!BBS\r\nSAM SYSOP : Joe's BBS\r\n");
}

TEST_F(AdvertisementTest, ReviewShowsTheAnswersInTheirColours) {
  host.TypeKeys("A" + Typed({"`$Gold", "b", "c", "d", "e", "`9other"}) + "AQ");
  Run([] {
    CrtInit();
    Door.LocalMode = true;
    Door.LocalColor = true;
    ReadProgramSettings();
    WaitForAnyKeySource();  // the "A" of the menu
    AddAdvertisement();
  });
  // The abort was the last key: the review screen is still up.
  EXPECT_EQ(host.ScreenRowTrimmed(3), "BBS Number      : Gold");
  EXPECT_EQ(host.AttrAt(1, 3) & 0x0F, 15);
  EXPECT_EQ(host.AttrAt(19, 3) & 0x0F, 14);
  EXPECT_EQ(host.ScreenRowTrimmed(8), "Other Information :");
  EXPECT_EQ(host.ScreenRowTrimmed(9), "other");
  EXPECT_EQ(host.AttrAt(1, 9) & 0x0F, 9);
  EXPECT_EQ(host.ScreenRowTrimmed(11), "         Is this Okay? Yes/No/Abort");
}

TEST_F(AdvertisementTest, NoAsksAgainFromEmptyAndAbortWritesNothing) {
  // A drawn file keeps its end mark and SAUCE record, which an abort must not touch.
  const std::string sauce = "\x1ASAUCE00" + std::string(121, 's');
  node.WriteFile("ALLADS.ANS", "art\r\n" + sauce);
  node.WriteFile("ALLADS.ASC", "text\r\n\x1A");
  node.WriteFile("VEKBBS.LOG", "old\r\n\x1A");
  node.WriteFile("LASTAD.ASC", "previous\r\n");
  TypeAfterLogOn("A" + Typed({"one", "", "", "", "", ""}) + "N" +
                 Typed({"two", "", "", "", "", ""}) + "aQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(node.ReadFile("ALLADS.ANS"), "art\r\n" + sauce);
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), "text\r\n\x1A");
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "old\r\n\x1A");
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(node.Path("LASTAD.ANS")));

  // Stored, the block goes where a reader sees it, before the mark, and the rest stays once.
  StartRun();
  TypeAfterLogOn("A" + Typed({"one", "", "", "", "", ""}) + "n" +
                 Typed({"two", "", "", "", "", ""}) + "yQ");
  EXPECT_EQ(RunDoor(), 0);
  const std::vector<std::string> two = {"two", "", "", "", "", ""};
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), "text\r\n" + AsciiBlock(two) + "\x1A");
  EXPECT_EQ(node.ReadFile("ALLADS.ANS"), "art\r\n" + AnsiBlock(two) + sauce);
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "old\r\nSAM SYSOP : two\r\nSAM SYSOP : two\r\n\x1A");
}

TEST_F(AdvertisementTest, SemicolonMakesTheRestTheNextAnswer) {
  TypeAfterLogOn("A" + Typed({"Joe;Bob", "555", "24h", "9600", "x"}) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), AsciiBlock({"Joe", "Bob", "555", "24h", "9600", "x"}));
}

TEST_F(AdvertisementTest, LastAdvertisementHoldsOnlyTheNewestAndAllOfThemGrow) {
  TypeAfterLogOn("A" + Typed({"first", "", "", "", "", ""}) + "Y" + "A" +
                 Typed({"second", "", "", "", "", ""}) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), AsciiBlock({"second", "", "", "", "", ""}));
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"),
            AsciiBlock({"first", "", "", "", "", ""}) + AsciiBlock({"second", "", "", "", "", ""}));
  // Nothing is left behind by the replacements.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(node.Root()))
    ++entries;
  EXPECT_EQ(entries, 7);  // configuration, settings, four advertisement files and the log
}

TEST_F(AdvertisementTest, LongAnswersAreCutInAnsiLinesOnly) {
  const std::string long_name(250, 'n');
  TypeAfterLogOn("A" + Typed({long_name, "", "", "", "", ""}) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  const std::string ascii = node.ReadFile("ALLADS.ASC");
  EXPECT_NE(ascii.find("BBS Name          : " + long_name + "\r\n"), std::string::npos);
  const std::string ansi = node.ReadFile("ALLADS.ANS");
  // "`%" and the label take 22 of the line's 255 characters.
  EXPECT_NE(ansi.find(ESC + "[1;37mBBS Name          : " + std::string(233, 'n') + "\r\n"),
            std::string::npos);
}

TEST_F(AdvertisementTest, MissingFileOrEmptyPathEndsWithFileNotFound) {
  for (const char* file : {"VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC"}) {
    SCOPED_TRACE(file);
    StartRun();
    std::filesystem::remove(node.Path("ERROR.LOG"));
    node.WriteFile(file, "");
    std::filesystem::rename(node.Path(file), node.Path("moved"));
    TypeAfterLogOn("A");
    EXPECT_EQ(RunDoor(), 2);
    EXPECT_NE(node.ReadFile("ERROR.LOG").find("DOS ERROR      :File not found"), std::string::npos);
    EXPECT_NE(host.ScreenText().find("Run-time error occurred"), std::string::npos);
    std::filesystem::rename(node.Path("moved"), node.Path(file));
  }
  StartRun();
  node.WriteFile("VEKBBS.DAT", ".\\\r\n\r\nALLADS.ANS\r\nALLADS.ASC\r\n");  // no log path
  TypeAfterLogOn("A");
  EXPECT_EQ(RunDoor(), 2);
}

// The BBS names of the blocks in a file of advertisements, each block checked whole.
std::vector<std::string> BlockNames(const std::string& file, bool ansi, std::string_view sysop) {
  const std::string label = (ansi ? ESC + "[1;37m" : "") + "BBS Name          : ";
  std::vector<std::string> names;
  for (size_t at = 0; at < file.size();) {
    const size_t name_at = file.find(label, at);
    if (name_at == std::string::npos) {
      ADD_FAILURE() << "no block at " << at;
      break;
    }
    const size_t name_end = file.find("\r\n", name_at);
    names.push_back(file.substr(name_at + label.size(), name_end - name_at - label.size()));
    // An ANSI line holds at most 255 characters of coded text, "`%" and the label included.
    const std::string_view shown = ansi ? sysop.substr(0, 255 - 22) : sysop;
    const std::vector<std::string> answers = {names.back(), std::string(shown), "", "", "", ""};
    const std::string block = ansi ? AnsiBlock(answers) : AsciiBlock(answers);
    if (file.compare(at, block.size(), block) != 0) {
      ADD_FAILURE() << "block " << names.size() << " is broken";
      break;
    }
    at += block.size();
  }
  return names;
}

// Several nodes store advertisements into the same files at the same time: no store comes
// between the parts of another, in any file.
TEST_F(AdvertisementTest, NodesStoringAtOnceNeverInterleave) {
  constexpr int kNodes = 4;
  constexpr int kAdsPerNode = 15;
  const std::string sysop(255, 'x');
  std::vector<pid_t> children;
  for (int n = 0; n < kNodes; ++n) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StartRun();
      host.RealMicrosecondsPerMillisecond = 20;  // a node waits for another in real time
      std::string keys;
      for (int i = 0; i < kAdsPerNode; ++i) {
        const std::string name = "node" + std::to_string(n) + "-" + std::to_string(i);
        keys += "A" + Typed({name, sysop, "", "", "", ""}) + "Y";
      }
      TypeAfterLogOn(keys + "Q");
      _exit(RunDoor());
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> names = BlockNames(node.ReadFile("ALLADS.ASC"), false, sysop);
  EXPECT_EQ(names.size(), static_cast<size_t>(kNodes * kAdsPerNode));
  EXPECT_EQ(BlockNames(node.ReadFile("ALLADS.ANS"), true, sysop), names);
  std::string log;
  for (const std::string& name : names)
    log += "SAM SYSOP : " + name + "\r\n" + "SAM SYSOP : " + name + "\r\n";
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), log);
  ASSERT_FALSE(names.empty());
  const std::vector<std::string> last = {names.back(), sysop, "", "", "", ""};
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), AsciiBlock(last));
  EXPECT_EQ(BlockNames(node.ReadFile("LASTAD.ANS"), true, sysop), std::vector{names.back()});
}

// The five files a store writes, as they stand, or what stands in their place.
struct StoredFiles {
  std::string AllAscii, AllAnsi, Log, LastAscii, LastAnsi;
  bool operator==(const StoredFiles&) const = default;
  friend void PrintTo(const StoredFiles& f, std::ostream* out) {
    *out << ReadableText(f.AllAscii) << " | " << ReadableText(f.AllAnsi) << " | "
         << ReadableText(f.Log) << " | " << ReadableText(f.LastAscii) << " | "
         << ReadableText(f.LastAnsi);
  }
};

StoredFiles Stored(const ScratchDir& node) {
  auto read = [&](std::string_view name) -> std::string {
    if (std::filesystem::is_directory(node.Path(name))) return "(directory)";
    return std::filesystem::exists(node.Path(name)) ? node.ReadFile(name) : "(none)";
  };
  return {read("ALLADS.ASC"), read("ALLADS.ANS"), read("VEKBBS.LOG"), read("LASTAD.ASC"),
          read("LASTAD.ANS")};
}

// Files that already hold an advertisement, so that a store that goes wrong shows.
void StoreEarlierAdvertisement(const ScratchDir& node) {
  const std::vector<std::string> earlier = {"earlier", "", "", "", "", ""};
  node.WriteFile("ALLADS.ASC", AsciiBlock(earlier));
  node.WriteFile("ALLADS.ANS", AnsiBlock(earlier) + "\x1ASAUCE00");
  node.WriteFile("VEKBBS.LOG", "SAM SYSOP : earlier\r\nSAM SYSOP : earlier\r\n");
  node.WriteFile("LASTAD.ASC", AsciiBlock(earlier));
  node.WriteFile("LASTAD.ANS", AnsiBlock(earlier));
}

const char* const kStoredNames[] = {"ALLADS.ASC", "ALLADS.ANS", "VEKBBS.LOG", "LASTAD.ASC",
                                    "LASTAD.ANS"};

// A full disk at any of the five files, or at the store's journal: the store is undone in all
// of them.
TEST_F(AdvertisementTest, ADiskFullAtAnyFileLeavesEveryFileAsItWas) {
  std::vector<std::string> files(std::begin(kStoredNames), std::end(kStoredNames));
  files.push_back("ALLADS.UND");
  for (const std::string& full : files) {
    SCOPED_TRACE(full);
    StartRun();
    host.ForgetKeys();  // the previous case's "Q"
    std::filesystem::remove(node.Path("ERROR.LOG"));
    StoreEarlierAdvertisement(node);
    const StoredFiles before = Stored(node);
    FaultyFiles disk(host.RealFiles());
    disk.DiskFullAfter(full, 20);
    host.UseFiles(&disk);
    // Longer than the earlier one: the last-advertisement files must grow too.
    TypeAfterLogOn("A" + Typed({"new", "Joe, sysop of the new board", "", "", "", ""}) + "YQ");
    EXPECT_EQ(RunDoor(), 101);
    host.UseFiles(nullptr);
    EXPECT_EQ(Stored(node), before);
    EXPECT_FALSE(std::filesystem::exists(node.Path("ALLADS.UND")));
    EXPECT_NE(node.ReadFile("ERROR.LOG").find("I/O ERROR      :Disk write error"),
              std::string::npos);
  }
}

// Every file in the node's directory, the journal of a store among them.
using DiskImage = std::map<std::string, std::string>;

DiskImage TakeImage(const ScratchDir& node) {
  DiskImage image;
  for (const auto& entry : std::filesystem::directory_iterator(node.Path(".")))
    if (entry.is_regular_file())
      image[entry.path().filename().string()] = node.ReadFile(entry.path().filename().string());
  return image;
}

void PutImage(const ScratchDir& node, const DiskImage& image) {
  for (const auto& entry : std::filesystem::directory_iterator(node.Path(".")))
    if (entry.is_regular_file()) std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : image) node.WriteFile(name, bytes);
}

// A store killed right after any of its changes to the disk, however far it got: the next
// store, or a caller's listing before it, first puts back what the killed one wrote before
// it counted, so the files hold the killed advertisement in all five places or in none, and
// no journal stays behind.
TEST_F(AdvertisementTest, AStoreKilledAfterAnyOfItsChangesIsPutBackBeforeTheFilesAreUsed) {
  const std::string killed_ad = "A" + Typed({"killed", "", "", "", "", ""}) + "Y";
  const std::string next_ad = "A" + Typed({"next", "a longer sysop name", "", "", "", ""}) + "Y";
  auto run = [&](const std::string& keys) {
    StartRun();
    host.ForgetKeys();
    TypeAfterLogOn(keys + "Q");
    EXPECT_EQ(RunDoor(), 0);
    return Stored(node);
  };
  StoreEarlierAdvertisement(node);
  const DiskImage before = TakeImage(node);
  const StoredFiles untouched = Stored(node);
  const StoredFiles next_alone = run(next_ad);
  PutImage(node, before);
  const StoredFiles killed_alone = run(killed_ad);
  const StoredFiles both = run(next_ad);

  PutImage(node, before);
  std::vector<DiskImage> kills;
  {
    FaultyFiles disk(host.RealFiles());
    disk.AfterEachChange([&] { kills.push_back(TakeImage(node)); });
    host.UseFiles(&disk);
    run(killed_ad);
    host.UseFiles(nullptr);
  }
  ASSERT_GE(kills.size(), 12u);  // the journal's entries and the store's own writes
  struct Follower {
    const char* Name;
    std::string Keys;
    StoredFiles Without, With;  // the files afterwards, the killed store not counted, counted
  };
  const Follower followers[] = {
      {"the next store", next_ad, next_alone, both},
      {"a listing of all", "R\r", untouched, killed_alone},
      {"the last one shown", "L\r", untouched, killed_alone},
  };
  size_t put_back = 0;
  for (size_t kill = 0; kill < kills.size(); ++kill) {
    if (kills[kill].contains("ALLADS.UND")) ++put_back;
    for (const Follower& follower : followers) {
      SCOPED_TRACE("killed after change " + std::to_string(kill + 1) + ", then " + follower.Name);
      PutImage(node, kills[kill]);
      const StoredFiles after = run(follower.Keys);
      EXPECT_TRUE(after == follower.Without || after == follower.With)
          << ::testing::PrintToString(after);
      EXPECT_FALSE(std::filesystem::exists(node.Path("ALLADS.UND")));
    }
  }
  EXPECT_GE(put_back, 6u);
}

// Every file is opened before any is written: one that cannot be leaves all as they were.
TEST_F(AdvertisementTest, ALastAdvertisementFileThatCannotBeOpenedStopsTheStoreBeforeAnyWrite) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> prepare;
    uint16_t error;
  };
  const auto read_only = [](const char* name) {
    return [name](const ScratchDir& node) {
      std::filesystem::permissions(node.Path(name), std::filesystem::perms::owner_read);
    };
  };
  const Case cases[] = {
      {"LASTAD.ASC read-only", read_only("LASTAD.ASC"), 5},
      {"LASTAD.ANS read-only", read_only("LASTAD.ANS"), 5},
      {"LASTAD.ANS a directory",
       [](const ScratchDir& node) {
         std::filesystem::remove(node.Path("LASTAD.ANS"));
         std::filesystem::create_directory(node.Path("LASTAD.ANS"));
       },
       5},
      {"LASTAD.ANS in a missing directory",
       [](const ScratchDir& node) {
         node.WriteFile("VEKBBS.DAT",
                        ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nGONE\\LASTAD.ANS\r\n"
                        "LASTAD.ASC\r\n");
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun();
    host.ForgetKeys();  // the previous case's "Q"
    std::filesystem::remove(node.Path("ERROR.LOG"));
    StoreEarlierAdvertisement(node);
    c.prepare(node);
    const StoredFiles before = Stored(node);
    TypeAfterLogOn("A" + Typed({"new", "", "", "", "", ""}) + "YQ");
    EXPECT_EQ(RunDoor(), c.error);
    EXPECT_EQ(Stored(node), before);
    EXPECT_NE(node.ReadFile("ERROR.LOG").find("Run-time error occurred"), std::string::npos);
    for (const char* name : {"LASTAD.ASC", "LASTAD.ANS"})
      std::filesystem::permissions(node.Path(name), std::filesystem::perms::owner_all);
    std::filesystem::remove_all(node.Path("LASTAD.ANS"));
    WriteSettings(".\\");
  }
}

TEST_F(AdvertisementTest, LastAdvertisementFilesAreWrittenThroughTheirNames) {
  std::filesystem::create_directory(node.Path("NODE2"));
  node.WriteFile("NODE2/LASTAD.ASC", "node 2's last\r\n");
  std::filesystem::create_symlink("NODE2/LASTAD.ASC", node.Path("LASTAD.ASC"));
  node.WriteFile("LASTAD.ANS", std::string(2000, 'o'));  // longer than the new one
  const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read;
  std::filesystem::permissions(node.Path("LASTAD.ANS"), mode);
  // What an earlier version killed while it replaced the file left beside it.
  node.WriteFile("LASTAD.ANS.k9QzX1", "half");
  std::filesystem::last_write_time(
      node.Path("LASTAD.ANS.k9QzX1"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const std::vector<std::string> answers = {"linked", "", "", "", "", ""};
  TypeAfterLogOn("A" + Typed(answers) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(std::filesystem::exists(node.Path("LASTAD.ANS.k9QzX1")));
  EXPECT_TRUE(std::filesystem::is_symlink(node.Path("LASTAD.ASC")));
  EXPECT_EQ(node.ReadFile("NODE2/LASTAD.ASC"), AsciiBlock(answers));
  EXPECT_EQ(node.ReadFile("LASTAD.ANS"), AnsiBlock(answers));
  EXPECT_EQ(std::filesystem::status(node.Path("LASTAD.ANS")).permissions(), mode);
}

// Another node's lock, held for as long as a test wants: an open file description lock,
// which the door's own locks conflict with even in this process.
class OtherNodesLock {
 public:
  explicit OtherNodesLock(const std::filesystem::path& path) : fd_(open(path.c_str(), O_RDWR)) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &lock), 0);
    alarm(60);  // a door that waits for ever fails the test rather than hanging it
  }
  ~OtherNodesLock() {
    alarm(0);
    close(fd_);
  }

 private:
  int fd_;
};

// The fourth of the five files the door locks: by then it holds three, and has made the
// missing fifth to write it.
TEST_F(AdvertisementTest, ALockHeldForEverEndsTheStoreAfterThirtySecondsWithNothingWritten) {
  StoreEarlierAdvertisement(node);
  std::filesystem::remove(node.Path("LASTAD.ANS"));
  const StoredFiles before = Stored(node);
  OtherNodesLock other(node.Path("LASTAD.ASC"));
  TypeAfterLogOn("A" + Typed({"new", "", "", "", "", ""}) + "YQ");
  const uint64_t start = host.ElapsedMilliseconds();
  EXPECT_EQ(RunDoor(), 33);
  const uint64_t waited = host.ElapsedMilliseconds() - start;
  EXPECT_GE(waited, 30000u);
  EXPECT_LT(waited, 35000u);
  EXPECT_EQ(Stored(node), before);
  EXPECT_NE(node.ReadFile("ERROR.LOG").find("DOS ERROR      :33"), std::string::npos);
}

// The caller's line, whose carrier drops once the machine's clock has passed a moment.
class CarrierUntil final : public ComWire {
 public:
  CarrierUntil(ComWire& wire, const TestHost& host, uint64_t until_ms)
      : wire_(wire), host_(host), until_ms_(until_ms) {}
  size_t Receive(uint8_t* b, size_t c) override { return wire_.Receive(b, c); }
  size_t Transmit(const uint8_t* d, size_t c) override { return wire_.Transmit(d, c); }
  bool TransmitEmpty() override { return wire_.TransmitEmpty(); }
  void PurgeTransmit() override { wire_.PurgeTransmit(); }
  void PurgeReceive() override { wire_.PurgeReceive(); }
  bool Carrier() override { return host_.ElapsedMilliseconds() < until_ms_ && wire_.Carrier(); }
  bool ClearToSend() override { return wire_.ClearToSend(); }
  void SetLine(uint32_t b, uint8_t d, char p, uint8_t s) override { wire_.SetLine(b, d, p, s); }
  void SetModemControl(bool dtr, bool rts) override { wire_.SetModemControl(dtr, rts); }

 private:
  ComWire& wire_;
  const TestHost& host_;
  uint64_t until_ms_;
};

TEST_F(AdvertisementTest, ACallerWhoHangsUpWhileTheDoorWaitsForALockEndsTheCall) {
  StoreEarlierAdvertisement(node);
  node.WriteFile("VEK1.CTL", "BBSTYPE DOORSYS\r\n");
  // An hour left (line 19): the hangup, not the time, must end this call.
  node.WriteFile("DOOR.SYS",
                 "COM1:\r\n\r\n\r\n\r\n19200\r\n\r\n\r\n\r\n\r\nJoe Caller\r\n"
                 "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n60\r\n");
  const StoredFiles before = Stored(node);
  OtherNodesLock other(node.Path("VEKBBS.LOG"));
  CallerTerminal caller;
  constexpr uint64_t kHangUpAt = 20'000;  // long after the answers, long before the patience
  CarrierUntil line(caller, host, kHangUpAt);
  host.SetWire(1, &line);
  caller.TypeWhenShown("What would you like to do?", "A");
  caller.TypeWhenShown("Enter Your BBS Name", "new\r\r\r\r\r\r");
  caller.TypeWhenShown("Is this Okay?", "Y");
  EXPECT_EQ(Run(ProgramBody, {"/M1"}), 0);
  host.SetWire(1, nullptr);
  EXPECT_FALSE(host.Stalled);
  EXPECT_LT(host.ElapsedMilliseconds(), kHangUpAt + 1000);
  EXPECT_NE(host.ScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
  EXPECT_EQ(Stored(node), before);
}

// The disk fills up for real: a file size limit, as `ulimit -f` or a quota sets it, in a
// child process with the real host's signal set-up. The door must see a write error, not die
// of the limit's signal.
TEST_F(AdvertisementTest, AFileSizeLimitReachedMidStoreIsAWriteErrorThatUndoesTheStore) {
  constexpr size_t kFill = 4000;  // the file that reaches the limit; ERROR.LOG stays below it
  for (const char* full : {"ALLADS.ASC", "VEKBBS.LOG"}) {
    SCOPED_TRACE(full);
    StoreEarlierAdvertisement(node);
    std::filesystem::remove(node.Path("ERROR.LOG"));
    node.WriteFile(full, std::string(kFill, 'x') + "\r\n");
    const StoredFiles before = Stored(node);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallSignalHandlers();
      StartRun();
      const rlimit limit = {kFill + 20, kFill + 20};
      setrlimit(RLIMIT_FSIZE, &limit);
      TypeAfterLogOn("A" + Typed({"new", "Joe", "", "", "", ""}) + "YQ");
      _exit(RunDoor());
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 101);
    EXPECT_EQ(Stored(node), before);
    EXPECT_NE(node.ReadFile("ERROR.LOG").find("I/O ERROR      :Disk write error"),
              std::string::npos);
  }
}

// A node carried over from a DOS PC names its files with a drive letter.
TEST_F(AdvertisementTest, DriveLettersFindTheMappedDirectoryOrNameThePathAndTheOption) {
  node.WriteFile(
      "VEKBBS.DAT",
      "C:\\BBS\\VEK\\\r\nC:\\BBS\\VEK\\ADS.LOG\r\nC:\\BBS\\VEK\\ALLADS.ANS\r\n"
      "C:\\BBS\\VEK\\ALLADS.ASC\r\nC:\\BBS\\VEK\\LASTAD.ANS\r\nC:\\BBS\\VEK\\LASTAD.ASC\r\n");
  std::filesystem::create_directories(node.Path("dos-c/bbs/vek"));
  for (const char* file : {"ads.log", "allads.ans", "allads.asc"})
    node.WriteFile(std::string("dos-c/bbs/vek/") + file, "");

  TypeAfterLogOn("A");
  EXPECT_EQ(RunDoor(), 3);
  const std::string note =
      "C:\\BBS\\VEK\\ALLADS.ANS: drive C: is not mapped; map it with --drive=C:DIR";
  EXPECT_NE(host.ScreenText().find("  Offset:  "), std::string::npos);
  EXPECT_NE(host.ScreenText().find("DOS ERROR      :Path not found"), std::string::npos);
  EXPECT_NE(host.ScreenText().find(note), std::string::npos);
  EXPECT_NE(node.ReadFile("ERROR.LOG").find(note + "\r\n-----"), std::string::npos);

  StartRun();
  host.RealFiles().MapDrive('C', node.Path("dos-c").string());
  const std::vector<std::string> answers = {"Carried over", "", "", "", "", ""};
  TypeAfterLogOn("A" + Typed(answers) + "YQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(node.ReadFile("dos-c/bbs/vek/allads.asc"), AsciiBlock(answers));
  EXPECT_EQ(node.ReadFile("dos-c/bbs/vek/LASTAD.ANS"), AnsiBlock(answers));
}

TEST_F(AdvertisementTest, ControlCharactersInTheCallersNameAreLoggedAsFullStops) {
  host.TypeKeys("A" + Typed({"Board", "", "", "", "", ""}) + "Y");
  Run([] {
    CrtInit();
    Door.LocalMode = true;
    ReadProgramSettings();
    DoorApp.CallerFullName = std::string("JOE\x1B[2J\x07 \0CALLER\x7F", 17);
    WaitForAnyKeySource();  // the "A" of the menu
    AddAdvertisement();
  });
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"),
            "JOE.[2J. .CALLER. : Board\r\nJOE.[2J. .CALLER. : Board\r\n");
}

}  // namespace
}  // namespace vek
