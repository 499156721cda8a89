#include "platform/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/standard_streams.h"

namespace sfx {
namespace {

// Each test works in a fresh directory of its own, which is also the current directory.
class HostDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sfxhost-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previousDirectory_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(previousDirectory_, 0);
    ASSERT_EQ(chdir(pattern), 0);
  }

  void TearDown() override {
    EXPECT_EQ(fchdir(previousDirectory_), 0);
    close(previousDirectory_);
    nftw(directory_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  static int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

  static void WriteFile(const char* name, const std::string& content, mode_t mode = 0644) {
    int descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0) << name;
    ASSERT_EQ(write(descriptor, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(fchmod(descriptor, mode), 0);
    close(descriptor);
  }

  static std::string ReadFile(const char* name) {
    std::string content;
    int descriptor = open(name, O_RDONLY);
    if (descriptor < 0) return "<missing>";
    char buffer[256];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) content.append(buffer, got);
    close(descriptor);
    return content;
  }

  static std::set<std::string> Entries() {
    std::set<std::string> names;
    DIR* directory = opendir(".");
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.insert(entry->d_name);
      }
    }
    closedir(directory);
    return names;
  }

  // The whole content behind a handle, read through the layer from the current position.
  static std::string ReadAll(HostDos& dos, DosHandle handle) {
    std::string content;
    char buffer[100];
    for (DosResult got; (got = dos.Read(handle, buffer, sizeof buffer)).value > 0;) {
      content.append(buffer, got.value);
    }
    return content;
  }

  static std::string OpenAndRead(HostDos& dos, const char* path) {
    DosResult opened = dos.Open(path, 0);
    if (opened.Failed()) return "<error " + std::to_string(opened.error) + ">";
    std::string content = ReadAll(dos, static_cast<DosHandle>(opened.value));
    dos.Close(static_cast<DosHandle>(opened.value));
    return content;
  }

  static DosResult CreateWith(HostDos& dos, const char* path, const std::string& content) {
    DosResult created = dos.Create(path, 0);
    if (created.Failed()) return created;
    auto handle = static_cast<DosHandle>(created.value);
    dos.Write(handle, content.data(), static_cast<uint16_t>(content.size()));
    return dos.Close(handle);
  }

  std::string directory_;
  int previousDirectory_ = -1;
  HostDos dos_{"", ""};
};

using HostDosStartup = HostDosTest;

TEST_F(HostDosStartup, EnvironmentBlockEndsWithOwnPathThatOpenTakesBack) {
  struct Case {
    const char* hostName;
    const char* dosName;  // nullptr: the name has no DOS form, some other path must lead to the file
  };
  const Case cases[] = {
      {"SELF.EXE", "SELF.EXE"},
      {"caf\xC3\xA9.exe", "caf\x82.exe"},
      {"\xE6\x97\xA5.exe", nullptr},
      {"back\\slash.exe", nullptr},
      {"c:drive.exe", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostName);
    WriteFile(c.hostName, c.hostName);
    std::string ownPath = directory_ + "/" + c.hostName;
    HostDos dos("", ownPath.c_str());
    const uint8_t* block = dos.EnvironmentBlock();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 4), std::string("\0\0\1\0", 4));
    const char* pathBehind = reinterpret_cast<const char*>(block + 4);
    if (c.dosName != nullptr) {
      EXPECT_EQ(std::string(pathBehind), directory_ + "/" + c.dosName);
    }
    EXPECT_EQ(OpenAndRead(dos, pathBehind), c.hostName);
  }
}

using HostDosPaths = HostDosTest;

TEST_F(HostDosPaths, AnAbsoluteDosPathLeadsFromTheHostsRoot) {
  ASSERT_EQ(mkdir("Sub", 0755), 0);
  WriteFile("Sub/readme.txt", "hello");
  std::string absolute = directory_;
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  std::transform(absolute.begin(), absolute.end(), absolute.begin(), ::toupper);
  EXPECT_EQ(OpenAndRead(dos_, ("C:" + absolute + "\\SUB\\README.TXT").c_str()), "hello");
}

