// The door state: the kit's one record of shared variables, alive for the whole run. The BBS's
// drop file fills the caller and line fields, the configuration file the BBS and sysop names;
// the kit keeps its time bookkeeping, its cursor and a few constant sequences here. Flags are
// -1 (true) and 0 (false) unless a field says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace door {

struct DoorState {
  std::string connect_speed;  // "LOCAL" for a call at the BBS console
  std::string locked_speed;
  std::string bbs_name;
  std::int16_t caller_alarm = 0;
  std::string caller_city;
  std::int16_t com_port = 0;       // 0-4, 0 = no port
  std::int16_t local_display = 0;  // -1: everything is mirrored on the local screen
  std::int16_t downloads_total = 0;
  std::int16_t error_corrected = 0;  // 1 when the connection is error-corrected
  std::string door_id;
  std::string expert_mode;
  std::string expiration_date;
  std::int16_t ansi_detected = 0;
  std::string home_phone;
  std::string last_call_date;  // MM-DD-YY
  std::string last_scan_date;
  std::int32_t security_level = 0;
  std::int16_t local_mode = 0;  // 1: local call, 0: remote
  std::string logon_time;       // HH:MM
  std::int16_t logon_minute = 0;
  std::int16_t colour_allowed = 0;
  std::string user_name;
  std::int16_t network_flag = 0;
  std::int16_t node_number = 0;
  std::string password;
  std::int16_t page_bell = 0;
  std::int16_t page_length = 0;
  std::int16_t pcboard_format = 0;
  std::int16_t printer_on = 0;
  std::string program_title;
  std::string input_text;
  std::string drop_file_path;
  std::int16_t sysop_is_user = 0;
  std::string sysop_first_name;
  std::string sysop_last_name;
  std::string sysop_name;
  std::int16_t pcb_time_allowed = 0;
  std::int16_t time_left = 0;
  std::int16_t now_minute = 0;
  std::int16_t inactivity_limit = 0;
  std::int16_t times_on = 0;
  std::int16_t minutes_online = 0;
  std::int16_t uploads_total = 0;
  std::string user_comment;
  std::int16_t user_record = 0;
  std::string program_version;
  std::string data_phone;
  std::string node_chat_status;
  std::string first_name;
  std::string sysop_next;  // " ", "N", "X", or empty
  std::int16_t cursor_row = 1;
  std::int16_t cursor_col = 1;
  std::int16_t chat_active = 0;
  std::int16_t keep_line = 0;
  std::string esc;
  std::int16_t time_limit = 0;
  std::string normal_colour_seq;
  std::string clear_seq;
  std::int16_t start_minute = 0;
  std::int16_t help_page_shown = 0;
  std::string crlf;
  std::int16_t time_adjust = 0;
  std::int16_t minutes_in_door = 0;
  float last_key_time = 0;
  std::string top_ten_list_name;
  std::string key_up, key_down, key_left, key_right;

  // Kept by the drop-file readers for the write-back.
  std::int16_t callinfo_format = 0;
  std::int16_t doorsys_format = 0;
  std::int16_t door32_format = 0;  // DOOR32.SYS: nothing is written back
  std::int16_t dorinfo_format = 0;
  std::int16_t userssys_format = 0;
  std::string users_file_path;
  double download_k_allowed = 0;
  double daily_k_limit = 0;
  double daily_k_total = 0;
  std::string protocol;
  std::int16_t files_today = 0;
  std::string com_port_text;
  std::string graphics_text;
  std::string network_text;
  std::string last_name;
  std::int16_t elapsed_today = 0;
  std::array<std::uint8_t, 128> pcboard_sys_record{};
  std::array<std::uint8_t, 400> users_file_record{};
  std::array<std::uint8_t, 258> users_sys_record{};
  // Lines of the text drop files that the door does not interpret, by line number (1-based),
  // as the write-back gives them: trimmed where the format's lines are read trimmed, and a
  // line held as a number as that number's text.
  std::array<std::string, 53> kept_lines{};
  // The lines of a text drop file past its format's last (a BBS may write more), exactly as
  // read, for the write-back to put after the format's own lines.
  std::vector<std::string> extra_lines;
};

// The one door state of the program.
extern DoorState state;

}  // namespace door
