// The kit's file helpers: how text files split into lines, the bound on what is read, the
// kit's error numbers for failed accesses, and files written with CR LF, in place and appended.
#include "door/vantry/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A FIFO, a device or a folder where a file is expected is refused as an access error: nothing
// is read from it or written through it, and the door never waits in open(). Each access runs
// in a child process that must be done within a bounded wait, so a blocking open fails the test
// instead of hanging it.
TEST_F(Files, WhatIsNoPlainFileIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink("/dev/urandom", Path("random_link"));
  std::filesystem::create_symlink(Path("fifo"), Path("fifo_link"));
  const std::vector<std::string> paths = {Path("fifo"),        Path("fifo_link"), "/dev/urandom",
                                          Path("random_link"), "/dev/full",       Path("folder")};
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> accesses = {
      {"ReadTextLines", [](const std::string& path) { door::ReadTextLines(path); }},
      {"ReadBytes", [](const std::string& path) { door::ReadBytes(path); }},
      {"WriteTextLines", [](const std::string& path) { door::WriteTextLines(path, {"x"}); }},
      {"WriteBytesAt", [](const std::string& path) { door::WriteBytesAt(path, 0, {1}); }},
      {"AppendTextLine", [](const std::string& path) { door::AppendTextLine(path, "x"); }},
  };
  for (const std::string& path : paths) {
    for (const auto& [name, access] : accesses) {
      SCOPED_TRACE(std::string(name) + " on " + path);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::int16_t fault = 0;
        try {
          access(path);
        } catch (const door::RuntimeFault& error) {
          fault = error.error_number;
        }
        ::_exit(fault == 75 ? 0 : 1);
      }
      int status = -1;
      for (int waited = 0; waited < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
        ::usleep(10'000);
      }
      if (status == -1) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << "still waiting after 5 s";
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused with 75";
      }
    }
  }
  // Nothing was written through the FIFO: a reader finds it empty.
  int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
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
