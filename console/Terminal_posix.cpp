// A Unix terminal: the locale names its encoding, iconv converts, and the terminal
// itself answers how wide it draws a character.

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <iterator>
#include <streambuf>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "console/Keys.h"
#include "console/Signals_posix.h"
#include "console/Terminal.h"

namespace console::terminal {

namespace {

// Opens a conversion; a failure is said once, and everything that conversion would
// have carried becomes '?'.
iconv_t Open(const char* to, const char* from) {
  const iconv_t cd = iconv_open(to, from);
  static bool said = false;
  if (cd == reinterpret_cast<iconv_t>(-1) && !said) {
    said = true;
    std::fprintf(stderr, "kivo: cannot convert between GBK and UTF-8: %s\n", std::strerror(errno));
  }
  return cd;
}

bool Iconv(std::string_view in, iconv_t cd, char* out, std::size_t& outLeft) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &src, &srcLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
}

// A terminal's answer to a cursor-position request (ESC [ row ; column R) or to a
// device-attributes request (ESC [ ? parameters c).
struct Reply {
  std::size_t length = 0;  // 0: the bytes are no reply
  bool cut = false;        // they may be the start of one that has not all arrived
  bool attributes = false;
  int row = 0;
  int col = 0;
};

// The longest reply taken: xterm's attributes alone take 35 bytes.
constexpr std::size_t LONGEST_REPLY = 256;

// The reply at the start of s, which starts with ESC. Any other sequence, an arrow
// key or a function key, is no reply, and stays typed input.
Reply ParseReply(std::string_view s) {
  Reply reply;
  std::size_t i = 1;
  if (i < s.size() && s[i] != '[') return reply;
  ++i;
  if (i < s.size() && s[i] == '?') {
    reply.attributes = true;
    ++i;
  }
  int* const number[] = {&reply.row, &reply.col};
  std::size_t fields = 1;
  bool digits[2] = {false, false};
  for (; i < s.size() && i < LONGEST_REPLY; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (!reply.attributes && fields <= 2) {
        int& n = *number[fields - 1];
        if (n < 100000) n = n * 10 + (c - '0');
        digits[fields - 1] = true;
      }
    } else if (c == ';') {
      ++fields;
    } else {
      const bool cursor = !reply.attributes && c == 'R' && fields == 2 && digits[0] && digits[1];
      if (cursor || (reply.attributes && c == 'c')) reply.length = i + 1;
      return reply;
    }
  }
  reply.cut = i == s.size() && i < LONGEST_REPLY;
  return reply;
}

// Takes the replies out of what the terminal sent and returns the rest, in order, up
// to and with the attributes reply, which the terminal sends last: what follows it
// is typed. A reply that has not all arrived stays in incoming.
std::string TakeReplies(std::string& incoming, std::vector<Reply>& replies) {
  std::string typed;
  std::size_t i = 0;
  while (i < incoming.size()) {
    if (incoming[i] != '\x1B') {
      typed += incoming[i++];
      continue;
    }
    const Reply reply = ParseReply(std::string_view(incoming).substr(i));
    if (reply.cut) break;
    if (reply.length == 0) {
      typed += incoming[i++];
      continue;
    }
    replies.push_back(reply);
    i += reply.length;
    if (reply.attributes) {
      typed.append(incoming, i, std::string::npos);
      i = incoming.size();
    }
  }
  incoming.erase(0, i);
  return typed;
}

constexpr std::string_view ENTER_SCREEN = "\x1B[?1049h";
constexpr std::string_view LEAVE_SCREEN = "\x1B[?1049l";

// Set while the program shows on the alternate screen; read by the signal handlers.
volatile sig_atomic_t theOnAlternate = 0;
// Set by a continue after Ctrl+Z: the screen is to be shown again.
volatile sig_atomic_t theContinued = 0;

// What the alternate screen shows: everything written since it was last cleared
// (the clearing itself left out), up to a bound past which it is not kept (whole
// is then false).
struct Shown {
  std::string text;
  bool whole = true;
};
Shown theShown;
constexpr std::size_t SHOWN_KEPT = std::size_t{1} << 20;

