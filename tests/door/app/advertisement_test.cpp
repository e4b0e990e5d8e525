#include "door/app/advertisement.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "door/app/settings.h"
#include "door/console/input.h"
#include "tests/support/door_node.h"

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
  node.WriteFile("LASTAD.ASC", "previous\r\n");
  TypeAfterLogOn("A" + Typed({"one", "", "", "", "", ""}) + "N" +
                 Typed({"two", "", "", "", "", ""}) + "aQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_FALSE(host.KeysPending());
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), "");
  EXPECT_EQ(node.ReadFile("ALLADS.ANS"), "");
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "");
  EXPECT_EQ(node.ReadFile("LASTAD.ASC"), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(node.Path("LASTAD.ANS")));

  StartRun();
  TypeAfterLogOn("A" + Typed({"one", "", "", "", "", ""}) + "n" +
                 Typed({"two", "", "", "", "", ""}) + "yQ");
  EXPECT_EQ(RunDoor(), 0);
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), AsciiBlock({"two", "", "", "", "", ""}));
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

// Several nodes store advertisements into the same files at the same time.
TEST_F(AdvertisementTest, NodesStoringAtOnceNeverInterleave) {
  constexpr int kNodes = 4;
  constexpr int kAdsPerNode = 15;
  std::vector<pid_t> children;
  for (int n = 0; n < kNodes; ++n) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StartRun();
      std::string keys;
      for (int i = 0; i < kAdsPerNode; ++i) {
        const std::string name = "node" + std::to_string(n) + "-" + std::to_string(i);
        keys += "A" + Typed({name, std::string(255, 'x'), "", "", "", ""}) + "Y";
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
  const std::string all = node.ReadFile("ALLADS.ASC");
  size_t blocks = 0;
  for (size_t at = 0; at < all.size(); ++blocks) {
    const size_t name_at = all.find("BBS Name          : ", at);
    ASSERT_NE(name_at, std::string::npos);
    const size_t name_end = all.find("\r\n", name_at);
    const std::string name = all.substr(name_at + 20, name_end - name_at - 20);
    const std::string block = AsciiBlock({name, std::string(255, 'x'), "", "", "", ""});
    ASSERT_EQ(all.compare(at, block.size(), block), 0) << "block " << blocks << " is broken";
    at += block.size();
  }
  EXPECT_EQ(blocks, static_cast<size_t>(kNodes * kAdsPerNode));
  const std::string log = node.ReadFile("VEKBBS.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 * kNodes * kAdsPerNode);
  const std::string last = node.ReadFile("LASTAD.ASC");
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 9);
}

// A file system whose writes to one file stop short, as on a full disk.
class DiskFullOn final : public DosFileSystem {
 public:
  DiskFullOn(DosFileSystem& real, std::string name) : real_(real), name_(std::move(name)) {}

  uint16_t Open(std::string_view name, DosAccess access, DosHandle& handle) override {
    const uint16_t error = real_.Open(name, access, handle);
    if (error == 0 && name == name_) failing_ = handle;
    return error;
  }
  uint16_t Write(DosHandle handle, const void* buffer, size_t count, size_t& done) override {
    if (handle != failing_) return real_.Write(handle, buffer, count, done);
    real_.Write(handle, buffer, count / 2, done);  // half of it fits
    return 101;
  }
  uint16_t Create(std::string_view n, DosHandle& h) override { return real_.Create(n, h); }
  uint16_t Read(DosHandle h, void* b, size_t c, size_t& d) override {
    return real_.Read(h, b, c, d);
  }
  uint16_t Seek(DosHandle h, int64_t o, DosSeekFrom f, int64_t& p) override {
    return real_.Seek(h, o, f, p);
  }
  uint16_t Truncate(DosHandle h) override { return real_.Truncate(h); }
  uint16_t Close(DosHandle h) override {
    if (h == failing_) failing_ = -1;
    return real_.Close(h);
  }
  bool Exists(std::string_view n) override { return real_.Exists(n); }
  uint16_t Lock(DosHandle h) override { return real_.Lock(h); }
  uint16_t Unlock(DosHandle h) override { return real_.Unlock(h); }
  uint16_t CreateBeside(std::string_view n, DosHandle& h, std::string& c) override {
    return real_.CreateBeside(n, h, c);
  }
  uint16_t Replace(std::string_view f, std::string_view t) override { return real_.Replace(f, t); }
  uint16_t Delete(std::string_view n) override { return real_.Delete(n); }

 private:
  DosFileSystem& real_;
  std::string name_;
  DosHandle failing_ = -1;
};

TEST_F(AdvertisementTest, FailedWriteLeavesNoHalfBlock) {
  const std::string earlier = AsciiBlock({"earlier", "", "", "", "", ""});
  node.WriteFile("ALLADS.ASC", earlier);
  DiskFullOn disk_full(host.RealFiles(), "ALLADS.ASC");
  host.UseFiles(&disk_full);
  TypeAfterLogOn("A" + Typed({"new", "", "", "", "", ""}) + "YQ");
  EXPECT_EQ(RunDoor(), 101);
  host.UseFiles(nullptr);
  EXPECT_EQ(node.ReadFile("ALLADS.ASC"), earlier);
  EXPECT_NE(node.ReadFile("ERROR.LOG").find("I/O ERROR      :Disk write error"), std::string::npos);
  EXPECT_EQ(node.ReadFile("VEKBBS.LOG"), "");
}

}  // namespace
}  // namespace vek
