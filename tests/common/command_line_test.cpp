/*
 * Checks the command-line parser and its number and text helpers by their results and the exact
 * text they print. The parser tests go through Parse, which builds a small tool with two options,
 * captures both output streams around one call and returns all of it in a Parsed. Status -1 comes
 * back from a line that parsed, 0 from help or version, and 2 from a usage error. The helpers are
 * called directly.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct Parsed {
  int status;
  std::vector<std::string> operands;
  std::string out, err;
  long count = 0;
  bool flag = false;
};

// Takes args by value because argv needs writable characters that belong to this call. The option
// handlers write into p through a reference, so p has to exist before they are built.
Parsed Parse(std::vector<std::string> args) {
  Parsed p;
  CommandLine line{"tool", "[options] <file>", "Does things.\n", {}, "Ends here.\n"};
  line.options.push_back({"--count", "N", "how many\nsecond line", [&p](std::string_view v, std::string* e) {
                            if (ParseWholeNumber(v, 1, 9, &p.count)) return true;
                            *e = "--count wants 1..9, not '" + std::string(v) + "'";
                            return false;
                          }});
  line.options.push_back({"--flag", nullptr, "a flag", [&p](std::string_view, std::string*) {
                            p.flag = true;
                            return true;
                          }});
  // Inserted before the pointers are collected: an insert can move the strings and would leave
  // earlier pointers dangling.
  args.insert(args.begin(), "tool");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.status = ParseCommandLine(line, static_cast<int>(argv.size()), argv.data(), &p.operands);
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}
}  // namespace

TEST(ParseCommandLine, OptionsOperandsAndValuesInEitherForm) {
  Parsed p = Parse({"a", "--count", "3", "--flag", "-", "--count=4", "--", "--flag"});
  EXPECT_EQ(p.status, -1);
  // The option came twice, as 3 and then 4, and the later value stands.
  EXPECT_EQ(p.count, 4);
  EXPECT_TRUE(p.flag);
  // A lone dash is an operand, and after the bare double dash even --flag is one; the flag was set
  // by its earlier appearance.
  EXPECT_EQ(p.operands, (std::vector<std::string>{"a", "-", "--flag"}));
  EXPECT_EQ(p.out + p.err, "");
}

TEST(ParseCommandLine, UsageErrorsAreOneLineOnStandardErrorWithStatus2) {
  // A missing value is the parser's own error and quotes the N from the option's entry. With
  // --count= the value is present but empty, so it reaches the handler, whose message is printed
  // instead.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--bogus"}, "tool: unknown option --bogus (see --help)\n"},
      {{"-x", "f"}, "tool: unknown option -x (see --help)\n"},
      {{"f", "--count"}, "tool: --count needs a value: --count N\n"},
      {{"--count", "0"}, "tool: --count wants 1..9, not '0'\n"},
      {{"--count="}, "tool: --count wants 1..9, not ''\n"},
      {{"--flag=1"}, "tool: --flag takes no value\n"},
      {{"--help=all"}, "tool: --help takes no value\n"},
      {{"--version="}, "tool: --version takes no value\n"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_EQ(p.status, 2) << c.err;
    EXPECT_EQ(p.err, c.err);
    EXPECT_EQ(p.out, "");
  }
}

TEST(ParseCommandLine, HelpAndVersionGoToStandardOutputWithStatus0) {
  Parsed help = Parse({"x", "--bogus-after-help-is-not-read", "--help"});
  EXPECT_EQ(help.status, 2);  // options are read in order: the unknown one first
  // Help ends the reading at once, so the unknown option behind it is never reported.
  help = Parse({"--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The second line of a description is indented to the column of the first, and --help and
  // --version are listed although Parse does not declare them.
  EXPECT_EQ(help.out,
            "Usage: tool [options] <file>\n"
            "\n"
            "Does things.\n"
            "\n"
            "Options:\n"
            "  --count N            how many\n"
            "                       second line\n"
            "  --flag               a flag\n"
            "  --help               this text\n"
            "  --version            the program's version\n"
            "\n"
            "Ends here.\n");
  Parsed version = Parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("tool ") + VantryVersion() + "\n");
  EXPECT_NE(std::string(VantryVersion()), "unknown");
}

TEST(ParseNumberList, AcceptsDecimalNumbersWithinTheLimitOnly) {
  // The limit itself is allowed: 1e9 and -1e9 pass, 1.0000001e9 does not. Leading blanks, a plus
  // sign, hexadecimal, nan and inf are here because strtod would take them.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"1,2,3", true},      {"-1.5,2e3,.5", true},   {"1e9,-1e9,0", true},
               {"5.,1E+2,-0", true},  {"1,2", false},         {"1,2,3,", false},
               {"1,2,3,4", false},   {"nan,0,0", false},      {"inf,0,0", false},
               {"0,-inf,0", false},  {"1e30,0,0", false},     {"1.0000001e9,0,0", false},
               {" 1,2,3", false},    {"1, 2,3", false},       {"\t1,2,3", false},
               {"1,,3", false},      {"", false},             {"0x10,0,0", false},
               {"+1,0,0", false},    {"1e,0,0", false},       {".,0,0", false},
               {"1e400,0,0", false}, {"1_0,0,0", false}};
  for (const Case& c : cases) {
    double v[3];
    EXPECT_EQ(ParseNumberList(c.text, 3, 1e9, v), c.ok) << c.text;
  }
  double v[3];
  ASSERT_TRUE(ParseNumberList("-1.5,2e3,.5", 3, 1e9, v));
  EXPECT_EQ(v[0], -1.5);
  EXPECT_EQ(v[1], 2000);
  EXPECT_EQ(v[2], 0.5);
  // Values below the smallest normal double are numbers too.
  double tiny = 0;
  ASSERT_TRUE(ParseDecimal("1e-310", &tiny));
  EXPECT_GT(tiny, 0);
  EXPECT_LT(tiny, 1e-300);
  // Too small for any double, this becomes negative zero, which compares equal to 0.
  ASSERT_TRUE(ParseDecimal("-1e-400", &tiny));
  EXPECT_EQ(tiny, 0);
}

TEST(ParseWholeNumber, RangeAndWholeText) {
  long v = 0;
  EXPECT_TRUE(ParseWholeNumber("65535", 0, 65535, &v));
  EXPECT_EQ(v, 65535);
  EXPECT_TRUE(ParseWholeNumber("-3", -5, 5, &v));
  EXPECT_EQ(v, -3);
  // Some of these are well-formed but out of range, such as -1 and 65536; the twenty-digit one
  // does not fit a 64-bit long and must be refused, not wrapped.
  for (const char* bad : {"65536", "-1", "1.0", "1x", "", " 1", "\t1", "+1", "0x10", "1e3", "-",
                          "99999999999999999999"}) {
    EXPECT_FALSE(ParseWholeNumber(bad, 0, 65535, &v)) << bad;
  }
}

TEST(ShownValue, QuotesTheStartWithControlCharactersEscaped) {
  EXPECT_EQ(ShownValue("plain text"), "plain text");
  // The explicit length 7 keeps the zero byte inside the string. The last two bytes form one UTF-8
  // character, yet each is escaped by itself.
  EXPECT_EQ(ShownValue(std::string("a\0b\n\x7f\xc3\xa9", 7)), "a\\x00b\\x0a\\x7f\\xc3\\xa9");
  std::string longValue(100000, '7');
  EXPECT_EQ(ShownValue(longValue), std::string(ShownValueLimit, '7') + "...");
  // The dots appear only when something was cut, so a text of exactly the limit is shown whole.
  EXPECT_EQ(ShownValue(std::string(ShownValueLimit, '7')), std::string(ShownValueLimit, '7'));
  // An unknown option is quoted the same way.
  Parsed p = Parse({"--" + std::string(1000, 'x')});
  EXPECT_EQ(p.status, 2);
  // The two dashes count towards the limit, which leaves room for two fewer x's.
  EXPECT_EQ(p.err, "tool: unknown option --" + std::string(ShownValueLimit - 2, 'x') + "... (see --help)\n");
}