void Remember(std::string_view text) {
  Shown& s = theShown;
  const std::size_t cleared = text.rfind(CLEAR_SCREEN);
  if (cleared != std::string_view::npos) {
    s.text.assign(text.substr(cleared + CLEAR_SCREEN.size()));
    s.whole = true;
  } else if (s.whole && s.text.size() + text.size() <= SHOWN_KEPT) {
    s.text.append(text);
  } else {
    s.text.clear();
    s.whole = false;
  }
}

// Writes all of text as a signal handler may: errors are not looked at.
void WriteFromHandler(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

constexpr std::string_view MOUSE_ON = "\x1B[?1000h\x1B[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1B[?1006l\x1B[?1000l";

// The terminal's modes from before KeysOn, and whether keys and clicks are read now;
// read by the signal handlers.
termios theKeysModes;
volatile sig_atomic_t theKeysOn = 0;
volatile sig_atomic_t theMouseOn = 0;
volatile sig_atomic_t theResized = 0;

// Puts back what KeysOn changed, as a signal handler may.
void KeysBack() {
  if (theMouseOn != 0) WriteFromHandler(MOUSE_OFF);
  if (theKeysOn != 0) tcsetattr(STDIN_FILENO, TCSANOW, &theKeysModes);
}

extern "C" void LeaveAndEnd(int signal) {
  KeysBack();
  if (theOnAlternate != 0) WriteFromHandler(LEAVE_SCREEN);
  // The signal does what it would have done; it is blocked until this returns.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that Ctrl+Z interrupted comes back, to show the screen again.
  sigaction(signal, &action, nullptr);
}

// The terminal as it was before the computer began to think, and the handlers that
// were there before ours.
termios theTypingModes;
// Set while the computer thinks, with echo off.
volatile sig_atomic_t theTypingHeld = 0;
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction theEndingActions[std::size(ENDING_SIGNALS)];

extern "C" void LeaveAndStop(int) {
  const int saved = errno;
  const bool on = theOnAlternate != 0;
  KeysBack();
  if (on) WriteFromHandler(LEAVE_SCREEN);
  // The shell gets its terminal back as it was, echo included.
  termios quiet;
  const bool held = theTypingHeld != 0 && tcgetattr(STDIN_FILENO, &quiet) == 0;
  if (held) tcsetattr(STDIN_FILENO, TCSANOW, &theTypingModes);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &byDefault, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued.
  Handle(SIGTSTP, LeaveAndStop);
  if (held) tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  if (theKeysOn != 0) {
    termios keys = theKeysModes;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  if (on) {
    WriteFromHandler(ENTER_SCREEN);
    theContinued = 1;
  } else if (theMouseOn != 0) {
    WriteFromHandler(MOUSE_ON);
  }
  errno = saved;
}

// A signal that the program was started with ignored stays ignored.
bool Ignored(int signal) {
  struct sigaction now;
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

int WriteAll(std::string_view text);

void ShowAgain() {
  theContinued = 0;
  WriteAll(std::string(CLEAR_SCREEN) + (theShown.whole ? theShown.text : std::string()));
  if (theMouseOn != 0) WriteAll(MOUSE_ON);
}

// Waits until standard input has something to read, showing the screen again first
// when the program was continued after Ctrl+Z. The stop's signal is let in only
// during the wait itself, so that a continue just before it is never missed.
void WaitForInput() {
  sigset_t stop;
  sigset_t open;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &open);
  for (;;) {
    if (theContinued != 0) ShowAgain();
    fd_set in;
    FD_ZERO(&in);
    FD_SET(STDIN_FILENO, &in);
    if (pselect(STDIN_FILENO + 1, &in, nullptr, nullptr, nullptr, &open) >= 0 || errno != EINTR)
      break;
  }
  sigprocmask(SIG_SETMASK, &open, nullptr);
}

// Standard input through a buffer of the console's own: what the width probe read
// that was no reply comes first, in the order it was typed, and the replies that
// come after the probe gave up waiting are dropped here, up to the attributes
// reply. Once that is in, everything is the player's.
class InputBuffer : public std::streambuf {
 public:
  // What was read by other means and not taken comes first.
  void Unread(const std::string& bytes) {
    held_ = bytes + std::string(gptr(), egptr());
    setg(held_.data(), held_.data(), held_.data() + held_.size());
  }

  // Bytes read by other means, less the probe's late replies, as underflow takes them.
  void TakeLateReplies(std::string& bytes) {
    if (!dropReplies_) return;
    cut_ += bytes;
    std::vector<Reply> late;
    bytes = TakeReplies(cut_, late);
    dropReplies_ = late.empty() || !late.back().attributes;
    if (!dropReplies_) bytes += std::exchange(cut_, std::string());
  }

  void Keep(const std::string& typed, const std::string& cut, bool complete) {
    held_ = typed + std::string(gptr(), egptr());
    cut_ = cut;
    dropReplies_ = !complete;
    setg(held_.data(), held_.data(), held_.data() + held_.size());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    held_.clear();
    if (source_ != nullptr) {
      if (!source_(held_) || held_.empty()) return traits_type::eof();
      setg(held_.data(), held_.data(), held_.data() + held_.size());
      return traits_type::to_int_type(held_[0]);
    }
    while (held_.empty()) {
      WaitForInput();
      char bytes[4096];
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // What looked like the start of a reply was typed after all.
        held_.swap(cut_);
        if (held_.empty()) return traits_type::eof();
        break;
      }
      cut_.append(bytes, static_cast<std::size_t>(n));
      if (!dropReplies_) {
        held_.swap(cut_);
      } else {
        std::vector<Reply> late;
        held_ = TakeReplies(cut_, late);
        dropReplies_ = late.empty() || !late.back().attributes;
      }
      // A click that raced the mouse being turned off is no text. Only a terminal
      // sends clicks, and only a chunk with an escape in it is copied, so that a long
      // input is read in bounded memory.
      if (held_.find('\x1B') != std::string::npos && isatty(STDIN_FILENO) == 1)
        held_ = WithoutMouseReports(held_);
    }
    setg(held_.data(), held_.data(), held_.data() + held_.size());
    return traits_type::to_int_type(held_[0]);
  }

 private:
  std::string held_;  // read and not yet taken: the get area
  std::string cut_;   // what may be the start of a reply
  bool dropReplies_ = false;

 public:
  bool (*source_)(std::string&) = nullptr;
};

InputBuffer theInputBuffer;
std::istream theInput(&theInputBuffer);

// The terminal's modes, put back when the object goes.
class ModesKept {
 public:
  explicit ModesKept(const termios& modes) : modes_(modes) {}
  ~ModesKept() { tcsetattr(STDIN_FILENO, TCSANOW, &modes_); }
  ModesKept(const ModesKept&) = delete;
  ModesKept& operator=(const ModesKept&) = delete;

 private:
  termios modes_;
};

bool SameTerminal() {
  struct stat in;
  struct stat out;
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && fstat(STDIN_FILENO, &in) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

// The replies that come within about a second, up to the attributes reply, which the
// terminal sends after every cursor report. What was typed meanwhile is kept for the
// game.
std::vector<Reply> Replies(bool& complete) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  std::vector<Reply> replies;
  std::string incoming;
  std::string typed;
  complete = false;
  while (!complete) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count()) + 1) <= 0) break;
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) break;
    incoming.append(bytes, static_cast<std::size_t>(n));
    typed += TakeReplies(incoming, replies);
    complete = !replies.empty() && replies.back().attributes;
  }
  theInputBuffer.Keep(typed, incoming, complete);
  if (complete) replies.pop_back();
  return replies;
}