TEST_F(HostDosPaths, ExactNameIsPreferredOverACaseVariant) {
  WriteFile("a.txt", "lower");
  WriteFile("A.TXT", "upper");
  EXPECT_EQ(OpenAndRead(dos_, "a.txt"), "lower");
  EXPECT_EQ(OpenAndRead(dos_, "A.TXT"), "upper");
}

TEST_F(HostDosPaths, CreateReplacesTheEntryThatDiffersInCase) {
  WriteFile("readme.txt", "old content");
  ASSERT_FALSE(CreateWith(dos_, "README.TXT", "new").Failed());
  EXPECT_EQ(Entries(), std::set<std::string>{"readme.txt"});
  EXPECT_EQ(ReadFile("readme.txt"), "new");
}

TEST_F(HostDosPaths, CreateUsesTheNameAsGivenWhenNoEntryMatches) {
  WriteFile("other.txt", "");
  ASSERT_FALSE(CreateWith(dos_, "C:NEW.TXT", "x").Failed());
  EXPECT_EQ(Entries(), (std::set<std::string>{"NEW.TXT", "other.txt"}));
}

TEST_F(HostDosPaths, Cp437NamesAreUtf8OnTheHost) {
  WriteFile("\xC3\xB1.txt", "tilde");
  ASSERT_FALSE(CreateWith(dos_, "\x82T\x82.TXT", "accent").Failed());
  EXPECT_EQ(ReadFile("\xC3\xA9T\xC3\xA9.TXT"), "accent");
  EXPECT_EQ(OpenAndRead(dos_, "\x82t\x82.txt"), "accent");
  EXPECT_EQ(OpenAndRead(dos_, "\xA4.TXT"), "tilde");
}

// A directory's names are read once, at the first name that needs matching, and kept up to date by
// the layer's own creates, replacements and deletes.
TEST_F(HostDosPaths, CaseMatchingFollowsTheLayersOwnChanges) {
  WriteFile("first.txt", "1");
  EXPECT_EQ(OpenAndRead(dos_, "FIRST.TXT"), "1");  // the directory is read here
  ASSERT_FALSE(CreateWith(dos_, "second.txt", "2").Failed());
  ASSERT_FALSE(CreateWith(dos_, "SECOND.TXT", "2 again").Failed());  // replaces second.txt
  EXPECT_EQ(OpenAndRead(dos_, "Second.Txt"), "2 again");
  ASSERT_FALSE(dos_.Delete("FIRST.TXT").Failed());
  ASSERT_FALSE(CreateWith(dos_, "First.Txt", "new").Failed());
  EXPECT_EQ(Entries(), (std::set<std::string>{"First.Txt", "second.txt"}));
  EXPECT_EQ(OpenAndRead(dos_, "FIRST.TXT"), "new");
}

// Enough names that the index grows several times and holds removed entries among live ones.
TEST_F(HostDosPaths, CaseMatchingHoldsForManyNamesMadeAndRemoved) {
  constexpr int kCount = 600;
  char name[16];
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    ASSERT_FALSE(CreateWith(dos_, name, name).Failed()) << name;
  }
  for (int i = 0; i < kCount; i += 2) {
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    ASSERT_FALSE(dos_.Delete(name).Failed()) << name;
  }
  uint8_t area[kFindAreaSize];
  dos_.SetDiskTransferAddress(area);
  for (int i = 0; i < kCount; ++i) {
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    EXPECT_EQ(dos_.FindFirst(name, 7).Failed(), i % 2 == 0) << name;
  }
  EXPECT_EQ(Entries().size(), static_cast<size_t>(kCount / 2));
  EXPECT_EQ(OpenAndRead(dos_, "F599.TXT"), "f599.txt");
}

