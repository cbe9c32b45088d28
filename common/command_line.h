// One command-line convention for every program: options described in a
// table, --help on standard output, --version, and usage errors as one line
// "program: message" on standard error with exit status 2. Refused input
// exits 1, with the same one-line form.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CommandOption {
  const char* name;       // "--frames"
  const char* valueName;  // "N"; nullptr for an option without a value
  std::string help;       // one or more lines ('\n' between them)
  // Takes the value ("" for a flag). On false, *error is the whole message.
  std::function<bool(std::string_view value, std::string* error)> take;
};

struct CommandLine {
  const char* program;   // "vantry-render"
  const char* synopsis;  // "[options] <bspfile>"
  const char* about;     // lines printed after the usage line
  std::vector<CommandOption> options;
  std::string epilogue;  // lines printed after the options
};

// The project's version, as --version prints it after the program's name.
const char* VantryVersion();

// "Usage: PROGRAM SYNOPSIS", the about text, the options, the epilogue, with
// a blank line between them.
std::string HelpText(const CommandLine& line);

// Parses argv[1..]: options in any order, each value either the next
// argument or after '=' ("--frames=3"); "--" ends the options; every other
// argument is an operand. Returns -1 when the program should go on, or the
// status main returns: 0 after printing --help or --version, 2 after a usage
// error.
int ParseCommandLine(const CommandLine& line, int argc, char** argv,
                     std::vector<std::string>* operands);

// "" when the operands are one map file, else the usage error to report.
std::string OneMapFile(const std::vector<std::string>& operands);

// Prints "program: message" on standard error and returns 2.
int UsageError(const char* program, const std::string& message);
// Prints "program: message" on standard error and returns 1.
int Refused(const char* program, const std::string& message);
// Prints "program: message" on standard error.
void Warn(const char* program, const std::string& message);

// The start of a value as a report quotes it: bytes outside printable ASCII
// (control characters, an invisible mark) as \xHH, and at most about
// ShownValueLimit characters, with "..." after a cut.
inline constexpr size_t ShownValueLimit = 80;
std::string ShownValue(std::string_view text);

// Values of options. The parsers accept the whole text or nothing, and
// numbers in one decimal syntax: an optional minus, digits with an optional
// fraction, an optional exponent ("-1.5", ".5", "2e3"); no sign '+', hex,
// spaces, infinities or not-a-number.
// A file name: any text but the empty one ("OPTION wants a file name, not ''").
bool TakeFileName(std::string_view text, const char* option, std::string* out, std::string* error);
// A whole number in low..high: an optional minus and digits.
bool ParseWholeNumber(std::string_view text, long low, long high, long* out);
// A decimal number; values too small for a double (denormals and below)
// are taken as the nearest double, too large ones are refused.
bool ParseDecimal(std::string_view text, double* out);
// count decimal numbers separated by commas, each at most limit in size.
bool ParseNumberList(std::string_view text, int count, double limit, double* out);
