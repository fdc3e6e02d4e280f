#pragma once

// The program that the end-to-end tests drive: kivo built for this machine, or,
// when KIVO_WINDOWS_EXE names it, kivo.exe under Wine. The Windows build always
// writes GBK, with CR LF line ends.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Process.h"
#include "tests/TestSupport.h"

struct Target {
  bool windows = false;
  std::vector<std::string> command;
  std::vector<std::string> env;  // what every run gets besides its locale

  static const Target& Get() {
    static const Target target = [] {
      Target t;
      const char* exe = std::getenv("KIVO_WINDOWS_EXE");
      if (exe == nullptr || *exe == '\0') {
        t.command = {KIVO_BINARY};
        return t;
      }
      t.windows = true;
      t.command = {"/usr/bin/wine", exe};
      t.env = {"WINEDEBUG=-all"};
      for (const char* name : {"WINEPREFIX", "HOME", "PATH"})
        if (const char* value = std::getenv(name)) t.env.push_back(std::string(name) + "=" + value);
      return t;
    }();
    return target;
  }

  RunOptions Options(const std::string& workDir, const std::vector<std::string>& locale) const {
    RunOptions options;
    options.command = command;
    options.workDir = workDir;
    options.env = env;
    options.env.insert(options.env.end(), locale.begin(), locale.end());
    // Wine takes a moment to start.
    options.timeoutSeconds = windows ? 30 : 10;
    return options;
  }

  // What a user types on the target's console, for a script written in UTF-8.
  std::string Typed(const std::string& utf8) const { return windows ? Utf8ToGbk(utf8) : utf8; }

  // What the target prints for a transcript recorded in a UTF-8 terminal, and the
  // line ends of a text file it writes.
  std::string Expected(const std::string& utf8, bool gbkConsole) const {
    if (!windows) return gbkConsole ? GbkConsoleForm(utf8) : utf8;
    return WithCrLf(GbkConsoleForm(utf8));
  }
  std::string TextFile(const std::string& content) const {
    return windows ? WithCrLf(content) : content;
  }

  static std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
};
