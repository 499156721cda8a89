// Members of every packing method through the whole stub: packed by sfxtool's encoders, expanded by
// the stub's loop and decoders against the fake DOS.
#include <gtest/gtest.h>

#include <random>

#include "extract/expand_member.h"
#include "pack/encoder.h"
#include "support/archive_builder.h"
#include "support/console_text.h"
#include "support/stub_run.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Finished;
using test::StubRun;

std::vector<uint8_t> Sample(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  const char* words[] = {"alpha ", "beta ", "gamma\r\n", "delta ", "\x90\x90", "epsilon "};
  while (data.size() < size) {
    switch (random() % 4) {
      case 0: data.insert(data.end(), random() % 300, static_cast<uint8_t>(random())); break;
      case 1: for (int i = random() % 50; i > 0; --i) data.push_back(static_cast<uint8_t>(random())); break;
      default: {
        const char* word = words[random() % 6];
        data.insert(data.end(), word, word + std::char_traits<char>::length(word));
      }
    }
  }
  data.resize(size);
  return data;
}

test::TestMember Packed(uint8_t method, const std::string& name, const std::vector<uint8_t>& data) {
  test::TestMember member;
  member.method = method;
  member.name = name;
  member.expanded = data;
  member.packed = MakeEncoder(method)->Encode(data);
  return member;
}

std::vector<uint8_t> PackedMethods() {
  std::vector<uint8_t> methods;
  for (uint8_t method : {2, 3, 8, 9, 10, 11}) {
    if (IsSupportedMethod(method) && MakeEncoder(method) != nullptr) methods.push_back(method);
  }
  return methods;
}

TEST(PackedMembers, EveryMethodExpandsToTheOriginalBytes) {
  for (uint8_t method : PackedMethods()) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{5000}, size_t{300000}}) {
      const std::vector<uint8_t> data = Sample(size, method * 1000u + static_cast<uint32_t>(size));
      StubRun stub(ArchiveBuilder().Member(Packed(method, "M.BIN", data)).EndMarker().bytes());
      EXPECT_EQ(stub.Run(), 0) << int{method} << " " << size;
      EXPECT_EQ(stub.dos.Console(), Finished("M.BIN")) << int{method} << " " << size;
      EXPECT_EQ(stub.dos.FileBytes("M.BIN"), data) << int{method} << " " << size;
    }
  }
}

TEST(PackedMembers, DamagedPackedDataEndsAsACrcMismatchAndLeavesNoFile) {
  for (uint8_t method : PackedMethods()) {
    if (method == 2) continue;
    const std::vector<uint8_t> data = Sample(20000, method);
    test::TestMember member = Packed(method, "M.BIN", data);
    for (size_t at = 0; at < member.packed.size(); at += member.packed.size() / 7 + 1) member.packed[at] ^= 0x5A;
    StubRun stub(ArchiveBuilder().Member(member).Member(Packed(method, "N.BIN", data)).EndMarker().bytes());
    EXPECT_EQ(stub.Run(), 1) << int{method};
    EXPECT_FALSE(stub.dos.Exists("M.BIN")) << int{method};
    EXPECT_EQ(stub.dos.FileBytes("N.BIN"), data) << int{method};
  }
}

TEST(PackedMembers, AFullDiskRemovesThePartialFileAndEndsTheWalkWithStatusSeven) {
  for (uint8_t method : PackedMethods()) {
    const std::vector<uint8_t> data = Sample(200000, method + 7u);
    StubRun stub(
        ArchiveBuilder().Member(Packed(method, "M.BIN", data)).Stored("N.TXT", test::Bytes("n")).EndMarker().bytes());
    stub.dos.LimitFileSize("M.BIN", 70000);
    EXPECT_EQ(stub.Run(), 7) << int{method};
    const std::string& console = stub.dos.Console();
    EXPECT_TRUE(console.ends_with("Disk full or write error\r\n")) << int{method} << console;
    EXPECT_EQ(stub.dos.FileNames(), std::vector<std::string>{"SFX.EXE"}) << int{method};
  }
}

