#pragma once

// What the menu and the game say. GBK bytes, like every text of the game.

#include <string_view>

constexpr std::string_view BANNER = "                  Kivo  v1.0";
constexpr std::string_view MENU_PLAY = "1.\xBF\xAA\xCA\xBC\xD3\xCE\xCF\xB7";  // 1.开始游戏
constexpr std::string_view MENU_SCORES = "2.\xC5\xC5\xD0\xD0\xB0\xF1";         // 2.排行榜
constexpr std::string_view MENU_QUIT = "3.\xCD\xCB\xB3\xF6";                   // 3.退出
constexpr std::string_view MENU_PROMPT = "\xC4\xFA\xB5\xC4\xD1\xA1\xD4\xF1\xA3\xBA";  // 您的选择：
constexpr std::string_view FAREWELL = "\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8...";  // 游戏结束...
constexpr std::string_view RUNNING_SCORE =  // 您的当前分数为: 
    "\xC4\xFA\xB5\xC4\xB5\xB1\xC7\xB0\xB7\xD6\xCA\xFD\xCE\xAA: ";
