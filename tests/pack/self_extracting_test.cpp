#include "pack/self_extracting.h"

#include <gtest/gtest.h>

#include "pack/pack_error.h"
#include "pack/stub_image.h"
#include "support/byte_images.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

// A stand-in stub: some code bytes, the tag with its fields, more bytes.
Bytes FakeStub(uint32_t stampedOffset) {
  Bytes stub(7 + kStubFieldsSize + 3, 9);
  std::copy(kStubFieldsTag.begin(), kStubFieldsTag.end(), stub.begin() + 7);
  SetStubFields(stub, 7, stampedOffset, "");
  return stub;
}

TEST(SelfExtracting, FillsTheFieldsAndPutsTheArchiveRightBehindTheStub) {
  Bytes stub = FakeStub(0);
  Bytes archive = {0x1A, 0x00, 0xFE, 0x00};
  Bytes file = MakeSelfExtracting(stub, "SETUP.EXE", archive);
  ASSERT_EQ(file.size(), stub.size() + archive.size());
  EXPECT_EQ(ReadArchiveOffset(file, 7), stub.size());
  EXPECT_EQ(ReadSelfName(file, 7), "SETUP.EXE");
  EXPECT_EQ(Bytes(file.begin() + static_cast<long>(stub.size()), file.end()), archive);
  // Only the fields change in the stub's copy.
  Bytes stubPart(file.begin(), file.begin() + static_cast<long>(stub.size()));
  SetStubFields(stubPart, 7, 0, "");
  EXPECT_EQ(stubPart, stub);

  LocatedArchive located = LocateArchive(file);
  EXPECT_EQ(located.kind, ArchiveKind::kTagged);
  EXPECT_EQ(located.offset, stub.size());
}

TEST(SelfExtracting, AcceptsABareStubStampedWithItsOwnSizeAndRefusesOthers) {
  Bytes stamped = FakeStub(0);
  stamped = FakeStub(static_cast<uint32_t>(stamped.size()));
  EXPECT_NO_THROW(CheckStub(stamped));
  EXPECT_THROW(CheckStub(FakeStub(3)), PackError);  // already carries an archive
  Bytes twoTags = FakeStub(0);
  twoTags.insert(twoTags.end(), kStubFieldsTag.begin(), kStubFieldsTag.end());
  EXPECT_THROW(CheckStub(twoTags), PackError);
  EXPECT_THROW(CheckStub(Bytes{1, 2, 3}), PackError);
}

TEST(SelfExtracting, LocatesAPlainArchiveAtItsStart) {
  LocatedArchive located = LocateArchive(Bytes{0x1A, 0x00});
  EXPECT_EQ(located.kind, ArchiveKind::kPlain);
  EXPECT_EQ(located.offset, 0u);
}

TEST(SelfExtracting, FindsTheArchiveWhenAMemberHoldsAnotherStub) {
  Bytes stub = FakeStub(0);
  Bytes archive = {0x1A, 0x02};
  archive.insert(archive.end(), stub.begin(), stub.end());
  Bytes file = MakeSelfExtracting(stub, "A.EXE", archive);
  EXPECT_EQ(LocateArchive(file).offset, stub.size());
}

// A DOS program padded with bytes that hold no member marker.
Bytes DosProgram(uint16_t pages, uint16_t lastPageBytes, size_t imageSize) {
  return test::DosProgram(pages, lastPageBytes, imageSize, 0x90);
}

// A stored member "hi" named A and the end marker.
const Bytes kArchive = {0x1A, 0x02, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                        0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 2, 0, 0, 0, 'h', 'i', 0x1A, 0x00};

Bytes Behind(Bytes front, const Bytes& archive) {
  front.insert(front.end(), archive.begin(), archive.end());
  return front;
}

