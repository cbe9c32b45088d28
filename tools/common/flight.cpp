#include "tools/common/flight.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/headless.h"

namespace {
bool ParseNumbers(const char* text, int count, double* out) {
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    out[i] = std::strtod(p, &end);
    if (end == p || errno != 0) return false;
    p = end;
    if (i + 1 < count) {
      if (*p != ',') return false;
      ++p;
    }
  }
  return *p == '\0';
}

bool ParseInt(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < low || value > high) return false;
  *out = value;
  return true;
}

struct Script {
  const FlightOptions* options;
  void (*perFrame)(int, void*);
  void* context;
};
Script script;
}  // namespace

bool ParseKeyGroups(std::string_view text, std::vector<std::string>* groups, std::string* error) {
  groups->assign(1, std::string());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ',') {
      groups->emplace_back();
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        *error = "--keys ends in a lone backslash";
        return false;
      }
      char e = text[++i];
      if (e == 'e') {
        groups->back().push_back('\x1b');
      } else if (e == ',' || e == '\\') {
        groups->back().push_back(e);
      } else {
        *error = std::string("--keys has an unknown escape \\") + e;
        return false;
      }
    } else {
      groups->back().push_back(c);
    }
  }
  return true;
}

int ParseFlightOption(int argc, char** argv, int* i, FlightOptions* options, std::string* error) {
  std::string_view name = argv[*i];
  static const char* const withValue[] = {"--frames", "--keys",    "--position",
                                          "--angles", "--palette", "--colormap"};
  bool known = false;
  for (const char* option : withValue) known = known || name == option;
  if (!known) return 0;
  if (*i + 1 >= argc) {
    *error = std::string(name) + " needs a value";
    return -1;
  }
  const char* value = argv[++*i];
  if (name == "--frames") {
    long frames;
    if (!ParseInt(value, 1, 100000000, &frames)) {
      *error = std::string("--frames wants a whole number from 1, not '") + value + "'";
      return -1;
    }
    options->frames = static_cast<int>(frames);
  } else if (name == "--keys") {
    if (!ParseKeyGroups(value, &options->keyGroups, error)) return -1;
  } else if (name == "--position") {
    double p[3];
    if (!ParseNumbers(value, 3, p)) {
      *error = std::string("--position wants X,Y,Z, not '") + value + "'";
      return -1;
    }
    for (int k = 0; k < 3; ++k) options->run.start.position[k] = static_cast<float>(p[k]);
  } else if (name == "--angles") {
    double a[3];
    bool ok = ParseNumbers(value, 3, a);
    for (int k = 0; ok && k < 3; ++k) ok = a[k] >= 0 && a[k] <= 65535 && a[k] == static_cast<int>(a[k]);
    if (!ok) {
      *error = std::string("--angles wants P,R,Y as whole numbers 0..65535, not '") + value + "'";
      return -1;
    }
    options->run.start.angles = {static_cast<uint16_t>(a[0]), static_cast<uint16_t>(a[1]),
                                 static_cast<uint16_t>(a[2])};
  } else if (name == "--palette") {
    options->palettePath = value;
  } else {
    options->colourMapPath = value;
  }
  return 1;
}

const char* FlightOptionsHelp() {
  return "  --frames N           frames to present (default 1)\n"
         "  --keys GROUPS        the key codes waiting at each frame's keyboard read:\n"
         "                       comma-separated groups, group k for frame k (0-based);\n"
         "                       each character is its own code; \\e is Escape, \\, a comma,\n"
         "                       \\\\ a backslash; missing groups are empty\n"
         "  --position X,Y,Z     camera start (default 500,240,100)\n"
         "  --angles P,R,Y       start pitch,roll,yaw as 0..65535 (default 0,0,0)\n"
         "  --palette FILE       default: palette.lmp in the current folder\n"
         "  --colormap FILE      default: colormap.lmp in the current folder\n";
}

void FinishFlightOptions(FlightOptions* options) {
  options->run.mapPath = options->mapPath.c_str();
  options->run.palettePath = options->palettePath.c_str();
  options->run.colourMapPath = options->colourMapPath.c_str();
}

void ScriptHeadlessFlight(const FlightOptions& options, void (*perFrame)(int frame, void* context),
                          void* context) {
  script = {&options, perFrame, context};
  Headless().onShow = [](int frame) {
    if (script.perFrame != nullptr) script.perFrame(frame, script.context);
    const FlightOptions& o = *script.options;
    if (frame < static_cast<int>(o.keyGroups.size())) QueueKeys(o.keyGroups[frame]);
    if (frame == o.frames - 1) QueueKeys("Q");
  };
}