// Names that others change during the run may be missed, but never lead to the wrong file: an entry
// that is gone is looked for again, a name that was missed makes a file of its own, and a file that
// turns up where none was seen is left alone.
TEST_F(HostDosPaths, NamesChangedByOthersNeverLeadToTheWrongFile) {
  WriteFile("old.txt", "old");
  EXPECT_EQ(OpenAndRead(dos_, "OLD.TXT"), "old");
  ASSERT_EQ(rename("old.txt", "Old.Txt"), 0);
  EXPECT_EQ(OpenAndRead(dos_, "OLD.TXT"), "old");  // found again under its new name
  ASSERT_EQ(unlink("Old.Txt"), 0);
  EXPECT_EQ(dos_.FindFirst("OLD.TXT", 7).error, kDosNoMoreFiles);
  WriteFile("late.txt", "someone else's");
  ASSERT_FALSE(CreateWith(dos_, "LATE.TXT", "ours").Failed());
  EXPECT_EQ(Entries(), (std::set<std::string>{"LATE.TXT", "late.txt"}));
  EXPECT_EQ(ReadFile("late.txt"), "someone else's");
  EXPECT_EQ(ReadFile("LATE.TXT"), "ours");
  // A file of the very name, made after the look, was never asked about: it is not replaced.
  WriteFile("EXACT.TXT", "someone else's");
  EXPECT_EQ(dos_.Create("EXACT.TXT", 0).error, kDosAccessDenied);
  EXPECT_EQ(ReadFile("EXACT.TXT"), "someone else's");
  EXPECT_FALSE(dos_.FindFirst("EXACT.TXT", 7).Failed());  // seen once the directory is read again
  // A directory that was looked into, moved away and made again under another case.
  ASSERT_EQ(mkdir("Sub", 0755), 0);
  ASSERT_FALSE(CreateWith(dos_, "SUB\\A.TXT", "a").Failed());
  ASSERT_EQ(rename("Sub", "moved"), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_FALSE(CreateWith(dos_, "SUB\\B.TXT", "b").Failed());
  EXPECT_EQ(ReadFile("sub/B.TXT"), "b");
  EXPECT_EQ(ReadFile("moved/A.TXT"), "a");
}

using HostDosFiles = HostDosTest;

TEST_F(HostDosFiles, FullDiskIsAShortWrite) {
  DosResult opened = dos_.Open("/dev/full", 1);
  ASSERT_FALSE(opened.Failed());
  DosResult written = dos_.Write(static_cast<DosHandle>(opened.value), "data", 4);
  EXPECT_FALSE(written.Failed());
  EXPECT_EQ(written.value, 0u);
}

// A host limit on file size, as on a disk that fills up there: every write before the limit is
// written whole, and the write that reaches it is the one cut short, at its own call, with the
// count it got in.
TEST_F(HostDosFiles, WriteCutShortByTheHostReportsTheCountWrittenAtItsOwnCall) {
  struct Case {
    const char* name;
    rlim_t limit;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {"FIRST.BIN", 10, {"twenty bytes of data"}},
      {"AFTERBUF.BIN", 65034, {std::string(65024, 'b'), "twenty bytes of data"}},
  };
  for (const Case& c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit = {c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      HostDos dos("", "");
      DosResult created = dos.Create(c.name, 0);
      if (created.Failed()) _exit(100);
      auto handle = static_cast<DosHandle>(created.value);
      uint32_t last = 0;
      for (size_t i = 0; i < c.writes.size(); ++i) {
        const std::string& bytes = c.writes[i];
        DosResult written = dos.Write(handle, bytes.data(), static_cast<uint16_t>(bytes.size()));
        if (written.Failed() || (i + 1 < c.writes.size() && written.value != bytes.size())) _exit(100);
        last = written.value;
      }
      dos.Close(handle);
      _exit(static_cast<int>(last));
    }
    std::string all;
    for (const std::string& bytes : c.writes) all += bytes;
    const size_t before = all.size() - c.writes.back().size();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.limit - before)) << c.name;
    EXPECT_TRUE(ReadFile(c.name) == all.substr(0, c.limit)) << c.name;
  }
}

