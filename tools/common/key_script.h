// The keys of a scripted flight: group k holds the key codes waiting at
// frame k's keyboard read. Written as --keys takes it (groups separated by
// commas; \e is Escape, \, a comma, \\ a backslash) or, from a file, with
// line ends separating groups as commas do. Only groups that hold codes
// are stored, all codes in one string, so a flight of any length costs
// memory for its keys alone, not for its frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KeyScript {
  struct Group {
    int64_t frame;  // the frame whose keyboard read finds it
    size_t end;     // its codes are codes[previous group's end, end)
  };
  std::string codes;
  std::vector<Group> groups;  // in frame order, none empty
  int64_t groupCount = 0;     // groups written, empty ones included
};

// Parses text; with linesSeparate, a line end ("\n" or "\r\n") separates
// groups too, and the text's last line end adds no group. False with
// *error naming `source` ("--keys", or the file) on a bad escape.
bool ParseKeyScript(std::string_view text, bool linesSeparate, const std::string& source,
                    KeyScript* script, std::string* error);

// Reads a key file ("-" for standard input). False with *error set.
bool ReadKeyScript(const std::string& path, KeyScript* script, std::string* error);

// Walks a script in frame order: the codes waiting at each frame.
class KeyScriptPlayer {
 public:
  explicit KeyScriptPlayer(const KeyScript* script = nullptr) : script_(script) {}
  // The codes of frame (""), for frames asked in rising order.
  std::string_view At(int64_t frame);

 private:
  const KeyScript* script_;
  size_t next_ = 0;
};

// The script as --keys takes it, without its trailing empty groups.
std::string FormatKeyScript(const KeyScript& script);

// Every group, empty ones included: for short flights in tests.
std::vector<std::string> KeyGroups(const KeyScript& script);
