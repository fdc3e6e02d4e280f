/*
 * Starts programs with pipes on their standard streams and collects their output, exit code and
 * peak memory under a deadline. Spawn does the forking for both ways of running: RunProgram feeds
 * the whole input and gathers the output in one poll loop, while a Child keeps its pipes open so
 * that a test can write and read in steps. InjectFault only rewrites the options, so it comes
 * after the command is set and before the start. The first Spawn also makes the test process
 * ignore SIGPIPE from then on.
 */
#include "tests/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/Files.h"

namespace {

// Starts the program with pipes on its standard input and output; its standard error
// goes to errorsFd when that is given. (A file, not a pipe: helpers that Wine leaves
// running may hold it open long after the program has ended.)
pid_t Spawn(const RunOptions& options, int& stdinFd, int& stdoutFd, int errorsFd = -1) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
  std::vector<char*> envp;
  // The pointers borrow the strings of options, and execve does not write through them.
  for (const std::string& var : options.env) envp.push_back(const_cast<char*>(var.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  // Each kind of failure before the program runs has its own exit code: 124 for the full device,
  // 125 for limits and user, 126 for the folder, 127 for the start itself. _exit leaves the
  // buffers and exit handlers copied from the test process alone.
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    if (options.output == RunOptions::Output::Closed) close(STDOUT_FILENO);
    if (options.output == RunOptions::Output::Full) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(124);
      close(full);
    }
    if (options.output == RunOptions::Output::NonBlockingPipe)
      fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    if (errorsFd >= 0) dup2(errorsFd, STDERR_FILENO);
    // An ignored SIGPIPE survives execve, and this process ignores it after its first Spawn, so
    // the default has to be restored explicitly.
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (options.fileSizeLimit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                            static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (options.uid >= 0) {
      const std::vector<gid_t> groups(options.groups.begin(), options.groups.end());
      // The order matters: once the user is given up, the process may no longer change its groups.
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(options.uid) != 0 ||
          setuid(options.uid) != 0)
        _exit(125);
    }
    // If the child kept the writing end of its own input, it would never see that input end.
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    // Done as the new user, who must therefore be able to enter the folder.
    if (chdir(options.workDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : options.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // No search in PATH takes place: the first word must be a path, and a relative one starts from
    // workDir.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(toChild[0]);
  // While this copy of the writing end is open, reading the output would never reach its end.
  close(fromChild[1]);
  // Spawn takes over errorsFd, which is why RunProgram hands it a duplicate and keeps its own file
  // open.
  if (errorsFd >= 0) close(errorsFd);
  // Writing to a program that has ended then fails with EPIPE instead of killing the tests.
  signal(SIGPIPE, SIG_IGN);
  stdinFd = toChild[1];
  stdoutFd = fromChild[0];
  if (options.output == RunOptions::Output::NoReader) {
    close(stdoutFd);
    stdoutFd = -1;
  }
  return pid;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine; this drains it.
extern "C" void __sanitizer_purge_allocator();
void ReturnFreedMemory() { __sanitizer_purge_allocator(); }
#else
void ReturnFreedMemory() { malloc_trim(0); }
#endif

RunOptions KivoIn(const std::string& workDir) {
  RunOptions options;
  options.command = {KIVO_BINARY};
  options.workDir = workDir;
  options.env = {"LC_ALL=C.UTF-8"};
  return options;
}

bool CanSwitchUser() { return geteuid() == 0; }

const std::string& KivoForAnyUser() {
  // Must stay ahead of binary, whose initialiser copies into this folder. mkdtemp creates it for
  // its owner alone, hence the wider permissions.
  static const ScratchDir folder;
  static const std::string binary = [] {
    std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    std::filesystem::copy_file(KIVO_BINARY, folder.File("kivo"));
    return folder.File("kivo");
  }();
  return binary;
}

namespace {
const char STRACE[] = "/usr/bin/strace";
}

void InjectFault(RunOptions& options, const std::string& calls, const std::string& fault, int when,
                 const std::string& path) {
  // For calls "write", fault "error=EIO" and when 2 this gives "inject=write:error=EIO:when=2".
  const std::string inject = "inject=" + calls + ":" + fault + ":when=" + std::to_string(when);
  // -f follows child processes too, and the trace goes to /dev/null so that it does not mix with
  // the program's standard error.
  std::vector<std::string> command = {STRACE, "-f", "-qq", "-o", "/dev/null", "-e", inject};
  if (!path.empty()) command.insert(command.end(), {"-P", path});
  // Ends strace's own options, so that the program's arguments are not taken for them.
  command.push_back("--");
  command.insert(command.end(), options.command.begin(), options.command.end());
  options.command = command;
  // LeakSanitizer cannot work under a tracer, and would end a sanitized build with 1.
  options.env.push_back("ASAN_OPTIONS=detect_leaks=0");
}

bool CanInjectFaults() {
  // strace needs ptrace, which a container may refuse.
  RunOptions probe;
  probe.command = {STRACE, "-qq", "-o", "/dev/null", "/bin/true"};
  probe.workDir = "/";
  return access(STRACE, X_OK) == 0 && RunProgram(probe, "").exitCode == 0;
}

RunResult RunProgram(const RunOptions& options, const std::string& input) {
  int childIn;
  int childOut;
  FILE* errors = std::tmpfile();
  if (errors == nullptr) throw std::runtime_error("tmpfile");
  const pid_t pid = Spawn(options, childIn, childOut, dup(fileno(errors)));
  // A blocking write of a long input could wait for a program that itself waits for its output to
  // be read.
  fcntl(childIn, F_SETFL, O_NONBLOCK);

  RunResult result;
  std::size_t sent = 0;
  bool inputOpen = true;
  if (input.empty()) {
    close(childIn);
    inputOpen = false;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    // Without a reader there is no output to wait for, so the loop ends once the input is
    // delivered.
    if (childOut < 0 && !inputOpen) break;
    // poll skips negative descriptors, which is how a closed side drops out.
    pollfd fds[2] = {{childOut, POLLIN, 0}, {inputOpen ? childIn : -1, POLLOUT, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = write(childIn, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      // A failed write means that the rest of the input is dropped; after the last byte, closing
      // gives the program its end of input.
      if (n < 0 || sent == input.size()) {
        close(childIn);
        inputOpen = false;
      }
    }
    // POLLHUP may come while output is still in the pipe, so only a read of 0 or a failure ends
    // the loop.
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(childOut, buffer, options.readSlowly ? 4096 : sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
      if (options.readSlowly) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (inputOpen) close(childIn);
  if (childOut >= 0) close(childOut);
  // The output may close before the program ends; it still gets only the time left.
  int status = 0;
  rusage usage{};
  // WNOHANG returns 0 while the program runs. After a kill the loop goes on until the process has
  // been reaped, which also fills usage.
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() >= deadline && !result.timedOut) {
      result.timedOut = true;
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A timeout or a death by signal leaves exitCode at -1.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.peakMemoryKb = usage.ru_maxrss;
  // The program wrote through a duplicate of this descriptor, which shares its offset, so that
  // offset stands where the writing stopped.
  std::rewind(errors);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;)
    result.errors.append(buffer, n);
  std::fclose(errors);
  return result;
}

// Spawn fills in_ and out_ while pid_ is being initialised; they have no initialisers of their own
// that would overwrite them. Standard error stays that of the test process.
Child::Child(const RunOptions& options) : pid_(Spawn(options, in_, out_)) {}

Child::~Child() {
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  // Wait sets pid_ to -1 after reaping, and kill with -1 would signal every process within reach.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Blocks while the pipe is full, and gives up silently when the program no longer reads.
void Child::Write(const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(in_, text.data() + sent, text.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

bool Child::ReadUntil(const std::string& needle, double timeoutSeconds, std::size_t from) {
  return ReadUntilAny({needle}, from, timeoutSeconds) == 0;
}

int Child::ReadUntilAny(const std::vector<std::string>& needles, std::size_t offset,
                        double timeoutSeconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // Searches everything from offset again after each read, because a needle may be split between
  // two reads. The order of needles decides, not their place in the text: with {"a", "b"} the
  // output "ba" gives 0.
  const auto found = [&] {
    for (std::size_t i = 0; i < needles.size(); ++i)
      if (output_.find(needles[i], offset) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  while (found() < 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1;
    pollfd fd = {out_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[65536];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return -1;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return found();
}

void Child::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void Child::Signal(int signal) { kill(pid_, signal); }

// Reads nothing meanwhile: a program with more to print than the pipe holds blocks until it is
// killed, so long output must be read first.
int Child::Wait(double timeoutSeconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int status = 0;
  rusage usage{};
  while (wait4(pid_, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  peakMemoryKb_ = usage.ru_maxrss;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
