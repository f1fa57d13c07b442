// A fresh play folder for one test call: a temporary directory under /tmp holding the door's
// configuration file, the BBS drop file and whatever the game reads and writes (the roster, the
// top-ten files, the help file, the error log). Removed at the end, unless the test failed, so
// the files of a failed call can be looked at.
//
// DoorSys describes the 52 lines of a DOOR.SYS as a BBS writes them; DoorSysText() gives the
// file's text. The defaults describe a remote telnet caller with ANSI colour and an hour to go.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

inline constexpr char kConfigName[] = "brawlton.cfg";

struct DoorSys {
  std::string com_port = "COM1:";  // line 1: "COM0:" for a local call
  std::string connect_speed = "38400";
  int data_bits = 8;
  int node_number = 1;
  std::string locked_speed = "38400";
  std::string local_display = "Y";  // line 6
  std::string printer_on = "N";
  std::string page_bell = "N";
  std::string caller_alarm = "N";
  std::string user_name = "John Smith";  // line 10
  std::string caller_city = "Anytown, USA";
  std::string home_phone = "555-555-1212";
  std::string data_phone = "555-555-1213";
  std::string password = "SECRET";
  int security_level = 30;  // line 15
  int times_on = 12;
  std::string last_call_date = "12/23/93";
  int seconds_left = 3600;
  int time_limit = 60;          // line 19, minutes
  std::string graphics = "GR";  // line 20: "GR" colour, "NG" none
  int page_length = 23;
  std::string expert_mode = "N";
  std::string conferences = "1,2,3,4,5,6,7";
  int conference_exited = 1;
  std::string expiration_date = "12/31/99";  // line 25
  int user_record = 5;
  std::string protocol = "Z";
  int uploads_total = 0;
  int downloads_total = 0;
  std::string daily_k_total = "0";  // line 30
  std::string daily_k_limit = "9999";
  std::string birth_date = "01/01/70";
  std::string main_path = "C:\\BBS\\MAIN\\";
  std::string gen_path = "C:\\BBS\\GEN\\";
  std::string sysop_name = "Sam Sysop";  // line 35
  std::string alias = "Johnny";
  std::string event_time = "00:05";
  std::string error_corrected = "Y";
  std::string ansi_in_ng = "N";
  std::string network = "Y";  // line 40
  int default_colour = 7;
  int time_credits = 0;
  std::string last_scan_date = "12/23/93";
  std::string logon_time = "10:00";  // line 44
  std::string last_call_time = "09:00";
  int daily_files_limit = 9999;
  int files_today = 0;
  std::string upload_k_total = "0";
  std::string download_k_total = "0";
  std::string user_comment = "A test caller";  // line 50
  int doors_opened = 0;
  int messages_left = 0;
  std::string line_end = "\r\n";  // "\n" for a BBS that writes LF-only files

  // A local call at the BBS console.
  static DoorSys Local() {
    DoorSys d;
    d.com_port = "COM0:";
    return d;
  }
};

std::string DoorSysText(const DoorSys& door_sys);

class PlayFolder {
 public:
  PlayFolder();
  ~PlayFolder();
  PlayFolder(const PlayFolder&) = delete;
  PlayFolder& operator=(const PlayFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path PathOf(std::string_view name) const { return path_ / name; }

  void WriteFile(std::string_view name, std::string_view contents) const;
  // The whole file; empty when it does not exist.
  std::string ReadFile(std::string_view name) const;
  bool Exists(std::string_view name) const;

  // The door's four-line configuration file "brawlton.cfg" (CR LF line ends).
  void WriteConfig(std::string_view drop_file = "DOOR.SYS",
                   std::string_view bbs_name = "The Test Board",
                   std::string_view sysop_first = "Sam",
                   std::string_view sysop_last = "Sysop") const;
  void WriteDoorSys(const DoorSys& door_sys = {}, std::string_view name = "DOOR.SYS") const;
  // Both of the above: a configuration naming DOOR.SYS, and the DOOR.SYS.
  void WriteCall(const DoorSys& door_sys = {}) const;
  // The game's help file from the source tree's data folder.
  void CopyHelpFile() const;

 private:
  std::filesystem::path path_;
};

}  // namespace support
