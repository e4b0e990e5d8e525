#include "host/dos_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vek {
namespace {

namespace fs = std::filesystem;

class DosFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "Node1" / "Sub");
    WriteFile(root_ / "Node1" / "Sub" / "file.txt", "content");
  }
  // A DOS name under the scratch directory: its parts joined by backslashes.
  std::string Dos(std::string_view relative) const { return scratch_.Dos(relative); }

  static void WriteFile(const fs::path& path, std::string_view bytes) {
    WriteFileBytes(path, bytes);
  }
  static std::string ReadFile(const fs::path& path) { return ReadFileBytes(path); }
  static std::set<std::string> Entries(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string ReadAll(std::string_view name) {
    DosHandle handle = -1;
    EXPECT_EQ(files_.Open(name, DosAccess::Read, handle), 0) << name;
    char buffer[64];
    size_t done = 0;
    EXPECT_EQ(files_.Read(handle, buffer, sizeof buffer, done), 0);
    EXPECT_EQ(files_.Close(handle), 0);
    return std::string(buffer, done);
  }

  ScratchDir scratch_;
  const fs::path& root_ = scratch_.Root();
  PosixDosFileSystem files_;
};

TEST_F(DosFileSystemTest, EveryPartOfANameIsFoundWhateverItsCase) {
  for (const char* name : {"NODE1\\sub\\FILE.TXT", "node1\\SUB\\file.txt", "Node1\\Sub\\File.Txt",
                           "NODE1/SUB/FILE.TXT", "node1\\.\\sub\\..\\SUB\\\\file.TXT"}) {
    EXPECT_EQ(ReadAll(Dos(name)), "content") << name;
    EXPECT_TRUE(files_.Exists(Dos(name))) << name;
  }
  EXPECT_TRUE(files_.Exists(Dos("NODE1\\SUB")));
  EXPECT_TRUE(files_.Exists(Dos("NODE1\\SUB\\")));
  EXPECT_FALSE(files_.Exists(Dos("NODE1\\SUB\\FILE.TXT\\")));
  EXPECT_FALSE(files_.Exists(Dos("NODE1\\SUB\\OTHER.TXT")));
  EXPECT_FALSE(files_.Exists(Dos("NODE2\\SUB\\FILE.TXT")));
  EXPECT_FALSE(files_.Exists(""));
}

// What a node check learns of a name before it opens anything.
TEST_F(DosFileSystemTest, AttributesTellAFileADirectoryAndWhatIsNeither) {
  ASSERT_EQ(mkfifo((root_ / "Node1" / "pipe").c_str(), 0600), 0);
  WriteFile(root_ / "Node1" / "locked.txt", "");
  fs::permissions(root_ / "Node1" / "locked.txt", fs::perms::owner_read);
  const struct {
    const char* Name;
    uint16_t Error;
    uint8_t Attributes;
  } kCases[] = {
      {"NODE1\\SUB\\FILE.TXT", 0, dos_attribute::kArchive},
      {"NODE1\\LOCKED.TXT", 0, dos_attribute::kArchive | dos_attribute::kReadOnly},
      {"NODE1\\SUB", 0, dos_attribute::kDirectory},
      {"NODE1\\SUB\\", 0, dos_attribute::kDirectory},
      {"NODE1\\PIPE", 0, dos_attribute::kDevice},
      {"NODE1\\SUB\\MISSING.TXT", 2, 0},
      {"NODE2\\SUB\\FILE.TXT", 3, 0},
      {"NODE1\\SUB\\FILE.TXT\\", 3, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    uint8_t attributes = 0;
    EXPECT_EQ(files_.Attributes(Dos(c.Name), attributes), c.Error);
    if (c.Error == 0) {
      EXPECT_EQ(attributes, c.Attributes);
    }
  }
  uint8_t attributes = 0;
  EXPECT_EQ(files_.Attributes("Q:\\FILE.TXT", attributes), 3);  // a drive without a mapping
}

TEST_F(DosFileSystemTest, AnExactNameWinsOverOneInAnotherCase) {
  WriteFile(root_ / "Node1" / "Sub" / "FILE.TXT", "upper");
  EXPECT_EQ(ReadAll(Dos("Node1\\Sub\\FILE.TXT")), "upper");
  EXPECT_EQ(ReadAll(Dos("Node1\\Sub\\file.txt")), "content");
}

TEST_F(DosFileSystemTest, RelativeNamesStartAtTheCurrentDirectory) {
  const fs::path saved = fs::current_path();
  fs::current_path(root_ / "Node1");
  const std::string text = ReadAll("SUB\\FILE.TXT");
  DosHandle handle = -1;
  const uint16_t missing = files_.Open("MISSING\\FILE.TXT", DosAccess::Read, handle);
  fs::current_path(saved);
  EXPECT_EQ(text, "content");
  EXPECT_EQ(missing, 3);
}

TEST_F(DosFileSystemTest, OpenFailuresGiveTheDosErrorOfTheCause) {
  const fs::path fifo = root_ / "Node1" / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    DosAccess access;
    uint16_t error;
  };
  const Case cases[] = {
      {"NODE1\\SUB\\MISSING.TXT", DosAccess::Read, 2},
      {"NODE2\\SUB\\FILE.TXT", DosAccess::Read, 3},
      {"NODE1\\MISSING\\DEEPER\\FILE.TXT", DosAccess::Write, 3},
      {"NODE1\\SUB\\FILE.TXT\\FILE.TXT", DosAccess::Read, 3},  // a file used as a directory
      {"NODE1\\SUB", DosAccess::Read, 5},                      // a directory
      {"NODE1\\SUB", DosAccess::ReadWrite, 5},
      {"NODE1\\SUB\\FILE.TXT\\", DosAccess::Read, 3},  // no file part
      {"NODE1\\PIPE", DosAccess::Read, 5},             // must not wait for a writer
      {"NODE1\\PIPE", DosAccess::Write, 5},
  };
  for (const Case& c : cases) {
    DosHandle handle = -1;
    EXPECT_EQ(files_.Open(Dos(c.name), c.access, handle), c.error) << c.name;
  }
  DosHandle handle = -1;
  EXPECT_EQ(files_.Open("", DosAccess::Read, handle), 2);
  EXPECT_EQ(files_.Open(std::string_view("\0FILE.TXT", 9), DosAccess::Read, handle), 2);
  EXPECT_EQ(files_.Open(std::string(5000, 'A'), DosAccess::Read, handle), 3);
}