TEST(SelfExtracting, LocatesTheArchiveAtTheEndOfADosProgramsImage) {
  struct Case {
    uint16_t pages, lastPageBytes;
    size_t imageSize;
  };
  // A full last page (0), a part of one, and a program whose header would leave room after it.
  for (const Case& c : {Case{2, 0, 1024}, Case{2, 300, 812}, Case{1, 100, 100}}) {
    LocatedArchive located = LocateArchive(Behind(DosProgram(c.pages, c.lastPageBytes, c.imageSize),
                                                  kArchive));
    EXPECT_EQ(located.kind, ArchiveKind::kDosExecutable) << c.imageSize;
    EXPECT_EQ(located.offset, c.imageSize);
  }
  // An empty archive is only its end marker.
  EXPECT_EQ(LocateArchive(Behind(DosProgram(1, 64, 64), {0x1A, 0x00, 0xFE, 0x00})).offset, 64u);
}

TEST(SelfExtracting, FallsBackToTheFirstMemberHeaderThatFitsTheFile) {
  // The header claims a longer image than there is, so the members are searched for; a marker
  // byte with a header whose packed data would run past the end is passed over.
  Bytes front = DosProgram(4, 0, 100);
  front[50] = 0x1A;
  LocatedArchive located = LocateArchive(Behind(front, kArchive));
  EXPECT_EQ(located.kind, ArchiveKind::kFoundByHeader);
  EXPECT_EQ(located.offset, 100u);

  Bytes packedTooLong = kArchive;
  packedTooLong[16] = 0x10;  // 4098 bytes of packed data, more than the file holds
  packedTooLong.resize(31);
  Bytes text(40, 'x');
  EXPECT_THROW(LocateArchive(Behind(text, packedTooLong)), PackError);
  EXPECT_EQ(LocateArchive(Behind(Behind(text, packedTooLong), kArchive)).offset, 71u);
}