TEST_F(HostDosFiles, LargeWritesLeaveTheFileAtTheLengthWritten) {
  std::string bytes(200000, 0);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  auto fileSize = [](const char* name) {
    struct stat status;
    return stat(name, &status) == 0 ? static_cast<long>(status.st_size) : -1L;
  };
  constexpr uint16_t kBuffer = 65024;
  struct Case {
    const char* what;
    std::vector<uint16_t> writes;
    std::string expected;
  };
  const Case cases[] = {
      {"one buffer", {kBuffer}, bytes.substr(0, kBuffer)},
      {"three buffers and a tail", {kBuffer, kBuffer, kBuffer, 100}, bytes.substr(0, 3 * kBuffer + 100)},
      {"a small file", {40000}, bytes.substr(0, 40000)},
      {"a buffer, then nothing", {kBuffer, 0}, bytes.substr(0, kBuffer)},
  };
  int serial = 0;
  for (const Case& c : cases) {
    const std::string name = "OUT" + std::to_string(++serial) + ".BIN";
    DosResult created = dos_.Create(name.c_str(), 0);
    ASSERT_FALSE(created.Failed()) << c.what;
    auto handle = static_cast<DosHandle>(created.value);
    size_t at = 0;
    for (uint16_t count : c.writes) {
      EXPECT_EQ(dos_.Write(handle, bytes.data() + at, count).value, count) << c.what;
      at += count;
    }
    EXPECT_FALSE(dos_.Close(handle).Failed()) << c.what;
    EXPECT_EQ(fileSize(name.c_str()), static_cast<long>(at)) << c.what;
    EXPECT_TRUE(ReadFile(name.c_str()) == c.expected) << c.what;
  }

  // While the file is open: its size from the end, a read at the end, the size FindFirst reports,
  // and a write back inside it.
  DosResult created = dos_.Create("OPEN.BIN", 0);
  ASSERT_FALSE(created.Failed());
  auto handle = static_cast<DosHandle>(created.value);
  ASSERT_EQ(dos_.Write(handle, bytes.data(), kBuffer).value, kBuffer);
  uint8_t area[kFindAreaSize];
  dos_.SetDiskTransferAddress(area);
  ASSERT_FALSE(dos_.FindFirst("OPEN.BIN", 7).Failed());
  EXPECT_EQ(area[26] | area[27] << 8 | area[28] << 16 | area[29] << 24, kBuffer);
  ASSERT_EQ(dos_.Write(handle, bytes.data() + kBuffer, kBuffer).value, kBuffer);
  EXPECT_EQ(dos_.MoveFilePointer(handle, kFromEnd, 0).value, 2u * kBuffer);
  char byte;
  EXPECT_EQ(dos_.Read(handle, &byte, 1).value, 0u);
  ASSERT_EQ(dos_.Write(handle, bytes.data() + 2 * kBuffer, kBuffer).value, kBuffer);
  EXPECT_EQ(dos_.MoveFilePointer(handle, kFromStart, 1000).value, 1000u);
  ASSERT_EQ(dos_.Write(handle, "XYZ", 3).value, 3u);
  EXPECT_EQ(fileSize("OPEN.BIN"), 3L * kBuffer);
  EXPECT_FALSE(dos_.Close(handle).Failed());
  std::string expected = bytes.substr(0, 3 * kBuffer);
  expected.replace(1000, 3, "XYZ");
  EXPECT_TRUE(ReadFile("OPEN.BIN") == expected);
}

using HostDosCreate = HostDosTest;

