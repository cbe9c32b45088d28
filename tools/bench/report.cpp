#include "tools/bench/report.h"

#include <cmath>
#include <string>

namespace {
const char* const measuredNote =
    "measured from the first present to the last (frame 0, with map loading before it, left out)";

std::string FormatValue(double value, int decimals) {
  if (std::isnan(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string JsonValue(double value, int decimals) {
  return std::isnan(value) || std::isinf(value) ? "null" : FormatValue(value, decimals);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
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
    out += std::string("\"") + info.key + "\": " + JsonValue(figures[f], info.decimals);
  }
  return out + "}";
}
}  // namespace

void PrintTable(const BenchSummary& s, std::FILE* out) {
  std::fprintf(out, "vantry-bench %s: %d frames, %zu run%s, stage timing %s", s.mapPath.c_str(),
               s.frames, s.runs.size(), s.runs.size() == 1 ? "" : "s", s.timed ? "on" : "off");
  if (s.timed) std::fprintf(out, " (clock %.3f GHz)", s.ticksPerSecond / 1e9);
  std::fprintf(out, "\n%s\n", measuredNote);
  const int labelWidth = 30;
  const int valueWidth = 12;
  std::fprintf(out, "%-*s", labelWidth, "figure");
  for (size_t r = 0; r < s.runs.size(); ++r) {
    std::string name = "run " + std::to_string(r + 1);
    std::fprintf(out, " %*s", valueWidth, name.c_str());
  }
  std::fprintf(out, " %*s\n", valueWidth, "median");
  for (int f = 0; f < FigureCount; ++f) {
    const FigureInfo& info = DescribeFigure(f);
    std::fprintf(out, "%-*s", labelWidth, info.label);
    for (const RunFigures& run : s.runs) {
      std::fprintf(out, " %*s", valueWidth, FormatValue(run[f], info.decimals).c_str());
    }
    std::fprintf(out, " %*s\n", valueWidth, FormatValue(s.median[f], info.decimals).c_str());
  }
}

void PrintJson(const BenchSummary& s, std::FILE* out) {
  std::fprintf(out, "{\n");
  std::fprintf(out, "  \"map\": %s,\n", JsonString(s.mapPath).c_str());
  std::fprintf(out, "  \"frames\": %d,\n", s.frames);
  std::fprintf(out, "  \"repeat\": %zu,\n", s.runs.size());
  std::fprintf(out, "  \"stageTiming\": %s,\n", s.timed ? "true" : "false");
  std::string ticks = s.timed ? JsonValue(s.ticksPerSecond, 0) : "null";
  std::fprintf(out, "  \"clockTicksPerSecond\": %s,\n", ticks.c_str());
  std::fprintf(out, "  \"measured\": %s,\n", JsonString(measuredNote).c_str());
  std::fprintf(out, "  \"runs\": [\n");
  for (size_t r = 0; r < s.runs.size(); ++r) {
    const char* comma = r + 1 < s.runs.size() ? "," : "";
    std::fprintf(out, "    %s%s\n", JsonFigures(s.runs[r]).c_str(), comma);
  }
  std::fprintf(out, "  ],\n");
  std::fprintf(out, "  \"median\": %s\n", JsonFigures(s.median).c_str());
  std::fprintf(out, "}\n");
}