// The probe: from a saved cursor position, each character followed by a cursor-
// position request; then the line is erased from there, and the device attributes
// asked for. Each character is measured from the same place, so none wraps.
std::string ProbeText() {
  // Put together in GBK, of which the escape sequences are part, and converted once.
  // "\0337" saves the cursor (ESC 7), "\0338" restores it (ESC 8).
  std::string gbk = "\0337\x1B[6n";
  for (const Ambiguous& c : AMBIGUOUS) gbk.append("\0338").append(c.gbk).append("\x1B[6n");
  gbk.append("\0338").append(IDEOGRAPHIC_SPACE).append("\x1B[6n");
  return ToUtf8(gbk.append("\0338\x1B[K\x1B[c"), Widths::AllWide());
}

}  // namespace

bool GbkToWide(std::string_view gbk, std::wstring& wide) {
  static const iconv_t cd = Open("WCHAR_T", "GBK");
  wide.assign(gbk.size(), L'\0');
  std::size_t left = wide.size() * sizeof(wchar_t);
  const bool converted = Iconv(gbk, cd, reinterpret_cast<char*>(wide.data()), left);
  wide.resize(wide.size() - left / sizeof(wchar_t));
  return converted;
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) {
  static const iconv_t cd = Open("GBK", "UTF-8");
  gbk.assign(utf8.size(), '\0');
  std::size_t left = gbk.size();
  const bool converted = Iconv(utf8, cd, gbk.data(), left);
  gbk.resize(gbk.size() - left);
  return converted;
}