TEST_F(HostDosCreate, ASignalDeletesOnlyTheFileBeingWritten) {
  enum class Then { kSignal, kCloseThenSignal, kReplaceThenSignal, kOpenForReadingThenSignal, kSignalWhileReplacing };
  struct SignalCase {
    Then then;
    std::string left;  // the content at OUT.BIN afterwards
  };
  const SignalCase cases[] = {
      {Then::kSignal, "<missing>"},
      {Then::kCloseThenSignal, "partial"},
      {Then::kReplaceThenSignal, "someone else's"},
      {Then::kOpenForReadingThenSignal, "kept"},
      {Then::kSignalWhileReplacing, "kept"},
  };
  for (const SignalCase& c : cases) {
    unlink("OUT.BIN");
    if (c.then == Then::kOpenForReadingThenSignal || c.then == Then::kSignalWhileReplacing) {
      WriteFile("OUT.BIN", "kept");
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostDos dos("", "");
      DosResult opened =
          c.then == Then::kOpenForReadingThenSignal ? dos.Open("OUT.BIN", 0) : dos.Create("OUT.BIN", 0);
      if (opened.Failed()) _exit(1);
      auto handle = static_cast<DosHandle>(opened.value);
      if (c.then != Then::kOpenForReadingThenSignal) dos.Write(handle, "partial", 7);
      if (c.then == Then::kCloseThenSignal) dos.Close(handle);
      if (c.then == Then::kReplaceThenSignal) {
        WriteFile("other", "someone else's");
        rename("other", "OUT.BIN");
      }
      raise(SIGINT);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << static_cast<int>(c.then);
    EXPECT_EQ(ReadFile("OUT.BIN"), c.left) << static_cast<int>(c.then);
    std::set<std::string> left = {"OUT.BIN"};
    if (c.then == Then::kSignal) left.clear();
    if (c.then == Then::kReplaceThenSignal) left = {"OUT.BIN"};
    EXPECT_EQ(Entries(), left) << static_cast<int>(c.then);
  }
}

// A replacement is a new file: kept, it takes the old one's place with its stamp and the old one's
// permission bits; discarded, the old one stays as it was, times and permissions too.
TEST_F(HostDosCreate, AReplacementKeepsThePermissionsAndADiscardedOneTheOldTimes) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    WriteFile("data.bin", "old bytes", 0640);
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "data.bin", old, 0), 0);
    struct stat before;
    ASSERT_EQ(stat("data.bin", &before), 0);
    DosResult created = dos_.Create("DATA.BIN", 0);
    ASSERT_FALSE(created.Failed());
    auto handle = static_cast<DosHandle>(created.value);
    EXPECT_EQ(dos_.Write(handle, "new", 3).value, 3u);
    EXPECT_EQ(ReadFile("data.bin"), "old bytes");  // untouched while the new one is written
    ASSERT_FALSE(dos_.SetFileDateTime(handle, 0x5A21, 0x6000).Failed());
    EXPECT_FALSE(dos_.CloseOutput(handle, "DATA.BIN", keep).Failed());
    EXPECT_EQ(Entries(), std::set<std::string>{"data.bin"});
    struct stat after;
    ASSERT_EQ(stat("data.bin", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (keep) {
      EXPECT_EQ(ReadFile("data.bin"), "new");
      EXPECT_NE(after.st_ino, before.st_ino);
      EXPECT_NE(after.st_mtime, before.st_mtime);
    } else {
      EXPECT_EQ(ReadFile("data.bin"), "old bytes");
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    }
  }
}

// Where the directory takes no new file, a writable file in it is replaced in place, as before. The
// user must be one the directory's permissions hold for: root is run as nobody.
TEST_F(HostDosCreate, AFileInADirectoryThatTakesNoNewFileIsReplacedInPlace) {
  ASSERT_EQ(mkdir("locked", 0755), 0);
  WriteFile("locked/data.bin", "old bytes", 0666);
  const uid_t nobody = 65534;
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(".", 0711), 0);
    ASSERT_EQ(chown("locked", nobody, nobody), 0);
    ASSERT_EQ(chown("locked/data.bin", nobody, nobody), 0);
  }
  ASSERT_EQ(chmod("locked", 0555), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
    HostDos dos("", "");
    DosResult created = dos.Create("locked\\data.bin", 0);
    if (created.Failed()) _exit(1);
    auto handle = static_cast<DosHandle>(created.value);
    if (dos.Write(handle, "new", 3).value != 3) _exit(2);
    dos.CloseOutput(handle, "locked\\data.bin", true);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod("locked", 0755);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(ReadFile("locked/data.bin"), "new");
}

// The file being read is known by what it is: a hard link to it is refused too.
TEST_F(HostDosCreate, RefusesAHardLinkToTheFileBeingRead) {
  WriteFile("self.exe", "archive");
  ASSERT_EQ(link("self.exe", "other.exe"), 0);
  DosResult opened = dos_.Open("self.exe", 0);
  ASSERT_FALSE(opened.Failed());
  EXPECT_EQ(dos_.Create("OTHER.EXE", 0).error, kDosAccessDenied);
  EXPECT_EQ(ReadFile("self.exe"), "archive");
}

