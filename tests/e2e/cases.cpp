// The table of end-to-end cases. Each case runs against every build; a case that needs what a
// platform lacks names it in `needs`, and platform_differences.cpp says why.
#include <string>

#include "e2e/e2e_case.h"
#include "support/archive_builder.h"
#include "support/console_text.h"

namespace sfx::e2e {

namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::Finished;
using namespace std::string_literals;

// The default date and time of a member the archive builder makes: 2025-01-01 12:00:00.
constexpr time_t kBuilderTime = 1735732800;

std::string Binary() {
  std::string binary(100000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 % 251);
  return binary;
}

std::string Text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * i % 977) + " of the sample\n";
  return text;
}

void Extracting(std::vector<E2eCase>& cases) {
  cases.push_back({
      .name = "ExpandsEveryMemberWithItsBytesAndTime",
      .members = {{"README.TXT", "read me\r\n"}, {"DATA.BIN", Binary()}},
      .arguments = {"out"},
      .before = {{"out", Folder()}},
      .console = Finished("README.TXT") + Finished("DATA.BIN"),
      .after = {{"out", Folder()}, {"out/README.TXT", File("read me\r\n")}, {"out/DATA.BIN", File(Binary())}},
      .times = {{"out/README.TXT", kSourceTime}, {"out/DATA.BIN", kSourceTime}},
  });
  for (const char* method : {"2", "3", "8", "9", "10", "11"}) {
    cases.push_back({
        .name = std::string("ExpandsMethod") + method,
        .program = std::string("M") + method + ".EXE",
        .members = {{"TEXT.TXT", Text()}},
        .toolOptions = {"-m", method},
        .arguments = {"/W"},
        .console = Finished("TEXT.TXT"),
        .after = {{"TEXT.TXT", File(Text())}},
    });
  }
  cases.push_back({
      .name = "ExpandsAnEmptyMember",
      .members = {{"EMPTY.TXT", ""}, {"A.TXT", "a"}},
      .console = Finished("EMPTY.TXT") + Finished("A.TXT"),
      .after = {{"EMPTY.TXT", File("")}, {"A.TXT", File("a")}},
  });
  // sfxtool gives files that have no 8.3 names DOS names, which every build can create.
  cases.push_back({
      .name = "ExpandsFilesPackedUnderNamesMadeForDos",
      .members = {{"readme-first.txt", "x"}, {"Setup Notes.text", "y"}},
      .console = Finished("README-F.TXT") + Finished("SETUP_NO.TEX"),
      .after = {{"README-F.TXT", File("x")}, {"SETUP_NO.TEX", File("y")}},
  });
  cases.push_back({
      .name = "ShowsTheCommentsAtTheirPlaces",
      .members = {{"A.TXT", "a"}, {"B.TXT", "b"}},
      .toolOptions = {"--comment", "Caf\u00e9 \u2591\nSecond line", "--member-comment", "b.txt=About B"},
      // UTF-8 text is stored in code page 437 with CR LF line ends.
      .console = "Caf\x82 \xB0\r\nSecond line\r\n" + Finished("A.TXT") + "About B\r\n" + Finished("B.TXT"),
      .after = {{"A.TXT", File("a")}, {"B.TXT", File("b")}},
  });
  cases.push_back({
      .name = "AMissingOutputDirectoryFailsEachMember",
      .members = {{"A.TXT", "a"}},
      .arguments = {"C:\\NOWHERE\\", "/w"},
      .console = "Could not open C:\\NOWHERE\\A.TXT\r\n",
      .exitStatus = 1,
      .needs = {Difference::kNoFolderMade},
  });
}

