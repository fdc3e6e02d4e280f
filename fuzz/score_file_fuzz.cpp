// The leaderboard reader on arbitrary bytes. It must never crash, and what the
// program's own writer writes must read back as the same table, with one known
// exception: a first name that itself begins with the bytes of a UTF-8 byte order
// mark, which the reader takes for the mark.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scores/ScoreTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string names[ENTRIES];
  int scores[ENTRIES];
  // The same bytes as the start of a longer file, cut at the bound.
  ReadEntries(bytes, false, names, scores);
  ReadEntries(bytes, true, names, scores);
  for (const std::string& name : names)
    if (name.size() > NAME_LIMIT) std::abort();

  if (names[0].rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  const std::string file = ScoreFileText(names, scores);
  std::string namesAgain[ENTRIES];
  int scoresAgain[ENTRIES];
  ReadEntries(file, true, namesAgain, scoresAgain);
  for (int i = 0; i < ENTRIES; ++i)
    if (names[i] != namesAgain[i] || scores[i] != scoresAgain[i]) std::abort();
  return 0;
}
