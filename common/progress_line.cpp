// Writes the progress line with a carriage return, padding over what was
// there before, and blanks it the same way.
#include "common/progress_line.h"

#include <unistd.h>

#include <algorithm>

namespace {
const char* Unit(const char* stage) {
  // A std::string, so that == compares the letters and not the pointers.
  std::string name = stage;
  if (name == "light") return "faces";
  if (name == "visibility") return "leaves";
  return "";
}
}  // namespace

ProgressLine TerminalProgressLine(std::FILE* out, const char* program) {
  ProgressLine line;
  line.out = isatty(fileno(out)) ? out : nullptr;
  line.program = program;
  line.delay = std::chrono::seconds(1);
  line.interval = std::chrono::milliseconds(100);
  line.start = std::chrono::steady_clock::now();
  return line;
}

std::string ProgressText(const char* stage, int64_t done, int64_t total) {
  std::string text = stage;
  if (total <= 0) return text + "...";
  // Integer division rounds down: 150 of 4000 gives 15000 / 4000 = 3, so 100% appears only once
  // done reaches total.
  int64_t percent = done * 100 / total;
  return text + ": " + std::to_string(done) + " of " + std::to_string(total) + " " + Unit(stage) + " (" +
         std::to_string(percent) + "%)";
}

void ShowProgress(ProgressLine* line, const char* stage, int64_t done, int64_t total) {
  if (line->out == nullptr) return;
  ShowProgressText(line, ProgressText(stage, done, total));
}

void ShowProgressText(ProgressLine* line, const std::string& body) {
  if (line->out == nullptr) return;
  auto now = std::chrono::steady_clock::now();
  if (now - line->start < line->delay) return;
  // Until a line has been shown, last holds no useful time, so the interval counts only while
  // shownWidth is above 0. After an erase the next line need not wait.
  if (line->shownWidth > 0 && now - line->last < line->interval) return;
  line->last = now;
  std::string text = std::string(line->program) + ": " + body;
  // Padded over a longer line before it.
  size_t width = std::max(text.size(), line->shownWidth);
  text.resize(width, ' ');
  std::fprintf(line->out, "\r%s", text.c_str());
  // No newline is written, so a line-buffered stream would hold the text back.
  std::fflush(line->out);
  // The padded width is kept: after 30 characters, a text of 25 gets 5 spaces and still counts as
  // 30, until EraseProgress resets it.
  line->shownWidth = width;
}

void EraseProgress(ProgressLine* line) {
  if (line->out == nullptr || line->shownWidth == 0) return;
  std::fprintf(line->out, "\r%s\r", std::string(line->shownWidth, ' ').c_str());
  std::fflush(line->out);
  line->shownWidth = 0;
}