Output AttachStandard(const char* term) {
  Output output;
  output.terminal = isatty(STDOUT_FILENO) == 1;
  output.escapes = WantClear(output.terminal, term);
  output.clears = output.escapes;
  output.encoding =
      EncodingFromLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  output.padded = output.encoding == Encoding::Utf8;
  output.keys = output.escapes && SameTerminal();
  return output;
}

std::istream& StandardInput() { return theInput; }

namespace {

int WriteAll(std::string_view text) {
  // A full non-blocking output is waited for and an interrupted write is tried
  // again, so that no byte of the dialogue is dropped.
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable = {STDOUT_FILENO, POLLOUT, 0};
      poll(&writable, 1, -1);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int WriteStandard(std::string_view text) {
  if (theOnAlternate != 0) Remember(text);
  return WriteAll(text);
}

namespace {

// Every way out puts the terminal back: the signals that end the program, the stop.
void HandleWaysOut() {
  static bool once = false;
  if (once) return;
  once = true;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV})
    if (!Ignored(signal)) Handle(signal, LeaveAndEnd);
  if (!Ignored(SIGTSTP)) Handle(SIGTSTP, LeaveAndStop);
}

extern "C" void NoteResize(int) { theResized = 1; }

}  // namespace

bool EnterScreen() {
  if (theOnAlternate != 0) return true;
  static bool once = false;
  if (!once) {
    once = true;
    HandleWaysOut();
    std::atexit(LeaveScreen);
  }
  if (WriteAll(ENTER_SCREEN) != 0) return false;
  theOnAlternate = 1;
  return true;
}

void LeaveScreen() {
  KeysOff();
  if (theOnAlternate == 0) return;
  theOnAlternate = 0;
  WriteAll(LEAVE_SCREEN);
}

int WindowLines() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

std::optional<Widths> MeasureWidths(bool escapes) {
  if (!escapes || !SameTerminal()) return std::nullopt;
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return std::nullopt;
  std::vector<Reply> reports;
  bool complete = false;
  {
    // The signals that end or stop the program take effect only once the terminal
    // is as it was.
    const SignalsHeld held{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    // TCSANOW, not TCSAFLUSH: what the user typed ahead stays to be read.
    termios quiet = modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    const ModesKept kept(modes);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return std::nullopt;
    if (WriteStandard(ProbeText()) != 0) return std::nullopt;
    reports = Replies(complete);
  }
  // One report for the start, and one after each character; the ideographic space,
  // last, is the measure of two columns.
  if (!complete || reports.size() != AMBIGUOUS.size() + 2) return std::nullopt;
  const auto columns = [&](std::size_t k) {
    const Reply& start = reports[0];
    const Reply& after = reports[k + 1];
    return after.row == start.row ? after.col - start.col : 0;
  };
  const int wide = columns(AMBIGUOUS.size());
  Widths widths;
  for (std::size_t k = 0; k < AMBIGUOUS.size(); ++k)
    widths.wide[k] = wide == 2 && columns(k) == wide;
  return widths;
}

namespace {

// A signal that ends the program during the search leaves the terminal showing
// typing again; the handler that was there before then does what it would have
// done (leaving the alternate screen, say), once the signal is raised again.
extern "C" void ShowTypingAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &theTypingModes);
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
    if (ENDING_SIGNALS[i] == signal) sigaction(signal, &theEndingActions[i], nullptr);
  raise(signal);
}

}  // namespace

