// The Windows layer on a real (or wine's) file system: each test in a fresh folder of its own, which is
// also the current folder. Runs as part of the Windows unit tests under wine, with TZ=UTC.
#include "platform/host_dos.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/windows/command_line.h"
#include "platform/windows/host_console.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

class WindowsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              (L"sfxhost-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter_++));
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    RemoveTree(L"\\\\?\\" + folder_.wstring());
  }

  // In the \\?\ form, which reaches long paths too; read-only files included.
  static void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring inner = path + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(inner);
        } else {
          SetFileAttributesW(inner.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(inner.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::wstring> Entries() const {
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().wstring());
    return names;
  }
  static DosHandle Create(HostDos& dos, const char* path) {
    DosResult created = dos.Create(path, 0);
    EXPECT_EQ(created.error, 0) << path;
    return static_cast<DosHandle>(created.value);
  }

  fs::path folder_;
  fs::path previous_;
  static inline int counter_ = 0;
};

// Beside the device names of DOS, the console names that Windows adds.
TEST_F(WindowsHostTest, TheConsoleNamesAreNeitherFoundNorCreated) {
  HostDos dos("", "");
  uint8_t area[kFindAreaSize];
  dos.SetDiskTransferAddress(area);
  for (const char* name : {"CONOUT$", "conin$"}) {
    EXPECT_EQ(dos.FindFirst(name, 7).error, kDosNoMoreFiles) << name;
    EXPECT_EQ(dos.Create(name, 0).error, kDosAccessDenied) << name;
  }
  EXPECT_TRUE(Entries().empty());
}

// A path beyond the plain form's 260 characters works (the \\?\ form).
TEST_F(WindowsHostTest, LongPathsWork) {
  std::string path;
  std::wstring wide = L"\\\\?\\" + folder_.wstring();
  for (int i = 0; i < 6; ++i) {
    const std::string part(60, static_cast<char>('A' + i));
    path += part + "\\";
    wide += L"\\" + std::wstring(part.begin(), part.end());
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
  }
  path += "LONG.TXT";
  HostDos dos("", "");
  DosHandle handle = Create(dos, path.c_str());
  dos.Write(handle, "far", 3);
  EXPECT_EQ(dos.CloseOutput(handle, path.c_str(), true).error, 0);
  DosResult opened = dos.Open(path.c_str(), 0);
  ASSERT_EQ(opened.error, 0);
  char bytes[8] = {};
  EXPECT_EQ(dos.Read(static_cast<DosHandle>(opened.value), bytes, sizeof bytes).value, 3u);
  EXPECT_EQ(std::string(bytes), "far");
}

// Code page 437 names become Unicode names; the own path is opened as Windows names it, even when
// code page 437 cannot write it.
TEST_F(WindowsHostTest, NamesAreCodePage437AndTheOwnPathNeedNot) {
  {
    HostDos dos("", "");
    DosHandle handle = Create(dos, "\x82T\x90.TXT");
    EXPECT_EQ(dos.CloseOutput(handle, "", true).error, 0);
  }
  EXPECT_EQ(Entries(), std::set<std::wstring>{L"\u00E9T\u00C9.TXT"});

  const fs::path own = folder_ / L"\u041F\u0430\u043F\u043A\u0430" / L"SETUP.EXE";
  fs::create_directory(own.parent_path());
  Write(own, "own bytes");
  const std::string ownUtf8 = reinterpret_cast<const char*>(own.u8string().c_str());
  HostDos dos("", ownUtf8.c_str());
  const char* offered = reinterpret_cast<const char*>(dos.EnvironmentBlock() + 4);
  DosResult opened = dos.Open(offered, 0);
  ASSERT_EQ(opened.error, 0) << offered;
  char bytes[16] = {};
  EXPECT_EQ(dos.Read(static_cast<DosHandle>(opened.value), bytes, sizeof bytes).value, 9u);
}

// Dates are local time (UTC here): the file's own time is the moment the DOS date and time name.
TEST_F(WindowsHostTest, TheStampedDateAndTimeAreTheFilesTime) {
  const uint16_t date = (45 << 9) | (5 << 5) | 6;  // 2025-05-06
  const uint16_t time = (12 << 11) | (53 << 5) | 10;  // 12:53:20
  HostDos dos("", "");
  DosHandle handle = Create(dos, "T.TXT");
  EXPECT_EQ(dos.SetFileDateTime(handle, date, time).error, 0);
  EXPECT_EQ(dos.CloseOutput(handle, "T.TXT", true).error, 0);
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(L"T.TXT", GetFileExInfoStandard, &data));
  SYSTEMTIME universal;
  FileTimeToSystemTime(&data.ftLastWriteTime, &universal);
  EXPECT_EQ(universal.wYear, 2025);
  EXPECT_EQ(universal.wHour, 12);
  EXPECT_EQ(universal.wSecond, 20);
}

