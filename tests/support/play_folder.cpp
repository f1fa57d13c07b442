// The temporary play folder and the drop and configuration files written into it.
#include "support/play_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace support {

std::string DoorSysText(const DoorSys& d) {
  auto n = [](auto value) { return std::to_string(value); };
  // clang-format off
  const std::vector<std::string> lines = {
      d.com_port, d.connect_speed, n(d.data_bits), n(d.node_number),                       // 1
      d.locked_speed, d.local_display, d.printer_on, d.page_bell,                          // 5
      d.caller_alarm, d.user_name, d.caller_city, d.home_phone,                            // 9
      d.data_phone, d.password, n(d.security_level), n(d.times_on),                        // 13
      d.last_call_date, n(d.seconds_left), n(d.time_limit), d.graphics,                    // 17
      n(d.page_length), d.expert_mode, d.conferences, n(d.conference_exited),              // 21
      d.expiration_date, n(d.user_record), d.protocol, n(d.uploads_total),                 // 25
      n(d.downloads_total), d.daily_k_total, d.daily_k_limit, d.birth_date,                // 29
      d.main_path, d.gen_path, d.sysop_name, d.alias,                                      // 33
      d.event_time, d.error_corrected, d.ansi_in_ng, d.network,                            // 37
      n(d.default_colour), n(d.time_credits), d.last_scan_date, d.logon_time,              // 41
      d.last_call_time, n(d.daily_files_limit), n(d.files_today), d.upload_k_total,        // 45
      d.download_k_total, d.user_comment, n(d.doors_opened), n(d.messages_left),           // 49
  };
  // clang-format on
  std::string text;
  for (const std::string& line : lines) text += line + d.line_end;
  return text;
}

namespace {

// Play folders live in memory where the machine has a tmpfs for it: the tests time how soon the
// door notices a hang-up or a signal, and on a disk busy with a build beside them the door's
// fsyncs at the end of a call took seconds. The files behave the same; only fsync is free.
// Some tests run scripts from their folder, so a tmpfs mounted noexec will not do.
std::string FolderPattern() {
  struct statvfs shm {};
  const bool in_memory = access("/dev/shm", W_OK | X_OK) == 0 && statvfs("/dev/shm", &shm) == 0 &&
                         (shm.f_flag & ST_NOEXEC) == 0;
  const char* base = in_memory ? "/dev/shm" : "/tmp";
  return std::string(base) + "/brawlton-test-XXXXXX";
}

}  // namespace

PlayFolder::PlayFolder() {
  std::string pattern = FolderPattern();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

PlayFolder::~PlayFolder() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "play folder kept for a look: " << path_.string() << "\n";
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void PlayFolder::WriteFile(std::string_view name, std::string_view contents) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + PathOf(name).string());
}

std::string PlayFolder::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool PlayFolder::Exists(std::string_view name) const {
  return std::filesystem::exists(PathOf(name));
}

void PlayFolder::WriteConfig(std::string_view drop_file, std::string_view bbs_name,
                             std::string_view sysop_first, std::string_view sysop_last) const {
  std::string text;
  for (std::string_view line : {drop_file, bbs_name, sysop_first, sysop_last}) {
    text.append(line).append("\r\n");
  }
  WriteFile(kConfigName, text);
}

void PlayFolder::WriteDoorSys(const DoorSys& door_sys, std::string_view name) const {
  WriteFile(name, DoorSysText(door_sys));
}

void PlayFolder::WriteCall(const DoorSys& door_sys) const {
  WriteConfig();
  WriteDoorSys(door_sys);
}

void PlayFolder::CopyHelpFile() const {
  std::filesystem::copy_file(std::filesystem::path(BRAWLTON_SOURCE_DIR) / "data" / "PLAYER.HLP",
                             PathOf("PLAYER.HLP"),
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace support
