#include "console/LineEditor.h"

namespace console {

namespace {

bool IsBlank(const std::string& c) { return c == " " || c == "\t"; }

}  // namespace

void LineEditor::EraseLast(std::string& echo) {
  // Shown as GBK, a character takes as many columns as it has bytes.
  const std::size_t columns = ToGbk(chars_.back(), encoding_).size();
  echo += std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b');
  chars_.pop_back();
}

LineEditor::Outcome LineEditor::Take(const Key& key, std::string& echo) {
  if (submitted_) {
    chars_.clear();
    submitted_ = false;
  }
  switch (key.kind) {
    case Key::Kind::Char:
      if (chars_.size() < LONGEST_LINE) {
        // A tab is shown as the blank it counts as.
        echo += key.text == "\t" ? std::string(" ") : ToGbk(key.text, encoding_);
        chars_.push_back(key.text == "\t" ? std::string(" ") : key.text);
      }
      break;
    case Key::Kind::Backspace:
      if (!chars_.empty()) EraseLast(echo);
      break;
    case Key::Kind::KillLine:
      while (!chars_.empty()) EraseLast(echo);
      break;
    case Key::Kind::KillWord:
      while (!chars_.empty() && IsBlank(chars_.back())) EraseLast(echo);
      while (!chars_.empty() && !IsBlank(chars_.back())) EraseLast(echo);
      break;
    case Key::Kind::EndOfFile:
      if (chars_.empty()) return Outcome::Ended;
      break;
    case Key::Kind::Enter:
      echo += '\n';
      chars_.push_back("\n");
      submitted_ = true;
      return Outcome::Submitted;
    default: break;
  }
  return Outcome::Editing;
}

std::string LineEditor::Line() const {
  std::string line;
  for (const std::string& c : chars_) line += c;
  return line;
}

std::string LineEditor::Shown() const {
  if (submitted_) return "";
  return ToGbk(Line(), encoding_);
}

}  // namespace console
