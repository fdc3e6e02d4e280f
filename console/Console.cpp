#include "console/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <locale>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace console {

namespace {

struct State {
  std::istream* in = &std::cin;
  std::ostream* out = nullptr;  // nullptr: the process's standard output
  Encoding encoding = Encoding::Gbk;
  bool terminal = false;
  bool color = false;
  bool clear = false;
  bool ended = false;
  bool outputFailed = false;
  // The last byte printed; the output starts at the beginning of a line.
  char last = '\n';
  // Output not yet written, in GBK like every text of the game.
  std::string pending;
};

State theState;

// Writes all of text to standard output. A full non-blocking output is waited for
// and an interrupted write is tried again, so that no byte of the dialogue is
// dropped; false on any other failure, with errno telling why.
bool WriteStandard(std::string_view text) {
  while (!text.empty()) {
#ifdef _WIN32
    const int n = _write(1, text.data(), static_cast<unsigned>(text.size()));
#else
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable = {STDOUT_FILENO, POLLOUT, 0};
      poll(&writable, 1, -1);
      continue;
    }
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

#ifdef _WIN32
// The console's code pages before the program switched them to 936 (GBK), put back
// on every way out: the normal end, Ctrl+C, or the window being closed.
UINT theOutputCodePage = 0;
UINT theInputCodePage = 0;

void RestoreCodePages() {
  if (theOutputCodePage != 0) SetConsoleOutputCP(theOutputCodePage);
  if (theInputCodePage != 0) SetConsoleCP(theInputCodePage);
}

BOOL WINAPI OnConsoleEvent(DWORD) {
  RestoreCodePages();
  return FALSE;  // and let the system end the program as usual
}

// The program speaks GBK; a console of another code page would show it garbled.
void UseGbkConsole() {
  const UINT output = GetConsoleOutputCP();
  const UINT input = GetConsoleCP();
  if (output == 936 && input == 936) return;
  if (!SetConsoleOutputCP(936) || !SetConsoleCP(936)) {
    SetConsoleOutputCP(output);
    SetConsoleCP(input);
    return;
  }
  theOutputCodePage = output;
  theInputCodePage = input;
  std::atexit(RestoreCodePages);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
#endif

// The output can take nothing more: from here on the program winds down as at the
// end of the input, and says why once.
void FailOutput(int error) {
  State& s = theState;
  s.outputFailed = true;
  s.ended = true;
  s.pending.clear();
  std::fprintf(stderr, "kivo: cannot write to standard output: %s\n", std::strerror(error));
}

void MarkEnded() {
  State& s = theState;
  if (s.ended) return;
  if (s.last != '\n') s.pending += '\n';
  Flush();
  s.ended = true;
}

// Reads through the next line end; false when the input ends first.
bool SkipLine() {
  std::istream& in = *theState.in;
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  if (in.eof()) {
    MarkEnded();
    return false;
  }
  return true;
}

// The typed bytes of a word that are kept: more than any caller keeps of it (a name
// keeps 64 GBK bytes, and each comes from at most four typed ones).
constexpr std::size_t WORD_KEPT = 4 * 64 + 4;

// Reads one word as operator>> does, but keeps only its first WORD_KEPT bytes and
// reads the rest without keeping it; false when the input ends before a blank or a
// line end closes the word.
bool ReadWordStart(std::istream& in, std::string& typed) {
  const std::istream::sentry skipped(in);
  if (!skipped) return false;
  std::streambuf& buffer = *in.rdbuf();
  const auto& types = std::use_facet<std::ctype<char>>(in.getloc());
  for (;;) {
    const int c = buffer.sgetc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return false;
    }
    const char byte = std::char_traits<char>::to_char_type(c);
    if (types.is(std::ctype_base::space, byte)) return true;
    if (typed.size() < WORD_KEPT) typed += byte;
    buffer.sbumpc();
  }
}

// Every read flushes first; once the input has ended no read is tried again.
bool BeginRead() {
  Flush();
  return !theState.ended;
}

void Bind(std::istream& in, std::ostream* out, Encoding encoding, bool terminal) {
  theState = State{};
  theState.in = &in;
  theState.out = out;
  theState.encoding = encoding;
  theState.terminal = terminal;
  theState.clear = terminal;
}

}  // namespace

void AttachStandard() {
#ifdef _WIN32
  // A console is switched to code page 936, so GBK goes out as it is; redirected
  // output is left alone.
  if (OutputIsTerminal()) UseGbkConsole();
  const Encoding encoding = Encoding::Gbk;
#else
  const Encoding encoding =
      EncodingFromLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
#endif
  Bind(std::cin, nullptr, encoding, OutputIsTerminal());
}

void Attach(std::istream& in, std::ostream& out, Encoding encoding, bool terminal) {
  Bind(in, &out, encoding, terminal);
}

void Print(std::string_view gbk) {
  State& s = theState;
  if (s.ended || gbk.empty()) return;
  s.pending += gbk;
  s.last = gbk.back();
}

void PrintNumber(int value) { Print(std::to_string(value)); }

void EndLine() {
  State& s = theState;
  if (s.ended) return;
  s.pending += '\n';
  s.last = '\n';
  if (s.terminal) Flush();
}

void Flush() {
  State& s = theState;
  if (s.pending.empty()) return;
  // Converted as a whole, so that a flush is one conversion and one write.
  const std::string text = s.encoding == Encoding::Gbk ? s.pending : ToUtf8(s.pending);
  s.pending.clear();
  bool written;
  if (s.out != nullptr) {
    written = static_cast<bool>(
        s.out->write(text.data(), static_cast<std::streamsize>(text.size())).flush());
    if (!written) errno = EIO;
  } else {
    written = WriteStandard(text);
  }
  if (!written) FailOutput(errno);
}

bool ReadChar(char& c) {
  if (!BeginRead()) return false;
  if (*theState.in >> c) return true;
  MarkEnded();
  return false;
}

bool ReadRawChar() {
  if (!BeginRead()) return false;
  if (theState.in->get() != std::char_traits<char>::eof()) return true;
  MarkEnded();
  return false;
}

ReadStatus ReadRowCol(int& row, int& col) {
  if (!BeginRead()) return ReadStatus::Ended;
  std::istream& in = *theState.in;
  if (in >> row && in >> col) return ReadStatus::Ok;
  if (in.eof()) {
    MarkEnded();
    return ReadStatus::Ended;
  }
  return ReadStatus::NotNumber;
}

void Recover() {
  if (!BeginRead()) return;
  theState.in->clear();
  SkipLine();
}

void DropRestOfLine() {
  if (BeginRead()) SkipLine();
}

bool ReadWord(std::string& gbk) {
  if (!BeginRead()) return false;
  std::string typed;
  // A word cut off by the end of the input is not taken: the user never finished it.
  if (!ReadWordStart(*theState.in, typed)) {
    MarkEnded();
    return false;
  }
  gbk = ToGbk(typed, theState.encoding);
  return true;
}

void WaitForEnter() {
  ReadRawChar();
  ReadRawChar();
}

void Pause() {
  Print(PAUSE_TEXT);
  WaitForEnter();
}

void ClearScreen() {
  State& s = theState;
  if (s.ended || !s.clear) return;
#ifdef _WIN32
  if (s.out == nullptr) {
    Flush();
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home = {0, 0};
    DWORD written;
    FillConsoleOutputCharacterA(console, ' ', cells, home, &written);
    FillConsoleOutputAttribute(console, info.wAttributes, cells, home, &written);
    SetConsoleCursorPosition(console, home);
    return;
  }
#endif
  s.pending += "\x1B[H\x1B[2J\x1B[3J";
  Flush();
}

void UseClear(bool on) { theState.clear = on; }

bool ClearsScreen() { return theState.clear; }

bool InputEnded() { return theState.ended; }

bool OutputFailed() { return theState.outputFailed; }

bool OutputIsTerminal() {
#ifdef _WIN32
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

void UseColor(bool on) {
#ifdef _WIN32
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (on && theState.out == nullptr && GetConsoleMode(console, &mode))
    on = SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
#endif
  theState.color = on;
}

bool UsesColor() { return theState.color; }

std::string Inked(std::string_view gbk, Ink ink, Mark mark) {
  if (!theState.color || (ink == Ink::Plain && mark == Mark::None)) return std::string(gbk);
  std::string look;
  if (ink != Ink::Plain) look += ink == Ink::Red ? "1;31" : "1";
  const char* const marks[] = {"", "7", "7", "42"};
  if (mark != Mark::None) {
    if (!look.empty()) look += ';';
    look += marks[static_cast<int>(mark)];
  }
  return "\x1B[" + look + "m" + std::string(gbk) + "\x1B[0m";
}

}  // namespace console
