// The leaderboard reader on arbitrary bytes. It must never crash, and what the
// program's own writer writes must read back as the same table, with one known
// exception: a first name that itself begins with the bytes of a UTF-8 byte order
// mark, which the reader takes for the mark.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scores/ScoreTable.h"

namespace {

void Read(const void* bytes, std::size_t size, std::string (&names)[ENTRIES],
          int (&scores)[ENTRIES]) {
  // fmemopen refuses an empty buffer, so an empty file is one read from /dev/null.
  std::FILE* file =
      size == 0 ? std::fopen("/dev/null", "r") : fmemopen(const_cast<void*>(bytes), size, "r");
  if (file == nullptr) std::abort();
  ReadEntries(file, names, scores);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string names[ENTRIES];
  int scores[ENTRIES];
  Read(data, size, names, scores);
  for (const std::string& name : names)
    if (name.size() > NAME_LIMIT) std::abort();

  if (names[0].rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  const std::string file = ScoreFileText(names, scores);
  std::string namesAgain[ENTRIES];
  int scoresAgain[ENTRIES];
  Read(file.data(), file.size(), namesAgain, scoresAgain);
  for (int i = 0; i < ENTRIES; ++i)
    if (names[i] != namesAgain[i] || scores[i] != scoresAgain[i]) std::abort();
  return 0;
}
