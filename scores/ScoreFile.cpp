#include "scores/ScoreFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>

#include <functional>
#else
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// A fresh name beside path for a temporary file.
std::string TemporaryName(const std::string& path) {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = path + ".";
  for (int i = 0; i < 6; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
  return name;
}

#ifdef _WIN32

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const int n = _write(fd, content.data(), static_cast<unsigned>(content.size()));
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return _commit(fd) == 0;
}

// Text mode turns each line end into the platform's CR LF.
bool WriteNew(const std::string& temporary, std::string_view content) {
  int fd = -1;
  if (_sopen_s(&fd, temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT, _SH_DENYRW,
               _S_IREAD | _S_IWRITE) != 0)
    return false;
  const bool written = WriteAll(fd, content);
  if (_close(fd) == 0 && written) return true;
  std::remove(temporary.c_str());
  return false;
}

bool WriteInPlace(const std::string& path, std::string_view content) {
  int fd = -1;
  if (_sopen_s(&fd, path.c_str(), _O_WRONLY | _O_TRUNC | _O_TEXT, _SH_DENYRW, 0) != 0) return false;
  const bool written = WriteAll(fd, content);
  return _close(fd) == 0 && written;
}

#else

// Holds back the signals that would end the program while a temporary file exists;
// they take effect when the object goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return fsync(fd) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes content into a file without a name in path's folder, and names it only to
// rename it over path at once, so that a kill can leave it behind only in the moment
// between the two. False when this could not be done.
bool ReplaceWithUnnamed(const std::string& path, std::string_view content, mode_t mode) {
#ifdef O_TMPFILE
  const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool replaced = false;
  if (fchmod(fd, mode) == 0 && WriteAll(fd, content)) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = TemporaryName(path);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        replaced = rename(temporary.c_str(), path.c_str()) == 0;
        if (!replaced) unlink(temporary.c_str());
        break;
      }
      if (errno != EEXIST) break;
    }
  }
  const int error = errno;
  close(fd);
  errno = error;
  return replaced;
#else
  (void)path, (void)content, (void)mode;
  return false;
#endif
}

// A named temporary file, for systems without unnamed ones.
bool WriteNamed(const std::string& path, std::string_view content, mode_t mode,
                std::string& temporary) {
  temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    temporary.clear();
    return false;
  }
  const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, content);
  if (close(fd) == 0 && written) return true;
  unlink(temporary.c_str());
  temporary.clear();
  return false;
}

bool WriteInPlace(const std::string& path, std::string_view content) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool written =
      fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) == 0 && WriteAll(fd, content);
  return close(fd) == 0 && written;
}

bool CannotCreateThere(int error) { return error == EACCES || error == EPERM || error == EROFS; }

#endif

}  // namespace

#ifdef _WIN32

std::FILE* OpenForReading(const std::string& path, bool& missing) {
  int fd = -1;
  missing = false;
  if (_sopen_s(&fd, path.c_str(), _O_RDONLY | _O_TEXT, _SH_DENYNO, 0) != 0) {
    missing = errno == ENOENT;
    return nullptr;
  }
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "r");
  if (file == nullptr) _close(fd);
  return file;
}

// A named mutex for the folder: every Kivo on this machine that saves into it
// waits for the others.
FolderLock::FolderLock(int seconds) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(".", MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string name = "Local\\kivo-leaderboard-" +
                           std::to_string(std::hash<std::string>{}(std::string(full, length)));
  mutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex_ == nullptr) return;
  const DWORD waited = WaitForSingleObject(mutex_, static_cast<DWORD>(seconds) * 1000);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

FolderLock::~FolderLock() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool ReplaceFileContents(const std::string& path, std::string_view content) {
  struct _stat64 st;
  const bool exists = _stat64(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && ((st.st_mode & _S_IFMT) != _S_IFREG || _access(path.c_str(), 06) != 0))
    return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(path);
    if (WriteNew(temporary, content)) {
      if (MoveFileExA(temporary.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
      std::remove(temporary.c_str());
      return false;
    }
    if (errno != EEXIST) break;
  }
  return exists && errno == EACCES && WriteInPlace(path, content);
}

#else

std::FILE* OpenForReading(const std::string& path, bool& missing) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
}

// An advisory lock on the folder itself, which every player's Kivo can open.
FolderLock::FolderLock(int seconds) : folder_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (folder_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!(held_ = flock(folder_, LOCK_EX | LOCK_NB) == 0) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

FolderLock::~FolderLock() {
  if (folder_ >= 0) close(folder_);  // which also releases the lock
}

bool ReplaceFileContents(const std::string& path, std::string_view content) {
  std::string target = path;
  struct stat link;
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Someone else's link could aim the write at this user's own files.
    if (link.st_uid != geteuid()) return false;
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    target = resolved;
    std::free(resolved);
  }
  struct stat old;
  const bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  // A rename would pass over the file's own permissions.
  if (exists &&
      (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target.c_str(), R_OK | W_OK, AT_EACCESS) != 0))
    return false;
  mode_t mode = 0;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  const SignalsHeld held;
  if (ReplaceWithUnnamed(target, content, mode)) return true;
  std::string temporary;
  if (WriteNamed(target, content, mode, temporary)) {
    if (rename(temporary.c_str(), target.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
  }
  // The folder cannot take a new file, but the file itself may still be written.
  return exists && CannotCreateThere(errno) && WriteInPlace(target, content);
}

#endif
