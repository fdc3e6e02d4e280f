// A Unix terminal: the locale names its encoding, iconv converts, and the terminal
// itself answers how wide it draws a character.

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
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
#include <vector>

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

// The reply at the start of s, which starts with ESC.
Reply ParseReply(std::string_view s) {
  constexpr std::size_t LONGEST = 32;
  Reply reply;
  int numbers = 0;  // the numbers begun so far
  int* const number[] = {&reply.row, &reply.col};
  std::size_t i = 1;
  for (; i < s.size() && i < LONGEST; ++i) {
    const char c = s[i];
    if (i == 1) {
      if (c != '[') return reply;
    } else if (i == 2 && c == '?') {
      reply.attributes = true;
    } else if (c >= '0' && c <= '9') {
      if (numbers == 0) numbers = 1;
      if (!reply.attributes && numbers <= 2 && *number[numbers - 1] < 100000)
        *number[numbers - 1] = *number[numbers - 1] * 10 + (c - '0');
    } else if (c == ';') {
      ++numbers;
    } else {
      const bool cursor = !reply.attributes && c == 'R' && numbers == 2;
      if (cursor || (reply.attributes && c == 'c')) reply.length = i + 1;
      return reply;
    }
  }
  reply.cut = i == s.size();
  return reply;
}

// Takes the replies out of what the terminal sent and returns the rest, in order. A
// reply that has not all arrived stays in incoming.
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
  }
  incoming.erase(0, i);
  return typed;
}

// Standard input through a buffer of the console's own: what the width probe read
// that was no reply comes first, in the order it was typed, and a reply that comes
// after the probe gave up waiting is dropped here.
class InputBuffer : public std::streambuf {
 public:
  void Keep(const std::string& typed, const std::string& cut) {
    held_ = typed + std::string(gptr(), egptr());
    cut_ = cut;
    dropReplies_ = true;
    setg(held_.data(), held_.data(), held_.data() + held_.size());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    held_.clear();
    while (held_.empty()) {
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
      }
    }
    setg(held_.data(), held_.data(), held_.data() + held_.size());
    return traits_type::to_int_type(held_[0]);
  }

 private:
  std::string held_;  // read and not yet taken: the get area
  std::string cut_;   // what may be the start of a reply
  bool dropReplies_ = false;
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
  theInputBuffer.Keep(typed, incoming);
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

Output AttachStandard() {
  Output output;
  output.terminal = isatty(STDOUT_FILENO) == 1;
  output.encoding =
      EncodingFromLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  output.padded = output.encoding == Encoding::Utf8;
  return output;
}

std::istream& StandardInput() { return theInput; }

int WriteStandard(std::string_view text) {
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

bool TermApplies() { return true; }

bool ConsoleTakesEscapes() { return false; }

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

// The terminal as it was before the computer began to think, and the handlers that
// were there before ours.
termios theTypingModes;
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction theEndingActions[std::size(ENDING_SIGNALS)];

// A signal that ends the program during the search leaves the terminal showing
// typing again. The handler is reset on entry, so the signal, raised again, does
// what it would have done once this returns.
void ShowTypingAndEnd(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &theTypingModes);
  raise(signal);
}

}  // namespace

bool HoldTyping() {
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &theTypingModes) != 0) return false;
  struct sigaction restore = {};
  restore.sa_handler = ShowTypingAndEnd;
  restore.sa_flags = SA_RESETHAND;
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
  return true;
}

void ReleaseTyping() {
  const SignalsHeld held{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSANOW, &theTypingModes);
  for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i)
    sigaction(ENDING_SIGNALS[i], &theEndingActions[i], nullptr);
}

}  // namespace console::terminal