TEST(PackedMembers, WithTheSmallestOutputBufferEveryWriteCarriesWhatTheRuleAllows) {
  for (uint8_t method : PackedMethods()) {
    if (method == 2) continue;
    const std::vector<uint8_t> data = Sample(100000, 77 + method);
    test::TestMember member = Packed(method, "M.BIN", data);
    std::vector<uint8_t> archive = ArchiveBuilder().Member(member).EndMarker().bytes();

    FakeDos dos;
    dos.AddFile("SFX.EXE", archive);
    RunContext run(dos, StubFields{});
    std::vector<uint8_t> work(40224), input(1024), output(1024);
    run.workArea = work.data();
    run.inputBuffer = input.data();
    run.inputBufferSize = 1024;
    run.outputBuffer = output.data();
    run.outputBufferSize = 1024;
    run.walkHandle = static_cast<DosHandle>(dos.Open("SFX.EXE", 0).value);
    dos.Read(run.walkHandle, run.header.bytes, kMemberHeaderSize);
    run.outputHandle = static_cast<DosHandle>(dos.Create("M.BIN", 0).value);
    EXPECT_EQ(ExpandMember(run), 1) << int{method};
    EXPECT_EQ(dos.FileBytes("M.BIN"), data);
    std::vector<uint16_t> writes = dos.WriteCounts("M.BIN");
    ASSERT_FALSE(writes.empty());
    writes.pop_back();  // the final write carries whatever is left
    for (uint16_t count : writes) {
      EXPECT_GE(count, 524) << int{method};
      EXPECT_LE(count, 1024) << int{method};
    }
  }
}

}  // namespace
}  // namespace sfx

namespace sfx {
namespace {

TEST(PackedMembers, Method8MaxBitsByte) {
  const std::vector<uint8_t> data = Sample(3000, 8);
  test::TestMember good = Packed(8, "GOOD.BIN", data);
  struct MaxBitsCase {
    uint8_t maxBits;
    std::string message;
  };
  for (const MaxBitsCase& c : {MaxBitsCase{14, "Packed with too many bits (14)\r\n"},
                               MaxBitsCase{255, "Packed with too many bits (255)\r\n"}}) {
    test::TestMember member = good;
    member.name = "M.BIN";
    member.packed[0] = c.maxBits;
    StubRun stub(ArchiveBuilder().Member(member).Member(good).EndMarker().bytes());
    EXPECT_EQ(stub.Run(), 1);
    EXPECT_EQ(stub.dos.Console(), test::Expanding("M.BIN", 0) + c.message + Finished("GOOD.BIN"));
    EXPECT_FALSE(stub.dos.Exists("M.BIN"));
  }
}

TEST(PackedMembers, Method8WithNoPackedDataNeverReadsTheNextHeader) {
  test::TestMember empty;
  empty.method = 8;
  empty.name = "M.BIN";
  StubRun stub(ArchiveBuilder().Member(empty).Stored("B.TXT", test::Bytes("b")).EndMarker().bytes());
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), test::Expanding("M.BIN", 0) + "CRC mismatch, file damaged.\r\n" + Finished("B.TXT"));
  EXPECT_FALSE(stub.dos.Exists("M.BIN"));
}

TEST(PackedMembers, Method3CarriesTheLastPlainByteToTheNextMember) {
  test::TestMember first;
  first.method = 3;
  first.name = "A.BIN";
  first.packed = first.expanded = {'x', 'A'};
  test::TestMember second;
  second.method = 3;
  second.name = "B.BIN";
  second.packed = {0x90, 0x05};
  second.expanded = {'A', 'A', 'A', 'A'};
  StubRun stub(ArchiveBuilder().Member(first).Stored("C.TXT", test::Bytes("c")).Member(second).EndMarker().bytes());
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.FileBytes("B.BIN"), second.expanded);
}

}  // namespace
}  // namespace sfx
