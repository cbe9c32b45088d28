/*
 * Runs the viewer as separate calls that each return to the caller, with a fatal report turned
 * into a thrown PageFatal and the result into a PageOutcome. OpenPageMap goes through the whole
 * start-up and sets sessionOpen last; RunPageFrame, ResizePageFrame and MovePageCameraToMapStart
 * turn back while that flag is false. EndSession is the common way out for a quit key, a refusal
 * and a fault, so the flag and the graphics mode change together.
 */
#include "shell/page_session.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "common/fatal.h"
#include "map/loader.h"
#include "shell/camera_readout.h"
#include "shell/display.h"
#include "shell/start_options.h"
#include "shell/start_point.h"
#include "visibility/leaf_visibility.h"

namespace {
// Not derived from std::exception, so the handlers below can tell a refusal, already reported,
// from a fault that still needs a message.
struct PageFatal {
  int status;
};

[[noreturn]] void UnwindToPage(int status) { throw PageFatal{status}; }

// While a step of the page runs, a fatal report unwinds to it.
class FatalUnwinds {
 public:
  // The cleanup stays registered after this object is gone; only the exit handler is tied to its
  // lifetime.
  FatalUnwinds() {
    SetFatalCleanup(LeaveGraphicsMode);
    SetFatalExitHandler(UnwindToPage);
  }
  // Outside a guarded call nothing catches PageFatal, so the throwing handler must not stay
  // installed.
  ~FatalUnwinds() { SetFatalExitHandler(nullptr); }
  // A copy's destructor would remove the handler while the first object still relies on it.
  FatalUnwinds(const FatalUnwinds&) = delete;
  FatalUnwinds& operator=(const FatalUnwinds&) = delete;
};

bool sessionOpen = false;
std::string mapName;  // the readout keeps a pointer to it

// Also called with no session open, as OpenPageMap does before its first map.
void EndSession() {
  sessionOpen = false;
  LeaveGraphicsMode();
}

// An exception that is not a fatal report (out of memory, say) ends the
// session the same way, with what it says.
PageOutcome EndOnFault(const char* what, std::string* message) {
  // The session ends before the message is built: after running out of memory the string itself
  // may throw, and the flag must be false by then.
  EndSession();
  *message = std::string("the viewer stopped on a fault (") + what + ")";
  std::fflush(stdout);
  return PageOutcome::Fault;
}

// Passing true drops the warning's hint at --start, a command-line option; the page's own Start is
// named instead.
std::string InOpenSpaceWarning(const float position[3]) {
  std::string warning = ClosedStartWarning(position, true);
  if (!warning.empty()) warning += "; Start puts it at the map's player start";
  return warning;
}
}  // namespace

// Cuts the text at each '&' and each part at its first '='. Empty parts are skipped, so a trailing
// '&' is accepted, and empty text leaves start as it was. Parts are stored as they are read:
// "position=1,2,3&angles=x" returns false with the position already in start.
bool ParsePageView(std::string_view text, ViewerStart* start, std::string* error) {
  bool havePosition = false, haveAngles = false;
  while (!text.empty()) {
    size_t end = text.find('&');
    std::string_view part = text.substr(0, end);
    // Without the npos test, end + 1 would wrap to 0 and the loop would read the last part again
    // for ever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t equals = part.find('=');
    std::string_view name = part.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    // A second position fails this test and falls through to the last branch, which tells a
    // repeated name from an unknown one.
    if (name == "position" && !havePosition) {
      if (!TakeStartPosition(value, "position", start, error)) return false;
      havePosition = true;
    } else if (name == "angles" && !haveAngles) {
      if (!TakeStartAngles(value, "angles", start, error)) return false;
      haveAngles = true;
    } else if (!part.empty()) {
      *error = (name == "position" || name == "angles")
                   ? std::string(name) + " is given twice"
                   : "unknown part '" + ShownValue(part) + "' (position=X,Y,Z&angles=P,R,Y)";
      return false;
    }
  }
  return true;
}