// The output folder's name and the member's path must fit the room the build keeps for them: DOS's
// 80 bytes, a host's 4095. An argument longer than a host's command line is refused, never dropped.
void OutputPaths(std::vector<E2eCase>& cases) {
  const std::string deep = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG";
  Tree folders;
  std::string host;
  for (char letter = 'A'; letter <= 'G'; ++letter) {
    host += (host.empty() ? "" : "/") + std::string(8, letter);
    folders[host] = Folder();
  }
  Tree deepAfter = folders;
  deepAfter[host + "/A.TXT"] = File("a");
  cases.push_back({
      .name = "ExpandsIntoAFolderSevenDeepGivenInDosForm",
      .members = {{"A.TXT", "a"}},
      .arguments = {deep + "\\"},
      .before = folders,
      .console = Finished("A.TXT"),
      .after = deepAfter,
      .needs = {Difference::kDosFormFolders},
  });
  struct LimitCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string console;
    Difference needs;
  };
  const std::string tooLong = "Output directory name too long\r\n";
  const std::string skipped = "Output path too long, skipped: A.TXT\r\nOutput path too long, skipped: B.TXT\r\n";
  auto folder = [](size_t length) { return std::string(length, 'D'); };
  // With /W before the name where it fits: a run that dropped the name would replace the files here.
  const LimitCase limits[] = {
      {"RefusesAnOutputFolderNameTooLongForDosBeforeReadingAnything", {"/W", folder(79)}, tooLong,
       Difference::kDosPathLimits},
      {"SkipsEachMemberWhoseOutputPathIsTooLongForDos", {"/W", folder(78)}, skipped, Difference::kDosPathLimits},
      {"RefusesAnArgumentLongerThanAHostCommandLine", {"/W", folder(4093)}, tooLong, Difference::kHostPathLimits},
      // 4095 bytes are the whole command line; with the backslash the folder's name needs 4096.
      {"RefusesAnOutputFolderNameTooLongForAHostPath", {folder(4095)}, tooLong, Difference::kHostPathLimits},
      {"SkipsEachMemberWhoseOutputPathIsTooLongForAHostPath", {"/W", folder(4092)}, skipped,
       Difference::kHostPathLimits},
  };
  for (const LimitCase& c : limits) {
    cases.push_back({
        .name = c.name,
        .members = {{"A.TXT", "a"}, {"B.TXT", "b"}},
        .arguments = c.arguments,
        .before = {{"A.TXT", File("old")}},
        .console = c.console,
        .after = {{"A.TXT", File("old")}},
        .exitStatus = 1,
        .needs = {c.needs},
    });
  }
  const std::string longName(224, 'l');
  cases.push_back({
      .name = "ExpandsIntoAFolderOfA224ByteName",
      .members = {{"A.TXT", "new"}},
      .arguments = {"/W", longName},
      .before = {{"A.TXT", File("old")}, {longName, Folder()}},
      .console = Finished("A.TXT"),
      .after = {{"A.TXT", File("old")}, {longName, Folder()}, {longName + "/A.TXT", File("new")}},
      .needs = {Difference::kHostPathLimits},
  });
}

// A host path that begins with a slash is a folder, not a switch; a switch stays one, and so does a
// single component that names no folder.
void Arguments(std::vector<E2eCase>& cases) {
  struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    bool landsInOut;
    std::vector<Difference> needs;
  };
  const std::string out = std::string(kFolder) + "/out";
  const ArgumentCase arguments[] = {
      {"AnAbsoluteHostFolder", {out}, true, {Difference::kHostPaths}},
      {"AnAbsoluteHostFolderWithASlashThenW", {out + "/", "/W"}, true, {Difference::kHostPaths}},
      {"WThenAnAbsoluteHostFolder", {"/w", out}, true, {Difference::kHostPaths}},
      {"ASwitchThatNamesNoFolder", {"/nosuchdir"}, false, {Difference::kStubCommandLine}},
  };
  // The one form of a full path every system reads.
  cases.push_back({
      .name = "TakesAsOutputFolderAFullPathWithItsDrive",
      .members = {{"A.TXT", "new"}},
      .arguments = {std::string(kFolderOnItsDrive) + "\\out\\"},
      .before = {{"out", Folder()}},
      .console = Finished("A.TXT"),
      .after = {{"out", Folder()}, {"out/A.TXT", File("new")}},
      .needs = {Difference::kDosFormFolders},
  });
  // A lone slash is an empty switch: never the root of the file system, nor any folder.
  cases.push_back({
      .name = "TakesALoneSlashAsASwitch",
      .members = {{"ROOTED.TXT", "new"}},
      .arguments = {"out", "/"},
      .before = {{"out", Folder()}},
      .console = Finished("ROOTED.TXT"),
      .after = {{"out", Folder()}, {"out/ROOTED.TXT", File("new")}},
      .absent = {"\\ROOTED.TXT"},
      .needs = {Difference::kStubCommandLine},
  });
  for (const ArgumentCase& c : arguments) {
    E2eCase run = {
        .name = std::string("TakesAsOutputFolder") + c.name,
        .members = {{"A.TXT", "new"}},
        .arguments = c.arguments,
        .before = {{"out", Folder()}},
        .console = Finished("A.TXT"),
        .after = {{"out", Folder()}, {c.landsInOut ? "out/A.TXT" : "A.TXT", File("new")}},
        .needs = c.needs,
    };
    cases.push_back(run);
  }
}

