// The caller's terminal, as a BBS caller's ANSI terminal would show what the door sends: the
// bytes are decoded by libvterm into a screen of cells (80x24 unless told otherwise) that tests
// read back as CP437 text, PC colour numbers, blink and the cursor position.
//
// The door sends CP437: Feed() passes escape sequences and the control bytes NUL, BEL, BS, TAB,
// LF and CR through, shows every other byte as its CP437 glyph, clears the screen on a form
// feed (12) as BBS terminals do, and takes ANSI music (ESC [ M ... 14) off the screen into
// music(). The cursor-position request ESC[6n is answered when `answers_ansi` is set; the reply
// waits in TakeReply() for the harness to send back to the door.
//
// Every cell remembers when it was last drawn, so a script can wait for text drawn after a
// moment of its own (Mark(), Find(text, since)) rather than text left from an earlier screen.
// Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace support {

struct Position {
  int row = 0;
  int col = 0;
  bool operator==(const Position&) const = default;
};

class CallerScreen {
 public:
  enum class Input {
    kCp437,  // bytes from the door's line (a remote call)
    kUtf8,   // bytes from the door's own terminal display (a local call on a pty)
  };

  explicit CallerScreen(int rows = 24, int cols = 80, Input input = Input::kCp437);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // false: a terminal without ANSI, which never answers the cursor-position request.
  bool answers_ansi = true;

  void Feed(std::string_view bytes);
  // What the terminal would send back (the reply to ESC[6n); empty unless `answers_ansi`.
  std::string TakeReply();

  // CP437 text of `len` cells from (row, col); blank cells are blanks.
  std::string Text(int row, int col, int len) const;
  // The whole row, trailing blanks kept.
  std::string RowText(int row) const;
  // All rows joined by newlines, for failure messages.
  std::string Dump() const;
  bool Contains(std::string_view text) const { return Find(text).has_value(); }
  // The first place (top to bottom, left to right) where `text` stands within one row. With
  // `since`, only text whose every cell was drawn at or after that mark counts.
  std::optional<Position> Find(std::string_view text, std::uint64_t since = 0) const;

  // PC colour numbers: foreground 0-15 (bold ANSI colours are the bright 8-15), background 0-7.
  int Foreground(int row, int col) const;
  int Background(int row, int col) const;
  bool Blink(int row, int col) const;
  int CursorRow() const;
  int CursorCol() const;

  // A moment in the drawing; cells drawn from now on carry this mark or a later one.
  std::uint64_t Mark() { return ++generation_; }
  int bells() const { return bells_; }
  // Every ANSI music string received, in order, without its ESC [ M and its closing 14.
  const std::vector<std::string>& music() const { return music_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  enum class Parse { kText, kEscape, kCsi, kMusic };
  struct CellInfo;
  CellInfo Cell(int row, int col) const;
  void TextByte(unsigned char byte);
  void Write(std::string_view bytes);
  void Stamp(int start_row, int end_row, int start_col, int end_col);

  int rows_;
  int cols_;
  Input input_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  Parse parse_ = Parse::kText;
  std::string sequence_;  // the escape sequence being read
  std::string pending_;   // decoded bytes not yet handed to libvterm
  std::string reply_;
  std::vector<std::string> music_;
  std::vector<std::uint64_t> drawn_;  // per cell: the mark it was last drawn under
  std::uint64_t generation_ = 0;
  int bells_ = 0;

  friend struct CallerScreenCallbacks;
};

}  // namespace support
