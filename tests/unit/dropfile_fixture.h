// What the drop-file tests share: a temporary folder of their own (also the current directory,
// where the error log goes), the door state reset on the simulated platform, the fixtures of
// tests/fixtures/dropfiles, and files read and written as raw bytes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "door/vantry/kit.h"
#include "door/vantry/numbers.h"
#include "door/vantry/state.h"
#include "platform/sim/sim.h"
#include "text/ascii.h"

namespace droptest {

// A record file built byte by byte: text at offsets, little-endian 16-bit numbers, bytes.
struct Record {
  Record(std::size_t size, char fill) : bytes(size, fill) {}
  Record& Text(std::size_t offset, const std::string& text) {
    bytes.replace(offset, text.size(), text);
    return *this;
  }
  Record& Int16(std::size_t offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  Record& Byte(std::size_t offset, int value) {
    bytes[offset] = static_cast<char>(value);
    return *this;
  }
  std::string bytes;
};

// A PCBOARD.SYS as PCBoard writes it for a remote caller on node 3; the bytes the door does
// not read hold 0xEE so that a write-back that touches them shows.
inline Record PcboardSys() {
  Record record(128, '\xEE');
  record.Text(0, "-1").Text(2, " 0").Text(4, "-1").Text(6, " 0").Text(8, "N").Text(9, "-1");
  record.Text(11, "Y").Text(12, "U").Text(13, "38400").Text(18, "14400").Int16(23, 2);
  record.Text(25, "WADE           ").Text(40, "HUNTER2     ").Int16(52, 615).Int16(54, 12);
  record.Text(56, "10:15").Int16(61, 60).Int16(63, 5000);
  record.Text(84, "WADE BOGGS               ").Int16(109, 45).Byte(111, 3).Text(125, "1");
  return record;
}

// PCBOARD.DAT: 90 lines, the user file's path on line 29 and the network flag on line 90.
inline std::string PcboardDat(const std::string& users_file_path, std::size_t lines = 90) {
  std::string text;
  for (std::size_t number = 1; number <= lines; ++number) {
    std::string line = "line " + std::to_string(number);
    if (number == 29) line = users_file_path;
    if (number == 90) line = "-1";
    text += line + "\r\n";
  }
  return text;
}

// The caller's 400-byte record of the PCBoard user file (record 2 of the fixture).
inline Record UserRecord() {
  Record record(400, ' ');
  record.Text(0, "WADE BOGGS").Text(25, "LINUXVILLE, OR").Text(61, "503-555-0199");
  record.Text(74, "503-555-0100").Text(87, "931220").Text(98, "N").Text(99, "Z");
  record.Text(101, "931222").Byte(107, 110).Int16(108, 57).Byte(110, 24).Int16(111, 12);
  record.Int16(113, 345).Text(123, "Likes wrestling").Int16(183, 33).Text(185, "991231");
  return record;
}

// The user file: the caller between two other users.
inline std::string UsersFile() {
  return Record(400, '\x11').bytes + UserRecord().bytes + Record(400, '\x22').bytes;
}

// USERS.SYS as written by PCBoard: C strings padded with NUL bytes.
inline Record UsersSys() {
  Record record(258, '\xCC');
  record.Byte(39, 0);
  record.Text(40, std::string("Wade Boggs") + std::string(16, '\0'));
  record.Text(66, std::string("Portland, OR") + std::string(13, '\0'));
  record.Text(91, std::string("SECRET") + std::string(7, '\0'));
  record.Text(104, "503-555-0299  ").Text(118, "503-555-0200  ");
  record.Byte(140, 1).Text(141, "G").Int16(145, 120).Int16(147, 58).Byte(149, 25);
  record.Int16(150, 13).Int16(152, 346);
  record.Text(158, std::string("Plays on Tuesdays") + std::string(14, '\0'));
  record.Int16(220, 33);
  return record;
}

class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dropfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    door::ResetDoor(sim_.io(), "");
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string ReadFile(const std::string& name) const { return ReadAll(Path(name)); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Fixture(const std::string& name) {
    return ReadAll(std::string(BRAWLTON_FIXTURES) + "/dropfiles/" + name);
  }
  // The fixture copied into the folder under the name a BBS gives it.
  void CopyFixture(const std::string& fixture, const std::string& name) const {
    WriteFile(name, Fixture(fixture));
  }
  // Points the configuration at a file of the folder, upper-cased as the kit stores it.
  void UseDropFile(const std::string& name) const {
    door::state.drop_file_path = text::UpperCase(Path(name));
  }

  // Lines ended by LF or CR LF, and lines joined with CR LF after each.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  static std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  // The files of a PCBoard call in the folder, named in lower case as a Linux BBS keeps them
  // while the configuration names them in upper case.
  void WritePcboardCall(const Record& pcboard_sys = PcboardSys()) const {
    WriteFile("pcboard.sys", pcboard_sys.bytes);
    WriteFile("pcboard.dat", PcboardDat(text::UpperCase(Path("users"))));
    WriteFile("users", UsersFile());
    WriteFile("users.sys", UsersSys().bytes);
  }

  platform::sim::SimPlatform sim_;
  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace droptest
