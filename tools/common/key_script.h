// The keys of a scripted flight: group k holds the key codes waiting at
// frame k's keyboard read, and the controls held at that frame. Written as
// --keys takes it (groups separated by commas; \e is Escape, \, a comma,
// \\ a backslash; \U, \D, \L, \R, \P, \N and \S hold the Up, Down,
// Left and Right arrows, Page Up, Page Down and Shift during that frame)
// or, from a file, with line ends separating groups as commas do. Only
// groups that hold something are stored, all codes in one string, so a
// flight of any length costs memory for its keys alone, not its frames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KeyScript {
  struct Group {
    int64_t frame;  // the frame whose keyboard read finds it
    size_t end;     // its codes are codes[previous group's end, end)
    uint32_t held;  // HeldControl bits held at that frame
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

// What waits at one frame.
struct FrameKeys {
  std::string_view codes;
  uint32_t held = 0;
};

// Walks a script in frame order.
class KeyScriptPlayer {
 public:
  explicit KeyScriptPlayer(const KeyScript* script = nullptr) : script_(script) {}
  // The keys of frame (none), for frames asked in rising order.
  FrameKeys At(int64_t frame);

 private:
  const KeyScript* script_;
  size_t next_ = 0;
};

// The script as --keys takes it, without its trailing empty groups.
std::string FormatKeyScript(const KeyScript& script);

// Every group's codes, empty ones included: for short flights in tests.
std::vector<std::string> KeyGroups(const KeyScript& script);
