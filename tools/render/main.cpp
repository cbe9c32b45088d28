// vantry-render: runs the viewer's start-up sequence and frame loop on the
// headless display with a scripted keyboard, and writes the presented frames
// as image files or as one animated GIF.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/output_file.h"
#include "platform/headless.h"
#include "tools/common/flight.h"
#include "tools/common/frame_writer.h"
#include "tools/common/gif_writer.h"
#include "tools/common/frame_files.h"

namespace {
const char* const Program = "vantry-render";
constexpr int DefaultGifDelay = 2;  // hundredths of a second

struct Output {
  std::string out;  // the folder, or the GIF file; empty until --out gives it
  bool gif = false;
  FrameFormat format = FrameFormat::Png;
  int fps = 0;  // 0: not given
  int delay = DefaultGifDelay;
  bool overwrite = false;
  int digits = 4;
  std::unique_ptr<GifWriter> gifWriter;
  // The frames written so far, with the folders made for them: placed
  // together once the flight has ended, or removed.
  OutputSet frames;
  std::vector<std::string> stale;  // earlier frames --overwrite removes once the new ones are placed
  std::string failure;  // the first write error; the flight stops there
};

// A fatal report ends the process with exit(): an unfinished GIF or set of
// frames must not stay behind as temporary files.
Output* unfinished = nullptr;
void DiscardUnfinished() {
  if (unfinished == nullptr) return;
  if (unfinished->gifWriter) unfinished->gifWriter->Discard();
  unfinished->frames.Discard();
}

std::string FramePath(const Output& out, const std::string& name) {
  return (std::filesystem::path(out.out) / name).string();
}

// Before the run: "" when the folder can take a new set of frames, else
// why not; with --overwrite, *out.stale gets the earlier frames to remove.
// Nothing is changed yet. An input is never replaced or removed, and only
// regular files of the chosen format whose numbers the flight writes are.
std::string CheckFolder(Output& out, const RunOptions& run, int frames) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status link = fs::symlink_status(out.out, ec);
  if (fs::is_symlink(link) && !fs::exists(out.out, ec)) {
    return "cannot write frames into " + out.out + ": it is a symbolic link to " +
           fs::read_symlink(out.out, ec).string() + ", which does not exist";
  }
  if (fs::exists(out.out, ec) && !fs::is_directory(out.out, ec)) {
    return "cannot write frames into " + out.out + ": it is not a folder";
  }
  std::vector<std::string> old = FrameFilesIn(out.out);
  if (!old.empty() && !out.overwrite) {
    return out.out + " already holds " + std::to_string(old.size()) + " frame file" +
           (old.size() == 1 ? "" : "s") + " (" + old.front() +
           (old.size() > 1 ? " ... " + old.back() : "") +
           "); give --overwrite to replace them, or another --out";
  }
  const char* extension = FrameExtension(out.format);
  for (const std::string& name : old) {
    int number = FrameNumberOf(name, extension);
    if (number < 0 || number >= frames) continue;
    std::string path = FramePath(out, name);
    for (const std::string* input : {&run.mapPath, &run.palettePath, &run.colourMapPath}) {
      if (SameFile(path, *input)) {
        return path + " is " + *input + ", which the flight reads; --overwrite would replace it, so give "
               "another --out";
      }
    }
    bool written = name == FrameFileName(number, out.digits, extension);
    fs::file_status status = fs::symlink_status(path, ec);
    if (written && fs::is_directory(status)) return "cannot write " + path + ": it is a folder";
    if (!written && fs::is_regular_file(status)) out.stale.push_back(path);
  }
  return "";
}

void WriteShownFrame(int frame, void* context) {
  Output& out = *static_cast<Output*>(context);
  if (!out.failure.empty()) return;
  std::string error;
  if (out.gif && frame == 0) {
    // Opened at the first frame: a map or colour file that is refused leaves
    // no file at all.
    if (!out.gifWriter->Open(out.delay, &error)) {
      out.failure = error;
      QueueKeys("Q");
      return;
    }
  }
  if (!out.gif && frame == 0 && !out.frames.MakeFolder(out.out, &error)) {
    // Made at the first frame: a refused map or colour file leaves no folder.
    out.failure = "cannot create " + out.out + ": " + error;
    QueueKeys("Q");
    return;
  }
  const ShownFrame& shown = Headless().frame;
  bool ok;
  if (out.gif) {
    ok = out.gifWriter->AddFrame(shown, Headless().dac, &error);
  } else {
    OutputFile* file =
        out.frames.Open(FramePath(out, FrameFileName(frame, out.digits, FrameExtension(out.format))), &error);
    ok = file != nullptr && WriteFrameTo(file, out.format, shown, Headless().dac, &error);
  }
  if (!ok) {
    out.failure = error;
    QueueKeys("Q");  // ends the loop after this frame's keyboard read
  }
}

// After a flight that wrote every frame: the frames in place, then the
// earlier ones --overwrite replaces removed. "" or why not.
std::string PlaceFrames(Output& out) {
  std::string error;
  if (!out.frames.Place(&error)) return error;
  std::error_code ec;
  for (const std::string& path : out.stale) {
    std::filesystem::remove(path, ec);
    if (ec) return "cannot remove " + path + ": " + ec.message();
  }
  return "";
}

