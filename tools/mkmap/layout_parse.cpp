// Reads the layout language: one statement per line, '#' starts a comment.
//   box X0 Y0 Z0 X1 Y1 Z1 [floor=NAME] [wall=NAME] [ceiling=NAME]
//   liquid X0 Y0 Z0 X1 Y1 Z1 water|slime|lava
//   door X0 Y0 Z0 X1 Y1 Z1 [texture=NAME] [angle=DEGREES|up|down]
//   wall X0 Y0 Z0 X1 Y1 Z1 [texture=NAME]
//   trigger X0 Y0 Z0 X1 Y1 Z1 [class=NAME]
//   light X Y Z INTENSITY
//   ambient LEVEL
//   start X Y Z
//   title TEXT
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "common/command_line.h"
#include "tools/mkmap/layout.h"
#include "tools/mkmap/texture_names.h"

namespace {
// Turns layout text into a Layout, one line at a time, and stops at the first bad line.
// ParseLayout cuts and numbers the lines; ParseLine drops the comment, splits the rest into words
// and hands the numbers and options to the parser of that statement, which appends to or sets
// fields of the one shared Layout. A title skips the word splitting and goes to its parser as raw
// text. Errors in a line are written by Fail through the LineContext, and the false it returns
// travels straight back up, so a Layout is complete only when ParseLayout returns true.
struct LineContext {
  const std::string* name;
  // Counts from 1, so that 0 can mean "not given" in titleLine and ambientLine.
  int line;
  std::string* error;
};

// Returns false in every case, so a parser can report and leave in one statement: return Fail(at,
// ...).
bool Fail(const LineContext& at, const std::string& message) {
  *at.error = *at.name + ":" + std::to_string(at.line) + ": " + message;
  return false;
}

// A decimal number, as every option takes one; denormals are numbers too.
bool ParseNumber(const std::string& word, double* value) { return ParseDecimal(word, value); }

// A word as it can be shown in a message: bytes outside printable ASCII
// (an invisible mark, a stray control character) as \xHH, and only its
// start when it is long.
std::string Shown(const std::string& word) { return ShownValue(word); }

// Chooses which advice NoSpacedEquals gives. The list has to match the statements whose parsers
// call TakeOptions; the others refuse options.
bool TakesOptions(const std::string& word) {
  return word == "box" || word == "door" || word == "wall" || word == "trigger";
}

// Options are single words: "floor = stone", "floor= stone" and
// "floor =stone" each get a message showing the word that was meant.
bool NoSpacedEquals(const LineContext& at, const std::vector<std::string>& words) {
  // Starts at 1 because words[0] is the statement itself; the caller must pass at least that word.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.find('=') == std::string::npos) continue;
    // A '=' that ends the line ("floor=") is an empty value, not a spacing mistake, and is left to
    // the option lookup. Likewise a '=' that opens words[1] has only the statement before it, so
    // there is no key to join it to.
    bool spaceAfter = w.back() == '=' && i + 1 < words.size();
    bool spaceBefore = w.front() == '=' && i > 1;
    if (!spaceAfter && !spaceBefore) continue;
    // Without options there is no key=value to suggest, so the whole line is rebuilt with each '='
    // removed: "light 1 2 3 = 200" gives "light 1 2 3 200".
    if (!TakesOptions(words[0])) {
      std::string meant = words[0];
      for (size_t k = 1; k < words.size(); ++k) {
        std::string bare = words[k];
        bare.erase(std::remove(bare.begin(), bare.end(), '='), bare.end());
        if (!bare.empty()) meant += " " + bare;
      }
      std::string takes = words[0] == "liquid" ? " takes no '='" : " takes numbers only, no '='";
      return Fail(at, words[0] + takes + ": write '" + Shown(meant) + "'");
    }
    // The missing half comes from the neighbouring word, the other from w. For "floor= stone", w
    // is "floor=", so the key is w without its last character and the value is the next word; for
    // "floor =stone" the key is the word before and the value is w without its first character.
    std::string key = spaceBefore ? words[i - 1] : w.substr(0, w.size() - 1);
    std::string value = spaceAfter ? words[i + 1] : w.substr(1);
    std::string given = (spaceBefore ? words[i - 1] + " " : "") + w + (spaceAfter ? " " + words[i + 1] : "");
    return Fail(at, words[0] + ": options are written without spaces: '" + Shown(given) + "' should be '" +
                        Shown(key + "=" + value) + "'");
  }
  return true;
}

