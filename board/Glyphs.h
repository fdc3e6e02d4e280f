#pragma once

// The vocabulary that every part of the game speaks. Every text is GBK bytes: a
// glyph is one two-byte character, shown two columns wide, and texts are compared
// byte for byte. They are constexpr, so they are ready before any global is built.

#include <array>
#include <string_view>

// Sides are told apart by these markers, never by numbers.
constexpr std::string_view SIDE_TRAD = "\xB7\xB1";  // 繁: traditional glyphs, starts at the top
constexpr std::string_view SIDE_SIMP = "\xBC\xF2";  // 简: simplified glyphs, starts at the bottom

constexpr std::string_view SIMP_SOLDIER = "\xB1\xF8";   // 兵
constexpr std::string_view SIMP_CANNON = "\xC5\xDA";    // 炮
constexpr std::string_view SIMP_CHARIOT = "\xB3\xB5";   // 车
constexpr std::string_view SIMP_HORSE = "\xC2\xED";     // 马
constexpr std::string_view SIMP_ELEPHANT = "\xCF\xF3";  // 象
constexpr std::string_view SIMP_ADVISOR = "\xCA\xBF";   // 士
constexpr std::string_view SIMP_GENERAL = "\xBD\xAB";   // 将

constexpr std::string_view TRAD_SOLDIER = "\xD7\xE4";   // 卒
constexpr std::string_view TRAD_CANNON = "\xB3\x68";    // 砲
constexpr std::string_view TRAD_CHARIOT = "\xDC\x87";   // 車
constexpr std::string_view TRAD_HORSE = "\xF1\x52";     // 馬
constexpr std::string_view TRAD_ELEPHANT = "\xCF\xE0";  // 相
constexpr std::string_view TRAD_ADVISOR = "\xCA\xCB";   // 仕
constexpr std::string_view TRAD_GENERAL = "\x8C\xA2";   // 將

// LABELS[n] is the label of row or column n; entry 0 is the ideographic space.
constexpr std::array<std::string_view, 11> LABELS = {
    "\xA1\xA1",  // 　
    "\xA2\xB1",  // ⒈
    "\xA2\xB2",  // ⒉
    "\xA2\xB3",  // ⒊
    "\xA2\xB4",  // ⒋
    "\xA2\xB5",  // ⒌
    "\xA2\xB6",  // ⒍
    "\xA2\xB7",  // ⒎
    "\xA2\xB8",  // ⒏
    "\xA2\xB9",  // ⒐
    "\xA2\xBA",  // ⒑
};

// The glyph of a square without a piece.
constexpr std::string_view EMPTY = LABELS[0];

// What GetSide answers for an empty square.
constexpr std::string_view NONECHESS = "Nonechess";

// Seven ideographic spaces: the start of every game prompt, game message and
// line of the drawn board.
constexpr std::string_view INDENT =
    "\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1";  // 　　　　　　　
