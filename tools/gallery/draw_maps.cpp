/*
 * Runs the gallery's programs as a queue of tasks, up to setup.jobs at once, and finishes each map
 * when its last task ends. DrawMaps queues one facts task per map; FactsDone then reads the facts,
 * chooses views and queues the pictures that depend on them. TaskEnded passes each result to its
 * handler and lowers the map's unfinished count, and at zero FinishMap writes the page and commits
 * the folder. All of this state lives in one Drawing used from a single thread; only the
 * interrupted flag is set from outside the loop.
 */
#include "tools/gallery/draw_maps.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>

#include "common/output_file.h"
#include "tools/gallery/child_process.h"
#include "tools/gallery/map_views.h"
#include "tools/gallery/site_pages.h"
#include "tools/mapinfo/captured_load.h"
#include "tools/mapinfo/text_format.h"

namespace fs = std::filesystem;

namespace {
// Set by InterruptDrawing, possibly inside a signal handler, and read by the loop and by
// WaitForChild, hence volatile.
volatile int interrupted = 0;

enum class Kind { Facts, PlanPng, View, Tour };

// view indexes the entry's views. A tour leaves it at 0, so it starts from the map's first view.
struct Task {
  size_t map;
  Kind kind;
  size_t view = 0;
};

// unfinished must count every task of the map that is queued or running: too low and the folder is
// removed under a running program, too high and the map is never finished.
struct MapWork {
  std::string folder;  // WORK/ID
  int unfinished = 0;  // tasks queued or running
  std::string factsJson;
};

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file that cannot be read gives the same "" as an empty one; callers then report that the
// program wrote nothing or left no message.
std::string FileText(const std::string& path) {
  std::string text, error;
  return ReadText(path, &text, &error) ? text : "";
}

// Empty lines are dropped and a last line without a line end is kept: "a\n\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (end > from) lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Several programs may print the same warning about one map; it is noted once.
void AddNotes(GalleryEntry* entry, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (std::find(entry->notes.begin(), entry->notes.end(), line) == entry->notes.end()) {
      entry->notes.push_back(line);
    }
  }
}

// "vantry-render killed by signal 11 (...): its last line".
std::string Failure(const char* program, const std::string& end, const std::vector<std::string>& errors) {
  std::string text = std::string(program) + " " + (end.empty() ? "wrote nothing" : end);
  if (!errors.empty()) text += ": " + errors.back();
  return text;
}

// A task is in ready until it is started, then in running under its process id until it is reaped.
// The front of ready starts next.
struct Drawing {
  std::vector<MapToDraw>* maps;
  const DrawSetup* setup;
  DrawTimes* times;
  std::vector<MapWork> work;
  std::deque<Task> ready;
  std::map<pid_t, Task> running;
  size_t done = 0, failed = 0;
  Clock::time_point start = Clock::now();
};

// Both CommandFor and the handlers get the path from here, so what a program wrote is found again.
// The names differ within a map, because its tasks may run at the same time.
std::string LogPath(const MapWork& w, const Task& task, const char* stream) {
  std::string name = task.kind == Kind::Facts     ? "facts"
                     : task.kind == Kind::PlanPng ? "plan-png"
                     : task.kind == Kind::Tour    ? "tour"
                                                  : "view-" + std::to_string(task.view + 1);
  return w.folder + "/" + name + "." + stream;
}