// Splits the words after the statement into numbers and key=value options.
bool SplitArguments(const LineContext& at, const std::vector<std::string>& words,
                    std::vector<double>* numbers, std::vector<std::string>* options) {
  // Has to come before the loop, which would otherwise report the "floor" of "floor = stone" as
  // not being a number.
  if (!NoSpacedEquals(at, words)) return false;
  for (size_t i = 1; i < words.size(); ++i) {
    double value;
    if (words[i].find('=') != std::string::npos) {
      // The first option closes the list of numbers: a later word without '=' is refused even if
      // it is a number.
      options->push_back(words[i]);
    } else if (!options->empty()) {
      return Fail(at, words[0] + ": '" + Shown(words[i]) + "' after the options");
    } else if (ParseNumber(words[i], &value)) {
      numbers->push_back(value);
    } else {
      return Fail(at, words[0] + ": '" + Shown(words[i]) + "' is not a number");
    }
  }
  return true;
}

// The parsers index numbers directly, so this has to pass before they read any of them.
bool ExpectCount(const LineContext& at, const std::string& word, size_t wanted, size_t got) {
  if (got == wanted) return true;
  return Fail(at, word + " needs " + std::to_string(wanted) + (wanted == 1 ? " number" : " numbers") +
                      ", got " + std::to_string(got));
}

bool NoOptions(const LineContext& at, const std::string& word, const std::vector<std::string>& options) {
  if (options.empty()) return true;
  return Fail(at, word + " takes no options, got '" + Shown(options[0]) + "'");
}

// Both limits are allowed. The test is written so that a NaN, which compares false, would be
// refused too.
bool CoordinateInRange(const LineContext& at, const std::string& word, double value) {
  if (std::fabs(value) <= LayoutCoordinateLimit) return true;
  std::ostringstream text;
  text << word << " coordinate " << value << " is outside -" << LayoutCoordinateLimit << ".."
       << LayoutCoordinateLimit;
  return Fail(at, text.str());
}

// Stream formatting keeps whole values short: 64 stays "64", where std::to_string would give
// "64.000000". ParseModel also uses it for the angle text stored in the model.
std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// The six whole numbers of a box statement (box, liquid, door, wall,
// trigger): in range, each lower corner below the upper one.
bool ParseCorners(const LineContext& at, const std::string& word, const std::vector<double>& numbers,
                  int32_t min[3], int32_t max[3]) {
  if (!ExpectCount(at, word, 6, numbers.size())) return false;
  for (int k = 0; k < 6; ++k) {
    // The whole-number and range tests both come before the casts below, so the conversion to
    // int32_t loses nothing and cannot overflow.
    if (numbers[k] != std::floor(numbers[k])) {
      return Fail(at, word + " coordinates must be whole numbers, got " + Number(numbers[k]));
    }
    if (!CoordinateInRange(at, word, numbers[k])) return false;
  }
  static const char* const axes = "XYZ";
  for (int a = 0; a < 3; ++a) {
    min[a] = static_cast<int32_t>(numbers[a]);
    max[a] = static_cast<int32_t>(numbers[a + 3]);
    // Equal corners are refused as well, so an accepted box is at least one unit wide on each
    // axis. "box 0 0 0 64 0 32" fails with "Y0 0 is not below Y1 0".
    if (min[a] >= max[a]) {
      return Fail(at, word + " is empty or inverted: " + axes[a] + "0 " + Number(numbers[a]) + " is not below " +
                          axes[a] + "1 " + Number(numbers[a + 3]));
    }
  }
  return true;
}

