// A progress line for long runs (a map build, a gallery): shown on a
// terminal only, once the run has gone on for a while, rewritten at most a
// few times a second, and erased (the line left empty) before anything else
// is printed.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

struct ProgressLine {
  std::FILE* out = nullptr;  // nullptr: no line is ever shown
  const char* program = "";
  std::chrono::steady_clock::duration delay{};      // before the first line
  std::chrono::steady_clock::duration interval{};   // between lines
  std::chrono::steady_clock::time_point start, last;
  size_t shownWidth = 0;  // characters on the line now; 0 when none
};

// A line on out after one second, every tenth of a second, when out is a
// terminal; otherwise one that never shows.
ProgressLine TerminalProgressLine(std::FILE* out, const char* program);

// "light: 120 of 4000 faces (3%)"; total 0: only the stage.
std::string ProgressText(const char* stage, int64_t done, int64_t total);

void ShowProgress(ProgressLine* line, const char* stage, int64_t done, int64_t total);

// "program: text" as the line, under the same rules.
void ShowProgressText(ProgressLine* line, const std::string& text);

// Clears the line, if one is shown, and leaves the cursor at its start.
void EraseProgress(ProgressLine* line);