// A switch that begins with /? asks for the usage, wherever it stands, and nothing is read; the host
// builds take --help and --version too.
void Usage(std::vector<E2eCase>& cases) {
  struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string console;
    std::vector<Difference> needs;
  };
  const UsageCase usages[] = {
      {"ASwitchThatBeginsWithAQuestionMark", {"out", "/?", "/W"}, test::kUsage, {Difference::kStubCommandLine}},
      {"DashDashHelp", {"--help", "out"}, test::kUsage, {Difference::kHostOptions}},
      {"DashDashVersion", {"--version"}, "sfxstub " SFX_VERSION "\r\n", {Difference::kHostOptions}},
  };
  for (const UsageCase& c : usages) {
    cases.push_back({
        .name = std::string("ShowsTheUsageFor") + c.name,
        .members = {{"A.TXT", "new"}},
        .arguments = c.arguments,
        .before = {{"out", Folder()}},
        .console = c.console,
        .after = {{"out", Folder()}},
        .needs = c.needs,
    });
  }
}

// A comment or a member larger than the buffers the system gives the program comes out whole.
void LargerThanTheBuffers(std::vector<E2eCase>& cases) {
  std::string comment;
  for (int i = 0; comment.size() < 150000; ++i) comment += "line " + std::to_string(i) + "\r\n";
  std::string large(700000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * i) % 253 ^ i / 4096);
  cases.push_back({
      .name = "ShowsACommentLongerThanTheBuffersWhole",
      .archive = ArchiveBuilder()
                     .Stored("A.TXT", Bytes("a"))
                     .EndMarker()
                     .Comment(0, comment)
                     .Comment(1, "about A")
                     .Raw({0x00, 0x01})  // a damaged record: the comments end after a warning
                     .Comment(1, "lost")
                     .bytes(),
      .console = comment + "\r\nabout A\r\nWarning!  Encountered bad archive header!\r\n" + Finished("A.TXT"),
      .after = {{"A.TXT", File("a")}},
  });
  for (const char* method : {"2", "3", "8", "9", "10", "11"}) {
    cases.push_back({
        .name = std::string("ExpandsAMemberLargerThanTheBuffersMethod") + method,
        .program = std::string("L") + method + ".EXE",
        .members = {{"LARGE.BIN", large}},
        .toolOptions = {"-m", method},
        .console = Finished("LARGE.BIN"),
        .after = {{"LARGE.BIN", File(large)}},
    });
  }
}

void Answering(std::vector<E2eCase>& cases) {
  struct Answer {
    const char* name;
    std::string keys;
    std::string content;
  };
  for (const Answer& answer : {Answer{"Yes", "y", "new"}, Answer{"No", "n", "old"},
                               Answer{"EndOfInput", "", "old"}, Answer{"OtherKeysThenYes", "xY", "new"}}) {
    std::string console = "A.TXT exists.  Overwrite it? [Y/N]:" + answer.keys + "\r\n";
    if (answer.content == "new") console += Finished("A.TXT");
    cases.push_back({
        .name = std::string("AsksBeforeReplacingAndIsAnswered") + answer.name,
        .members = {{"A.TXT", "new"}},
        .keys = answer.keys,
        .before = {{"a.txt", File("old")}},  // matched whatever its case
        .console = console,
        .after = {{"a.txt", File(answer.content)}},
    });
  }
}