using HostDosDateTime = HostDosTest;

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* previous = std::getenv("TZ");
    hadPrevious_ = previous != nullptr;
    if (hadPrevious_) previous_ = previous;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadPrevious_) {
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadPrevious_ = false;
  std::string previous_;
};

TEST_F(HostDosDateTime, DateAndTimeAreLocalTimeOfTheZone) {
  struct Case {
    const char* zone;
    int year, month, day, hour, minute, second;
    time_t expected;  // seconds since 1970 in UTC
  };
  const Case cases[] = {
      {"UTC", 2021, 3, 14, 15, 9, 26, 1615734566},
      {"UTC", 1980, 1, 1, 0, 0, 0, 315532800},
      {"UTC", 2107, 12, 31, 23, 59, 58, 4354819198},
      {"EET-2", 2021, 3, 14, 15, 9, 26, 1615734566 - 2 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    auto date = static_cast<uint16_t>((c.year - 1980) << 9 | c.month << 5 | c.day);
    auto time = static_cast<uint16_t>(c.hour << 11 | c.minute << 5 | c.second / 2);
    DosResult created = dos_.Create("STAMPED.TXT", 0);
    ASSERT_FALSE(created.Failed());
    auto handle = static_cast<DosHandle>(created.value);
    dos_.Write(handle, "before", 6);
    ASSERT_FALSE(dos_.SetFileDateTime(handle, date, time).Failed());
    dos_.Write(handle, "after", 5);
    ASSERT_FALSE(dos_.Close(handle).Failed());

    struct stat status;
    ASSERT_EQ(stat("STAMPED.TXT", &status), 0);
    EXPECT_EQ(status.st_mtime, c.expected);
    EXPECT_EQ(status.st_atime, c.expected);
  }
}

// A file time outside the years DOS knows is found as the nearest moment it holds.
TEST_F(HostDosDateTime, FileTimesOutsideTheDosYearsAreFoundAsTheNearestMoment) {
  ScopedTimeZone zone("UTC");
  struct Case {
    time_t modified;
    uint16_t date, time;
  };
  const Case cases[] = {
      {0, 0x0021, 0x0000},                                        // 1970: 1980-01-01 00:00:00
      {5000000000, static_cast<uint16_t>(127 << 9 | 12 << 5 | 31),  // 2128: 2107-12-31 23:59:58
       static_cast<uint16_t>(23 << 11 | 59 << 5 | 29)},
  };
  uint8_t area[kFindAreaSize];
  dos_.SetDiskTransferAddress(area);
  for (const Case& c : cases) {
    WriteFile("OLD.TXT", "x");
    struct timespec times[2] = {{c.modified, 0}, {c.modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "OLD.TXT", times, 0), 0);
    ASSERT_FALSE(dos_.FindFirst("OLD.TXT", 7).Failed());
    EXPECT_EQ(area[22] | area[23] << 8, c.time) << c.modified;
    EXPECT_EQ(area[24] | area[25] << 8, c.date) << c.modified;
  }
}

// --- console and keyboard ---

// Sets the locale variables the console consults, and puts the process locale back afterwards.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale) { setenv("LC_ALL", locale, 1); }
  ~ScopedLocale() {
    unsetenv("LC_ALL");
    setlocale(LC_CTYPE, "C");
  }
};

void Output(HostDos& dos, const std::string& bytes) {
  for (char byte : bytes) dos.CharacterOutput(static_cast<uint8_t>(byte));
}

void OutputBar(HostDos& dos, const std::string& bytes) {
  for (char byte : bytes) dos.ProgressBarOutput(static_cast<uint8_t>(byte));
}

// A member's line with its bar, as the expansion writes it: text, then the bar's bytes, then text.
struct BarLine {
  std::string before;
  std::string bar;
  std::string after;
};

const BarLine kExpandingLine = {"Expanding A.TXT ",
                                std::string(10, '\xB0') + std::string(10, '\b') + std::string(3, '\xDB') +
                                    std::string(3, '\b'),
                                "Finished. \r\n"};

