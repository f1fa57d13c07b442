// The caller's terminal on libvterm: the CP437 front end (glyphs, form feed, ANSI music), the
// reply to the cursor-position request, and the cell queries of the tests.
#include "support/caller_screen.h"

#include <vterm.h>

#include <algorithm>

#include "platform/console.h"
#include "text/cp437.h"

namespace support {
namespace {

constexpr char kEsc = 27;
constexpr char kShiftOut = 14;  // ends an ANSI music string
constexpr std::size_t kLongestMusic = 4096;

// ANSI colour order (black red green yellow blue magenta cyan white) to the PC's.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Controls a BBS terminal acts on; every other byte below 32, and 127, is a CP437 glyph.
bool PassedControl(unsigned char byte) {
  return byte == 0 || byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13;
}

}  // namespace

struct CallerScreen::CellInfo {
  char32_t ch = 0;
  int fg = 7;
  int bg = 0;
  bool blink = false;
};

struct CallerScreenCallbacks {
  static int Damage(VTermRect rect, void* user) {
    static_cast<CallerScreen*>(user)->Stamp(rect.start_row, rect.end_row, rect.start_col,
                                            rect.end_col);
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<CallerScreen*>(user)->bells_;
    return 1;
  }
  static void Output(const char* bytes, size_t len, void* user) {
    static_cast<CallerScreen*>(user)->reply_.append(bytes, len);
  }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks = {
    .damage = CallerScreenCallbacks::Damage,
    .moverect = nullptr,  // moved cells are reported as damage, so they count as drawn
    .movecursor = nullptr,
    .settermprop = nullptr,
    .bell = CallerScreenCallbacks::Bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

CallerScreen::CallerScreen(int rows, int cols, Input input)
    : rows_(rows), cols_(cols), input_(input), drawn_(static_cast<std::size_t>(rows * cols), 0) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, CallerScreenCallbacks::Output, this);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
  vterm_screen_reset(screen_, 1);
}

CallerScreen::~CallerScreen() { vterm_free(vt_); }

void CallerScreen::Stamp(int start_row, int end_row, int start_col, int end_col) {
  for (int r = std::max(start_row, 0); r < std::min(end_row, rows_); ++r) {
    for (int c = std::max(start_col, 0); c < std::min(end_col, cols_); ++c) {
      drawn_[static_cast<std::size_t>(r * cols_ + c)] = generation_;
    }
  }
}

void CallerScreen::Feed(std::string_view bytes) {
  if (input_ == Input::kUtf8) {
    Write(bytes);
    return;
  }
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (parse_) {
      case Parse::kText:
        TextByte(byte);
        break;
      case Parse::kEscape:
        sequence_ += c;
        if (c == '[') {
          parse_ = Parse::kCsi;
        } else {
          pending_ += sequence_;
          parse_ = Parse::kText;
        }
        break;
      case Parse::kCsi:
        if (byte >= 0x20 && byte <= 0x3F) {
          sequence_ += c;
        } else if (byte >= 0x40 && byte <= 0x7E) {
          if (c == 'M' && sequence_ == "\x1b[") {
            sequence_.clear();
            parse_ = Parse::kMusic;
          } else {
            pending_ += sequence_ + c;
            parse_ = Parse::kText;
          }
        } else {
          // Not a sequence after all: hand over what came and read the byte as text.
          pending_ += sequence_;
          parse_ = Parse::kText;
          TextByte(byte);
        }
        break;
      case Parse::kMusic:
        if (c == kShiftOut || sequence_.size() >= kLongestMusic) {
          music_.push_back(sequence_);
          sequence_.clear();
          parse_ = Parse::kText;
        } else {
          sequence_ += c;
        }
        break;
    }
  }
  std::string decoded;
  decoded.swap(pending_);
  Write(decoded);
}

void CallerScreen::TextByte(unsigned char byte) {
  if (byte == kEsc) {
    sequence_.assign(1, static_cast<char>(byte));
    parse_ = Parse::kEscape;
  } else if (byte == 12) {
    pending_ += "\x1b[2J\x1b[H";  // a form feed clears the screen and homes the cursor
  } else if (PassedControl(byte) || (byte >= 32 && byte < 127)) {
    pending_ += static_cast<char>(byte);
  } else {
    pending_ += text::Cp437ToUtf8(byte);
  }
}

void CallerScreen::Write(std::string_view bytes) {
  // libvterm keeps the code points of a run of text on its stack: a door that sends megabytes
  // between two looks (a question asked again for every byte of a flood) would overflow it in
  // one write, so the bytes go in pieces.
  constexpr std::size_t kPiece = 4096;
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, kPiece);
    vterm_input_write(vt_, piece.data(), piece.size());
    bytes.remove_prefix(piece.size());
  }
}

std::string CallerScreen::TakeReply() {
  std::string reply;
  reply.swap(reply_);
  return answers_ansi ? reply : std::string();
}

CallerScreen::CellInfo CallerScreen::Cell(int row, int col) const {
  CellInfo info;
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return info;
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  info.ch = cell.chars[0];
  info.blink = cell.attrs.blink != 0;
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    info.fg = cell.attrs.bold ? 15 : 7;
  } else if (VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx < 16) {
    const int idx = cell.fg.indexed.idx;
    info.fg = kAnsiToPc[idx % 8] + ((idx >= 8 || cell.attrs.bold) ? 8 : 0);
  } else {
    info.fg = -1;  // a colour no PC has
  }
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    info.bg = 0;
  } else if (VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx < 16) {
    info.bg = kAnsiToPc[cell.bg.indexed.idx % 8];
  } else {
    info.bg = -1;
  }
  return info;
}

std::string CallerScreen::Text(int row, int col, int len) const {
  std::string text;
  for (int c = col; c < col + len; ++c) {
    const char32_t ch = Cell(row, c).ch;
    text += static_cast<char>(ch == 0 ? ' ' : text::UnicodeToCp437(ch));
  }
  return text;
}

std::string CallerScreen::RowText(int row) const { return Text(row, 1, cols_); }

std::string CallerScreen::Dump() const {
  std::string dump;
  for (int r = 1; r <= rows_; ++r) {
    std::string line = RowText(r);
    line.erase(line.find_last_not_of(' ') + 1);
    dump += line + "\n";
  }
  return dump;
}

std::optional<Position> CallerScreen::Find(std::string_view text, std::uint64_t since) const {
  if (text.empty()) return Position{1, 1};
  for (int r = 1; r <= rows_; ++r) {
    const std::string line = RowText(r);
    for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
      const auto first = static_cast<std::size_t>((r - 1) * cols_) + at;
      const bool fresh =
          std::all_of(drawn_.begin() + static_cast<std::ptrdiff_t>(first),
                      drawn_.begin() + static_cast<std::ptrdiff_t>(first + text.size()),
                      [since](std::uint64_t mark) { return mark >= since; });
      if (fresh) return Position{r, static_cast<int>(at) + 1};
    }
  }
  return std::nullopt;
}

int CallerScreen::Foreground(int row, int col) const { return Cell(row, col).fg; }
int CallerScreen::Background(int row, int col) const { return Cell(row, col).bg; }
bool CallerScreen::Blink(int row, int col) const { return Cell(row, col).blink; }

int CallerScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int CallerScreen::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace support
