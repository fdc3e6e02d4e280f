/*
 * Runs a program on a pseudo-terminal and plays the terminal's part. ReadSome gathers the output
 * and, once the opening probe is complete in it, types the replies that a terminal of the chosen
 * width would give. ReadUntil and Wait both go through ReadSome, so the program gets its answers
 * only while the test reads, and AnswerAs has to be called before that. Keys go to the terminal
 * or, when the input is a pipe, into that pipe.
 */
#include "tests/PseudoTerminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The request for the terminal's attributes, which closes the probe.
const std::string PROBE_END = "\x1B[c";
const std::string IDEOGRAPHIC_SPACE = "\xE3\x80\x80";  // U+3000

}  // namespace

std::string ProbeIn(const std::string& output) {
  // The literal is split because "\x1B7" would be read as one longer hexadecimal escape.
  if (output.rfind("\x1B"
                   "7",
                   0) != 0)
    return "";
  const std::size_t end = output.find(PROBE_END);
  return end == std::string::npos ? "" : output.substr(0, end + PROBE_END.size());
}

PseudoTerminal::PseudoTerminal(const std::vector<std::string>& command,
                               const std::vector<std::string>& env, const std::string& workDir,
                               Answers answers, bool inputFromPipe)
    : answers_(answers), started_(Now()) {
  int toChild[2] = {-1, -1};
  if (inputFromPipe && pipe(toChild) != 0) throw std::runtime_error("pipe");
  termios modes{};
  // Supplies 8-bit characters and reads that return from one byte on; the input, output and local
  // flags are set below.
  cfmakeraw(&modes);
  // A terminal as a shell leaves it, less the echo and the CR LF, which would mix
  // with the program's own bytes.
  modes.c_iflag = ICRNL;
  // Without ONLCR, a line feed goes out as it is.
  modes.c_oflag = OPOST;
  modes.c_lflag = ISIG | ICANON | IEXTEN;
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VEOF] = 4;
  winsize size = {45, 100, 0, 0};
  pid_ = forkpty(&master_, nullptr, &modes, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    // forkpty has put the terminal on all three standard streams; only the input is replaced, so
    // the output still goes to the terminal.
    if (inputFromPipe) {
      dup2(toChild[0], STDIN_FILENO);
      close(toChild[0]);
      close(toChild[1]);
    }
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& var : env) envp.push_back(const_cast<char*>(var.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (inputFromPipe) {
    close(toChild[0]);
    pipe_ = toChild[1];
  }
}

PseudoTerminal::~PseudoTerminal() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pipe_ >= 0) close(pipe_);
  close(master_);
}

bool PseudoTerminal::ReadSome(int timeoutMs) {
  pollfd ready = {master_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  char bytes[4096];
  const ssize_t n = read(master_, bytes, sizeof bytes);
  // On Linux, reading the master fails with EIO once the program's side is closed, so the end of
  // output also gives false.
  if (n <= 0) return false;
  output_.append(bytes, static_cast<std::size_t>(n));
  if (!answered_ && !ProbeIn(output_).empty()) {
    // Set before typing, so that the probe is answered only once although output_ keeps it.
    answered_ = true;
    if (answers_ == Answers::Wide || answers_ == Answers::Narrow) {
      const std::string replies = Replies();
      // A chunk of 0 sends the replies in one piece; the pauses between smaller chunks let the
      // program receive them apart.
      const std::size_t chunk = chunk_ == 0 ? replies.size() : chunk_;
      for (std::size_t at = 0; at < replies.size(); at += chunk) {
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Type(replies.substr(at, chunk));
      }
    }
  }
  return true;
}

void PseudoTerminal::AnswerAs(const std::string& attributes, std::size_t chunk) {
  attributes_ = attributes;
  chunk_ = chunk;
}

bool PseudoTerminal::ReadUntil(const std::string& text, double timeoutSeconds) {
  const double deadline = Now() + timeoutSeconds;
  while (output_.find(text) == std::string::npos) {
    const double left = deadline - Now();
    if (left <= 0) return false;
    // The added millisecond keeps a remainder such as 0.0004 s from becoming a timeout of 0 and a
    // busy loop.
    ReadSome(static_cast<int>(left * 1000) + 1);
  }
  lastRead_ = Now() - started_;
  return true;
}

void PseudoTerminal::Type(const std::string& keys) {
  const int fd = pipe_ >= 0 ? pipe_ : master_;
  for (std::size_t done = 0; done < keys.size();) {
    const ssize_t n = write(fd, keys.data() + done, keys.size() - done);
    if (n <= 0) throw std::runtime_error("write to the terminal");
    done += static_cast<std::size_t>(n);
  }
}

void PseudoTerminal::EndInput() {
  if (pipe_ < 0) {
    // In canonical mode this byte, set as VEOF above, means end of input at the start of a line;
    // after typed text it only hands that text over.
    Type("\x04");
    return;
  }
  close(pipe_);
  pipe_ = -1;
}

void PseudoTerminal::Signal(int signal) { kill(pid_, signal); }

void PseudoTerminal::Resize(int lines, int columns) {
  const winsize size = {static_cast<unsigned short>(lines), static_cast<unsigned short>(columns), 0,
                        0};
  // The kernel tells the foreground programs of a changed size with SIGWINCH.
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PseudoTerminal::Canonical() const {
  termios modes;
  // The master shows the modes the program has set on its side.
  return tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

std::string PseudoTerminal::Replies() const {
  // The probe is the saved cursor's report, then each character written at the
  // saved place with a report after it.
  const std::string probe = ProbeIn(output_);
  std::string replies;
  std::size_t at = 0;
  for (std::size_t request; (request = probe.find("\x1B[6n", at)) != std::string::npos;) {
    const std::size_t restored = probe.rfind(
        "\x1B"
        "8",
        request);
    // A restore that lies before at belongs to an earlier request, so this one reports the cursor
    // before anything was written.
    const bool first = restored == std::string::npos || restored < at;
    const std::string c = first ? "" : probe.substr(restored + 2, request - restored - 2);
    const int columns = c.empty() ? 0 : answers_ == Answers::Wide || c == IDEOGRAPHIC_SPACE ? 2 : 1;
    replies += "\x1B[5;" + std::to_string(1 + columns) + "R";
    at = request + 4;
  }
  return replies + attributes_;
}

int PseudoTerminal::Wait(double timeoutSeconds) {
  const double deadline = Now() + timeoutSeconds;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    // The program is left running here; the destructor kills it.
    if (Now() > deadline) return -1;
    // Keeps the terminal drained, so that the program cannot block on its output while it is
    // waited for.
    ReadSome(20);
  }
  // The last output may still lie in the terminal after the program has ended.
  while (ReadSome(0)) {}
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