// In a file or a pipe the text is UTF-8 with LF line ends, whatever the locale, and the bar is left out.
TEST(HostConsole, NotATerminalGetsUtf8LinesWithoutTheBar) {
  struct Case {
    const char* name;
    BarLine sent;
    std::string written;
  };
  const Case cases[] = {
      {"bar", kExpandingLine, "Expanding A.TXT Finished. \n"},
      {"text of the upper half", {"Caf\x82 \xB0\xDB\r\nline\rX\r\n", "", ""}, "Caf\xC3\xA9 \xE2\x96\x91\xE2\x96\x88\nline\rX\n"},
      {"controls", {"\x1B[2J\x07\x08\x09\x01\x7F", "", ""}, "\xE2\x86\x90[2J\x07\x08\x09\xE2\x98\xBA\xE2\x8C\x82"},
      {"line end at the buffer's end", {std::string(4095, 'a') + "\r\nb\r\n", "", ""}, std::string(4095, 'a') + "\nb\n"},
      {"glyphs across the buffer's end", {std::string(5000, '\x82'), "", ""}, [] {
         std::string letters;
         for (int i = 0; i < 5000; ++i) letters += "\xC3\xA9";
         return letters;
       }()},
  };
  for (const char* name : {"C", "C.UTF-8"}) {
    for (const Case& c : cases) {
      Pipe out;
      {
        ScopedLocale locale(name);
        Redirection redirected(1, out.write);
        HostDos dos("", "");
        Output(dos, c.sent.before);
        OutputBar(dos, c.sent.bar);
        Output(dos, c.sent.after);
      }
      out.CloseWrite();
      EXPECT_EQ(out.Available(), c.written) << c.name << " under " << name;
    }
  }
}

TEST(HostConsole, TerminalShowsCp437GlyphsOnlyUnderAUtf8Locale) {
  struct Case {
    const char* locale;
    const char* shown;
  };
  // The names decide, whether or not such a locale is installed.
  // The bar's bytes show on a terminal as the text does.
  const Case cases[] = {{"C.UTF-8", "\xE2\x96\x91\xE2\x96\x88" "A\xE2\x96\x88\x08"},
                        {"xx_YY.utf8", "\xE2\x96\x91\xE2\x96\x88" "A\xE2\x96\x88\x08"},
                        {"C", "\xB0\xDB" "A\xDB\x08"},
                        {"xx_YY.ISO-8859-1", "\xB0\xDB" "A\xDB\x08"}};
  for (const Case& c : cases) {
    Terminal terminal;
    {
      ScopedLocale locale(c.locale);
      Redirection redirected(1, terminal.slave);
      HostDos dos("", "");
      Output(dos, "\xB0\xDB" "A");
      OutputBar(dos, "\xDB\x08");
    }
    EXPECT_EQ(terminal.Shown(), c.shown) << c.locale;
  }
}

TEST(HostConsole, TerminalGetsNoEscapeSequencesOnlyTheScreenControls) {
  struct Case {
    const char* locale;
    std::string shown;
  };
  const std::string sent = "\x1B[2J\x07\x08\x09\x01\x7F";
  const Case cases[] = {{"C.UTF-8", "\xE2\x86\x90[2J\x07\x08\x09\xE2\x98\xBA\xE2\x8C\x82"},
                        {"C", "?[2J\x07\x08\x09??"}};
  for (const Case& c : cases) {
    Terminal terminal;
    {
      ScopedLocale locale(c.locale);
      Redirection redirected(1, terminal.slave);
      HostDos dos("", "");
      Output(dos, sent);
    }
    EXPECT_EQ(terminal.Shown(), c.shown) << c.locale;
  }
}

TEST(HostConsole, TerminateFlushesOutputAndEndsWithTheStatus) {
  Pipe out;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out.write, 1);
    HostDos dos("", "");
    Output(dos, "last words\r\n");
    dos.Terminate(7);
  }
  out.CloseWrite();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(out.Available(), "last words\n");
}

