#include "pack/self_extracting.h"

#include <gtest/gtest.h>

#include "pack/pack_error.h"
#include "pack/stub_image.h"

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

// A DOS program's header saying its image is pages * 512 bytes less the unused part of the last
// page, padded to that size with bytes that hold no member marker.
Bytes DosProgram(uint16_t pages, uint16_t lastPageBytes, size_t imageSize) {
  Bytes image(imageSize, 0x90);
  image[0] = 'M';
  image[1] = 'Z';
  image[2] = static_cast<uint8_t>(lastPageBytes);
  image[3] = static_cast<uint8_t>(lastPageBytes >> 8);
  image[4] = static_cast<uint8_t>(pages);
  image[5] = static_cast<uint8_t>(pages >> 8);
  return image;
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
