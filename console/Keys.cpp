#include "console/Keys.h"

#include <algorithm>
#include <cctype>

namespace console {

namespace {

constexpr char ESC = '\x1B';

bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool InSequence(unsigned char c) { return c >= 0x20 && c <= 0x3F; }

// The parameters of an SGR mouse report ("0;12;5"), as button, column and line;
// false when they are not three numbers.
bool ParseMouse(std::string_view params, Key& key) {
  int fields[3] = {0, 0, 0};
  std::size_t field = 0;
  bool digits = false;
  for (const char c : params) {
    if (c == ';') {
      if (!digits || ++field == 3) return false;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      if (fields[field] < 100000) fields[field] = fields[field] * 10 + (c - '0');
      digits = true;
    } else {
      return false;
    }
  }
  if (field != 2 || !digits) return false;
  key.button = fields[0];
  key.x = fields[1];
  key.y = fields[2];
  return true;
}

// The length of the UTF-8 character that starts with lead; 0 when no character does.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

KeyDecoder::Status KeyDecoder::Scan(Key& key, std::size_t& length) const {
  const std::string& s = held_;
  const auto at = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char first = at(0);
  key = Key{};
  length = 1;
  if (first == ESC) {
    if (s.size() < 2) return Status::Incomplete;
    if (s[1] == ESC) return Status::Broken;
    if (s[1] == 'O') {
      if (s.size() < 3) return Status::Incomplete;
      length = IsFinal(at(2)) ? 3 : 2;
      return IsFinal(at(2)) ? Status::Complete : Status::Broken;
    }
    if (s[1] != '[') {
      // Alt and a key: no key the game knows.
      length = 2;
      return Status::Complete;
    }
    for (std::size_t i = 2; i < s.size(); ++i) {
      const unsigned char c = at(i);
      if (InSequence(c)) continue;
      length = i;
      if (!IsFinal(c)) return Status::Broken;
      length = i + 1;
      if (s[2] == '<' && (c == 'M' || c == 'm') && ParseMouse(s.substr(3, i - 3), key)) {
        key.kind = Key::Kind::Mouse;
        key.press = c == 'M';
      }
      return Status::Complete;
    }
    return Status::Incomplete;
  }
  switch (first) {
    case 0x7F:
    case 0x08: key.kind = Key::Kind::Backspace; return Status::Complete;
    case 0x15: key.kind = Key::Kind::KillLine; return Status::Complete;
    case 0x17: key.kind = Key::Kind::KillWord; return Status::Complete;
    case 0x04: key.kind = Key::Kind::EndOfFile; return Status::Complete;
    case 0x0C: key.kind = Key::Kind::Redraw; return Status::Complete;
    case '\r':
    case '\n': key.kind = Key::Kind::Enter; return Status::Complete;
    default: break;
  }
  if (first < 0x80) {
    // Tab separates numbers as a blank does; other control characters are no text.
    if (first >= 0x20 || first == '\t') {
      key.kind = Key::Kind::Char;
      key.text = s.substr(0, 1);
    }
    return Status::Complete;
  }
  if (encoding_ == Encoding::Gbk) {
    if (first < 0x81 || first > 0xFE) return Status::Broken;
    if (s.size() < 2) return Status::Incomplete;
    if (!IsGbkPair(s)) return Status::Broken;
    length = 2;
  } else {
    length = Utf8Length(first);
    if (length == 0) {
      length = 1;
      return Status::Broken;
    }
    for (std::size_t i = 1; i < length; ++i) {
      if (i >= s.size()) return Status::Incomplete;
      if ((at(i) & 0xC0) != 0x80) {
        length = i;
        return Status::Broken;
      }
    }
  }
  key.kind = Key::Kind::Char;
  key.text = s.substr(0, length);
  return Status::Complete;
}

std::vector<Key> KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  std::vector<Key> keys;
  while (!held_.empty()) {
    Key key;
    std::size_t length = 0;
    Status status = Scan(key, length);
    // A sequence that never ends holds no more than a key could need.
    if (status == Status::Incomplete && held_.size() > LONGEST_SEQUENCE) status = Status::Broken;
    if (status == Status::Incomplete) break;
    if (status == Status::Broken && length < 1) length = 1;
    if (status == Status::Complete) keys.push_back(key);
    held_.erase(0, length);
  }
  return keys;
}

std::string WithoutMouseReports(std::string_view text) {
  std::string kept;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = text.find("\x1B[<", i);
    if (start == std::string_view::npos) break;
    kept.append(text.substr(i, start - i));
    std::size_t end = start + 3;
    while (end < text.size() && end - start < LONGEST_SEQUENCE &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
      ++end;
    Key key;
    const bool report = end < text.size() && (text[end] == 'M' || text[end] == 'm') &&
                        ParseMouse(text.substr(start + 3, end - start - 3), key);
    if (report) {
      i = end + 1;
    } else {
      kept += text[start];
      i = start + 1;
    }
  }
  kept.append(text.substr(std::min(i, text.size())));
  return kept;
}

}  // namespace console
