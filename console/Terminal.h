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

// How the standard output takes the game's text.
struct Output {
  bool terminal = false;
  // What the console converts the text to before it is written; a Windows console
  // gets GBK, and converts it itself.
  Encoding encoding = Encoding::Gbk;
  // Whether the ambiguous characters are padded: everywhere but where GBK bytes go
  // out as they stand, which a GBK console shows two columns wide.
  bool padded = false;
};

// Sets the standard streams up for the game, once, and tells what the output is.
Output AttachStandard();

// Standard input as the game reads it.
std::istream& StandardInput();

// Writes all of text to standard output; 0, or the reason of the failure (an errno
// value) when the output can take nothing more.
int WriteStandard(std::string_view text);

// Whether TERM tells what the terminal takes; a Windows console has no TERM.
bool TermApplies();
// Whether a Windows console takes escape sequences. Where it does not, the console
// sets colours and clears with calls of its own instead.
bool ConsoleTakesEscapes();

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

}  // namespace console::terminal