void Refusing(std::vector<E2eCase>& cases) {
  cases.push_back({
      .name = "NeverReplacesItself",
      .members = {{"SETUP.EXE", "inner"}},
      .arguments = {"/W"},
      .console = "Could not open SETUP.EXE\r\n",
      .exitStatus = 1,
  });
  cases.push_back({
      .name = "NeverFollowsALinkOfAMembersName",
      .members = {{"LINKED.TXT", "data"}},
      .arguments = {"/W"},
      .before = {{"target", File("keep")}, {"LINKED.TXT", Link("target")}},
      .console = "Could not open LINKED.TXT\r\n",
      .after = {{"target", File("keep")}, {"LINKED.TXT", Link("target")}},
      .exitStatus = 1,
      .needs = {Difference::kSymbolicLinks},
  });
  struct LinkCase {
    const char* name;
    const char* target;
    std::vector<std::string> arguments;
    std::string keys;
    std::string console;
    int exitStatus;
  };
  const std::string question = "out\\A.TXT exists.  Overwrite it? [Y/N]:";
  const LinkCase links[] = {
      {"ToAFileWithW", "../target", {"out", "/W"}, "", "Could not open out\\A.TXT\r\n", 1},
      {"ToAFileAnsweredYes", "../target", {"out"}, "y", question + "y\r\nCould not open out\\A.TXT\r\n", 1},
      {"ToAFileAnsweredNo", "../target", {"out"}, "n", question + "n\r\n", 0},
      {"ToNothingWithW", "../nowhere", {"out", "/W"}, "", "Could not open out\\A.TXT\r\n", 1},
      // A link to nothing is no file, so nothing is asked; the create still refuses it.
      {"ToNothingWithoutW", "../nowhere", {"out"}, "y", "Could not open out\\A.TXT\r\n", 1},
  };
  for (const LinkCase& link : links) {
    cases.push_back({
        .name = std::string("NeverWritesThroughALink") + link.name,
        .archive = ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes(),
        .arguments = link.arguments,
        .keys = link.keys,
        .before = {{"target", File("secret")}, {"out", Folder()}, {"out/A.TXT", Link(link.target)}},
        .console = link.console,
        .after = {{"target", File("secret")}, {"out", Folder()}, {"out/A.TXT", Link(link.target)}},
        .exitStatus = link.exitStatus,
        .needs = {Difference::kSymbolicLinks},
    });
  }
  cases.push_back({
      .name = "AnOutputDirectoryThatIsALinkIsTheUsersChoice",
      .archive = ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes(),
      .arguments = {"linked"},
      .before = {{"real", Folder()}, {"linked", Link("real")}},
      .console = Finished("A.TXT"),
      .after = {{"real", Folder()}, {"real/A.TXT", File("new")}, {"linked", Link("real")}},
      .needs = {Difference::kSymbolicLinks},
  });
}

// A member that fails its CRC leaves the file it was to replace as it was, time included (the
// member's own time is another).
void DamagedReplacement(std::vector<E2eCase>& cases) {
  test::TestMember damaged;
  damaged.name = "DATA.BIN";
  damaged.packed = damaged.expanded = Bytes("new bytes");
  damaged.crcOverride = 0x1234;
  cases.push_back({
      .name = "ADamagedMemberLeavesTheFileItWasToReplace",
      .archive = ArchiveBuilder().Member(damaged).EndMarker().bytes(),
      .arguments = {"out", "/W"},
      .before = {{"out", Folder()}, {"out/DATA.BIN", File("old bytes")}},
      .console = test::Damaged("DATA.BIN"),
      .after = {{"out", Folder()}, {"out/DATA.BIN", File("old bytes")}},
      .times = {{"out/DATA.BIN", kSourceTime}},
      .exitStatus = 1,
      .needs = {Difference::kReplaceBeside},
  });
}

// A packed size of 7FFFFFFFh passes the header test: the first pass must step 2 GB on, past the end
// of the file, not stay in the packed data, where these bytes read as an end marker followed by a
// damaged record.
void HugePackedSize(std::vector<E2eCase>& cases) {
  test::TestMember huge;
  huge.name = "HUGE.BIN";
  huge.packed = {0x1A, 0x00, 'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c', 'o', 'r', 'd'};
  huge.expanded = huge.packed;
  std::vector<uint8_t> header = test::MemberHeaderBytes(huge);
  for (int i = 0; i < 4; ++i) header[15 + i] = i < 3 ? 0xFF : 0x7F;
  cases.push_back({
      .name = "APackedSizeNear2GbStepsPastTheEndOfTheFile",
      .archive = ArchiveBuilder().Stored("A.TXT", Bytes("a")).Raw(header).Raw(huge.packed).bytes(),
      .arguments = {"out"},
      .before = {{"out", Folder()}},
      // The second member is whole at its start; the walk then finds no end marker 2 GB on.
      .console = Finished("A.TXT") + Finished("HUGE.BIN") + "Warning!  Encountered bad archive header!\r\n",
      .after = {{"out", Folder()}, {"out/A.TXT", File("a")}, {"out/HUGE.BIN", File("\x1A\0not a record"s)}},
      .exitStatus = 1,
  });
}

