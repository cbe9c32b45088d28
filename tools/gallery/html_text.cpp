/*
 * Turns arbitrary bytes into text that can stand in a page or an address, and folds a program's
 * printed lines into a single one.
 */
#include "tools/gallery/html_text.h"

#include <cstdio>

#include "tools/mapinfo/text_format.h"

std::string HtmlText(std::string_view bytes) {
  std::string spaced(bytes);
  for (char& c : spaced) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return XmlText(spaced);
}

std::string UrlPart(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Unsigned, so that a byte above 127 is not sign-extended when printed: 0xE9 becomes "%E9",
    // which with its terminator fills the four characters of hex.
    unsigned char byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                 byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string OneLineReport(std::string_view printed) {
  // The banner may follow a warning that ended without a line end.
  constexpr std::string_view Banner = "************ ERROR ************";
  std::string text(printed);
  // Each pass replaces one banner with a line feed, so text joined to either side of it becomes a
  // line of its own, and the loop ends when none is left.
  for (size_t at; (at = text.find(Banner)) != std::string::npos;) {
    text = text.substr(0, at) + '\n' + text.substr(at + Banner.size());
  }
  std::string line;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t first = part.find_first_not_of(" \r\t");
    // Lines of nothing but blanks are skipped, so the joined text never has two spaces where an
    // empty line was.
    if (first == std::string_view::npos) continue;
    part = part.substr(first, part.find_last_not_of(" \r\t") - first + 1);
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}