bool HoldTyping() {
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &theTypingModes) != 0) return false;
  struct sigaction restore = {};
  restore.sa_handler = ShowTypingAndEnd;
  sigemptyset(&restore.sa_mask);
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
    sigaction(ENDING_SIGNALS[i], nullptr, &theEndingActions[i]);
    // An ignored signal stays ignored.
    if (theEndingActions[i].sa_handler != SIG_IGN) sigaction(ENDING_SIGNALS[i], &restore, nullptr);
  }
  // Lines stay whole, so that what is typed can be dropped at the end.
  termios quiet = theTypingModes;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  theTypingHeld = 1;
  return true;
}

void ReleaseTyping() {
  const SignalsHeld held{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  theTypingHeld = 0;
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &theTypingModes);
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
    sigaction(ENDING_SIGNALS[i], &theEndingActions[i], nullptr);
}

void KeysOn(bool mouse) {
  static bool once = false;
  if (!once) {
    once = true;
    HandleWaysOut();
    // Restarted wherever it can be, so that no other call sees it; the wait for keys
    // (pselect) is never restarted, and draws the screen again.
    struct sigaction resize = {};
    resize.sa_handler = NoteResize;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    std::atexit(KeysOff);
  }
  const SignalsHeld held{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  if (theKeysOn == 0) {
    if (tcgetattr(STDIN_FILENO, &theKeysModes) != 0) return;
    // TCSANOW: what was typed ahead stays to be read.
    termios keys = theKeysModes;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) return;
    theKeysOn = 1;
  }
  if (mouse && theMouseOn == 0 && WriteAll(MOUSE_ON) == 0) theMouseOn = 1;
  if (!mouse && theMouseOn != 0) {
    theMouseOn = 0;
    WriteAll(MOUSE_OFF);
  }
}

void KeysOff() {
  const SignalsHeld held{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  if (theMouseOn != 0) {
    theMouseOn = 0;
    WriteAll(MOUSE_OFF);
  }
  if (theKeysOn != 0) {
    theKeysOn = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &theKeysModes);
  }
}

void UseSource(bool (*source)(std::string& bytes)) { theInputBuffer.source_ = source; }

void Unread(const std::string& bytes) { theInputBuffer.Unread(bytes); }

Awoken ReadBytes(std::string& bytes, int timeoutMs) {
  // The stop and the resize are let in only while the wait itself lasts, so that
  // neither is missed just before it.
  sigset_t wake;
  sigset_t open;
  sigemptyset(&wake);
  sigaddset(&wake, SIGTSTP);
  sigaddset(&wake, SIGWINCH);
  sigprocmask(SIG_BLOCK, &wake, &open);
  Awoken awoken = Awoken::Ended;
  for (;;) {
    if (theContinued != 0) ShowAgain();
    if (theResized != 0) {
      theResized = 0;
      awoken = Awoken::Resized;
      break;
    }
    fd_set in;
    FD_ZERO(&in);
    FD_SET(STDIN_FILENO, &in);
    timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    const int ready =
        pselect(STDIN_FILENO + 1, &in, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit, &open);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      awoken = Awoken::Quiet;
      break;
    }
    if (ready < 0) break;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      std::string got(buffer, static_cast<std::size_t>(n));
      theInputBuffer.TakeLateReplies(got);
      bytes += got;
      awoken = Awoken::Bytes;
    }
    break;
  }
  sigprocmask(SIG_SETMASK, &open, nullptr);
  return awoken;
}

int WindowColumns() {
  winsize size;
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace console::terminal
