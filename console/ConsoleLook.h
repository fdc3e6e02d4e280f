#pragma once

// The look of text on a Windows console that takes no escape sequences: the SGR
// sequences that Inked writes (0, 1, 31, 7 and 42) become the console's colour
// attributes. Plain code, so that it is tested where the tests run.

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace console {

// The console's attribute bits: a foreground and a background of red, green, blue
// and intensity.
constexpr std::uint16_t FOREGROUND_BITS = 0x0F;
constexpr std::uint16_t BACKGROUND_BITS = 0xF0;
constexpr std::uint16_t RED_TEXT = 0x04;
constexpr std::uint16_t BRIGHT_TEXT = 0x08;
constexpr std::uint16_t GREEN_GROUND = 0x20;

struct ConsoleLook {
  bool bold = false;
  bool red = false;
  bool reverse = false;
  bool green = false;

  // Takes the parameters of one SGR sequence, the text between "ESC[" and "m".
  void Apply(std::string_view parameters) {
    for (std::size_t start = 0; start <= parameters.size();) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      const std::string_view p = parameters.substr(start, end - start);
      if (p.empty() || p == "0") *this = ConsoleLook{};
      else if (p == "1") bold = true;
      else if (p == "31") red = true;
      else if (p == "7") reverse = true;
      else if (p == "42") green = true;
      start = end + 1;
    }
  }

  // The attributes for text of this look on a console whose own are plain.
  std::uint16_t Attributes(std::uint16_t plain) const {
    std::uint16_t a = plain;
    if (red) a = static_cast<std::uint16_t>((a & ~FOREGROUND_BITS) | RED_TEXT);
    if (bold) a |= BRIGHT_TEXT;
    if (green) a = static_cast<std::uint16_t>((a & ~BACKGROUND_BITS) | GREEN_GROUND);
    if (reverse) {
      const auto front = static_cast<std::uint16_t>(a & FOREGROUND_BITS);
      const auto back = static_cast<std::uint16_t>(a & BACKGROUND_BITS);
      a = static_cast<std::uint16_t>((a & ~(FOREGROUND_BITS | BACKGROUND_BITS)) | front << 4 |
                                     back >> 4);
    }
    return a;
  }
};

}  // namespace console
