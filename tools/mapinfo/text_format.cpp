#include "tools/mapinfo/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
template <typename T>
std::string Shortest(T value) {
  char text[64];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Hex(const char* format, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, format, byte);
  return text;
}
}  // namespace

std::string FormatNumber(double value) { return Shortest(value); }
std::string FormatNumber(float value) { return Shortest(value); }

std::string FormatPoint(const double point[3]) {
  return FormatNumber(point[0]) + " " + FormatNumber(point[1]) + " " + FormatNumber(point[2]);
}
std::string FormatPoint(const float point[3]) {
  return FormatNumber(point[0]) + " " + FormatNumber(point[1]) + " " + FormatNumber(point[2]);
}

std::string PrintableBytes(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += Hex("\\x%02x", byte);
    }
  }
  return out;
}

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else if (byte == '\n') {
      out += "\\n";
    } else {
      out += Hex("\\u%04x", byte);
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) { return std::isfinite(value) ? Shortest(value) : "null"; }
std::string JsonNumber(float value) { return std::isfinite(value) ? Shortest(value) : "null"; }
