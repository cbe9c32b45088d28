// Reads the layout language: one statement per line, '#' starts a comment.
//   box X0 Y0 Z0 X1 Y1 Z1 [floor=NAME] [wall=NAME] [ceiling=NAME]
//   light X Y Z INTENSITY
//   ambient LEVEL
//   start X Y Z
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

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

bool ParseNumber(const std::string& word, double* value) {
  const char* text = word.c_str();
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && errno == 0 && std::isfinite(*value);
}

// Splits the words after the statement into numbers and key=value options.
bool SplitArguments(const LineContext& at, const std::vector<std::string>& words,
                    std::vector<double>* numbers, std::vector<std::string>* options) {
  for (size_t i = 1; i < words.size(); ++i) {
    double value;
    if (words[i].find('=') != std::string::npos) {
      options->push_back(words[i]);
    } else if (!options->empty()) {
      return Fail(at, words[0] + ": '" + words[i] + "' after the texture names");
    } else if (ParseNumber(words[i], &value)) {
      numbers->push_back(value);
    } else {
      return Fail(at, words[0] + ": '" + words[i] + "' is not a number");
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
  return Fail(at, word + " takes no options, got '" + options[0] + "'");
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
  for (const std::string& option : options) {
    size_t eq = option.find('=');
    std::string key = option.substr(0, eq);
    std::string value = option.substr(eq + 1);
    int surface = -1;
    for (int s = 0; s < 3; ++s) {
      if (key == keys[s]) surface = s;
    }
    if (surface < 0) {
      return Fail(at, "box: unknown option '" + option + "' (expected floor=, wall= or ceiling=)");
    }
    int kind = FindTextureKind(value);
    if (kind < 0) {
      return Fail(at, "box: unknown texture '" + value + "' (known: " + TextureKindList() + ")");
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
    return Fail(at, "unknown word '" + word + "' (expected box, light, ambient or start)");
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
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // files with CR LF line ends
    if (!ParseLine(LineContext{&name, number, error}, line, layout)) return false;
  }
  if (layout->boxes.empty()) {
    *error = name + ": no box: nothing is open";
    return false;
  }
  return true;
}