// A signal that ends the program writes out what is buffered, before the process ends by it.
TEST(HostConsole, AnEndingSignalWritesOutWhatIsBuffered) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    Pipe out;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No core file for SIGQUIT.
      rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      dup2(out.write, 1);
      HostDos dos("", "");
      Output(dos, "Finished. \r\n" + kExpandingLine.before);
      OutputBar(dos, kExpandingLine.bar);
      raise(signal);
      _exit(0);
    }
    out.CloseWrite();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(out.Available(), "Finished. \nExpanding A.TXT ") << signal;
  }
}

// A signal that comes while the console's write waits on a full pipe: once the pipe is read, every
// byte the program gave the console arrives, and none twice.
TEST(HostConsole, ASignalDuringAWaitingWriteShowsEveryByteOnce) {
  Pipe out;
  const int capacity = fcntl(out.read, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  std::string sent;
  for (int line = 0; static_cast<int>(sent.size()) < capacity + 20000; ++line) {
    sent += "line " + std::to_string(line) + "\n";
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out.write, 1);
    HostDos dos("", "");
    Output(dos, sent);
    _exit(0);
  }
  out.CloseWrite();
  int waiting = 0;
  for (int i = 0; i < 5000 && waiting < capacity; ++i) {
    ioctl(out.read, FIONREAD, &waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(waiting, capacity) << "the program never filled the pipe";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(child, SIGTERM);
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(out.read, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_GT(shown.size(), static_cast<size_t>(capacity)) << "what was buffered was lost";
  EXPECT_EQ(shown, sent.substr(0, shown.size()));
}

TEST(HostKeyboard, RedirectedInputGivesOneByteAtATimeEchoedAndThenNoMore) {
  Pipe in;
  Pipe out;
  ASSERT_EQ(write(in.write, "xY", 2), 2);
  in.CloseWrite();
  std::string beforeFirstKey;
  uint8_t keys[3] = {};
  bool got[3] = {};
  {
    Redirection input(0, in.read);
    Redirection output(1, out.write);
    HostDos dos("", "");
    Output(dos, " [Y/N]:");
    got[0] = dos.KeyboardInputWithEcho(keys[0]);
    beforeFirstKey = out.Available();
    got[1] = dos.KeyboardInputWithEcho(keys[1]);
    got[2] = dos.KeyboardInputWithEcho(keys[2]);
  }
  EXPECT_EQ(beforeFirstKey, " [Y/N]:");  // the prompt is out before the key is awaited
  EXPECT_TRUE(got[0]);
  EXPECT_EQ(keys[0], 'x');
  EXPECT_TRUE(got[1]);
  EXPECT_EQ(keys[1], 'Y');
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(out.Available(), "xY");
}

TEST(HostKeyboard, TerminalGivesAKeyWithoutEnterAndOnlyOurEcho) {
  Terminal terminal;
  tcflag_t before = terminal.LocalModes();
  ASSERT_NE(before & ICANON, 0u);
  ASSERT_NE(before & ECHO, 0u);
  uint8_t key = 0;
  bool got = false;
  {
    ScopedLocale locale("C");
    Redirection input(0, terminal.slave);
    Redirection output(1, terminal.slave);
    HostDos dos("", "");
    std::thread presser([&terminal] { terminal.PressKeyOnceInKeyMode('y'); });
    got = dos.KeyboardInputWithEcho(key);
    presser.join();
  }
  EXPECT_TRUE(got);
  EXPECT_EQ(key, 'y');
  EXPECT_EQ(terminal.Shown(), "y");
  EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(HostKeyboard, TerminalIsRestoredWhenASignalEndsTheProcessAtTheKey) {
  Terminal terminal;
  tcflag_t before = terminal.LocalModes();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(terminal.slave, 0);
    dup2(terminal.slave, 1);
    HostDos dos("", "");
    uint8_t key;
    dos.KeyboardInputWithEcho(key);
    _exit(0);
  }
  for (int i = 0; i < 5000 && (terminal.LocalModes() & ICANON) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(terminal.LocalModes() & ICANON, 0u);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(terminal.LocalModes(), before);
}

}  // namespace
}  // namespace sfx
