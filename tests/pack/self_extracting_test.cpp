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
  EXPECT_TRUE(located.selfExtracting);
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
  EXPECT_FALSE(located.selfExtracting);
  EXPECT_EQ(located.offset, 0u);
}

TEST(SelfExtracting, FindsTheArchiveWhenAMemberHoldsAnotherStub) {
  Bytes stub = FakeStub(0);
  Bytes archive = {0x1A, 0x02};
  archive.insert(archive.end(), stub.begin(), stub.end());
  Bytes file = MakeSelfExtracting(stub, "A.EXE", archive);
  EXPECT_EQ(LocateArchive(file).offset, stub.size());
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
