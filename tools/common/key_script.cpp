/*
 * Parses key text into a compact script, plays it back by frame and turns it into text again. All
 * codes sit in one string, and a stored group keeps only its frame, the end of its codes and its
 * held controls; it starts where the group before it ends. Frames with neither codes nor controls
 * are not stored, so the groups are sparse but rise in frame order. The player and both converters
 * depend on that order.
 */
#include "tools/common/key_script.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "common/command_line.h"
#include "common/input_file.h"
#include "platform/platform.h"

namespace {
// A key file larger than this is no flight anyone wrote: about a hundred
// million codes.
constexpr size_t MaxKeyFileBytes = size_t{100} << 20;

// Serves both directions: the parser looks up a letter, the formatter looks up a control bit.
struct HeldEscape {
  char letter;
  uint32_t control;
};
constexpr HeldEscape HeldEscapes[] = {{'U', HeldForward}, {'D', HeldBack}, {'L', HeldTurnLeft},
                                      {'R', HeldTurnRight}, {'P', HeldUp},  {'N', HeldDown},
                                      {'S', HeldFast}};

uint32_t HeldControlOf(char letter) {
  for (const HeldEscape& e : HeldEscapes) {
    if (e.letter == letter) return e.control;
  }
  // Zero means no such escape, and the parser's if relies on that.
  return 0;
}

// Closes the current frame's group. An empty one is not stored but still uses up a frame: "a,,b"
// stores groups for frames 0 and 2 and counts three.
void EndGroup(KeyScript* script, int64_t* frame, size_t* start, uint32_t* held) {
  if (script->codes.size() > *start || *held != 0) {
    script->groups.push_back({*frame, script->codes.size(), *held});
    *start = script->codes.size();
    *held = 0;
  }
  ++*frame;
}
}  // namespace

// On failure *script may hold the codes read so far and should not be played.
bool ParseKeyScript(std::string_view text, bool linesSeparate, const std::string& source,
                    KeyScript* script, std::string* error) {
  *script = KeyScript{};
  // A final line end closes the last line instead of opening another group, so "a\n" is one group.
  // Only one is removed; further blank lines still count as frames.
  if (linesSeparate && !text.empty() && text.back() == '\n') {
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  }
  int64_t frame = 0;
  size_t start = 0;
  uint32_t held = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',') {
      EndGroup(script, &frame, &start, &held);
    } else if (linesSeparate && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))) {
      // Steps over the pair, so \r\n separates once. A \r without \n after it is kept as a key
      // code.
      if (c == '\r') ++i;
      EndGroup(script, &frame, &start, &held);
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        *error = source + " ends in a lone backslash";
        return false;
      }
      // Consumes the escaped character, so an escaped comma is never seen as a separator.
      char e = text[++i];
      if (e == 'e') {
        script->codes.push_back('\x1b');
      } else if (e == ',' || e == '\\') {
        script->codes.push_back(e);
      } else if (uint32_t control = HeldControlOf(e)) {
        // Controls accumulate within a group and add no code: \U\S holds both at once.
        held |= control;
      } else {
        *error = source + " has an unknown escape \\" + ShownValue(std::string(1, e));
        return false;
      }
    } else {
      script->codes.push_back(c);
    }
  }
  // No separator follows the last group, so it is closed here. Empty text thus counts as one empty
  // group.
  EndGroup(script, &frame, &start, &held);
  script->groupCount = frame;
  script->codes.shrink_to_fit();
  script->groups.shrink_to_fit();
  return true;
}

bool ReadKeyScript(const std::string& path, KeyScript* script, std::string* error) {
  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      *error = "cannot read the keys from standard input";
      return false;
    }
  } else {
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(path, MaxKeyFileBytes, &bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
  }
  // Line ends separate groups here, whereas in the --keys option a newline is an ordinary code.
  return ParseKeyScript(text, true, path == "-" ? std::string("the keys on standard input") : path, script,
                        error);
}

// next_ never moves back, so frames must be asked for in rising order; repeating a frame gives the
// same group again. The returned codes are a view into the script, which must stay alive and
// unchanged while they are used.
FrameKeys KeyScriptPlayer::At(int64_t frame) {
  if (script_ == nullptr) return {};
  const std::vector<KeyScript::Group>& groups = script_->groups;
  while (next_ < groups.size() && groups[next_].frame < frame) ++next_;
  if (next_ == groups.size() || groups[next_].frame != frame) return {};
  // For "ab,,c" the groups end at 2 and 3, so frame 2 takes one code from offset 2.
  size_t start = next_ == 0 ? 0 : groups[next_ - 1].end;
  return {std::string_view(script_->codes).substr(start, groups[next_].end - start), groups[next_].held};
}

// Produces text for the comma-separated form. Held controls come first in a group, whatever their
// order in the source, and empty groups at the end are not written: "a,," comes back as "a".
std::string FormatKeyScript(const KeyScript& script) {
  std::string text;
  int64_t frame = 0;
  size_t start = 0;
  for (const KeyScript::Group& group : script.groups) {
    // One comma for each frame passed since the last stored group, which restores the empty ones
    // between.
    text.append(static_cast<size_t>(group.frame - frame), ',');
    frame = group.frame;
    for (const HeldEscape& e : HeldEscapes) {
      if ((group.held & e.control) != 0) text += std::string("\\") + e.letter;
    }
    for (size_t i = start; i < group.end; ++i) {
      char c = script.codes[i];
      if (c == '\x1b') {
        text += "\\e";
      } else if (c == ',' || c == '\\') {
        text += '\\';
        text += c;
      } else {
        text += c;
      }
    }
    start = group.end;
  }
  return text;
}

// Expands the sparse groups to one string per frame, empty where nothing was stored. Held controls
// are not included.
std::vector<std::string> KeyGroups(const KeyScript& script) {
  std::vector<std::string> groups(static_cast<size_t>(script.groupCount));
  size_t start = 0;
  for (const KeyScript::Group& group : script.groups) {
    groups[static_cast<size_t>(group.frame)] = script.codes.substr(start, group.end - start);
    start = group.end;
  }
  return groups;
}