CommandLine MakeCommandLine(FlightOptions* options, Output* out) {
  CommandLine line{Program, "[options] <bspfile>",
                   "Renders frames of a map headless, exactly as the viewer would present them.\n",
                   {},
                   "Frame k is written as DIR/frame-KKKK.EXT, with more digits when the frame\n"
                   "count needs them, so the names sort in order. An --out folder that already\n"
                   "holds frame files is refused unless --overwrite is given.\n"};
  line.options.push_back({"--out", "DIR|FILE",
                          "folder for the frames (created if missing; default: the\n"
                          "current folder); with --format gif, the GIF file",
                          [=](std::string_view v, std::string* e) {
                            if (v.empty()) {
                              *e = "--out wants a folder or file name, not ''";
                              return false;
                            }
                            out->out = v;
                            return true;
                          }});
  line.options.push_back({"--format", "png|raw|ppm|gif",
                          "png (default): 8-bit indexed PNG carrying the uploaded palette;\n"
                          "raw: the frame's palette indices (width x height bytes, row 0\n"
                          "first); ppm: binary P6;\n"
                          "gif: all frames as one animated GIF that loops forever",
                          [=](std::string_view v, std::string* e) {
                            out->gif = v == "gif";
                            if (out->gif || ParseFrameFormat(std::string(v), &out->format)) return true;
                            *e = "--format wants png, raw, ppm or gif, not '" + ShownValue(v) + "'";
                            return false;
                          }});
  line.options.push_back({"--fps", "N",
                          "GIF frame rate, 1..50 (default 50: 2/100 s a frame; GIF\n"
                          "delays are whole hundredths, and viewers show shorter\n"
                          "ones as 1/10 s)",
                          [=](std::string_view v, std::string* e) {
                            long fps;
                            if (!ParseWholeNumber(v, 1, 50, &fps)) {
                              *e = "--fps wants a whole number 1..50 (GIF viewers slow faster "
                                   "animations down to 10 frames a second), not '" +
                                   ShownValue(v) + "'";
                              return false;
                            }
                            out->fps = static_cast<int>(fps);
                            return true;
                          }});
  line.options.push_back({"--overwrite", nullptr,
                          "replace the frame files already in the --out folder\n"
                          "instead of refusing: those of this format whose numbers\n"
                          "the flight writes, once it has written them all",
                          [=](std::string_view, std::string*) {
                            out->overwrite = true;
                            return true;
                          }});
  AddFlightOptions(&line, options);
  return line;
}
}  // namespace

int main(int argc, char** argv) {
  FlightOptions options;
  options.run.programName = Program;
  Output out;
  CommandLine line = MakeCommandLine(&options, &out);
  std::vector<std::string> operands;
  int status = ParseCommandLine(line, argc, argv, &operands);
  if (status >= 0) return status;
  std::string problem = FinishFlightOptions(&options, operands);
  if (!problem.empty()) return UsageError(Program, problem);
  std::string keysError;
  if (!ReadFlightKeys(&options, &keysError)) return Refused(Program, keysError);
  if (out.fps != 0 && !out.gif) return UsageError(Program, "--fps applies only to --format gif");
  if (out.gif && out.out.empty()) return UsageError(Program, "--format gif needs --out FILE.gif");
  if (out.gif && out.overwrite) return UsageError(Program, "--overwrite applies to frame folders, not to --format gif");

  if (out.gif) {
    RunOptions found = options.run;  // the colour files the flight will read
    std::string notFound;  // reported by the run, once the map is read
    ResolveColourFiles(&found, &notFound);
    for (const std::string* input : {&options.run.mapPath, &found.palettePath, &found.colourMapPath, &options.keyFile}) {
      if (!input->empty() && SameFile(out.out, *input)) {
        return Refused(Program, "the GIF " + out.out + " would replace " + *input + ", which the flight reads; "
                                "give another --out");
      }
    }
    if (out.fps != 0) out.delay = static_cast<int>(std::lround(100.0 / out.fps));
    out.gifWriter = std::make_unique<GifWriter>(out.out);
  } else {
    if (out.out.empty()) out.out = ".";
    out.digits = FrameDigits(options.frames);
    std::string error = CheckFolder(out, options.run, options.frames);
    if (!error.empty()) return Refused(Program, error);
  }
  unfinished = &out;
  std::atexit(DiscardUnfinished);
  ScriptHeadlessFlight(options, WriteShownFrame, &out);
  status = RunVantry(options.run);
  // Back from the flight: from here the outputs are placed or dropped here,
  // and the exit hook must not reach them once main has released them.
  unfinished = nullptr;
  if (!out.failure.empty() || status != 0) {
    if (out.gifWriter) out.gifWriter->Discard();
    out.frames.Discard();
    return out.failure.empty() ? status : Refused(Program, out.failure);
  }
  std::string error;
  if (out.gif && !out.gifWriter->Finish(&error)) return Refused(Program, error);
  if (!out.gif) {
    error = PlaceFrames(out);
    if (!error.empty()) return Refused(Program, error);
  }
  return 0;
}
