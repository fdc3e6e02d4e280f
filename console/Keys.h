#pragma once

// Bytes from a terminal as keys, as full-screen programs read them: a character of
// the terminal's encoding, an editing key, or an escape sequence read to its end.
// Pure: the caller reads the bytes and says when time has passed.

#include <string>
#include <string_view>
#include <vector>

#include "console/Encoding.h"

namespace console {

struct Key {
  enum class Kind {
    Char,       // text: one character of the terminal's encoding
    Backspace,  // DEL (0x7F) or Ctrl+H
    KillLine,   // Ctrl+U
    KillWord,   // Ctrl+W
    EndOfFile,  // Ctrl+D
    Redraw,     // Ctrl+L
    Enter,      // CR or LF
    Mouse,      // an SGR mouse report: ESC [ < button ; x ; y M (press) or m (release)
    Other,      // any other key or sequence: arrows, function keys, focus reports
  };
  Kind kind = Kind::Other;
  std::string text;  // Char: the character's bytes
  // Mouse: the button code as sent, 1-based screen column and line, press or release.
  int button = 0;
  int x = 0;
  int y = 0;
  bool press = false;

  bool operator==(const Key& other) const {
    return kind == other.kind && text == other.text && button == other.button && x == other.x &&
           y == other.y && press == other.press;
  }
};

// Keeps what may be the start of a key until its end arrives. A sequence that
// another ESC or a byte no sequence holds cuts short is dropped, and so is an ESC
// with nothing after it once Expire is called (after 100 ms of quiet).
class KeyDecoder {
 public:
  explicit KeyDecoder(Encoding encoding) : encoding_(encoding) {}

  // The keys that the bytes complete, in order.
  std::vector<Key> Feed(std::string_view bytes);
  // Whether bytes wait for the rest of a key.
  bool Pending() const { return !held_.empty(); }
  // Drops a key that has not ended: called when no more bytes came for a while. A
  // character cut short by the quiet is dropped too.
  void Expire() { held_.clear(); }

 private:
  // How the key at the start of held_ stands: complete with its length, not yet
  // complete, or not a key (its first byte is dropped).
  enum class Status { Complete, Incomplete, Broken };
  Status Scan(Key& key, std::size_t& length) const;

  Encoding encoding_;
  std::string held_;
};

// The most bytes held for a key that has not ended: longer ones are no key that the
// game knows, and their start is dropped.
constexpr std::size_t LONGEST_SEQUENCE = 256;

// The text with every complete SGR mouse report taken out, for reads that take
// whole lines: a report that races the mouse being turned off never becomes text.
std::string WithoutMouseReports(std::string_view text);

}  // namespace console
