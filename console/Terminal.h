#pragma once

// What differs between systems at the console, one file for each, chosen by the
// build: Terminal_posix.cpp (a Unix terminal, iconv) and Terminal_windows.cpp (a
// Windows console, the system's code page 936). Only the console uses it.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "console/Encoding.h"

namespace console::terminal {

// GBK as characters, all or nothing: false when any of it does not convert.
bool GbkToWide(std::string_view gbk, std::wstring& wide);
// Typed UTF-8 as GBK, all or nothing.
bool Utf8ToGbk(std::string_view utf8, std::string& gbk);

// Empties the window and homes the cursor; the scrollback stays.
constexpr std::string_view CLEAR_SCREEN = "\x1B[H\x1B[2J";

// How the standard output takes the game's text.
struct Output {
  bool terminal = false;
  // Whether it takes escape sequences: a Unix terminal that TERM names as one that
  // does, a Windows console that says it does.
  bool escapes = false;
  // Whether a drawing is cleared away: where escape sequences are taken, and on
  // any Windows console, which the console clears with calls where it takes none.
  bool clears = false;
  // A Windows console that takes no escape sequences shows no colours.
  bool colorless = false;
  // What the console converts the text to before it is written; a Windows console
  // gets GBK, and converts it itself.
  Encoding encoding = Encoding::Gbk;
  // Whether the ambiguous characters are padded: everywhere but where GBK bytes go
  // out as they stand, which a GBK console shows two columns wide.
  bool padded = false;
  // Whether the game may read key by key: standard input and output are the same
  // terminal, which takes escape sequences. Never on a Windows console.
  bool keys = false;
};

// Sets the standard streams up for the game, once, and tells what the output is;
// term is TERM, which names what a Unix terminal takes.
Output AttachStandard(const char* term);

// Standard input as the game reads it.
std::istream& StandardInput();

// Writes all of text to standard output; 0, or the reason of the failure (an errno
// value) when the output can take nothing more.
int WriteStandard(std::string_view text);

// Puts the program on the terminal's alternate screen, once, so that the screen it
// was started from and its scrollback stay as they were; false where the terminal
// has none. From then on the terminal gets its own screen back however the program
// ends: LeaveScreen, the end of the process, or a signal that ends it. Ctrl+Z gives
// it back until the program is continued, which shows again what it showed.
bool EnterScreen();
// Back to the screen the program was started from; nothing if it never left it.
void LeaveScreen();

// How many lines the window shows; 0 when it cannot tell.
int WindowLines();

// How wide the terminal draws each ambiguous character, as it shows when asked;
// nothing when it cannot be asked or does not answer. On Unix it is asked only when
// standard input and output are the same terminal and escapes says that it takes
// escape sequences.
std::optional<Widths> MeasureWidths(bool escapes);

// While the computer thinks: standard input's terminal stops showing what is typed.
// False, and nothing changes, when standard input is no terminal.
bool HoldTyping();
// Drops what was typed since HoldTyping and shows typing again.
void ReleaseTyping();

// Key by key: no echo and no line editing (the signal keys stay), with mouse
// clicks reported as SGR sequences when mouse is set. KeysOff puts the terminal back
// as it was; so does every way out (the end of the program, a signal that ends it,
// Ctrl+Z until the program is continued, which sets the modes again).
void KeysOn(bool mouse);
void KeysOff();

// Hands underflows of standard input to source while it is set: it appends what is
// to be read next and returns false at the end of the input. nullptr: lines as the
// terminal gives them, with mouse reports taken out.
void UseSource(bool (*source)(std::string& bytes));

// Puts bytes back in front of what standard input has not given yet.
void Unread(const std::string& bytes);

enum class Awoken { Bytes, Quiet, Resized, Ended };
// Waits up to timeoutMs (no limit when negative) and appends what standard input
// has: Quiet when nothing came in time, Resized when the window changed its size
// (nothing is read then), Ended at the end of the input.
Awoken ReadBytes(std::string& bytes, int timeoutMs);

// How many columns the window shows; 0 when it cannot tell.
int WindowColumns();

}  // namespace console::terminal
