// vantry-mapinfo [options] <bspfile>: prints a map file's version and lump
// table, checks the map as the viewer does, and for a map that passes tells
// what a user needs to aim the viewer; --plan draws it from above.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "map/file_ops.h"
#include "map/loader.h"
#include "map/map_data.h"
#include "tools/mapinfo/captured_load.h"
#include "tools/mapinfo/map_summary.h"
#include "tools/mapinfo/plan_png.h"
#include "tools/mapinfo/plan_svg.h"
#include "tools/mapinfo/reports.h"

namespace {
const char* const Program = "vantry-mapinfo";

struct Options {
  bool json = false;
  std::string planPath;  // empty: no plan
};

// The two option handlers keep the options pointer and write through it when the command line is
// parsed, so *options must still exist at that time.
CommandLine MapInfoCommandLine(Options* options) {
  CommandLine line{Program, "[options] <bspfile>",
                   "Prints the version and lump table of a version-29 map file and checks it as\n"
                   "the viewer does. For a map that passes, tells what is needed to aim the viewer:\n"
                   "the map's box, leaves and faces, sky and liquid faces, texture sequences, brush\n"
                   "models by the class of the entities naming them, visibility, the entities by\n"
                   "class, the player start, the textures, and whether the viewer's default start\n"
                   "(500, 240, 100) lies in open space.\n",
                   {},
                   "Exits 0 when the map is valid; 1 with the viewer's report when it is not, or\n"
                   "when the plan cannot be written; 2 on a usage error. A damaged entity text is\n"
                   "a warning on standard error. In JSON, strings carry the file's bytes, one\n"
                   "character (U+0000..U+00FF) per byte.\n"};
  line.options.push_back({"--json", nullptr,
                          "the same report as one JSON object; what the loader prints\n"
                          "goes into its \"report\" member",
                          [options](std::string_view, std::string*) {
                            options->json = true;
                            return true;
                          }});
  line.options.push_back({"--plan", "FILE.svg|FILE.png",
                          "also draw the map from above: floors shaded by height,\n"
                          "liquids, walls, brush models, the player start, the lights,\n"
                          "the default start and a grid in map units; an SVG picture,\n"
                          "or a PNG of it when the name ends in .png",
                          [options](std::string_view value, std::string* error) {
                            return TakeFileName(value, "--plan", &options->planPath, error);
                          }});
  return line;
}

void WarnOfDamage(const MapSummary& summary) {
  if (!summary.entityWarning.empty()) {
    Warn(Program, "warning: the entity text is damaged (" + summary.entityWarning +
                      "); the entities before that point are listed");
  }
}

// A plan named *.png (any case) is drawn into a PNG; any other name gets the SVG.
bool WantsPng(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // and a byte above 127 is negative where char is signed. Plan.PNG is lowered to .png and
  // matches.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

// The plan, written before any report is printed: when it cannot be
// written the one line saying why is all the output. "" or why not.
std::string WritePlan(const Options& options, const MapSummary& summary, const std::string& mapPath) {
  if (options.planPath.empty()) return "";
  // Only the map's file name, without its folders, goes to the plan.
  std::string svg = PlanSvg(summary, std::filesystem::path(mapPath).filename().string());
  std::string error;
  // Both formats come from the same SVG text, which the PNG is rasterised from. An error from
  // RasterisePlan gets the plan's path put in front here, while one from WriteWholeFile is passed
  // on as it is.
  if (WantsPng(options.planPath)) {
    std::vector<uint8_t> png;
    if (!RasterisePlan(svg, &png, &error)) return options.planPath + ": " + error;
    if (!WriteWholeFile(options.planPath, png.data(), png.size(), &error)) return error;
    return "";
  }
  if (!WriteWholeFile(options.planPath, svg.data(), svg.size(), &error)) return error;
  return "";
}

// Printing follows how far the load got: no size line when the file could not be read, the size
// and lump table once it was, and the map's counts only for a map the loader took. The report is
// printed in all three cases.
void PrintText(const std::string& path, const CapturedLoad& load, const MapSummary& summary) {
  if (load.read) {
    std::printf("file %s: %d bytes\n", path.c_str(), load.length);
    // ReadMapHeader may return no header, and then the lump table is left out.
    if (std::optional<MapHeader> header = ReadMapHeader(load.bytes, load.length)) PrintLumpTable(*header);
  }
  // What the reader and the loader printed: a warning, or their refusal.
  std::fputs(load.report.c_str(), stdout);
  // From here on the global map and the summary are used, and the summary is made only after a
  // successful load.
  if (!load.loaded) return;
  const MapData& map = Map();
  std::printf("\n");
  // The texture lump opens with a 4-byte count, so a lump shorter than that is reported as 0
  // textures instead of being read.
  std::printf("valid: %d planes, %d nodes, %d leaves, %d faces, %d textures, visibility %d bytes, "
              "light %d bytes\n",
              map.planeCount, map.nodeCount, map.leafCount, map.faceCount,
              map.textureDataSize >= 4 ? TextureCount(map) : 0, map.visibilityDataSize,
              map.lightDataSize);
  PrintMapSummary(summary);
}

// The summary is lent by pointer and stays unset for a refused map; it needs to live only until
// JsonReport has returned its text.
void PrintJson(const std::string& path, const CapturedLoad& load, const MapSummary& summary) {
  JsonReportInput input;
  input.path = path;
  input.read = load.read;
  input.length = load.length;
  if (load.read) input.header = ReadMapHeader(load.bytes, load.length);
  input.valid = load.loaded;
  input.report = load.report;
  if (load.loaded) input.summary = &summary;
  std::fputs(JsonReport(input).c_str(), stdout);
}

// Loads, summarises, writes the plan, then prints, in that order: a failed plan leaves through
// Refused before any report goes to standard output. A map that the loader refuses gets no plan
// but still gets its report, and then exit status 1.
int Run(const std::string& path, const Options& options) {
  CapturedLoad load;
  std::string error;
  if (!LoadMapCapturing(path, &load, &error)) return Refused(Program, error);
  MapSummary summary;
  if (load.loaded) {
    summary = SummariseMap();
    error = WritePlan(options, summary, path);
    if (!error.empty()) return Refused(Program, error);
  }
  if (options.json) {
    PrintJson(path, load, summary);
  } else {
    PrintText(path, load, summary);
  }
  // The report is pushed out before the warning goes to standard error, so the two keep their
  // order when both reach one terminal.
  std::fflush(stdout);
  if (!load.loaded) return 1;
  WarnOfDamage(summary);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  CommandLine line = MapInfoCommandLine(&options);
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  // A negative status means go on; zero or more is the exit status to end with.
  if (status >= 0) return status;
  std::string problem = OneMapFile(operands);
  if (!problem.empty()) return UsageError(Program, problem);
  // Checked before the map is opened, because writing the plan would overwrite the input.
  if (!options.planPath.empty() && SameFile(options.planPath, operands[0])) {
    return Refused(Program, "the plan " + options.planPath + " would replace the map " + operands[0] +
                                "; give another --plan");
  }
  return Run(operands[0], options);
}
