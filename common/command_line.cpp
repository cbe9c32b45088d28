/*
 * Turns argv into calls on a table of options and a list of operands, and prints the help from the
 * same table, so that an option added there is both parsed and documented. Each option's take
 * callback stores its own value, usually through one of the value parsers at the end, and hands
 * back the whole error message when it refuses. Parsing stops at the first error, but callbacks
 * that ran before it have already taken effect. The number parsers check the syntax themselves
 * before calling the C library, which accepts more forms than are wanted here.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef VANTRY_VERSION
#define VANTRY_VERSION "unknown"
#endif

namespace {
constexpr size_t HelpColumn = 23;

const CommandOption* FindOption(const CommandLine& line, std::string_view name) {
  for (const CommandOption& option : line.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Lays out one option with its help in a column; further help lines are indented to the same
// column.
void AppendOption(std::string* text, const char* name, const char* valueName, std::string_view help) {
  std::string head = std::string("  ") + name;
  if (valueName != nullptr) head += std::string(" ") + valueName;
  // The 2 keeps at least two spaces before the help: a head of 21 characters still shares the
  // line, one of 22 does not.
  if (head.size() + 2 > HelpColumn) {
    // Too long for the column: the help starts on a line of its own.
    *text += head + "\n";
    head.clear();
  }
  head.resize(HelpColumn, ' ');
  std::string_view rest = help;
  bool first = true;
  // The test of first lets an option with empty help still print its head. A final '\n' in the
  // help adds no blank line, because rest is then empty.
  while (!rest.empty() || first) {
    size_t end = rest.find('\n');
    *text += first ? head : std::string(HelpColumn, ' ');
    *text += rest.substr(0, end);
    *text += '\n';
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    first = false;
  }
}
}  // namespace

const char* VantryVersion() { return VANTRY_VERSION; }

std::string HelpText(const CommandLine& line) {
  std::string text = std::string("Usage: ") + line.program + " " + line.synopsis + "\n\n" + line.about;
  text += "\nOptions:\n";
  for (const CommandOption& option : line.options) {
    AppendOption(&text, option.name, option.valueName, option.help);
  }
  AppendOption(&text, "--help", nullptr, "this text");
  AppendOption(&text, "--version", nullptr, "the program's version");
  if (!line.epilogue.empty()) text += "\n" + line.epilogue;
  return text;
}

int ParseCommandLine(const CommandLine& line, int argc, char** argv,
                     std::vector<std::string>* operands) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The size test makes an empty argument and a lone "-" operands rather than options.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands->emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Acts at once, so later arguments are not checked; options before it have already been taken.
    if (arg == "--help" || arg == "-h") {
      std::fputs(HelpText(line).c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", line.program, VantryVersion());
      return 0;
    }
    size_t equals = arg.find('=');
    std::string_view name = arg.substr(0, equals);
    // The bare forms returned above, so a match here means that a value was attached, as in
    // "--help=x".
    if (name == "--help" || name == "--version") {
      return UsageError(line.program, std::string(name) + " takes no value");
    }
    const CommandOption* option = FindOption(line, name);
    if (option == nullptr) {
      return UsageError(line.program, "unknown option " + ShownValue(name) + " (see --help)");
    }
    std::string_view value;
    if (option->valueName == nullptr) {
      if (equals != std::string_view::npos) {
        return UsageError(line.program, std::string(name) + " takes no value");
      }
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so a value may begin with a minus; the
      // increment keeps it from being parsed again as an option.
      value = argv[++i];
    } else {
      return UsageError(line.program,
                        std::string(name) + " needs a value: " + std::string(name) + " " +
                            option->valueName);
    }
    std::string error;
    // The value is a view into argv, or empty for a flag, so a callback that keeps it needs no
    // copy while argv stays unchanged.
    if (!option->take(value, &error)) return UsageError(line.program, error);
  }
  return -1;
}

int UsageError(const char* program, const std::string& message) {
  Warn(program, message);
  return 2;
}

int Refused(const char* program, const std::string& message) {
  Warn(program, message);
  return 1;
}

void Warn(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

std::string OneMapFile(const std::vector<std::string>& operands) {
  if (operands.empty()) return "no map file given (see --help)";
  if (operands.size() > 1) return "more than one map file given (see --help)";
  return "";
}

bool TakeFileName(std::string_view text, const char* option, std::string* out, std::string* error) {
  if (text.empty()) {
    *error = std::string(option) + " wants a file name, not ''";
    return false;
  }
  *out = text;
  return true;
}

std::string ShownValue(std::string_view text) {
  static const char* const hex = "0123456789abcdef";
  std::string shown;
  // Unsigned, so that a byte of 0x80 or more gives table indices in 0..15: 0xE2 is shown as \xe2.
  for (unsigned char c : text) {
    // Tested before each byte is added, so exactly 80 printable characters come back without
    // "...". An escape is not split: one that starts at 79 characters brings the text to 83.
    if (shown.size() >= ShownValueLimit) return shown + "...";
    if (c >= 0x20 && c < 0x7f) {
      shown += static_cast<char>(c);
    } else {
      shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
  }
  return shown;
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of text, 0 when there is none.
size_t DecimalLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Refuses "-", "." and "-.", which have the shape of a number but no digit.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    size_t exponentDigits = 0;
    while (e < text.size() && IsDigit(text[e])) ++e, ++exponentDigits;
    // An exponent mark without digits spoils the whole number, so "2e" gives 0 and not the length
    // of "2".
    if (exponentDigits == 0) return 0;
    i = e;
  }
  return i;
}
}  // namespace

bool ParseWholeNumber(std::string_view text, long low, long high, long* out) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == start) return false;
  // strtol would skip leading spaces, accept a plus sign and stop quietly at the first other
  // character, so the digits are checked beforehand.
  for (size_t i = start; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  // A string_view need not end in a null byte, which strtol requires.
  std::string copy(text);
  // strtol reports overflow only through errno and does not clear it on success, so an old value
  // would look like a failure.
  errno = 0;
  long value = std::strtol(copy.c_str(), nullptr, 10);
  if (errno != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

bool ParseDecimal(std::string_view text, double* out) {
  if (text.empty() || DecimalLength(text) != text.size()) return false;
  std::string copy(text);
  double value = std::strtod(copy.c_str(), nullptr);
  // Tests the result and not errno: "1e999" becomes infinity and is refused, while a tiny value
  // may set errno and is still wanted.
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ParseNumberList(std::string_view text, int count, double limit, double* out) {
  for (int i = 0; i < count; ++i) {
    // The last number gets all the remaining text, so a surplus item fails: with a count of 2,
    // "1,2,3" leaves "2,3", which is no decimal. On failure, earlier entries of out may already be
    // written.
    size_t end = i + 1 < count ? text.find(',') : text.size();
    if (end == std::string_view::npos) return false;
    if (!ParseDecimal(text.substr(0, end), &out[i]) || std::fabs(out[i]) > limit) return false;
    text = end < text.size() ? text.substr(end + 1) : std::string_view();
  }
  return true;
}
