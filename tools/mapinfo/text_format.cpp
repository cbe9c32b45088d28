/*
 * Writes numbers and raw bytes in forms that a terminal, JSON or XML can hold. Numbers go through
 * Shortest, with JsonNumber first turning away values that are not finite. The string functions
 * walk the bytes, keep what their target allows and escape or replace the rest; only XmlText looks
 * at several bytes at once, through Utf8Length.
 */
#include "tools/mapinfo/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {
// T stays float or double because the shortest digits depend on the type: 0.1f needs only "0.1" to
// read back as a float.
template <typename T>
std::string Shortest(T value) {
  // The longest shortest form of a double has 24 characters, so the conversion cannot run out of
  // room and its error code is not looked at.
  char text[64];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Hex(const char* format, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, format, byte);
  return text;
}
// The length of a valid UTF-8 sequence for a character XML allows at
// bytes, or 0.
size_t Utf8Length(std::string_view bytes) {
  // bytes must not be empty.
  unsigned char b0 = static_cast<unsigned char>(bytes[0]);
  size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong ones, and above
  // 0xF4 lie codes past U+10FFFF.
  if (b0 < 0xC2 || b0 > 0xF4 || bytes.size() < length) return 0;
  // Keeps the payload bits of the first byte. For E2 82 AC the mask is 0x0F: 0x2, then 0x82, then
  // 0x20AC.
  uint32_t code = b0 & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // The smallest code that needs each length; E0 80 80 decodes to 0, below 0x800, and is refused
  // as overlong.
  static const uint32_t lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool allowed = code >= lowest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                 code != 0xFFFE && code != 0xFFFF;
  return allowed ? length : 0;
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
    // Doubled so that a backslash in a name cannot be mistaken for the start of an escape.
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

std::string XmlText(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const char* escaped = byte == '&'    ? "&amp;"
                          : byte == '<'  ? "&lt;"
                          : byte == '>'  ? "&gt;"
                          : byte == '"'  ? "&quot;"
                          : byte == '\'' ? "&apos;"
                                         : nullptr;
    size_t length = byte >= 0x80 ? Utf8Length(bytes.substr(i)) : 1;
    if (escaped != nullptr) {
      out += escaped;
    } else if (byte >= 0x80 ? length > 0 : byte >= 0x20 && byte < 0x7F) {
      out += bytes.substr(i, length);
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD: XML cannot hold this byte
      // Utf8Length gave 0 for a bad sequence; stepping by 1 keeps the loop moving. A cut-off E2 82
      // thus gives two replacement characters.
      length = 1;
    }
    i += length;
  }
  return out;
}