TEST_F(DosFileSystemTest, CreateKeepsTheWrittenNameUnlessAnotherCaseExists) {
  DosHandle handle = -1;
  ASSERT_EQ(files_.Create(Dos("NODE1\\SUB\\NewFile.Txt"), handle), 0);
  EXPECT_EQ(files_.Close(handle), 0);

  ASSERT_EQ(files_.Create(Dos("NODE1\\SUB\\FILE.TXT"), handle), 0);
  size_t done = 0;
  EXPECT_EQ(files_.Write(handle, "new", 3, done), 0);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(files_.Close(handle), 0);

  EXPECT_EQ(Entries(root_ / "Node1" / "Sub"), (std::set<std::string>{"NewFile.Txt", "file.txt"}));
  EXPECT_EQ(ReadFile(root_ / "Node1" / "Sub" / "file.txt"), "new");  // emptied, then written
}

TEST_F(DosFileSystemTest, CreateFailuresGiveTheDosErrorOfTheCause) {
  struct Case {
    const char* name;
    uint16_t error;
  };
  const Case cases[] = {
      {"NODE2\\NEW.TXT", 3},
      {"NODE1\\SUB\\FILE.TXT\\NEW.TXT", 3},
      {"NODE1\\SUB", 5},
      {"NODE1\\NEW\\", 3},
  };
  for (const Case& c : cases) {
    DosHandle handle = -1;
    EXPECT_EQ(files_.Create(Dos(c.name), handle), c.error) << c.name;
  }
  DosHandle handle = -1;
  EXPECT_EQ(files_.Create("", handle), 2);
  EXPECT_EQ(Entries(root_ / "Node1"), std::set<std::string>{"Sub"});
}

TEST_F(DosFileSystemTest, ReadWriteSeekAndTruncateWorkOnOneHandle) {
  DosHandle handle = -1;
  ASSERT_EQ(files_.Create(Dos("NODE1\\DATA.BIN"), handle), 0);
  size_t done = 0;
  ASSERT_EQ(files_.Write(handle, "hello world", 11, done), 0);
  int64_t position = -1;
  ASSERT_EQ(files_.Seek(handle, 6, DosSeekFrom::Start, position), 0);
  EXPECT_EQ(position, 6);
  char buffer[16];
  ASSERT_EQ(files_.Read(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), "world");
  ASSERT_EQ(files_.Seek(handle, -6, DosSeekFrom::Current, position), 0);
  EXPECT_EQ(position, 5);
  ASSERT_EQ(files_.Truncate(handle), 0);
  ASSERT_EQ(files_.Seek(handle, 0, DosSeekFrom::End, position), 0);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(ReadFile(root_ / "Node1" / "DATA.BIN"), "hello");
}