PageOutcome OpenPageMap(const PageMapRequest& request, std::string* message) {
  message->clear();
  ViewerStart start;
  // Checked before the running session is touched, so a bad view leaves the open map running. Past
  // this point the old session is gone, even when the new map is refused.
  if (!ParsePageView(request.view, &start, message)) return PageOutcome::Invalid;
  FatalUnwinds unwinds;
  EndSession();
  try {
    LoadBSPFile(request.mapPath);
    ViewerStart mapStart;
    std::string noStart;
    // The map's start is looked up only when the default one is closed, and into mapStart, so a
    // failed lookup leaves start intact. The else branch then warns about the default position,
    // and noStart is dropped.
    if (request.startInOpenSpace && request.view.empty() && !InOpenSpace(Map(), start.position) &&
        UseMapStart(&mapStart, &noStart)) {
      start = mapStart;
      *message = "The default start (500, 240, 100) is in solid space or outside the map: opened at the "
                 "map's player start";
      std::string warning = ClosedStartWarning(start.position, true);
      if (!warning.empty()) *message += "; " + warning;
    } else {
      *message = InOpenSpaceWarning(start.position);
    }
    // Stored before c_str() is taken, because assigning to the string later could move the buffer
    // that BeginViewer keeps pointing to.
    mapName = request.mapName != nullptr ? request.mapName : "";
    start.mapName = mapName.c_str();
    EnterGraphicsMode();
    std::vector<std::string> colourWarnings;
    LoadPaletteAndColourMap(request.palettePath, request.colourMapPath, &colourWarnings);
    for (const std::string& warning : colourWarnings) *message += (message->empty() ? "" : "; ") + warning;
    RenderChoice choice;
    choice.frame = request.frame;
    choice.threads = 1;
    choice.classic = request.classic;
    // The renderer is made from the loaded map and colour map, and BeginViewer sizes its back
    // buffer from the renderer's frame, so neither step can move up.
    PrepareRenderer(choice);
    BeginViewer(start);
  } catch (const PageFatal&) {
    // Warnings gathered so far speak of a map that is not open after all.
    message->clear();
    EndSession();
    std::fflush(stdout);
    return PageOutcome::Refused;
  } catch (const std::exception& e) {
    return EndOnFault(e.what(), message);
  } catch (...) {
    return EndOnFault("an unknown exception", message);
  }
  sessionOpen = true;
  std::fflush(stdout);  // a version warning ends without a line end
  return PageOutcome::Done;
}

PageOutcome RunPageFrame(std::string* message) {
  std::string ignored;
  if (message == nullptr) message = &ignored;
  message->clear();
  // Quit rather than an error, so that a caller's frame loop simply stops when no map is open.
  if (!sessionOpen) return PageOutcome::Quit;
  FatalUnwinds unwinds;
  try {
    if (ViewerFrame()) return PageOutcome::Done;
  } catch (const PageFatal&) {
    EndSession();
    return PageOutcome::Refused;
  } catch (const std::exception& e) {
    return EndOnFault(e.what(), message);
  } catch (...) {
    return EndOnFault("an unknown exception", message);
  }
  EndSession();
  return PageOutcome::Quit;
}

bool PageSessionOpen() { return sessionOpen; }

// The choice is built afresh, so frame and classic must both be given each time; the previous
// setting of either is not kept.
PageOutcome ResizePageFrame(const FrameChoice& frame, bool classic, std::string* message) {
  message->clear();
  if (!sessionOpen) {
    *message = "no map is open";
    return PageOutcome::Invalid;
  }
  RenderChoice choice;
  choice.frame = frame;
  choice.threads = 1;
  choice.classic = classic;
  ChangeFrame(choice);
  return PageOutcome::Done;
}

PageOutcome MovePageCameraToMapStart(std::string* message) {
  message->clear();
  if (!sessionOpen) {
    *message = "no map is open";
    return PageOutcome::Invalid;
  }
  ViewerStart start;
  std::string error;
  if (!UseMapStart(&start, &error)) {
    *message = mapName + ": " + error;
    return PageOutcome::Invalid;
  }
  // Reached only with a complete start, so a map without one leaves the camera where it was.
  // PlaceCamera also makes ShownCamera report the new place before the next frame is drawn.
  PlaceCamera(start.position, start.angles);
  *message = ClosedStartWarning(start.position, true);
  return PageOutcome::Done;
}

std::string PagePictureName() {
  const CameraState& camera = ShownCamera();
  return PictureFileName(mapName, camera.position, camera.angles);
}

// ViewerFrame moves the live camera on after presenting, so reading that one would describe the
// next picture.
std::string PageViewText() {
  const CameraState& camera = ShownCamera();
  return ExactViewText(camera.position, camera.angles);
}
