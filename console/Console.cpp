#include "console/Console.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <streambuf>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace console {

namespace {

// Output in the terminal's encoding, not yet written. It only grows, and is written
// into directly, without the zero-filling of a resized string.
class Pending {
 public:
  char* Room(std::size_t bytes) {
    if (size_ + bytes > capacity_) {
      capacity_ = std::max(2 * capacity_, size_ + bytes);
      // Not value-initialised: pages that are never written are never touched.
      std::unique_ptr<char[]> bigger(new char[capacity_]);
      std::copy(data_.get(), data_.get() + size_, bigger.get());
      data_ = std::move(bigger);
    }
    return data_.get() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void Append(std::string_view text) {
    char* end = Room(text.size());
    std::copy(text.begin(), text.end(), end);
    Commit(end + text.size());
  }
  bool Empty() const { return size_ == 0; }
  std::string_view View() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct State {
  std::istream* in = &std::cin;
  std::ostream* out = &std::cout;
  Encoding encoding = Encoding::Gbk;
  bool terminal = false;
  bool ended = false;
  // The last byte printed; the output starts at the beginning of a line.
  char last = '\n';
  Pending pending;
};

// Constant-initialised, so it is ready whatever else is built before main.
State theState;


#ifndef _WIN32
// Hands every block straight to the file descriptor: the console does its own
// buffering, so a flush is exactly one write.
class FdOutBuf : public std::streambuf {
 public:
  explicit FdOutBuf(int fd) : fd_(fd) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize done = 0;
    while (done < n) {
      const ssize_t written = ::write(fd_, s + done, static_cast<std::size_t>(n - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += written;
    }
    return done;
  }
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
  }

 private:
  int fd_;
};
#endif

bool StdoutIsTerminal() {
#ifdef _WIN32
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDOUT_FILENO) == 1;
#endif
}

void MarkEnded() {
  State& s = theState;
  if (s.ended) return;
  if (s.last != '\n') s.pending.Append("\n");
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

// Every read flushes first; once the input has ended no read is tried again.
bool BeginRead() {
  Flush();
  return !theState.ended;
}

}  // namespace

void AttachStandard() {
#ifdef _WIN32
  // The console runs in code page 936, so GBK goes out as it is.
  static std::ostream& out = std::cout;
  const Encoding encoding = Encoding::Gbk;
#else
  static FdOutBuf buffer(STDOUT_FILENO);
  static std::ostream out(&buffer);
  const Encoding encoding = EncodingFromLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                               std::getenv("LANG"));
#endif
  // Left in sync with stdio: unsyncing builds new stream buffers and costs more at
  // start-up than a game's few dozen typed characters ever cost to read.
  std::cin.tie(nullptr);
  Attach(std::cin, out, encoding, StdoutIsTerminal());
}

void Attach(std::istream& in, std::ostream& out, Encoding encoding, bool terminal) {
  State& s = theState;
  s.in = &in;
  s.out = &out;
  s.encoding = encoding;
  s.terminal = terminal;
  s.ended = false;
  s.last = '\n';
  s.pending.Clear();
  // Room for a half-move's drawing and prompts, so that a game never allocates.
  s.pending.Room(8192);
}

void Print(std::string_view gbk) {
  State& s = theState;
  if (s.ended || gbk.empty()) return;
  if (s.encoding == Encoding::Gbk) s.pending.Append(gbk);
  else s.pending.Commit(WriteUtf8(gbk, s.pending.Room(Utf8Room(gbk.size()))));
  s.last = gbk.back();
}

void PrintNumber(int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Print(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void EndLine() {
  State& s = theState;
  if (s.ended) return;
  s.pending.Append("\n");
  s.last = '\n';
  if (s.terminal) Flush();
}

void Flush() {
  State& s = theState;
  if (s.pending.Empty()) return;
  const std::string_view text = s.pending.View();
  s.out->write(text.data(), static_cast<std::streamsize>(text.size()));
  s.out->flush();
  s.pending.Clear();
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
  std::istream& in = *theState.in;
  std::string typed;
  // A word cut off by the end of the input is not taken: the user never finished it.
  if (!(in >> typed) || in.eof()) {
    MarkEnded();
    return false;
  }
  gbk = ToGbk(typed, theState.encoding);
  return true;
}

void Pause() {
  Print(PAUSE_TEXT);
  ReadRawChar();
  ReadRawChar();
}

void ClearScreen() {
  State& s = theState;
  if (s.ended || !s.terminal) return;
#ifdef _WIN32
  if (s.out == &std::cout) {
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
  s.pending.Append("\x1B[H\x1B[2J\x1B[3J");
  Flush();
}

bool InputEnded() { return theState.ended; }

}  // namespace console