ChildCommand CommandFor(const Drawing& d, const Task& task) {
  const MapToDraw& m = (*d.maps)[task.map];
  const MapWork& w = d.work[task.map];
  ChildCommand c;
  // The programs work in WORK/ID/map, so "../out" in their arguments is WORK/ID/out, the folder
  // that gets committed.
  c.folder = w.folder + "/map";
  c.outputPath = LogPath(w, task, "out");
  c.errorPath = LogPath(w, task, "err");
  if (task.kind == Kind::Facts) {
    c.arguments = {d.setup->mapinfo, "--json", "--plan", "../out/plan.svg", "--", m.mapFile};
    return c;
  }
  if (task.kind == Kind::PlanPng) {
    c.arguments = {d.setup->mapinfo, "--plan", "../out/plan.png", "--", m.mapFile};
    return c;
  }
  // Views and the tour need a non-empty views list; FactsDone queues them only then.
  const GalleryView& view = m.entry.views[task.view];
  c.arguments = {d.setup->render, "--palette", m.palette, "--colormap", m.colourMap,
                 "--position", view.position, "--angles", view.angles};
  for (const std::string& a : FrameArguments(m.entry.frame)) c.arguments.push_back(a);
  if (task.kind == Kind::Tour) {
    for (const std::string& a : {std::string("--frames"), std::to_string(TourFrames), std::string("--keys"),
                                 std::string(TourKeys), std::string("--fps"), std::to_string(TourFps),
                                 std::string("--format"), std::string("gif"), std::string("--out"),
                                 std::string("../out/tour.gif")}) {
      c.arguments.push_back(a);
    }
  } else {
    c.arguments.push_back("--out");
    // Each view gets a frames folder of its own, since every one of them holds a frame-0000.png.
    c.arguments.push_back("../frames-" + std::to_string(task.view + 1));
  }
  // By convention "--" ends the options, so a map file name that begins with a dash is still read
  // as a file.
  c.arguments.push_back("--");
  c.arguments.push_back(m.mapFile);
  return c;
}

void ShowProgress(Drawing* d) {
  const DrawSetup& s = *d->setup;
  size_t done = s.done + d->done;
  std::string text = std::to_string(done) + " of " + std::to_string(s.total) + " maps";
  if (d->failed > 0) text += ", " + std::to_string(d->failed) + " refused or failed";
  // The estimate uses this run's maps alone: 3 of 12 finished in 30 s is 10 s each, so 9 left make
  // 90 s. Before the first one is finished there is no rate to divide by.
  if (d->done > 0) {
    double left = SecondsSince(d->start) / static_cast<double>(d->done) *
                  static_cast<double>(d->maps->size() - d->done);
    text += ", about " + std::to_string(static_cast<long>(std::ceil(left))) + " s left";
  }
  ShowProgressText(s.progress, text);
}

// The map is done: its page is written and its folder put in place.
void FinishMap(Drawing* d, size_t index) {
  Clock::time_point begun = Clock::now();
  MapToDraw& m = (*d->maps)[index];
  MapWork& w = d->work[index];
  GalleryEntry& e = m.entry;
  std::string error;
  std::string page = MapPage(e, d->setup->settings, w.factsJson);
  // The page has to be in out before CommitMapFolder takes that folder.
  if (!WriteWholeFile(w.folder + "/out/index.html", page.data(), page.size(), &error)) {
    e.problems.push_back(error);
  }
  std::error_code ec;
  // The map file moves only now, because the programs and ChooseViews read it from the work
  // folder. Without valid facts or colour files it is not put in the site.
  if (e.facts.valid && !e.colours.empty()) {
    fs::rename(w.folder + "/map/" + m.mapFile, fs::path(d->setup->site->root) / SiteMapFile(e), ec);
    if (ec) e.problems.push_back("cannot put the map beside the web page: " + ec.message());
  }
  if (!CommitMapFolder(*d->setup->site, w.folder + "/out", e.id, &error)) e.problems.push_back(error);
  // Clears away the logs, the frames and whatever else is left, so nothing may read the map's work
  // folder after this.
  fs::remove_all(w.folder, ec);
  m.finished = true;
  ++d->done;
  // A map with any problem counts as failed, and also as done, so the total is still reached.
  if (!e.facts.valid || !e.problems.empty()) ++d->failed;
  d->times->here += SecondsSince(begun);
  ShowProgress(d);
}

