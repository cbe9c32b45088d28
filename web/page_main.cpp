// The page's entry points, called from its script (page.js): open a map,
// run a frame, move the camera to the map's start, and read the state the
// page shows. Texts returned stay valid until the next call.
#include <emscripten.h>

#include <string>

#include "platform/platform.h"
#include "shell/display.h"
#include "shell/page_session.h"

#ifdef VANTRY_PAGE_FAULTS
#include <cstdint>
#include <new>

#include "visibility/render_frame.h"
#endif

namespace {
std::string message;
std::string view;
std::string pictureName;
uint8_t palette[256][3];

int Code(PageOutcome outcome) {
  switch (outcome) {
    case PageOutcome::Done: return 0;
    case PageOutcome::Quit: return 1;
    case PageOutcome::Refused: return 2;
    case PageOutcome::Invalid: return 3;
    case PageOutcome::Fault: return 4;
  }
  return 3;
}

#ifdef VANTRY_PAGE_FAULTS
// The module the page's tests build (never the page's own): the next face
// drawn faults, as a damaged map might make it, so that the page's recovery
// can be seen.
void TrapInFace(int32_t) {
  SetDrawFaceFunction(nullptr);
  *reinterpret_cast<volatile uint8_t*>(uintptr_t{0xFFFFFFF0u}) = 1;  // past the module's memory
}
void ThrowInFace(int32_t) {
  SetDrawFaceFunction(nullptr);
  throw std::bad_alloc();
}
#endif
}  // namespace

extern "C" {
#ifdef VANTRY_PAGE_FAULTS
// 1: a trap (a memory access out of bounds); 2: an exception (out of memory).
EMSCRIPTEN_KEEPALIVE void vantry_fault_in_next_face(int kind) {
  SetDrawFaceFunction(kind == 1 ? TrapInFace : ThrowInFace);
}
#endif

// 0 opened, 2 refused (the report was printed), 3 a bad view, 4 a fault
// (vantry_message says which). startInOpenSpace: 1 to open at the player
// start when the default start is in solid space (a map from the user's
// disk).
EMSCRIPTEN_KEEPALIVE int vantry_open(const char* mapPath, const char* palettePath,
                                     const char* colourMapPath, const char* mapName,
                                     const char* viewText, int startInOpenSpace) {
  PageMapRequest request;
  request.startInOpenSpace = startInOpenSpace != 0;
  request.mapPath = mapPath;
  request.palettePath = palettePath;
  request.colourMapPath = colourMapPath;
  request.mapName = mapName;
  request.view = viewText;
  return Code(OpenPageMap(request, &message));
}

// 0 the frame ran, 1 a quit key ended the viewer, 2 a fatal report ended it,
// 4 a fault ended it (vantry_message says which).
EMSCRIPTEN_KEEPALIVE int vantry_frame() { return Code(RunPageFrame(&message)); }

// 0 moved, 3 not possible (vantry_message says why).
EMSCRIPTEN_KEEPALIVE int vantry_start() { return Code(MovePageCameraToMapStart(&message)); }

// 1 while a map is open and its frame loop runs.
EMSCRIPTEN_KEEPALIVE int vantry_running() { return PageSessionOpen() ? 1 : 0; }

// The warning or reason of the last call that gave one; "" when none.
EMSCRIPTEN_KEEPALIVE const char* vantry_message() { return message.c_str(); }

// "position=X,Y,Z&angles=P,R,Y" of the running camera.
EMSCRIPTEN_KEEPALIVE const char* vantry_view() {
  view = PageViewText();
  return view.c_str();
}

// The 64000 palette indices last presented.
EMSCRIPTEN_KEEPALIVE const uint8_t* vantry_video() { return VideoMemory(); }

// 256 entries of 8-bit red, green, blue: the colour table as shown.
EMSCRIPTEN_KEEPALIVE const uint8_t* vantry_palette() {
  ShownPalette(palette);
  return &palette[0][0];
}

// What a picture of the running view is called: "demo_position=...png".
EMSCRIPTEN_KEEPALIVE const char* vantry_picture_name() {
  pictureName = PagePictureName();
  return pictureName.c_str();
}
}