TEST_F(DosFileSystemTest, HandlesAreCheckedAndAccessIsEnforced) {
  DosHandle reader = -1;
  ASSERT_EQ(files_.Open(Dos("NODE1\\SUB\\FILE.TXT"), DosAccess::Read, reader), 0);
  size_t done = 0;
  EXPECT_EQ(files_.Write(reader, "x", 1, done), 5);
  DosHandle writer = -1;
  ASSERT_EQ(files_.Open(Dos("NODE1\\SUB\\FILE.TXT"), DosAccess::Write, writer), 0);
  EXPECT_NE(writer, reader);
  char byte;
  EXPECT_EQ(files_.Read(writer, &byte, 1, done), 5);
  EXPECT_EQ(files_.Close(reader), 0);
  EXPECT_EQ(files_.Close(writer), 0);

  int64_t position = 0;
  for (DosHandle bad : {reader, writer, -1, 0, 1000}) {
    EXPECT_EQ(files_.Close(bad), 6) << bad;
    EXPECT_EQ(files_.Read(bad, &byte, 1, done), 6) << bad;
    EXPECT_EQ(files_.Write(bad, "x", 1, done), 6) << bad;
    EXPECT_EQ(files_.Seek(bad, 0, DosSeekFrom::Start, position), 6) << bad;
    EXPECT_EQ(files_.Truncate(bad), 6) << bad;
  }
}

// A file that may not grow (a full disk, a quota, a size limit) fails the write as a full
// disk does.
TEST_F(DosFileSystemTest, AFileThatMayNotGrowIsADiskWriteError) {
  DosHandle handle = -1;
  ASSERT_EQ(files_.Create(Dos("NODE1\\GROWN.TXT"), handle), 0);
  struct sigaction ignore {};
  struct sigaction was {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &was);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &none);
  size_t done = 0;
  const uint16_t error = files_.Write(handle, "data", 4, done);
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &was, nullptr);
  EXPECT_EQ(error, 101);
  EXPECT_EQ(files_.Close(handle), 0);
}

// Only a regular file is one of the door's files: a device that never ends, a FIFO that never
// answers or a socket in its place is refused as access denied, however it is opened.
TEST_F(DosFileSystemTest, WhatIsNotARegularFileIsRefused) {
  const fs::path fifo = root_ / "Node1" / "FIFO.ANS";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const fs::path device = root_ / "Node1" / "ZERO.ANS";
  fs::create_symlink("/dev/zero", device);
  const fs::path socket_path = root_ / "Node1" / "SOCK.ANS";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"NODE1\\FIFO.ANS", "NODE1\\ZERO.ANS", "NODE1\\SOCK.ANS"}) {
    SCOPED_TRACE(name);
    for (const DosAccess access : {DosAccess::Read, DosAccess::Write, DosAccess::ReadWrite}) {
      DosHandle handle = -1;
      EXPECT_EQ(files_.Open(Dos(name), access, handle), 5);
    }
    DosHandle handle = -1;
    EXPECT_EQ(files_.Create(Dos(name), handle), 5);
  }
  close(listener);
}

TEST_F(DosFileSystemTest, AFileMadeBesideTakesTheNamesPlaceInOneStep) {
  // An old one that a killed program left goes when the next is made.
  const fs::path leftover = root_ / "Node1" / "Sub" / "file.txt.Old123";
  WriteFile(leftover, "left");
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
  DosHandle handle = -1;
  std::string created;
  ASSERT_EQ(files_.CreateBeside(Dos("NODE1\\SUB\\FILE.TXT"), handle, created), 0);
  size_t done = 0;
  ASSERT_EQ(files_.Write(handle, "new", 3, done), 0);
  ASSERT_EQ(files_.Close(handle), 0);
  EXPECT_EQ(ReadFile(root_ / "Node1" / "Sub" / "file.txt"), "content");
  ASSERT_EQ(files_.Replace(created, Dos("NODE1\\SUB\\FILE.TXT")), 0);
  EXPECT_EQ(Entries(root_ / "Node1" / "Sub"), std::set<std::string>{"file.txt"});
  EXPECT_EQ(ReadFile(root_ / "Node1" / "Sub" / "file.txt"), "new");
  EXPECT_EQ(files_.CreateBeside(Dos("NODE2\\FILE.TXT"), handle, created), 3);
}