// Text with one header-like stretch at offset 40: a marker, a header of the given method and name
// whose packed data are "hi", then what follows.
Bytes ScannedCandidate(uint8_t method, const Bytes& name, const Bytes& behind) {
  Bytes file(40, 'x');
  Bytes header = {0x1A, method};
  Bytes nameField = name;
  nameField.resize(13, 0);
  header.insert(header.end(), nameField.begin(), nameField.end());
  // packed size 2, date, time, CRC, expanded size 2, the packed data
  header = Behind(header, {2, 0, 0, 0, 0x21, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'});
  return Behind(Behind(file, header), behind);
}

TEST(SelfExtracting, CountsAScannedHeaderOnlyWithAPlausibleMethodNameAndFollower) {
  const Bytes name = {'A', '.', 'T', 'X', 'T'};
  const Bytes next = {0x1A, 0x09, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // valid, even though its data run past the end
  struct Case {
    const char* what;
    Bytes file;
    bool found;
  };
  const Case cases[] = {
      {"end of the file behind it", ScannedCandidate(2, name, {}), true},
      {"the end marker behind it", ScannedCandidate(11, name, {0x1A, 0x00, 0xFE, 0x00}), true},
      {"another valid header behind it", ScannedCandidate(3, name, next), true},
      {"a twelve-byte name", ScannedCandidate(8, Bytes(12, 'N'), {}), true},
      {"a code page 437 name", ScannedCandidate(10, {0x82, 'T', 'E'}, {}), true},
      {"method 1", ScannedCandidate(1, name, {}), false},
      {"method 5", ScannedCandidate(5, name, {0x1A, 0x00}), false},
      {"an empty name", ScannedCandidate(2, {}, {}), false},
      {"a name without its NUL", ScannedCandidate(2, Bytes(13, 'N'), {}), false},
      {"a control byte in the name", ScannedCandidate(2, {'A', 0x07}, {}), false},
      {"7Fh in the name", ScannedCandidate(2, {'A', 0x7F}, {}), false},
      {"text behind it", ScannedCandidate(2, name, {'t', 'e', 'x', 't'}), false},
      {"a lone marker behind it", ScannedCandidate(2, name, {0x1A}), false},
      {"an invalid header behind it", ScannedCandidate(2, name, Behind({0x1A, 0x0C}, Bytes(27, 0))),
       false},
  };
  for (const Case& c : cases) {
    if (c.found) {
      LocatedArchive located = LocateArchive(c.file);
      EXPECT_EQ(located.kind, ArchiveKind::kFoundByHeader) << c.what;
      EXPECT_EQ(located.offset, 40u) << c.what;
    } else {
      EXPECT_THROW(LocateArchive(c.file), PackError) << c.what;
    }
  }
  // Behind a DOS program's image a header is taken as it stands, as it is at the file's start.
  Bytes weak = ScannedCandidate(1, {}, {'t'});
  Bytes program = Behind(DosProgram(1, 100, 100), Bytes(weak.begin() + 40, weak.end()));
  EXPECT_EQ(LocateArchive(program).kind, ArchiveKind::kDosExecutable);
}

// A compiled terminfo entry: its magic 1Ah 01h, then the section sizes and the names, which read
// as a header of method 1 with the name "I" but an expanded size made of text.
Bytes TerminfoShape() {
  Bytes file = {0x1A, 0x01, 0x49, 0x00, 0x1D, 0x00, 0x1F, 0x00, 0x69, 0x01, 0x19, 0x04};
  const std::string names = "Eterm|Eterm-color|Eterm with xterm-style color support";
  file.insert(file.end(), names.begin(), names.end());
  file.resize(200, 0x01);
  return file;
}

TEST(SelfExtracting, TakesAFileThatBeginsWith1AhAsAnArchiveOnlyOnTheEvidence) {
  Bytes cut = kArchive;
  cut.resize(30);  // the member's packed data cut short
  Bytes refused = kArchive;
  refused[1] = 5;  // a method the stub refuses still makes a header
  Bytes strayComment = {0x1A, 0x00, 0xFE, 0x01, 1, 0, 2, 0, 0, 0, 'h', 'i', 0xFE, 0x00};
  struct Case {
    const char* what;
    Bytes file;
    bool plain;
  };
  const Case cases[] = {
      {"a member and the end marker", kArchive, true},
      {"a member of method 5", refused, true},
      {"a member cut short", cut, true},
      {"a header cut short behind its name", Bytes(kArchive.begin(), kArchive.begin() + 20), true},
      {"the end marker alone", {0x1A, 0x00}, true},
      {"the end marker and the end record", {0x1A, 0x00, 0xFE, 0x00}, true},
      {"a terminfo entry", TerminfoShape(), false},
      {"1Ah and text", {0x1A, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, false},
      {"the end marker and text", {0x1A, 0x00, 't', 'e', 'x', 't'}, false},
      {"the end marker and a comment for a member it lacks", strayComment, false},
      {"method 12", Behind({0x1A, 0x0C}, Bytes(kArchive.begin() + 2, kArchive.end())), false},
      {"a name that begins with a control byte", Behind({0x1A, 0x02, 0x01}, Bytes(kArchive.begin() + 3, kArchive.end())), false},
      {"text behind the first member", Behind(Bytes(kArchive.begin(), kArchive.end() - 2), {'t', 'x'}), false},
  };
  for (const Case& c : cases) {
    if (c.plain) {
      LocatedArchive located = LocateArchive(c.file);
      EXPECT_EQ(located.kind, ArchiveKind::kPlain) << c.what;
      EXPECT_EQ(located.offset, 0u) << c.what;
    } else {
      EXPECT_THROW(LocateArchive(c.file), PackError) << c.what;
    }
  }
}

TEST(SelfExtracting, RefusesFilesThatAreNeitherAndOffsetsThatPointNowhere) {
  EXPECT_THROW(LocateArchive(Bytes{}), PackError);
  EXPECT_THROW(LocateArchive(Bytes{'M', 'Z', 0, 0}), PackError);
  Bytes pastTheEnd = FakeStub(1000);
  EXPECT_THROW(LocateArchive(pastTheEnd), DamageError);
  Bytes intoTheStub = FakeStub(8);
  EXPECT_THROW(LocateArchive(intoTheStub), DamageError);
}

}  // namespace
}  // namespace sfx
