/*
 * Writes a finished BenchSummary as an aligned table or as one JSON object. Both forms walk the
 * figures in enum order and take names and decimals from DescribeFigure, so a new figure appears
 * in both without a change here. Values go through FormatValue, which fixes the decimals, and
 * JsonValue wraps it to keep the output valid JSON. Nothing is computed from the runs here: the
 * spread must be filled in before printing.
 */
#include "tools/bench/report.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {
const char* const measuredNote =
    "measured from the first present to the last (frame 0, with map loading before it, left out)";

// NaN becomes a dash, so a figure not measured cannot be taken for zero. 1234.567 with 2 decimals
// gives 1234.57.
std::string FormatValue(double value, int decimals) {
  if (std::isnan(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// JSON has no NaN or infinity, so both become null, without quotes.
std::string JsonValue(double value, int decimals) {
  return std::isnan(value) || std::isinf(value) ? "null" : FormatValue(value, decimals);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes of 0x80 and above do not count as negative and fall under the control
  // characters; they pass through unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonFigures(const RunFigures& figures) {
  std::string out = "{";
  for (int f = 0; f < FigureCount; ++f) {
    const FigureInfo& info = DescribeFigure(f);
    if (f > 0) out += ", ";
    // The key is put in without escaping, so keys in the figure table must hold no quotes or
    // backslashes.
    out += std::string("\"") + info.key + "\": " + JsonValue(figures[f], info.decimals);
  }
  return out + "}";
}

std::string Camera(const BenchSummary& s) {
  char text[160];
  std::snprintf(text, sizeof text, "position %g,%g,%g angles %u,%u,%u", s.position[0],
                s.position[1], s.position[2], s.angles[0], s.angles[1], s.angles[2]);
  return text;
}

// A flight from a long key file is named by its start only.
std::string Keys(const BenchSummary& s) {
  constexpr size_t Shown = 100;
  if (s.keys.empty()) return "none";
  // A script of 250 characters shows its first 100 and then "... (250 characters)"; one of exactly
  // 100 is shown whole. The JSON output carries the full text.
  return s.keys.size() <= Shown ? s.keys : s.keys.substr(0, Shown) + "... (" + std::to_string(s.keys.size()) + " characters)";
}
}  // namespace

std::string DescribeProcessor() {
  std::string model;
  std::ifstream info("/proc/cpuinfo");
  // Stops at the first name found, since the file repeats the entry for each logical processor. If
  // the file cannot be opened, the loop ends at once and the name stays empty.
  for (std::string line; model.empty() && std::getline(info, line);) {
    // Searching backwards from position 0 can match only at the start of the line.
    if (line.rfind("model name", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Skips the blanks after the colon; a line with nothing after it is passed over.
    size_t start = line.find_first_not_of(" \t", colon + 1);
    if (start != std::string::npos) model = line.substr(start);
  }
  if (model.empty()) model = "unknown processor";
  long count = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when the count is not known, and the count is then left out.
  if (count > 0) model += ", " + std::to_string(count) + " online";
  return model;
}

// Reads runs[0] when there is exactly one run, and the spread otherwise.
void PrintTable(const BenchSummary& s, std::FILE* out) {
  std::fprintf(out, "vantry-bench %s: %d frames, %zu run%s, stage timing %s", s.mapPath.c_str(),
               s.frames, s.runs.size(), s.runs.size() == 1 ? "" : "s", s.timed ? "on" : "off");
  if (s.timed) std::fprintf(out, " (clock %.3f GHz)", s.ticksPerSecond / 1e9);
  std::fprintf(out, "\nframe %d x %d, %d thread%s%s; camera %s, keys %s\n", s.frameWidth, s.frameHeight,
               s.threads, s.threads == 1 ? "" : "s", s.classic ? ", classic" : "", Camera(s).c_str(),
               Keys(s).c_str());
  std::fprintf(out, "build %s; %s\n", s.build.c_str(), s.processor.c_str());
  std::fprintf(out, "%s\n", measuredNote);
  // Labels must fit in this width, or their values are pushed out of the column.
  const int labelWidth = 31;
  const int valueWidth = 12;
  // With one run the minimum, median and maximum are equal, so a single column says it all.
  const bool single = s.runs.size() == 1;
  std::fprintf(out, "%-*s", labelWidth, "figure");
  if (single) {
    std::fprintf(out, " %*s\n", valueWidth, "run");
  } else {
    std::fprintf(out, " %*s %*s %*s\n", valueWidth, "min", valueWidth, "median", valueWidth, "max");
  }
  for (int f = 0; f < FigureCount; ++f) {
    const FigureInfo& info = DescribeFigure(f);
    std::fprintf(out, "%-*s", labelWidth, info.label);
    if (single) {
      std::fprintf(out, " %*s\n", valueWidth, FormatValue(s.runs[0][f], info.decimals).c_str());
      continue;
    }
    std::fprintf(out, " %*s %*s %*s\n", valueWidth,
                 FormatValue(s.spread.min[f], info.decimals).c_str(), valueWidth,
                 FormatValue(s.spread.median[f], info.decimals).c_str(), valueWidth,
                 FormatValue(s.spread.max[f], info.decimals).c_str());
  }
}

// Text that comes from outside, such as the map path and the keys, passes through JsonString;
// numbers and booleans are written bare.
void PrintJson(const BenchSummary& s, std::FILE* out) {
  std::fprintf(out, "{\n");
  std::fprintf(out, "  \"map\": %s,\n", JsonString(s.mapPath).c_str());
  std::fprintf(out, "  \"position\": [%g, %g, %g],\n", s.position[0], s.position[1], s.position[2]);
  std::fprintf(out, "  \"angles\": [%u, %u, %u],\n", s.angles[0], s.angles[1], s.angles[2]);
  std::fprintf(out, "  \"keys\": %s,\n", JsonString(s.keys).c_str());
  std::fprintf(out, "  \"frames\": %d,\n", s.frames);
  std::fprintf(out, "  \"frameWidth\": %d,\n", s.frameWidth);
  std::fprintf(out, "  \"frameHeight\": %d,\n", s.frameHeight);
  std::fprintf(out, "  \"threads\": %d,\n", s.threads);
  std::fprintf(out, "  \"classic\": %s,\n", s.classic ? "true" : "false");
  std::fprintf(out, "  \"repeat\": %zu,\n", s.runs.size());
  std::fprintf(out, "  \"build\": %s,\n", JsonString(s.build).c_str());
  std::fprintf(out, "  \"processor\": %s,\n", JsonString(s.processor).c_str());
  std::fprintf(out, "  \"stageTiming\": %s,\n", s.timed ? "true" : "false");
  // Untimed runs hold 0 here, which would read as a real clock rate, so null is written.
  std::string ticks = s.timed ? JsonValue(s.ticksPerSecond, 0) : "null";
  std::fprintf(out, "  \"clockTicksPerSecond\": %s,\n", ticks.c_str());
  std::fprintf(out, "  \"measured\": %s,\n", JsonString(measuredNote).c_str());
  std::fprintf(out, "  \"runs\": [\n");
  for (size_t r = 0; r < s.runs.size(); ++r) {
    // JSON allows no comma after the last element, so the last run gets none.
    const char* comma = r + 1 < s.runs.size() ? "," : "";
    std::fprintf(out, "    %s%s\n", JsonFigures(s.runs[r]).c_str(), comma);
  }
  std::fprintf(out, "  ],\n");
  // Written for a single run too, where all three repeat that run, so a reader of the output finds
  // the same members whatever the repeat count.
  std::fprintf(out, "  \"min\": %s,\n", JsonFigures(s.spread.min).c_str());
  std::fprintf(out, "  \"median\": %s,\n", JsonFigures(s.spread.median).c_str());
  std::fprintf(out, "  \"max\": %s\n", JsonFigures(s.spread.max).c_str());
  std::fprintf(out, "}\n");
}
