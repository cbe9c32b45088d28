// Reads the layout language: one statement per line, '#' starts a comment.
//   box X0 Y0 Z0 X1 Y1 Z1 [floor=NAME] [wall=NAME] [ceiling=NAME]
//   light X Y Z INTENSITY
//   ambient LEVEL
//   start X Y Z
#include <algorithm>
#include <cmath>
#include <sstream>

#include "common/command_line.h"
#include "tools/mkmap/layout.h"
#include "tools/mkmap/texture_names.h"

namespace {
struct LineContext {
  const std::string* name;
  int line;
  std::string* error;
};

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

// Options are single words: "floor = stone", "floor= stone" and
// "floor =stone" each get a message showing the word that was meant.
bool NoSpacedEquals(const LineContext& at, const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.find('=') == std::string::npos) continue;
    bool spaceAfter = w.back() == '=' && i + 1 < words.size();
    bool spaceBefore = w.front() == '=' && i > 1;
    if (!spaceAfter && !spaceBefore) continue;
    if (words[0] != "box") {
      std::string meant = words[0];
      for (size_t k = 1; k < words.size(); ++k) {
        std::string bare = words[k];
        bare.erase(std::remove(bare.begin(), bare.end(), '='), bare.end());
        if (!bare.empty()) meant += " " + bare;
      }
      return Fail(at, words[0] + " takes numbers only, no '=': write '" + Shown(meant) + "'");
    }
    std::string key = spaceBefore ? words[i - 1] : w.substr(0, w.size() - 1);
    std::string value = spaceAfter ? words[i + 1] : w.substr(1);
    std::string given = (spaceBefore ? words[i - 1] + " " : "") + w + (spaceAfter ? " " + words[i + 1] : "");
    return Fail(at, "box: options are written without spaces: '" + Shown(given) + "' should be '" +
                        Shown(key + "=" + value) + "'");
  }
  return true;
}

// Splits the words after the statement into numbers and key=value options.
bool SplitArguments(const LineContext& at, const std::vector<std::string>& words,
                    std::vector<double>* numbers, std::vector<std::string>* options) {
  if (!NoSpacedEquals(at, words)) return false;
  for (size_t i = 1; i < words.size(); ++i) {
    double value;
    if (words[i].find('=') != std::string::npos) {
      options->push_back(words[i]);
    } else if (!options->empty()) {
      return Fail(at, words[0] + ": '" + Shown(words[i]) + "' after the texture names");
    } else if (ParseNumber(words[i], &value)) {
      numbers->push_back(value);
    } else {
      return Fail(at, words[0] + ": '" + Shown(words[i]) + "' is not a number");
    }
  }
  return true;
}

bool ExpectCount(const LineContext& at, const std::string& word, size_t wanted, size_t got) {
  if (got == wanted) return true;
  return Fail(at, word + " needs " + std::to_string(wanted) + (wanted == 1 ? " number" : " numbers") +
                      ", got " + std::to_string(got));
}

bool NoOptions(const LineContext& at, const std::string& word, const std::vector<std::string>& options) {
  if (options.empty()) return true;
  return Fail(at, word + " takes no options, got '" + Shown(options[0]) + "'");
}

bool CoordinateInRange(const LineContext& at, const std::string& word, double value) {
  if (std::fabs(value) <= LayoutCoordinateLimit) return true;
  std::ostringstream text;
  text << word << " coordinate " << value << " is outside -" << LayoutCoordinateLimit << ".."
       << LayoutCoordinateLimit;
  return Fail(at, text.str());
}

std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

bool ParseBox(const LineContext& at, const std::vector<double>& numbers,
              const std::vector<std::string>& options, Layout* layout) {
  if (!ExpectCount(at, "box", 6, numbers.size())) return false;
  LayoutBox box{};
  box.line = at.line;
  for (int k = 0; k < 6; ++k) {
    if (numbers[k] != std::floor(numbers[k])) {
      return Fail(at, "box coordinates must be whole numbers, got " + Number(numbers[k]));
    }
    if (!CoordinateInRange(at, "box", numbers[k])) return false;
  }
  static const char* const axes = "XYZ";
  for (int a = 0; a < 3; ++a) {
    box.min[a] = static_cast<int32_t>(numbers[a]);
    box.max[a] = static_cast<int32_t>(numbers[a + 3]);
    if (box.min[a] >= box.max[a]) {
      return Fail(at, std::string("box is empty or inverted: ") + axes[a] + "0 " + Number(numbers[a]) +
                          " is not below " + axes[a] + "1 " + Number(numbers[a + 3]));
    }
  }
  for (int s = 0; s < 3; ++s) box.textures[s] = DefaultTextureKind(s);
  static const char* const keys[3] = {"floor", "wall", "ceiling"};
  const std::string* given[3] = {nullptr, nullptr, nullptr};
  for (const std::string& option : options) {
    size_t eq = option.find('=');
    std::string key = option.substr(0, eq);
    std::string value = option.substr(eq + 1);
    int surface = -1;
    for (int s = 0; s < 3; ++s) {
      if (key == keys[s]) surface = s;
    }
    if (surface < 0) {
      return Fail(at, "box: unknown option '" + Shown(option) + "' (expected floor=, wall= or ceiling=)");
    }
    if (given[surface] != nullptr) {
      return Fail(at, "box: " + key + " given twice ('" + Shown(*given[surface]) + "' and '" + Shown(option) + "')");
    }
    given[surface] = &option;
    int kind = FindTextureKind(value);
    if (kind < 0) {
      return Fail(at, "box: unknown texture '" + Shown(value) + "' (known: " + TextureKindList() + ")");
    }
    box.textures[surface] = kind;
  }
  layout->boxes.push_back(box);
  return true;
}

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
  if (layout->ambientLine != 0) {
    return Fail(at, "ambient given twice (first on line " + std::to_string(layout->ambientLine) + ")");
  }
  double level = numbers[0];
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
  for (int a = 0; a < 3; ++a) {
    if (!CoordinateInRange(at, "start", numbers[a])) return false;
    layout->start[a] = numbers[a];
  }
  layout->hasStart = true;
  layout->startLine = at.line;
  return true;
}

bool ParseLine(const LineContext& at, const std::string& line, Layout* layout) {
  std::istringstream stream(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  if (words.empty()) return true;
  std::vector<double> numbers;
  std::vector<std::string> options;
  const std::string& word = words[0];
  if (word != "box" && word != "light" && word != "ambient" && word != "start") {
    return Fail(at, "unknown word '" + Shown(word) + "' (expected box, light, ambient or start)");
  }
  if (!SplitArguments(at, words, &numbers, &options)) return false;
  if (word == "box") return ParseBox(at, numbers, options, layout);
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
  if (text.compare(0, 2, "\xff\xfe") == 0 || text.compare(0, 2, "\xfe\xff") == 0) {
    *error = name + ": the file is UTF-16 text; save it as UTF-8 (or plain ASCII)";
    return false;
  }
  // Lines end in LF, CR LF or a lone CR, as different editors write them.
  int number = 0;
  for (size_t at = skip; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    ++number;
    if (!ParseLine(LineContext{&name, number, error}, text.substr(at, end - at), layout)) return false;
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n' && (at == end || text[at - 1] == '\r')) ++at;
  }
  if (layout->boxes.empty()) {
    *error = name + ": no box: nothing is open";
    return false;
  }
  return true;
}