// Splits key=value options into values per allowed key (nullptr when not
// given); each key may be given once.
bool TakeOptions(const LineContext& at, const std::string& word, const std::vector<std::string>& options,
                 const std::vector<std::string>& keys, std::vector<const std::string*>* values) {
  // Slots follow the order of keys, which callers rely on when they index values. The pointers
  // lead into options, so that vector must outlive them and stay unchanged.
  values->assign(keys.size(), nullptr);
  for (const std::string& option : options) {
    // SplitArguments puts only words with a '=' in options, so eq is a real position. The first
    // '=' divides the word: "floor=a=b" has the key "floor" and the value "a=b".
    size_t eq = option.find('=');
    std::string key = option.substr(0, eq);
    size_t k = 0;
    while (k < keys.size() && keys[k] != key) ++k;
    if (k == keys.size()) {
      std::string expected;
      for (size_t i = 0; i < keys.size(); ++i) {
        // Three keys read "floor=, wall= or ceiling=". The test for i == 0 comes first so that a
        // single key gets no "or" in front.
        expected += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + keys[i] + "=";
      }
      return Fail(at, word + ": unknown option '" + Shown(option) + "' (expected " + expected + ")");
    }
    // The pointer marks a key as given, not its text, so an empty "floor=" counts as the first
    // use.
    if ((*values)[k] != nullptr) {
      return Fail(at, word + ": " + key + " given twice ('" + Shown(*(*values)[k]) + "' and '" + Shown(option) + "')");
    }
    (*values)[k] = &option;
  }
  return true;
}

std::string OptionValue(const std::string& option) { return option.substr(option.find('=') + 1); }

bool TextureOption(const LineContext& at, const std::string& word, const std::string& option, int* kind) {
  std::string value = OptionValue(option);
  *kind = FindTextureKind(value);
  // On failure *kind is left negative, so the caller must drop the object it belongs to.
  if (*kind >= 0) return true;
  std::string hint;
  if (value == "water" || value == "slime" || value == "lava") {
    hint = "; a pool is a line 'liquid X0 Y0 Z0 X1 Y1 Z1 " + value + "'";
  }
  return Fail(at, word + ": unknown texture '" + Shown(value) + "' (known: " + TextureKindList() + ")" + hint);
}

bool ParseBox(const LineContext& at, const std::vector<double>& numbers,
              const std::vector<std::string>& options, Layout* layout) {
  LayoutBox box{};
  box.line = at.line;
  if (!ParseCorners(at, "box", numbers, box.min, box.max)) return false;
  // Defaults go in first; an option then replaces only its own surface.
  for (int s = 0; s < 3; ++s) box.textures[s] = DefaultTextureKind(s);
  std::vector<const std::string*> values;
  // The key order is that of SurfaceKind (floor 0, wall 1, ceiling 2), so the loop below can use
  // one index for both values and textures.
  if (!TakeOptions(at, "box", options, {"floor", "wall", "ceiling"}, &values)) return false;
  for (int surface = 0; surface < 3; ++surface) {
    if (values[surface] != nullptr && !TextureOption(at, "box", *values[surface], &box.textures[surface])) {
      return false;
    }
  }
  layout->boxes.push_back(box);
  return true;
}

bool ParseLiquid(const LineContext& at, const std::vector<double>& numbers, const std::string& kind,
                 Layout* layout) {
  // Must stay in the order of LiquidKind, because the index found becomes liquid.kind.
  static const char* const kinds[LiquidKindCount] = {"water", "slime", "lava"};
  LayoutLiquid liquid{};
  liquid.line = at.line;
  liquid.kind = -1;
  for (int k = 0; k < LiquidKindCount; ++k) {
    if (kind == kinds[k]) liquid.kind = k;
  }
  // An empty kind would also fail the next test, so it is caught first to get the message about a
  // missing word.
  if (kind.empty()) return Fail(at, "liquid needs its kind after the 6 numbers: water, slime or lava");
  if (liquid.kind < 0) return Fail(at, "liquid: unknown kind '" + Shown(kind) + "' (expected water, slime or lava)");
  if (!ParseCorners(at, "liquid", numbers, liquid.min, liquid.max)) return false;
  // Appending keeps file order, which decides the winner where liquids overlap.
  layout->liquids.push_back(liquid);
  return true;
}

