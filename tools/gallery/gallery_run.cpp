/*
 * Draws a collection of maps into a site and keeps what an earlier run already drew there.
 * DrawGallery reads and hashes each map, chooses its colour files, then either carries over the
 * old record or lays the map out in the work folder for DrawMaps. The new manifest gathers the
 * kept and unread maps first, then the drawn ones, and is sorted by name before FinishSite writes
 * it. Once OpenSite has succeeded, every return has to come after CloseSite.
 */
#include "tools/gallery/gallery_run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/command_line.h"
#include "common/input_file.h"
#include "common/output_file.h"
#include "common/progress_line.h"
#include "shell/colour_files.h"
#include "tools/gallery/child_process.h"
#include "tools/gallery/collection.h"
#include "tools/gallery/draw_maps.h"
#include "tools/gallery/sha256.h"
#include "tools/gallery/site_files.h"
#include "tools/gallery/site_folder.h"
#include "tools/gallery/site_pages.h"

namespace fs = std::filesystem;

namespace {
const char* const Program = "vantry-gallery";
// The format's offsets are 32-bit: no map file is larger.
constexpr size_t MaxMapBytes = 0x7FFFFFFF;
constexpr size_t MaxColourBytes = 1 << 20;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs inside a signal handler, so anything added here must be async-signal-safe; the map loop in
// DrawGallery notices the request by asking DrawingInterrupted.
void StopOnSignal(int) { InterruptDrawing(); }

// Stops the drawing on Ctrl+C or a termination request, so that the work
// folder is removed and nothing half-drawn stays.
void CatchSignals() {
  // The zeroed structure leaves sa_flags without SA_RESTART, so a blocking call the signal
  // interrupts can fail with EINTR instead of resuming, and the program gets to see the request.
  struct sigaction action {};
  action.sa_handler = StopOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

GallerySettings Settings(const GalleryFrame& frame, bool page) {
  GallerySettings s;
  s.program = std::string(Program) + " " + VantryVersion();
  s.frame = frame;
  s.tourFrames = TourFrames;
  s.tourKeys = TourKeys;
  s.tourFps = TourFps;
  s.page = page;
  return s;
}

// A file of the installed share folder; "" when there is none.
std::string Installed(const std::string& share, const char* name) {
  return share.empty() ? "" : (fs::path(share) / name).string();
}

struct ColourSet {
  std::string palette, colourMap;  // the files it was read from
};

// The colour files of a map, their records, and the set's folder name.
void ChooseColours(const std::string& mapPath, const GalleryOptions& options, const std::string& share,
                   GalleryEntry* e, std::map<std::string, ColourSet>* sets) {
  // The arrays below pair the palette (index 0) with the colour map (index 1), so that one loop
  // reads and records both.
  ColourFile palette, colourMap;
  std::string read[2];
  bool found[2] = {
      ChooseColourFile(mapPath, "palette.lmp", options.palette, "--palette", Installed(share, "palette.lmp"),
                       &palette),
      ChooseColourFile(mapPath, "colormap.lmp", options.colourMap, "--colormap", Installed(share, "colormap.lmp"),
                       &colourMap)};
  ColourFile* files[2] = {&palette, &colourMap};
  ColourRecord* records[2] = {&e->palette, &e->colourMap};
  for (int i = 0; i < 2; ++i) {
    // A file that was not found only leaves its record empty. One that was found but cannot be
    // read also adds a problem, and an entry with problems is never reused, so the next run tries
    // the map again.
    if (!found[i]) continue;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadRegularFile(files[i]->path, MaxColourBytes, &bytes, &error)) {
      e->problems.push_back(error);
      continue;
    }
    *records[i] = {files[i]->from, Sha256Hex(bytes.data(), bytes.size())};
  }
  // Both files are needed for a folder under fly/; with either missing, colours stays empty, and
  // later steps take that as a map without colour files.
  if (e->palette.sha256.empty() || e->colourMap.sha256.empty()) return;
  // The folder name is the first 12 hex digits of a hash over both hashes, so maps with the same
  // pair of files share one folder, wherever the files came from. The manifest reader insists on
  // this length of 12.
  std::string pair = e->palette.sha256 + " " + e->colourMap.sha256;
  e->colours = Sha256Hex(pair.data(), pair.size()).substr(0, 12);
  // emplace keeps the paths of the first map that used this pair; later ones name files with the
  // same bytes.
  sets->emplace(e->colours, ColourSet{palette.path, colourMap.path});
}

// A map drawn before from the same bytes and colours, with the same
// settings and at the same size, whose files are all still there.
const GalleryEntry* Reusable(const Manifest& old, const GallerySettings& settings, const GalleryEntry& now,
                             const std::string& root) {
  if (!SameDrawing(old.settings, settings)) return nullptr;
  for (const GalleryEntry& e : old.maps) {
    // The first record with the map's name decides; a map with the same bytes under another name
    // is drawn anew.
    if (e.name != now.name) continue;
    bool same = e.sha256 == now.sha256 && e.frame == now.frame && e.palette.sha256 == now.palette.sha256 &&
                e.colourMap.sha256 == now.colourMap.sha256 && e.colours == now.colours && e.problems.empty();
    // The pointer leads into old.maps, so it holds only while that list is unchanged; DrawGallery
    // copies the record at once.
    return same && EntryFilesPresent(root, e) ? &e : nullptr;
  }
  return nullptr;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

void PrintTimes(const DrawTimes& t, double wall, int jobs, size_t drawn) {
  std::fprintf(stderr,
               "%s: %zu map%s drawn in %s with %d job%s\n"
               "  facts and plans (vantry-mapinfo) %6d runs  %s of processor time\n"
               "  plans' PNGs (vantry-mapinfo)     %6d runs  %s\n"
               "  views (vantry-render)            %6d runs  %s\n"
               "  tours (vantry-render)            %6d runs  %s\n"
               "  the gallery itself (reading, hashing, views, pages)  %s\n",
               Program, drawn, drawn == 1 ? "" : "s", Seconds(wall).c_str(), jobs, jobs == 1 ? "" : "s", t.factsRuns, Seconds(t.facts).c_str(), t.planRuns, Seconds(t.plans).c_str(), t.viewRuns,
               Seconds(t.views).c_str(), t.tourRuns, Seconds(t.tours).c_str(), Seconds(t.here).c_str());
}
}  // namespace

bool InShard(const std::string& sha256, long shard, long shards) {
  // Fifteen hex digits are 60 bits, which fit an unsigned long long. A remainder of 0 belongs to
  // shard 1: a value of 7 with 3 shards leaves 1, which is shard 2. An empty hash would make
  // stoull throw, so maps that could not be read must be dealt with before this is called.
  unsigned long long value = std::stoull(sha256.substr(0, 15), nullptr, 16);
  return static_cast<long>(value % static_cast<unsigned long long>(shards)) == shard - 1;
}

int DrawGallery(const GalleryOptions& options) {
  Clock::time_point begun = Clock::now();
  // The last operand is the output folder, so the list must not be empty; main asks for at least
  // two.
  std::vector<std::string> mapOperands(options.operands.begin(), options.operands.end() - 1);
  const std::string& out = options.operands.back();
  DrawSetup setup;
  setup.mapinfo = SiblingProgram("vantry-mapinfo", "mapinfo");
  setup.render = SiblingProgram("vantry-render", "render");
  if (setup.mapinfo.empty() || setup.render.empty()) {
    return Refused(Program, "cannot find vantry-mapinfo and vantry-render beside vantry-gallery");
  }
  // Where make install puts the demo's colour files (and a page, when one is
  // put there), found as every program finds it.
  std::string share = InstalledShareFolder();
  std::string page = options.page;
  // With an error code the file tests below answer false on a failure instead of throwing.
  std::error_code ec;
  // The installed page is only a fallback for --page, and going without one is allowed. Once a
  // folder is chosen, the next test wants both of its files, whichever way it was found.
  if (page.empty() && !share.empty() && fs::is_regular_file(Installed(share, "page/index.html"), ec)) {
    page = Installed(share, "page");
  }
  if (!page.empty() && (!fs::is_regular_file(page + "/index.html", ec) || !fs::is_regular_file(page + "/vantry.js", ec))) {
    return Refused(Program, page + " is not the web page's folder (no index.html and vantry.js; make web builds "
                                   "it in build/web/page)");
  }
  std::vector<MapSource> sources;
  std::string error;
  if (!FindMaps(mapOperands, out, &sources, &error)) return Refused(Program, error);
  if (sources.empty()) return Refused(Program, "no map files (.bsp) found in the maps given");

  SiteFolder site;
  Manifest old;
  if (!OpenSite(out, &site, &old, &error)) return Refused(Program, error);
  CatchSignals();
  Manifest manifest;
  manifest.settings = Settings(options.frame, !page.empty());
  std::map<std::string, ColourSet> sets;
  std::vector<MapToDraw> maps;
  size_t reused = 0;
  for (const MapSource& source : sources) {
    if (DrawingInterrupted()) break;
    GalleryEntry e;
    e.name = source.name;
    e.id = MapId(source.name);
    e.frame = options.frame;
    std::vector<uint8_t> bytes;
    // A map that cannot be read has no hash to pick a shard by, so only shard 1 records it;
    // otherwise each shard would report it. It stays in the manifest with the error as its report.
    if (!ReadRegularFile(source.path, MaxMapBytes, &bytes, &error)) {
      if (options.shards > 0 && options.shard != 1) continue;  // unread maps go to the first shard
      e.facts.report = error;
      manifest.maps.push_back(e);
      continue;
    }
    e.bytes = static_cast<int64_t>(bytes.size());
    e.sha256 = Sha256Hex(bytes.data(), bytes.size());
    // The shard depends on the bytes, so every machine reads and hashes the whole collection but
    // goes on only with its own part.
    if (options.shards > 0 && !InShard(e.sha256, options.shard, options.shards)) continue;
    ChooseColours(source.path, options, share, &e, &sets);
    // Needs the hashes ChooseColours has just filled in, so it cannot come earlier.
    if (const GalleryEntry* before = Reusable(old, manifest.settings, e, out)) {
      GalleryEntry kept = *before;
      // The bytes of the colour files are the same as before, but they may have been found in
      // another place this time, so that part of the record is taken from this run.
      kept.palette.from = e.palette.from;
      kept.colourMap.from = e.colourMap.from;
      manifest.maps.push_back(kept);
      ++reused;
      continue;
    }
    MapToDraw m;
    // The name may contain folders; only its last part is used, so "sub/a.bsp" lies in the work
    // folder as "a.bsp".
    m.mapFile = fs::path(source.name).filename().string();
    std::string folder = site.work + "/" + e.id;
    fs::create_directories(folder + "/map", ec);
    fs::create_directories(folder + "/out", ec);
    // Writes the bytes that were hashed instead of copying the source again, so the pictures match
    // the recorded SHA-256 even if the source changes during the run.
    if (ec || !WriteWholeFile(folder + "/map/" + m.mapFile, bytes.data(), bytes.size(), &error)) {
      CloseSite(&site);
      return Refused(Program, ec ? "cannot create " + folder + ": " + ec.message() : error);
    }
    // Three steps up from WORK/ID/map is the folder that holds WORK, so fly/ has to stand beside
    // the work folder. Without colours both paths stay empty.
    if (!e.colours.empty()) {
      // From WORK/ID/map, where the programs run: the same text on every machine.
      m.palette = "../../../fly/" + e.colours + "/palette.lmp";
      m.colourMap = "../../../fly/" + e.colours + "/colormap.lmp";
    }
    // e is empty after the move, so whatever needs its id or colours has to come before this line.
    m.entry = std::move(e);
    maps.push_back(std::move(m));
  }
  // Must come before DrawMaps, whose maps name their colour files inside these folders. The sets
  // include those of reused maps, because ChooseColours runs before the reuse test.
  for (const auto& [colours, set] : sets) {
    if (!WriteFlyFolder(site, colours, set.palette, set.colourMap, page, &error)) {
      CloseSite(&site);
      return Refused(Program, error);
    }
  }
  if (page.empty()) Warn(Program, "no web page given (--page) or installed: the site has no Fly links");
  ProgressLine progress = TerminalProgressLine(stderr, Program);
  // setup only points at site and progress, so both must outlive the DrawMaps call.
  setup.site = &site;
  setup.settings = manifest.settings;
  setup.jobs = options.jobs;
  setup.progress = &progress;
  setup.total = manifest.maps.size() + maps.size();
  // Reused and unread maps count as done from the start: with 10 of them and 5 to draw, progress
  // begins at 10 of 15.
  setup.done = manifest.maps.size();
  DrawTimes times;
  times.here = SecondsSince(begun);
  bool finished = DrawMaps(&maps, setup, &times);
  EraseProgress(&progress);
  size_t failed = 0;
  for (MapToDraw& m : maps) {
    if (m.finished) {
      manifest.maps.push_back(std::move(m.entry));
      continue;
    }
    // Stopped before this map was done: its earlier pictures, if any, stay
    // as they were, and the next run draws it.
    auto before = std::find_if(old.maps.begin(), old.maps.end(),
                               [&](const GalleryEntry& e) { return e.name == m.entry.name; });
    if (before != old.maps.end()) manifest.maps.push_back(*before);
  }
  // Kept maps were added before drawn ones, so without sorting the order would depend on what this
  // run happened to reuse.
  std::stable_sort(manifest.maps.begin(), manifest.maps.end(),
                   [](const GalleryEntry& a, const GalleryEntry& b) { return NameBefore(a.name, b.name); });
  // The condition is tested as a whole before the ?:, so a map that is both refused and has
  // problems counts once. Reused maps count too.
  for (const GalleryEntry& e : manifest.maps) failed += !e.facts.valid || !e.problems.empty() ? 1 : 0;
  Clock::time_point pages = Clock::now();
  // Runs after an interruption as well, so that the maps finished by then are not lost.
  bool written = FinishSite(site, old, manifest, &error);
  times.here += SecondsSince(pages);
  CloseSite(&site);
  if (!written) return Refused(Program, error);
  if (!finished) {
    return Refused(Program, "stopped by a signal; the " + std::to_string(manifest.maps.size()) +
                                " maps finished so far are in the site, and a rerun draws the rest");
  }
  std::printf("%s: %zu map%s, %zu drawn, %zu unchanged, %zu refused or with problems%s\n",
              (fs::path(out) / "index.html").c_str(), manifest.maps.size(), manifest.maps.size() == 1 ? "" : "s",
              maps.size(), reused, failed,
              options.shards > 0
                  ? (" (shard " + std::to_string(options.shard) + " of " + std::to_string(options.shards) + ")").c_str()
                  : "");
  if (options.timing) PrintTimes(times, SecondsSince(begun), options.jobs, maps.size());
  return 0;
}