// Bytes that are no header between two members are skipped with a warning, and the run fails: the
// members inside them are lost. A member of a method the program does not know is refused, and the
// walk goes on after both.
void DamagedArchive(std::vector<E2eCase>& cases) {
  test::TestMember unknown;
  unknown.method = 5;
  unknown.name = "C.TXT";
  unknown.packed = unknown.expanded = Bytes("c");
  cases.push_back({
      .name = "SkipsBytesThatAreNoHeaderAndRefusesAnUnknownMethod",
      .archive = ArchiveBuilder()
                     .Stored("A.TXT", Bytes("a"))
                     .Raw(Bytes("no header here"))
                     .Stored("B.TXT", Bytes("b"))
                     .Member(unknown)
                     .Stored("D.TXT", Bytes("d"))
                     .EndMarker()
                     .bytes(),
      .console = Finished("A.TXT") + "Warning!  Encountered bad archive header!\r\nSkipped 14 bytes.\r\n" +
                 Finished("B.TXT") + "compression type 5 not supported.\r\n" + Finished("D.TXT"),
      .after = {{"A.TXT", File("a")}, {"B.TXT", File("b")}, {"D.TXT", File("d")}},
      .exitStatus = 1,
  });
  // A download that stopped 6 bytes into the archive: no member can be read, and that is a failure.
  std::vector<uint8_t> cutShort = ArchiveBuilder().Stored("A.TXT", Bytes("a")).EndMarker().bytes();
  cutShort.resize(6);
  cases.push_back({
      .name = "AFileCutShortInsideTheFirstHeaderFails",
      .archive = cutShort,
      .console = "Warning!  Encountered bad archive header!\r\n",
      .exitStatus = 1,
  });
}

// A member named after a device would send its bytes to the device: it is refused without a
// question, and the walk goes on.
void DeviceNames(std::vector<E2eCase>& cases) {
  ArchiveBuilder archive;
  std::string console;
  for (const char* device : {"CON", "aux.txt", "Com1.dat", "NUL", "CLOCK$", "LPT9.X"}) {
    archive.Stored(device, Bytes("lost"));
    console += "Could not open out\\" + std::string(device) + "\r\n";
  }
  cases.push_back({
      .name = "RefusesMembersNamedAfterDevices",
      .archive = archive.Stored("A.TXT", Bytes("a")).EndMarker().bytes(),
      .arguments = {"out"},
      .before = {{"out", Folder()}},
      .console = console + Finished("A.TXT"),
      .after = {{"out", Folder()}, {"out/A.TXT", File("a")}},
      .exitStatus = 1,
      .needs = {Difference::kDeviceNames},
  });
}

// No stored name reaches outside the output directory, and none sends control bytes to the console.
void HostileNames(std::vector<E2eCase>& cases) {
  struct NameCase {
    const char* name;
    std::string stored;
    std::string notices;  // the console lines before the member's own
    std::string shown;    // the name the member is expanded under, as the console shows it
    std::string file;     // under out/, "" when the member is skipped
    std::vector<Difference> needs;
  };
  const std::string reduced = "Name with a directory part, reduced to ";
  const NameCase names[] = {
      {"OnlyDots", "..", "Member without a usable name, skipped.\r\n", "", ""},
      {"ParentFolder", "../X", reduced + "X\r\n", "X", "X"},
      {"ParentsInTheMiddle", "X/../../Y", reduced + "Y\r\n", "Y", "Y"},
      {"DriveLetter", "C:\\EVIL", reduced + "EVIL\r\n", "EVIL", "EVIL"},
      {"Rooted", "\\ROOT", reduced + "ROOT\r\n", "ROOT", "ROOT"},
      {"RootedHostPath", "/TMP/ABS", reduced + "ABS\r\n", "ABS", "ABS"},
      {"WithoutAnEnd", "..\\..\\ABCDEFG",  // 13 bytes, no NUL
       "Name without an end, cut to ..\\..\\ABCDEF\r\n" + reduced + "ABCDEF\r\n", "ABCDEF", "ABCDEF"},
      {"ControlBytes", "A\x1B]0;X\x07.TXT", "Name with control characters, changed to A_]0;X_.TXT\r\n",
       "A_]0;X_.TXT", "A_]0;X_.TXT", {Difference::kLongNameCharacters}},
      {"CodePage437", "\x82T\x90.TXT", "", "\x82T\x90.TXT", "\xC3\xA9T\xC3\x89.TXT", {Difference::kUnicodeNames}},
  };
  for (const NameCase& c : names) {
    test::TestMember member;
    member.name = c.stored;
    member.packed = member.expanded = Bytes("data");
    E2eCase run = {
        .name = std::string("StoredName") + c.name,
        .archive = ArchiveBuilder().Member(member).EndMarker().bytes(),
        .arguments = {"out", "/W"},
        .before = {{"out", Folder()}},
        .console = c.notices + (c.file.empty() ? "" : Finished(c.shown)),
        .after = {{"out", Folder()}},
        .absent = {"\\EVIL", "\\ROOT", "\\TMP\\ABS", "\\tmp\\ABS"},
        .exitStatus = c.file.empty() ? 1 : 0,
        .needs = c.needs,
    };
    if (!c.file.empty()) {
      run.after["out/" + c.file] = File("data");
      run.times["out/" + c.file] = kBuilderTime;
    }
    cases.push_back(run);
  }
}

