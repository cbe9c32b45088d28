// vantry-gallery [options] MAPS... OUT_DIR: a folder of maps as a static
// site to browse and share: a card per map with an exact thumbnail, and a
// page per map with its views, a tour, its plan, its facts and links that
// open the web page at each view. --shard and --merge spread the drawing
// over several machines.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "common/command_line.h"
#include "shell/frame_options.h"
#include "tools/gallery/gallery_run.h"

namespace {
const char* const Program = "vantry-gallery";

// The processors this process may run on (taskset, a container's share),
// else all of them.
int Processors() {
  cpu_set_t set;
  // The call fails where the kernel's processor mask is larger than cpu_set_t; the count below
  // then serves instead. That count may be 0 when unknown, hence the minimum of 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Stores nothing unless the whole value is good: "2/5" sets shard 2 of 5, while "6/5", "0/5" and
// "3" are refused with the message and leave options as they were. The slash is tested first, so
// the parts are cut only when there is one.
bool TakeShard(std::string_view value, GalleryOptions* options, std::string* error) {
  size_t slash = value.find('/');
  long k = 0, n = 0;
  if (slash == std::string_view::npos || !ParseWholeNumber(value.substr(0, slash), 1, 1000000, &k) ||
      !ParseWholeNumber(value.substr(slash + 1), 1, 1000000, &n) || k > n) {
    *error = "--shard wants K/N, whole numbers with 1 <= K <= N, not '" + std::string(value) + "'";
    return false;
  }
  options->shard = k;
  options->shards = n;
  return true;
}

// The frame of --scale or --size, as vantry-render draws it.
GalleryFrame ChosenGalleryFrame(const FrameChoice& choice) {
  FrameGeometry frame = ChosenFrame(choice);
  // Scale 0 is the mark for --size, and FrameArguments turns it back into that option. With
  // neither option given the scale is 1, the classic frame.
  return {choice.kind == FrameChoice::Scale ? choice.scale : choice.kind == FrameChoice::Size ? 0 : 1, frame.width,
          frame.height};
}

// The functions stored in the line capture the two pointers by value, so options and render must
// live as long as the returned line is used. Each one puts its value into options, or writes a
// message and returns false.
CommandLine GalleryCommandLine(GalleryOptions* options, RenderChoice* render) {
  CommandLine line{
      Program, "[options] MAPS... OUT_DIR\n  or:  vantry-gallery --merge SHARD_DIR... OUT_DIR",
      "Makes a static site of maps in OUT_DIR: index.html with a card per map (an exact\n"
      "thumbnail, the title, file name and size, bounds, counts and entity classes, or\n"
      "the report of a map the viewer refuses) and a page per map with its plan, four\n"
      "views, a tour, its vantry-mapinfo facts and a Fly link for each view into the\n"
      "viewer's web page. MAPS are map files, or folders searched for .bsp files.\n"
      "A rerun draws again only the maps whose bytes or colour files changed.\n",
      {},
      "--scale and --size draw every view, thumbnail and tour at that size, as\n"
      "vantry-render does, and each Fly link opens the web page at it; the index\n"
      "shows the thumbnails scaled to its cards. A rerun at another size draws\n"
      "every map again.\n"
      "Colour files: a map's own palette.lmp and colormap.lmp beside it, else --palette\n"
      "and --colormap, else the installed ones. gallery.json in OUT_DIR records each\n"
      "map's SHA-256, colour files, frame size, views and facts, for reruns and\n"
      "other programs.\n"
      "Exits 0 with the site written (refused maps are shown on their cards), 1 when\n"
      "it cannot be written, 2 on a usage error.\n"};
  line.options.push_back({"--jobs", "N",
                          "run N programs at a time (default: one per processor it\nmay use)",
                          [=](std::string_view v, std::string* e) {
                            long n = 0;
                            // The range is checked before the cast below, so the narrowing to int
                            // loses nothing.
                            if (!ParseWholeNumber(v, 1, 1024, &n)) {
                              *e = "--jobs wants a whole number 1..1024, not '" + std::string(v) + "'";
                              return false;
                            }
                            options->jobs = static_cast<int>(n);
                            return true;
                          }});
  // These options fill render, not options: a size can be judged only when the whole command line
  // has been read, so main checks the choice and converts it afterwards.
  AddFrameSizeOptions(&line, render, false);
  line.options.push_back({"--palette", "FILE", "the palette for maps without their own palette.lmp",
                          [=](std::string_view v, std::string* e) {
                            return TakeFileName(v, "--palette", &options->palette, e);
                          }});
  line.options.push_back({"--colormap", "FILE", "the colour map for maps without their own colormap.lmp",
                          [=](std::string_view v, std::string* e) {
                            return TakeFileName(v, "--colormap", &options->colourMap, e);
                          }});
  // Only the folder's name is taken here; DrawGallery looks for the page's files in it before it
  // opens the site.
  line.options.push_back({"--page", "DIR",
                          "the viewer's web page to bundle for the Fly links (make web\n"
                          "builds it in build/web/page; default: the installed one)",
                          [=](std::string_view v, std::string* e) {
                            return TakeFileName(v, "--page", &options->page, e);
                          }});
  // Leaving it out keeps shards at 0, which stands for the whole collection.
  line.options.push_back({"--shard", "K/N",
                          "draw only the maps whose SHA-256 falls in shard K of N;\n"
                          "--merge puts the shards' folders together",
                          [=](std::string_view v, std::string* e) { return TakeShard(v, options, e); }});
  // The null value name marks an option that stands alone, so its function ignores the text it is
  // passed.
  line.options.push_back({"--merge", nullptr,
                          "make OUT_DIR from the folders of shards (drawn with\n"
                          "--shard) without drawing anything",
                          [=](std::string_view, std::string*) {
                            options->merge = true;
                            return true;
                          }});
  line.options.push_back({"--timing", nullptr,
                          "tell on standard error where the time went",
                          [=](std::string_view, std::string*) {
                            options->timing = true;
                            return true;
                          }});
  return line;
}
}  // namespace

int main(int argc, char** argv) {
  GalleryOptions options;
  // Set before the command line is parsed, so that --jobs can replace it.
  options.jobs = Processors();
  RenderChoice render;
  CommandLine line = GalleryCommandLine(&options, &render);
  int status = ParseCommandLine(line, argc, argv, &options.operands);
  // A status of 0 or more is final and becomes the exit status; a negative one means the run goes
  // on.
  if (status >= 0) return status;
  // Comes before ChosenGalleryFrame, so that a frame is made only from a choice that passed the
  // check.
  std::string problem = CheckFrameOptions(render);
  if (!problem.empty()) return UsageError(Program, problem);
  options.frame = ChosenGalleryFrame(render.frame);
  // The last operand is OUT_DIR and the others are the input, so two is the least that either kind
  // of run can work with.
  if (options.operands.size() < 2) {
    return UsageError(Program, options.merge ? "--merge wants one or more shard folders and OUT_DIR (see --help)"
                                             : "wants one or more maps or folders and OUT_DIR (see --help)");
  }
  if (options.merge) {
    // The first pair spells out its type, from which the compiler takes the type of the others.
    // The first option given, in this order, is the one reported. --jobs and --timing are not in
    // the list, so --merge accepts them.
    for (const auto& [given, name] : {std::pair{options.shards > 0, "--shard"},
                                      {!options.palette.empty(), "--palette"},
                                      {!options.colourMap.empty(), "--colormap"},
                                      {!options.page.empty(), "--page"},
                                      {render.scaleGiven, "--scale"},
                                      {render.sizeGiven, "--size"}}) {
      // Refused as a usage error instead of being ignored, so that nobody believes a merge applied
      // the option.
      if (given) return UsageError(Program, std::string(name) + " applies when drawing, not to --merge");
    }
    return MergeGallery(options);
  }
  return DrawGallery(options);
}
