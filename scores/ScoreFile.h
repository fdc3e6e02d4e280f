#pragma once

// The file system under the leaderboard: a file that may be missing, damaged, a
// FIFO, a link, someone else's, or written by another player at the same moment.

#include <cstdio>
#include <string>
#include <string_view>

// Opens path for reading without ever blocking. Anything but a regular file that
// this user may read (a FIFO, a device, a folder) counts as not there; a link to a
// regular file is read through. missing tells whether nothing at all is there.
std::FILE* OpenForReading(const std::string& path, bool& missing);

// An exclusive lock that every Kivo saving its leaderboard in the current folder
// respects, held for the life of the object. It leaves no file behind.
class FolderLock {
 public:
  // Waits for the lock at most that long.
  explicit FolderLock(int seconds);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
#ifdef _WIN32
  void* mutex_ = nullptr;
#else
  int folder_ = -1;
#endif
};

// Replaces the file at path with content, in text mode, so that at every moment the
// file is either the old one or the new one. It writes only where the file could
// have been written in place: when nothing is there, or to a regular file that this
// user may read and write. A link of this user's is followed and stays a link;
// anyone else's is not followed. When the folder cannot take a new file, the file
// is written in place. Termination signals wait until the replacement is done.
// False when nothing was written; the old file is then as it was.
bool ReplaceFileContents(const std::string& path, std::string_view content);