// Both lists grow together: the entry's texts go to the renderer, and taken tells AutomaticViews
// which spots are already used.
void AddView(GalleryEntry* e, std::vector<ViewSpot>* taken, const char* label, const std::string& position,
             const std::string& angles, const ViewSpot& spot) {
  e->views.push_back({label, position, angles, false});
  taken->push_back(spot);
}

// The views of a map the facts accepted: the player start, the viewer's
// default start when it is open and not the same, then views of the map's
// open space; a player start in solid space comes last.
void ChooseViews(MapToDraw* m, const MapWork& w) {
  GalleryEntry& e = m->entry;
  const MapFacts& f = e.facts;
  std::vector<ViewSpot> taken;
  std::string startPosition, startAngles;
  ViewSpot start{};
  bool reachable = f.playerStart && f.playerStart->reachable;
  if (reachable) {
    const MapStart& s = *f.playerStart;
    startPosition = FormatNumber(s.origin[0]) + "," + FormatNumber(s.origin[1]) + "," + FormatNumber(s.origin[2]);
    startAngles = std::to_string(s.angles[0]) + "," + std::to_string(s.angles[1]) + "," + std::to_string(s.angles[2]);
    for (int i = 0; i < 3; ++i) {
      start.position[i] = static_cast<float>(s.origin[i]);
      start.angles[i] = static_cast<uint16_t>(s.angles[i]);
    }
    // A start in solid space is held back, so that the tour, which uses the first view, gets an
    // open one if there is any.
    if (s.openSpace) AddView(&e, &taken, "player start", startPosition, startAngles, start);
  }
  ViewSpot viewerDefault{{500, 240, 100}, {0, 0, 0}};
  std::string defaultPosition = PositionText(viewerDefault), defaultAngles = AnglesText(viewerDefault);
  // Compared as the texts the renderer would be given, so starts that print alike count as the
  // same view.
  bool sameAsStart = reachable && f.playerStart->openSpace && startPosition == defaultPosition &&
                     startAngles == defaultAngles;
  if (f.defaultStartOpen && !sameAsStart) {
    AddView(&e, &taken, "default start", defaultPosition, defaultAngles, viewerDefault);
  }
  size_t closedStart = reachable && !f.playerStart->openSpace ? 1 : 0;
  // The held-back start keeps a place. With MaxViews 4, an open default start and a closed player
  // start leave 4 - (1 + 1) = 2 automatic views. The min keeps the unsigned subtraction from
  // wrapping.
  size_t wanted = MaxViews - std::min(MaxViews, taken.size() + closedStart);
  CapturedLoad load;
  std::string error;
  // The map is loaded only when places are left to fill.
  if (wanted > 0 && LoadMapCapturing(w.folder + "/map/" + m->mapFile, &load, &error) && load.loaded) {
    for (const ViewSpot& spot : AutomaticViews(wanted, taken)) {
      AddView(&e, &taken, "open space", PositionText(spot), AnglesText(spot), spot);
    }
  } else if (wanted > 0) {
    e.problems.push_back("the map's leaves could not be read for its views" +
                         (error.empty() ? std::string() : ": " + error));
  }
  if (closedStart) AddView(&e, &taken, "player start", startPosition, startAngles, start);
}