// What Windows names cannot be: characters it refuses and trailing dots become '_', device names
// are refused; and drive letters that name real drives.
void WindowsNames(std::vector<E2eCase>& cases) {
  const std::string changed = "Name the system cannot hold, changed to ";
  struct NameCase {
    const char* name;
    std::string stored;
    std::string console;
    std::string file;  // under out/, "" when nothing is written
  };
  const NameCase names[] = {
      {"RefusedCharacters", "A<B>?|*.TXT", changed + "A_B____.TXT\r\n" + Finished("A_B____.TXT"), "A_B____.TXT"},
      {"TrailingDotAndSpace", "README .", changed + "README__\r\n" + Finished("README__"), "README__"},
      {"ConsoleDevice", "conout$", "Could not open out\\conout$\r\n", ""},
      {"DeviceWithExtension", "NUL.TXT", "Could not open out\\NUL.TXT\r\n", ""},
  };
  for (const NameCase& c : names) {
    test::TestMember member;
    member.name = c.stored;
    member.packed = member.expanded = Bytes("data");
    E2eCase run = {
        .name = std::string("WindowsName") + c.name,
        .archive = ArchiveBuilder().Member(member).EndMarker().bytes(),
        .arguments = {"out", "/W"},
        .before = {{"out", Folder()}},
        .console = c.console,
        .after = {{"out", Folder()}},
        .exitStatus = c.file.empty() ? 1 : 0,
        .needs = {Difference::kWindowsNames},
    };
    if (!c.file.empty()) run.after["out/" + c.file] = File("data");
    cases.push_back(run);
  }
  const Tree cyrillicFolder = {{"\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0", Folder()}};
  cases.push_back({
      .name = "AFolderNameCodePage437CannotWriteIsRefused",
      .archive = ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes(),
      .arguments = {cyrillicFolder.begin()->first},
      .before = cyrillicFolder,
      .console = "Output directory name cannot be written in code page 437\r\n",
      .after = cyrillicFolder,
      .exitStatus = 1,
      .needs = {Difference::kWideCommandLine},
  });
  cases.push_back({
      .name = "ADriveLetterNamesItsDrive",
      .archive = ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes(),
      .arguments = {"Z:"s + kFolder + "\\out"},
      .before = {{"out", Folder()}},
      .console = Finished("A.TXT"),
      .after = {{"out", Folder()}, {"out/A.TXT", File("new")}},
      .needs = {Difference::kDriveLetters},
  });
}

std::vector<E2eCase> MakeCases() {
  std::vector<E2eCase> cases;
  Extracting(cases);
  OutputPaths(cases);
  Arguments(cases);
  Usage(cases);
  LargerThanTheBuffers(cases);
  Answering(cases);
  Refusing(cases);
  DamagedReplacement(cases);
  HugePackedSize(cases);
  DamagedArchive(cases);
  DeviceNames(cases);
  HostileNames(cases);
  WindowsNames(cases);
  return cases;
}

}  // namespace

const std::vector<E2eCase>& AllCases() {
  static const std::vector<E2eCase> cases = MakeCases();
  return cases;
}

}  // namespace sfx::e2e
