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
  std::string failure;  // the first write error; the flight stops there
};

// A fatal report ends the process with exit(): an unfinished GIF must not
// stay behind as a temporary file.
GifWriter* unfinishedGif = nullptr;
void DiscardUnfinishedGif() {
  if (unfinishedGif != nullptr) unfinishedGif->Discard();
}

// Before the run: "" when the folder can take a new set of frames, else
// why not. Nothing is changed yet.
std::string CheckFolder(const Output& out) {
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
  return "";
}

// At the first frame, once the map and colour files are taken: removes an
// earlier set (with --overwrite) and creates the folder. "" or why not.
std::string ReadyFolder(const Output& out) {
  std::error_code ec;
  for (const std::string& name : FrameFilesIn(out.out)) {
    std::filesystem::remove(std::filesystem::path(out.out) / name, ec);
    if (ec) return "cannot remove " + (std::filesystem::path(out.out) / name).string() + ": " + ec.message();
  }
  std::filesystem::create_directories(out.out, ec);
  if (ec) return "cannot create " + out.out + ": " + ec.message();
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
    unfinishedGif = out.gifWriter.get();
    std::atexit(DiscardUnfinishedGif);
  }
  if (!out.gif && frame == 0) {
    // A map or colour file that is refused leaves the folder as it was.
    error = ReadyFolder(out);
    if (!error.empty()) {
      out.failure = error;
      QueueKeys("Q");
      return;
    }
  }
  bool ok = out.gif ? out.gifWriter->AddFrame(Headless().video, Headless().dac, &error)
                    : WriteFrame((std::filesystem::path(out.out) /
                                  FrameFileName(frame, out.digits, FrameExtension(out.format)))
                                     .string(),
                                 out.format, Headless().video, Headless().dac, &error);
  if (!ok) {
    out.failure = error;
    QueueKeys("Q");  // ends the loop after this frame's keyboard read
  }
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
                          "raw: the 64000 palette indices, row 0 first; ppm: binary P6;\n"
                          "gif: all frames as one animated GIF that loops forever",
                          [=](std::string_view v, std::string* e) {
                            out->gif = v == "gif";
                            if (out->gif || ParseFrameFormat(std::string(v), &out->format)) return true;
                            *e = "--format wants png, raw, ppm or gif, not '" + std::string(v) + "'";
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
                                   std::string(v) + "'";
                              return false;
                            }
                            out->fps = static_cast<int>(fps);
                            return true;
                          }});
  line.options.push_back({"--overwrite", nullptr,
                          "remove the frame files already in the --out folder first\n"
                          "(only those), instead of refusing",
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
    std::string error = CheckFolder(out);
    if (!error.empty()) return Refused(Program, error);
    out.digits = FrameDigits(options.frames);
  }
  ScriptHeadlessFlight(options, WriteShownFrame, &out);
  status = RunVantry(options.run);
  // Back from the flight: from here the writer itself drops an unfinished
  // file, and the exit hook must not reach it once main has released it.
  unfinishedGif = nullptr;
  if (!out.failure.empty()) return Refused(Program, out.failure);
  if (status != 0) return status;
  if (out.gif) {
    std::string error;
    if (!out.gifWriter->Finish(&error)) return Refused(Program, error);
  }
  return 0;
}