// The facts are in: the views and the tour are queued, or the map is done.
void FactsDone(Drawing* d, const Task& task, const std::string& end) {
  MapToDraw& m = (*d->maps)[task.map];
  MapWork& w = d->work[task.map];
  GalleryEntry& e = m.entry;
  std::vector<std::string> errors = Lines(FileText(LogPath(w, task, "err")));
  std::string json = FileText(LogPath(w, task, "out"));
  std::string why;
  // Exit status 1 may still come with readable JSON, which is then used; its valid field says
  // whether the map was accepted. Any other failure discards the output.
  bool exited = end.empty() || end == "exit status 1";
  if (exited && ReadMapFacts(json, &e.facts, &why)) {
    w.factsJson = json;
    std::string error;
    e.factsFile = WriteWholeFile(w.folder + "/out/facts.json", json.data(), json.size(), &error);
    if (!e.factsFile) e.problems.push_back(error);
    std::error_code ec;
    e.plan = fs::is_regular_file(w.folder + "/out/plan.svg", ec);
    AddNotes(&e, errors);
    // Valid facts from a program that did not exit with 0 are kept, but the map is marked as
    // having a problem.
    if (e.facts.valid && !end.empty()) e.problems.push_back(Failure("vantry-mapinfo", end, errors));
  } else {
    // Clears whatever a failed parse may have filled in, so that the entry holds the report alone.
    e.facts = MapFacts{};
    e.facts.report = Failure("vantry-mapinfo", end, errors) + (exited ? " (" + why + ")" : "");
  }
  if (e.facts.valid) {
    // The plan's PNG, drawn from the same plan by the same program.
    d->ready.push_front({task.map, Kind::PlanPng, 0});
    // The facts task itself is still counted here, and TaskEnded subtracts it only after this
    // function returns, so the count cannot reach zero while tasks are being added.
    ++w.unfinished;
  }
  if (e.facts.valid && (m.palette.empty() || m.colourMap.empty())) {
    e.problems.push_back(std::string("no ") + (m.palette.empty() ? "palette.lmp" : "colormap.lmp") +
                         " beside the map, none given with " + (m.palette.empty() ? "--palette" : "--colormap") +
                         " and none installed: nothing can be drawn");
  } else if (e.facts.valid) {
    Clock::time_point begun = Clock::now();
    ChooseViews(&m, w);
    d->times->here += SecondsSince(begun);
    // The longest task first; a started map's tasks before new maps.
    if (!e.views.empty()) {
      // Pushed to the front in reverse: with two views, the queue begins tour, view 0, view 1,
      // plan PNG, then the older tasks. The count goes from 1 to 5, and to 4 when the facts task
      // is taken off.
      for (size_t k = e.views.size(); k-- > 0;) d->ready.push_front({task.map, Kind::View, k});
      d->ready.push_front({task.map, Kind::Tour, 0});
      w.unfinished += static_cast<int>(e.views.size()) + 1;
    } else {
      e.problems.push_back("no view of the map lies in open space");
    }
  }
}

void PlanPngDone(Drawing* d, const Task& task, const std::string& end) {
  MapWork& w = d->work[task.map];
  GalleryEntry& e = (*d->maps)[task.map].entry;
  std::error_code ec;
  // Both a clean exit and the file itself are needed before the page may show the PNG.
  e.planPng = end.empty() && fs::is_regular_file(w.folder + "/out/plan.png", ec);
  if (!e.planPng) {
    e.problems.push_back("the plan's PNG: " + Failure("vantry-mapinfo", end, Lines(FileText(LogPath(w, task, "err")))));
  }
}

void ViewDone(Drawing* d, const Task& task, const std::string& end) {
  MapToDraw& m = (*d->maps)[task.map];
  MapWork& w = d->work[task.map];
  GalleryEntry& e = m.entry;
  std::vector<std::string> errors = Lines(FileText(LogPath(w, task, "err")));
  AddNotes(&e, errors);
  std::error_code ec;
  std::string label = task.kind == Kind::Tour ? "the tour" : "view " + std::to_string(task.view + 1);
  bool ok = end.empty();
  if (ok && task.kind == Kind::View) {
    std::string frames = w.folder + "/frames-" + std::to_string(task.view + 1);
    // The rename is also the check that the frame was written: if it is missing, ec is set and the
    // view stays undrawn.
    fs::rename(frames + "/frame-0000.png", w.folder + "/out/view-" + std::to_string(task.view + 1) + ".png", ec);
    ok = !ec;
    e.views[task.view].drawn = ok;
  } else if (ok) {
    e.tour = fs::is_regular_file(w.folder + "/out/tour.gif", ec);
    ok = e.tour;
  }
  // For the tour, the label in brackets is that of view 0, where it starts.
  if (!ok) e.problems.push_back(label + " (" + e.views[task.view].label + "): " + Failure("vantry-render", end, errors));
}

