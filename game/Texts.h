#pragma once

// What the menu and the game say. GBK bytes, like every text of the game.

#include <string_view>

constexpr std::string_view BANNER = "                  Kivo  v1.0";
constexpr std::string_view MENU_PLAY = "1.\xBF\xAA\xCA\xBC\xD3\xCE\xCF\xB7";  // 1.开始游戏
constexpr std::string_view MENU_SCORES = "2.\xC5\xC5\xD0\xD0\xB0\xF1";        // 2.排行榜
constexpr std::string_view MENU_QUIT = "3.\xCD\xCB\xB3\xF6";                  // 3.退出
constexpr std::string_view MENU_PROMPT = "\xC4\xFA\xB5\xC4\xD1\xA1\xD4\xF1\xA3\xBA";  // 您的选择：
constexpr std::string_view FAREWELL = "\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8...";  // 游戏结束...
constexpr std::string_view RUNNING_SCORE =  // 您的当前分数为:
    "\xC4\xFA\xB5\xC4\xB5\xB1\xC7\xB0\xB7\xD6\xCA\xFD\xCE\xAA: ";
constexpr std::string_view START_TEXT =  // 请开始游戏时,请最大化DOS窗口(按任意键继续)...
    "\xC7\xEB\xBF\xAA\xCA\xBC\xD3\xCE\xCF\xB7\xCA\xB1,\xC7\xEB\xD7\xEE\xB4\xF3\xBB\xAF"
    "DOS\xB4\xB0\xBF\xDA(\xB0\xB4\xC8\xCE\xD2\xE2\xBC\xFC\xBC\xCC\xD0\xF8)...";
constexpr std::string_view YOUR_WIN =  // 唉！真失败！您赢了！
    "\xB0\xA6\xA3\xA1\xD5\xE6\xCA\xA7\xB0\xDC\xA3\xA1\xC4\xFA\xD3\xAE\xC1\xCB\xA3\xA1";
constexpr std::string_view AI_WIN =  // 你个大笨蛋！输了吧！哈哈！
    "\xC4\xE3\xB8\xF6\xB4\xF3\xB1\xBF\xB5\xB0\xA3\xA1\xCA\xE4\xC1\xCB\xB0\xC9\xA3\xA1\xB9\xFE\xB9"
    "\xFE\xA3\xA1";
constexpr std::string_view CONTINUE_QUESTION =  // 是否继续下一次游戏（Y/N）:
    "\xCA\xC7\xB7\xF1\xBC\xCC\xD0\xF8\xCF\xC2\xD2\xBB\xB4\xCE\xD3\xCE\xCF\xB7\xA3\xA8Y/N\xA3\xA9: ";

// The prompts of one side. The short prompts come back only after input that is not
// a number follows a refused square.
struct SideTexts {
  std::string_view getLong;
  std::string_view getShort;
  std::string_view setLong;
  std::string_view setShort;
  std::string_view notNumber;
};

constexpr SideTexts YOUR_TEXTS = {
    "Your getting chess(\xD0\xD0/\xC1\xD0): ",  // Your getting chess(行/列):
    "Your getting(\xD0\xD0/\xC1\xD0): ",        // Your getting(行/列):
    "Your setting chess(\xD0\xD0/\xC1\xD0): ",  // Your setting chess(行/列):
    "Your setting(\xD0\xD0/\xC1\xD0): ",        // Your setting(行/列):
    "Your set is not number...",
};

constexpr SideTexts AI_TEXTS = {
    "AI getting chess(\xD0\xD0/\xC1\xD0): ",  // AI getting chess(行/列):
    "AI getting(\xD0\xD0/\xC1\xD0): ",        // AI getting(行/列):
    "AI setting chess(\xD0\xD0/\xC1\xD0): ",  // AI setting chess(行/列):
    "AI setting(\xD0\xD0/\xC1\xD0): ",        // AI setting(行/列):
    "AI set is not number...",
};