// door, wall and trigger: a box that is a brush model with its entity.
bool ParseModel(const LineContext& at, const std::string& word, const std::vector<double>& numbers,
                const std::vector<std::string>& options, Layout* layout) {
  LayoutModel model{};
  model.line = at.line;
  if (!ParseCorners(at, word, numbers, model.min, model.max)) return false;
  // Tested before the push, so the 255th model is accepted and the 256th fails. Doors, walls and
  // triggers share the one limit.
  if (layout->models.size() >= MaxBrushModels) {
    return Fail(at, "too many brush models: a map holds at most " + std::to_string(MaxBrushModels) +
                        " doors, walls and triggers");
  }
  std::vector<const std::string*> values;
  if (word == "trigger") {
    model.kind = ModelTrigger;
    model.texture = TriggerTexture;
    if (!TakeOptions(at, word, options, {"class"}, &values)) return false;
    std::string name = values[0] != nullptr ? OptionValue(*values[0]) : "multiple";
    // Both class=once and class=trigger_once end up as "trigger_once". A bare class=trigger_
    // leaves an empty name, which the check below refuses.
    if (name.compare(0, 8, "trigger_") == 0) name = name.substr(8);
    bool plain = !name.empty();
    // The casts are needed because the character tests are undefined for negative char values,
    // which bytes above 0x7f can be.
    for (char c : name) plain = plain && (std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_');
    if (!plain) {
      return Fail(at, "trigger: class '" + Shown(name) + "' must be lower-case letters, digits and '_' (class=once makes trigger_once)");
    }
    model.className = "trigger_" + name;
    layout->models.push_back(model);
    return true;
  }
  bool door = word == "door";
  model.kind = door ? ModelDoor : ModelWall;
  model.className = door ? "func_door" : "func_wall";
  model.texture = FindTextureKind(door ? "metal" : "stone");
  std::vector<std::string> keys = {"texture"};
  // A wall never gets a second key, so values[1] exists for doors only; the test of door further
  // down must stay in front of that access.
  if (door) keys.push_back("angle");
  if (!TakeOptions(at, word, options, keys, &values)) return false;
  if (values[0] != nullptr && !TextureOption(at, word, *values[0], &model.texture)) return false;
  if (door && values[1] != nullptr) {
    std::string angle = OptionValue(*values[1]);
    double degrees = 0;
    if (angle == "up" || angle == "down") {
      // Up and down are stored as the special values "-1" and "-2", which cannot clash with the
      // plain degrees 0 to 359 accepted below.
      model.angle = angle == "up" ? "-1" : "-2";
    } else if (ParseNumber(angle, &degrees) && degrees == std::floor(degrees) && degrees >= 0 && degrees < 360) {
      model.angle = Number(degrees);
    } else {
      return Fail(at, "door: angle must be whole degrees 0..359 (counter-clockwise from +x), up or down, not '" +
                          Shown(angle) + "'");
    }
  }
  layout->models.push_back(model);
  return true;
}

// Positions may be fractional, unlike box corners.
bool ParseLight(const LineContext& at, const std::vector<double>& numbers,
                const std::vector<std::string>& options, Layout* layout) {
  if (!NoOptions(at, "light", options) || !ExpectCount(at, "light", 4, numbers.size())) return false;
  LayoutLight light{};
  light.line = at.line;
  for (int a = 0; a < 3; ++a) {
    if (!CoordinateInRange(at, "light", numbers[a])) return false;
    light.position[a] = numbers[a];
  }
  light.intensity = numbers[3];
  // Zero is refused and the limit itself is allowed; the negated form would refuse a NaN as well.
  if (!(light.intensity > 0 && light.intensity <= LightIntensityLimit)) {
    return Fail(at, "light intensity must be above 0 and at most " + Number(LightIntensityLimit) +
                        ", got " + Number(light.intensity));
  }
  layout->lights.push_back(light);
  return true;
}

bool ParseAmbient(const LineContext& at, const std::vector<double>& numbers,
                  const std::vector<std::string>& options, Layout* layout) {
  if (!NoOptions(at, "ambient", options) || !ExpectCount(at, "ambient", 1, numbers.size())) return false;
  // The line number doubles as the "already given" mark, since ambient itself starts at a valid
  // default and cannot tell.
  if (layout->ambientLine != 0) {
    return Fail(at, "ambient given twice (first on line " + std::to_string(layout->ambientLine) + ")");
  }
  double level = numbers[0];
  // Checked as a double, before the cast, so that a fraction is not silently cut off and a huge
  // value never reaches the conversion.
  if (level != std::floor(level) || level < 0 || level > 255) {
    return Fail(at, "ambient must be a whole number 0..255, got " + Number(level));
  }
  layout->ambient = static_cast<int>(level);
  layout->ambientLine = at.line;
  return true;
}

bool ParseStart(const LineContext& at, const std::vector<double>& numbers,
                const std::vector<std::string>& options, Layout* layout) {
  if (!NoOptions(at, "start", options) || !ExpectCount(at, "start", 3, numbers.size())) return false;
  if (layout->hasStart) {
    return Fail(at, "start given twice (first on line " + std::to_string(layout->startLine) + ")");
  }
  // Coordinates are stored as they pass, so a failure may leave start partly changed; hasStart is
  // set only once all three are in.
  for (int a = 0; a < 3; ++a) {
    if (!CoordinateInRange(at, "start", numbers[a])) return false;
    layout->start[a] = numbers[a];
  }
  layout->hasStart = true;
  layout->startLine = at.line;
  return true;
}

// The rest of the line after the word, its blanks at both ends left out:
// the map's title, as its worldspawn "message" holds it (one line of
// printable text without a double quote).
bool ParseTitle(const LineContext& at, const std::string& text, Layout* layout) {
  if (layout->titleLine != 0) {
    return Fail(at, "title given twice (first on line " + std::to_string(layout->titleLine) + ")");
  }
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return Fail(at, "title wants a text: title TEXT");
  // The last kept position plus one, minus the first, is the length: for "  My map " that is 7 + 1
  // - 2 = 6, giving "My map". The search cannot fail here, as first has already found a character.
  std::string title = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  // Reading the bytes as unsigned lets UTF-8 text through: as signed values, bytes from 0x80 up
  // would be below 0x20. A tab inside the title is refused, though tabs at its ends were trimmed.
  for (unsigned char c : title) {
    if (c == '"') return Fail(at, "a title cannot hold '\"' (the map's entities would end there)");
    if (c < 0x20 || c == 0x7f) return Fail(at, "a title is printable text, not '" + Shown(title) + "'");
  }
  // Counts bytes, so a character that takes two bytes in UTF-8 counts twice.
  if (title.size() > MaxTitleBytes) {
    return Fail(at, "a title is at most " + std::to_string(MaxTitleBytes) + " bytes, not " +
                        std::to_string(title.size()));
  }
  layout->title = title;
  layout->titleLine = at.line;
  return true;
}

bool ParseLine(const LineContext& at, const std::string& line, Layout* layout) {
  // Without a '#' find returns npos and substr keeps the whole line. The cut applies to titles
  // too, so a title cannot contain '#'.
  const std::string text = line.substr(0, line.find('#'));
  size_t wordStart = text.find_first_not_of(" \t\v\f");
  // Titles are taken before the line is split, which would lose the spacing between their words.
  // The character after the word must be a blank or the end of the line, so "titles" falls through
  // to the unknown-word message.
  if (wordStart != std::string::npos && text.compare(wordStart, 5, "title") == 0 &&
      (text.size() == wordStart + 5 || std::isspace(static_cast<unsigned char>(text[wordStart + 5])))) {
    return ParseTitle(at, text.substr(wordStart + 5), layout);
  }
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  // Blank lines and lines with only a comment are accepted and change nothing.
  if (words.empty()) return true;
  std::vector<double> numbers;
  std::vector<std::string> options;
  const std::string word = words[0];
  static const char* const statements[] = {"box",  "liquid",  "door",  "wall",
                                           "trigger", "light", "ambient", "start"};
  // Checked before the arguments, so a misspelt statement is reported itself and not through its
  // first odd argument. It also means that only "start" can reach the last return.
  if (std::find(std::begin(statements), std::end(statements), word) == std::end(statements)) {
    return Fail(at, "unknown word '" + Shown(word) +
                        "' (expected box, liquid, door, wall, trigger, light, ambient, start or title)");
  }
  // A liquid's kind is the word after its numbers.
  if (!NoSpacedEquals(at, words)) return false;
  std::string kind;
  double number = 0;
  // "liquid 0 0 0 64 64 32 water" gives up "water" here and leaves six numbers for SplitArguments,
  // which would reject the word. If the last word is a number, kind stays empty and ParseLiquid
  // reports it missing. The size test keeps a lone "liquid" from being taken as its own kind.
  if (word == "liquid" && words.size() > 1 && words.back().find('=') == std::string::npos &&
      !ParseNumber(words.back(), &number)) {
    kind = words.back();
    words.pop_back();
  }
  if (!SplitArguments(at, words, &numbers, &options)) return false;
  if (word == "box") return ParseBox(at, numbers, options, layout);
  if (word == "liquid") return NoOptions(at, word, options) && ParseLiquid(at, numbers, kind, layout);
  if (word == "door" || word == "wall" || word == "trigger") return ParseModel(at, word, numbers, options, layout);
  if (word == "light") return ParseLight(at, numbers, options, layout);
  if (word == "ambient") return ParseAmbient(at, numbers, options, layout);
  return ParseStart(at, numbers, options, layout);
}
}  // namespace