// On false the task is not in running and will not be reaped, so the caller has to take it off the
// map's unfinished count.
bool StartTask(Drawing* d, const Task& task) {
  std::string error;
  pid_t pid = StartChild(CommandFor(*d, task), &error);
  if (pid < 0) {
    (*d->maps)[task.map].entry.problems.push_back(error);
    return false;
  }
  d->running[pid] = task;
  return true;
}

void TaskEnded(Drawing* d, const Task& task, const std::string& end, double seconds) {
  DrawTimes& t = *d->times;
  switch (task.kind) {
    case Kind::Facts:
      t.facts += seconds, ++t.factsRuns;
      FactsDone(d, task, end);
      break;
    case Kind::PlanPng:
      t.plans += seconds, ++t.planRuns;
      PlanPngDone(d, task, end);
      break;
    case Kind::View:
      t.views += seconds, ++t.viewRuns;
      ViewDone(d, task, end);
      break;
    case Kind::Tour:
      t.tours += seconds, ++t.tourRuns;
      ViewDone(d, task, end);
      break;
  }
  // Must come after the handler, which may have queued more tasks for this map.
  if (--d->work[task.map].unfinished == 0) FinishMap(d, task.map);
}

// Signals every running program before waiting for any, so they wind down together. The wait
// watches a flag that stays 0, because interrupted is already set and would make it give up at the
// first further signal.
void StopRunning(Drawing* d) {
  for (const auto& [pid, task] : d->running) kill(pid, SIGTERM);
  int status;
  double seconds;
  static const volatile int never = 0;
  while (!d->running.empty()) {
    pid_t pid = WaitForChild(&status, &seconds, &never);
    if (pid < 0) break;
    d->running.erase(pid);
  }
}
}  // namespace

// Does nothing but set the flag, as a signal handler requires.
void InterruptDrawing() { interrupted = 1; }

bool DrawingInterrupted() { return interrupted != 0; }

bool DrawMaps(std::vector<MapToDraw>* maps, const DrawSetup& setup, DrawTimes* times) {
  Drawing d{maps, &setup, times, {}, {}, {}};
  // Sized once, before any task starts; the handlers hold references into it.
  d.work.resize(maps->size());
  for (size_t i = 0; i < maps->size(); ++i) {
    d.work[i].folder = setup.site->work + "/" + (*maps)[i].entry.id;
    d.work[i].unfinished = 1;
    d.ready.push_back({i, Kind::Facts});
  }
  ShowProgress(&d);
  while (!interrupted && (!d.ready.empty() || !d.running.empty())) {
    // Fills the free places; setup.jobs has to be at least 1, or nothing would be started.
    while (!interrupted && !d.ready.empty() && d.running.size() < static_cast<size_t>(setup.jobs)) {
      Task task = d.ready.front();
      d.ready.pop_front();
      // A program that cannot be started counts as an ended task; if it was the map's last, the
      // map is finished here, since no wait will report it.
      if (!StartTask(&d, task) && --d.work[task.map].unfinished == 0) FinishMap(&d, task.map);
    }
    // Every start may have failed; waiting would then find no child, so the loop condition decides
    // again.
    if (d.running.empty()) continue;
    int status = 0;
    double seconds = 0;
    pid_t pid = WaitForChild(&status, &seconds, &interrupted);
    if (pid < 0) break;
    auto found = d.running.find(pid);
    if (found == d.running.end()) continue;
    Task task = found->second;
    // The task was copied first, because erasing ends the life of found. Its place is free for the
    // next round.
    d.running.erase(found);
    // A program the signal ended is no picture of its map.
    if (interrupted) break;
    TaskEnded(&d, task, DescribeEnd(status), seconds);
  }
  // Maps already committed stay in place; the others keep their finished flag false.
  if (interrupted) {
    StopRunning(&d);
    return false;
  }
  return true;
}
