// The kit's file helpers: how text files split into lines, the bound on what is read, the
// kit's error numbers for failed accesses, and files written with CR LF, in place and appended.
#include "door/vantry/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "tests/unit/dropfile_fixture.h"

namespace {

using droptest::DropFileTest;
using Files = DropFileTest;

std::int16_t FaultOf(const std::function<void()>& access) {
  try {
    access();
  } catch (const door::RuntimeFault& fault) {
    return fault.error_number;
  }
  ADD_FAILURE() << "no fault";
  return 0;
}

TEST_F(Files, TextLinesEndAtCrLfOrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},  // a last line without a line end counts
      {"A\r\n\r\n\nB\n", {"A", "", "", "B"}},
      {"A\rB\r\n", {"A\rB"}},  // a stray CR stays in the line
      {"A\r\r\n", {"A\r"}},
      {"A\r\nB\r\n\x1A", {"A", "B"}},  // a DOS end-of-file mark is no line
      {"", {}},
      {"\n", {""}},
      {std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) {
    WriteFile("text", c.bytes);
    EXPECT_EQ(door::ReadTextLines(Path("text")), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST_F(Files, ReadingAHugeTextFileStopsAtItsBound) {
  const std::size_t bound = std::size_t{1} << 20;
  WriteFile("huge", std::string(bound - 2, 'x') + "\r\n" + std::string(5000, 'y') + "\r\n");
  std::vector<std::string> lines = door::ReadTextLines(Path("huge"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), bound - 2);
}

TEST_F(Files, LineAtCountsFromOneAndFaultsPastTheEnd) {
  const std::vector<std::string> lines = {"one", "two"};
  EXPECT_EQ(door::LineAt(lines, 1), "one");
  EXPECT_EQ(door::LineAt(lines, 2), "two");
  EXPECT_EQ(FaultOf([&] { door::LineAt(lines, 3); }), 62);
  EXPECT_EQ(FaultOf([&] { door::LineAt(lines, 0); }), 62);
  EXPECT_EQ(FaultOf([] { door::LineAt({}, 1); }), 62);
}

TEST_F(Files, FailedAccessesGiveTheKitsErrorNumbers) {
  std::filesystem::create_directory(Path("folder"));
  WriteFile("plain", "x");
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(Path("missing")); }), 53);
  EXPECT_EQ(FaultOf([&] { door::ReadBytes(Path("missing")); }), 53);
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(Path("nowhere/missing")); }), 76);
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(Path("plain/missing")); }), 76);
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(Path("folder")); }), 75);
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(""); }), 53);
  EXPECT_EQ(FaultOf([&] { door::WriteTextLines(Path("nowhere/new"), {"x"}); }), 76);
  EXPECT_EQ(FaultOf([&] { door::WriteBytesAt(Path("missing"), 0, {1}); }), 53);
  EXPECT_EQ(FaultOf([&] { door::AppendTextLine(Path("folder"), "x"); }), 75);
}

TEST_F(Files, PermissionDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any file";
  WriteFile("locked", "x\r\n");
  std::filesystem::permissions(Path("locked"), std::filesystem::perms::none);
  EXPECT_EQ(FaultOf([&] { door::ReadTextLines(Path("locked")); }), 70);
}

TEST_F(Files, AFullDiskIsADeviceError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(FaultOf([] { door::WriteTextLines("/dev/full", {"x"}); }), 57);
  EXPECT_EQ(FaultOf([] { door::AppendTextLine("/dev/full", "x"); }), 57);
}

TEST_F(Files, FileSizeOfFilesOnly) {
  WriteFile("five", "12345");
  std::filesystem::create_directory(Path("folder"));
  EXPECT_EQ(door::FileSize(Path("five")), 5);
  EXPECT_EQ(door::FileSize(Path("missing")), -1);
  EXPECT_EQ(door::FileSize(Path("folder")), -1);
  EXPECT_EQ(door::FileSize(""), -1);
}

TEST_F(Files, WrittenTextReplacesTheOldFileWithCrLfLines) {
  WriteFile("out", "a much longer old content\n");
  door::WriteTextLines(Path("out"), {"one", "", "three"});
  EXPECT_EQ(ReadFile("out"), "one\r\n\r\nthree\r\n");
}

TEST_F(Files, BytesWrittenInPlaceLeaveTheRest) {
  WriteFile("record", "abcdefgh");
  door::WriteBytesAt(Path("record"), 2, {'X', 'Y'});
  EXPECT_EQ(ReadFile("record"), "abXYefgh");
  door::WriteBytesAt(Path("record"), 0, {'1', '2', '3', '4', '5', '6', '7', '8', '9'});
  EXPECT_EQ(ReadFile("record"), "123456789");
  EXPECT_EQ(door::ReadBytes(Path("record")),
            (std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST_F(Files, AppendedLinesCreateTheFileAndAddToIt) {
  door::AppendTextLine(Path("log"), "first");
  door::AppendTextLine(Path("log"), "second");
  EXPECT_EQ(ReadFile("log"), "first\r\nsecond\r\n");
}

}  // namespace