bool ParseLayout(const std::string& text, const std::string& name, Layout* layout, std::string* error) {
  *layout = Layout{};
  layout->name = name;
  // Editors may start UTF-8 text with a byte-order mark; it is no word.
  static const std::string utf8Mark = "\xef\xbb\xbf";
  size_t skip = text.compare(0, utf8Mark.size(), utf8Mark) == 0 ? utf8Mark.size() : 0;
  // The two byte orders of the UTF-16 mark. This is a fault of the whole file, so the message has
  // no line number.
  if (text.compare(0, 2, "\xff\xfe") == 0 || text.compare(0, 2, "\xfe\xff") == 0) {
    *error = name + ": the file is UTF-16 text; save it as UTF-8 (or plain ASCII)";
    return false;
  }
  // Lines end in LF, CR LF or a lone CR, as different editors write them.
  int number = 0;
  for (size_t at = skip; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    // The last line needs no line ending.
    if (end == std::string::npos) end = text.size();
    ++number;
    if (!ParseLine(LineContext{&name, number, error}, text.substr(at, end - at), layout)) return false;
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    // Takes at most one line ending per pass. For "a\r\nb" the CR moves at to 2 and the LF after
    // it to 3, so the pair counts as one line; in "a\n\nb" the second LF stays and is counted as
    // an empty line. This keeps the numbers in messages equal to those an editor shows.
    if (at < text.size() && text[at] == '\n' && (at == end || text[at - 1] == '\r')) ++at;
  }
  // Also catches empty text and text with only comments, for which no line has failed.
  if (layout->boxes.empty()) {
    *error = name + ": no box: nothing is open";
    return false;
  }
  return true;
}