// The command line as wide characters: each argument in code page 437; a folder that code page 437
// cannot write is refused, a switch is not; --help is /?, --version answers on its own; an argument
// that does not fit the tail is never dropped.
TEST(WindowsCommandLine, ArgumentsBecomeTheCommandTailInCodePage437) {
  struct Case {
    std::vector<std::wstring> arguments;
    ArgumentsRead read;
    std::string tail;
  };
  const std::wstring longest(kHostCommandTailRoom, L'D');
  const Case cases[] = {
      {{L"out", L"/W"}, ArgumentsRead::kTail, "out /W"},
      {{L"C:\\T\u00C9MP\\"}, ArgumentsRead::kTail, "C:\\T\x90MP\\"},
      {{L"\u041F\u0430\u043F\u043A\u0430"}, ArgumentsRead::kUnwritable, ""},
      {{L"/\u041F", L"out"}, ArgumentsRead::kTail, "/_ out"},  // not the switch /?
      {{}, ArgumentsRead::kTail, ""},
      {{L"out", L"--help"}, ArgumentsRead::kTail, "out /?"},
      {{L"out", L"--version", L"--help"}, ArgumentsRead::kVersion, ""},
      {{L"/?", L"--version"}, ArgumentsRead::kTail, "/? --version"},
      {{longest}, ArgumentsRead::kTail, std::string(kHostCommandTailRoom, 'D')},
      {{L"/W", longest.substr(2)}, ArgumentsRead::kTooLong, ""},
  };
  for (const Case& c : cases) {
    std::vector<wchar_t*> argv = {const_cast<wchar_t*>(L"SETUP.EXE")};
    for (const std::wstring& argument : c.arguments) argv.push_back(const_cast<wchar_t*>(argument.c_str()));
    static char tail[kHostCommandTailRoom + 1];
    EXPECT_EQ(CommandTailFromArguments(static_cast<int>(argv.size()), argv.data(), tail, sizeof tail), c.read)
        << c.tail.size();
    if (c.read == ArgumentsRead::kTail) {
      EXPECT_EQ(std::string(tail), c.tail);
    }
  }
}

// Started from Explorer, the program has a console window to itself, which closes when it ends; from
// cmd.exe or PowerShell the console is theirs too, and redirected, nobody reads the window.
TEST(WindowsConsoleWindow, OnlyAWindowMadeForTheProgramAloneWaitsForAKey) {
  struct Case {
    DWORD processes;
    bool window;
    bool input;
    bool output;
    bool waits;
  };
  const Case cases[] = {
      {1, true, true, true, true},     // started from Explorer
      {2, true, true, true, false},    // started from a shell's console
      {3, true, true, true, false},    // a shell started from another one
      {1, false, true, true, false},   // a console without a window: nobody can press a key
      {1, true, false, true, false},   // input redirected
      {1, true, true, false, false},   // output redirected
      {0, true, true, true, false},    // no console at all (GetConsoleProcessList failed)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitsBeforeTheWindowCloses(c.processes, c.window, c.input, c.output), c.waits)
        << c.processes << " " << c.window << " " << c.input << " " << c.output;
  }
}

}  // namespace
}  // namespace sfx
