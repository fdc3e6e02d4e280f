/*
 * Writes the new content to a temporary file beside the target, flushes it to disk, and renames it
 * over the target as the last step, so a failure before that leaves the old file as it was.
 * Separate Windows and POSIX helpers give ReplaceFileContents the same four operations: create,
 * write, close and replace.
 */
#include "scores/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

bool ReplaceWith(const std::string& temporary, const std::string& path) {
  return MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Text mode turns each line end into the platform's CR LF.
int CreateExclusive(const std::string& path, std::string& temporary) {
  // A failed open, for instance because the name was taken after it was chosen, leads to another
  // try with a new name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = path + ".XXXXXX";
    if (_mktemp_s(candidate.data(), candidate.size() + 1) != 0) return -1;
    int fd = -1;
    if (_sopen_s(&fd, candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_TEXT, _SH_DENYRW,
                 _S_IREAD | _S_IWRITE) == 0) {
      temporary = candidate;
      return fd;
    }
  }
  return -1;
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const int n = _write(fd, content.data(), static_cast<unsigned>(content.size()));
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return _commit(fd) == 0;
}

bool Close(int fd) { return _close(fd) == 0; }

#else

bool ReplaceWith(const std::string& temporary, const std::string& path) {
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int CreateExclusive(const std::string& path, std::string& temporary) {
  temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return -1;
  // mkstemp makes the file private; give it the mode that the file had, or that a
  // new file would get.
  struct stat old;
  mode_t mode;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 0777;
  } else {
    // umask can only be read by setting it, so it is cleared and put back at once; a mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  return fd;
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = write(fd, content.data(), content.size());
    // A signal that arrives before any byte is written is no failure; a short write just shortens
    // the view and loops.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return fsync(fd) == 0;
}

bool Close(int fd) { return close(fd) == 0; }

#endif

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view content) {
  std::string temporary;
  const int fd = CreateExclusive(path, temporary);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, content);
  // Close stands first so that the descriptor is released even after a failed write; the rename
  // needs both to have succeeded.
  if (Close(fd) && written && ReplaceWith(temporary, path)) return true;
  std::remove(temporary.c_str());
  return false;
}