// A name that is a link is replaced through it: the file the link stands for takes the new
// text and keeps its owner and mode, and the link stays as it was, however it points there.
TEST_F(DosFileSystemTest, AReplacementGoesThroughALinkToItsFile) {
  const fs::path node = root_ / "Node1";
  const fs::path shared = root_ / "Shared";
  const fs::path file = shared / "vekbbs.dat";
  const bool as_root = geteuid() == 0;
  struct Case {
    const char* what;
    fs::path link_to;  // what VEKBBS.DAT in Node1 points at
    bool file_there;
  };
  const Case cases[] = {
      {"another directory", "../Shared/vekbbs.dat", true},
      {"an absolute name", file, true},
      {"a second link", "../Shared/link.dat", true},
      {"a file not there yet", "../Shared/vekbbs.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(shared);
    fs::create_directory(shared);
    fs::remove(node / "VEKBBS.DAT");
    fs::create_symlink(c.link_to, node / "VEKBBS.DAT");
    fs::create_symlink("vekbbs.dat", shared / "link.dat");
    // What killed replacements left goes, beside the file and, from earlier versions, beside
    // the link.
    for (const fs::path& leftover : {shared / "vekbbs.dat.Old123", node / "VEKBBS.DAT.Old456"}) {
      WriteFile(leftover, "left");
      fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    if (c.file_there) {
      WriteFile(file, "old");
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      if (as_root) {
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
      }
    }
    DosHandle handle = -1;
    std::string created;
    ASSERT_EQ(files_.CreateBeside(Dos("NODE1\\vekbbs.dat"), handle, created), 0);
    EXPECT_TRUE(fs::equivalent(fs::path(created).parent_path(), shared));
    size_t done = 0;
    ASSERT_EQ(files_.Write(handle, "new", 3, done), 0);
    ASSERT_EQ(files_.Close(handle), 0);
    ASSERT_EQ(files_.Replace(created, Dos("NODE1\\vekbbs.dat")), 0);

    EXPECT_TRUE(fs::is_symlink(node / "VEKBBS.DAT"));
    EXPECT_EQ(fs::read_symlink(node / "VEKBBS.DAT"), c.link_to);
    EXPECT_EQ(fs::read_symlink(shared / "link.dat"), "vekbbs.dat");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(Entries(shared), (std::set<std::string>{"link.dat", "vekbbs.dat"}));
    EXPECT_EQ(Entries(node), (std::set<std::string>{"Sub", "VEKBBS.DAT"}));
    struct stat info = {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    if (c.file_there) {
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      if (as_root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
      }
    }
  }

  // Links that never reach a file are a path not found, and nothing is made.
  fs::remove(node / "VEKBBS.DAT");
  fs::create_symlink("VEKBBS.DAT", node / "VEKBBS.DAT");
  DosHandle handle = -1;
  std::string created;
  EXPECT_EQ(files_.CreateBeside(Dos("NODE1\\VEKBBS.DAT"), handle, created), 3);
  EXPECT_EQ(Entries(node), (std::set<std::string>{"Sub", "VEKBBS.DAT"}));
}

// What a killed replacement left beside a file goes once it has lain untouched for a minute;
// a replacement still being written, and every other name, stay.
TEST_F(DosFileSystemTest, LeftoversOfAReplacementGoOnceTheyAreOld) {
  const fs::path sub = root_ / "Node1" / "Sub";
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  const std::string aged[] = {"file.txt.Ab12Z9", "file.txt.zzzzzz",  "file.txt.abc",
                              "file.txt.abc-12", "other.txt.Ab12Z9", "file.txt.Ab12Z9x"};
  for (const std::string& name : aged) {
    WriteFile(sub / name, "left");
    fs::last_write_time(sub / name, old);
  }
  WriteFile(sub / "file.txt.fresh1", "being written");
  fs::create_directory(sub / "file.txt.dir123");
  fs::last_write_time(sub / "file.txt.dir123", old);

  files_.DeleteLeftovers(Dos("NODE1\\SUB\\FILE.TXT"));
  EXPECT_EQ(Entries(sub), (std::set<std::string>{"file.txt", "file.txt.abc", "file.txt.abc-12",
                                                 "other.txt.Ab12Z9", "file.txt.Ab12Z9x",
                                                 "file.txt.fresh1", "file.txt.dir123"}));
  files_.DeleteLeftovers(Dos("NODE2\\FILE.TXT"));  // no such directory: nothing to do
}

// Permissions mean nothing to root, so a test run as root looks through another user's eyes.
class AsAnotherUser {
 public:
  AsAnotherUser() : was_root_(geteuid() == 0) {
    if (was_root_) {
      EXPECT_EQ(seteuid(65534), 0);
    }
  }
  ~AsAnotherUser() {
    if (was_root_) {
      EXPECT_EQ(seteuid(0), 0);
    }
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;

 private:
  bool was_root_;
};

TEST_F(DosFileSystemTest, AReadOnlyFileIsNotReplaced) {
  for (const fs::path& directory : {root_, root_ / "Node1", root_ / "Node1" / "Sub"})
    fs::permissions(directory, fs::perms::all);
  const fs::path file = root_ / "Node1" / "Sub" / "file.txt";
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  {
    AsAnotherUser other;
    DosHandle handle = -1;
    std::string created;
    EXPECT_EQ(files_.CreateBeside(Dos("NODE1\\SUB\\FILE.TXT"), handle, created), 5);
  }
  EXPECT_EQ(Entries(root_ / "Node1" / "Sub"), std::set<std::string>{"file.txt"});
  EXPECT_EQ(ReadFile(file), "content");
}

TEST_F(DosFileSystemTest, ADriveLetterIsTheDirectoryMappedToIt) {
  files_.MapDrive('c', (root_ / "Node1").string());
  for (const char* name :
       {"C:\\SUB\\FILE.TXT", "c:\\sub\\file.txt", "C:SUB\\FILE.TXT", "C:/Sub/file.txt"}) {
    EXPECT_EQ(ReadAll(name), "content") << name;
    EXPECT_TRUE(files_.Exists(name)) << name;
    EXPECT_EQ(files_.NameNote(name), "") << name;
  }
  DosHandle handle = -1;
  ASSERT_EQ(files_.Create("C:\\SUB\\New.Log", handle), 0);
  EXPECT_EQ(files_.Close(handle), 0);
  EXPECT_TRUE(fs::exists(root_ / "Node1" / "Sub" / "New.Log"));

  // A letter no directory stands for: the path DOS would not find, and a note for the sysop.
  EXPECT_EQ(files_.Open("D:\\BBS\\ADS.LOG", DosAccess::Read, handle), 3);
  EXPECT_EQ(files_.Create("D:\\BBS\\ADS.LOG", handle), 3);
  EXPECT_FALSE(files_.Exists("D:\\BBS\\ADS.LOG"));
  EXPECT_EQ(files_.NameNote("D:\\BBS\\ADS.LOG"),
            "D:\\BBS\\ADS.LOG: drive D: is not mapped; map it with --drive=D:DIR");
  EXPECT_EQ(files_.NameNote("d:ADS.LOG"),
            "d:ADS.LOG: drive D: is not mapped; map it with --drive=D:DIR");
  EXPECT_EQ(files_.NameNote(Dos("NODE1\\SUB\\FILE.TXT")), "");
  EXPECT_EQ(files_.NameNote("1:\\X"), "");
}

TEST_F(DosFileSystemTest, AFileNoOneMayWriteIsReadOnlyEvenForRoot) {
  const fs::path file = root_ / "Node1" / "Sub" / "file.txt";
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string name = Dos("NODE1\\SUB\\FILE.TXT");
  DosHandle handle = -1;
  EXPECT_EQ(files_.Open(name, DosAccess::Write, handle), 5);
  EXPECT_EQ(files_.Open(name, DosAccess::ReadWrite, handle), 5);
  EXPECT_EQ(files_.Create(name, handle), 5);
  EXPECT_EQ(ReadAll(name), "content");
}

TEST_F(DosFileSystemTest, LockTriesOnceAndTellsAnotherProgramsLock) {
  const fs::path file = root_ / "Node1" / "Sub" / "file.txt";
  DosHandle handle = -1;
  ASSERT_EQ(files_.Open(Dos("NODE1\\SUB\\FILE.TXT"), DosAccess::ReadWrite, handle), 0);
  EXPECT_EQ(files_.Lock(handle), 0);
  EXPECT_EQ(files_.Unlock(handle), 0);
  // Another program's lock: one on an open file description conflicts even in this process.
  const int other = open(file.c_str(), O_RDWR);
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
  EXPECT_EQ(files_.Lock(handle), 33);
  close(other);
  EXPECT_EQ(files_.Lock(handle), 0);
  EXPECT_EQ(files_.Lock(1000), 6);
  EXPECT_EQ(files_.Close(handle), 0);
}

TEST_F(DosFileSystemTest, DestroyingTheFileSystemClosesItsHandles) {
  auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = open_descriptors();
  {
    PosixDosFileSystem files;
    DosHandle handle = -1;
    ASSERT_EQ(files.Open(Dos("NODE1\\SUB\\FILE.TXT"), DosAccess::Read, handle), 0);
    ASSERT_EQ(files.Create(Dos("NODE1\\OTHER.TXT"), handle), 0);
    EXPECT_EQ(open_descriptors(), before + 2);
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace vek
