// The page's entry points, called from its script (page.js): open a map,
// run a frame, move the camera to the map's start, and read the state the
// page shows. Texts returned stay valid until the next call.
#include <emscripten.h>

#include <string>

#include "platform/platform.h"
#include "platform/web_display.h"
#include "shell/display.h"
#include "shell/page_session.h"
#include "shell/viewer.h"
#include "visibility/render_frame.h"

#ifdef VANTRY_PAGE_FAULTS
#include <cstdint>
#include <new>
#endif

namespace {
std::string message;
std::string view;
std::string pictureName;
uint8_t palette[256][3];

// The frame of scale (1..12) or, with scale 0, of width x height; false
// with the message set when it is out of range.
bool Frame(int scale, int width, int height, FrameChoice* frame) {
  if (scale != 0) {
    if (scale < MinFrameScale || scale > MaxFrameScale) {
      message = "the scale is a whole number from 1 to 12, not " + std::to_string(scale);
      return false;
    }
    frame->kind = FrameChoice::Scale;
    frame->scale = scale;
    return true;
  }
  if (width < MinFrameWidth || width > MaxFrameWidth || height < MinFrameHeight ||
      height > MaxFrameHeight) {
    message = "the size is W x H with W from 64 to 7680 and H from 64 to 4320, not " +
              std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  frame->kind = FrameChoice::Size;
  frame->width = width;
  frame->height = height;
  return true;
}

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
void TrapInFace(Renderer* renderer, const FrameView&, int32_t) {
  renderer->drawFace = DrawFace;
  *reinterpret_cast<volatile uint8_t*>(uintptr_t{0xFFFFFFF0u}) = 1;  // past the module's memory
}
void ThrowInFace(Renderer* renderer, const FrameView&, int32_t) {
  renderer->drawFace = DrawFace;
  throw std::bad_alloc();
}
#endif
}  // namespace

extern "C" {
#ifdef VANTRY_PAGE_FAULTS
// 1: a trap (a memory access out of bounds); 2: an exception (out of memory).
EMSCRIPTEN_KEEPALIVE void vantry_fault_in_next_face(int kind) {
  if (CurrentRenderer() != nullptr) CurrentRenderer()->drawFace = kind == 1 ? TrapInFace : ThrowInFace;
}
#endif

// 0 opened, 2 refused (the report was printed), 3 a bad view or size, 4 a
// fault (vantry_message says which). startInOpenSpace: 1 to open at the
// player start when the default start is in solid space (a map from the
// user's disk). The frame: scale 1..12, or (scale 0) width x height with
// square pixels; classic: 1 to draw as --classic does.
EMSCRIPTEN_KEEPALIVE int vantry_open(const char* mapPath, const char* palettePath,
                                     const char* colourMapPath, const char* mapName,
                                     const char* viewText, int startInOpenSpace, int scale,
                                     int width, int height, int classic) {
  PageMapRequest request;
  request.classic = classic != 0;
  request.startInOpenSpace = startInOpenSpace != 0;
  request.mapPath = mapPath;
  request.palettePath = palettePath;
  request.colourMapPath = colourMapPath;
  request.mapName = mapName;
  request.view = viewText;
  if (!Frame(scale, width, height, &request.frame)) return Code(PageOutcome::Invalid);
  return Code(OpenPageMap(request, &message));
}

// The running viewer's frames at another size, or classic or not (as
// vantry_open takes them): 0 done, 3 not possible (vantry_message says why).
EMSCRIPTEN_KEEPALIVE int vantry_resize(int scale, int width, int height, int classic) {
  FrameChoice frame;
  if (!Frame(scale, width, height, &frame)) return Code(PageOutcome::Invalid);
  return Code(ResizePageFrame(frame, classic != 0, &message));
}

// 0 the frame ran, 1 a quit key ended the viewer, 2 a fatal report ended it,
// 4 a fault ended it (vantry_message says which).
EMSCRIPTEN_KEEPALIVE int vantry_frame() { return Code(RunPageFrame(&message)); }

// 0 moved, 3 not possible (vantry_message says why).
EMSCRIPTEN_KEEPALIVE int vantry_start() { return Code(MovePageCameraToMapStart(&message)); }

// The number of the frame drawn last (the first frame of a map is 0; sky,
// liquids and sequences move with it), or -1 before any was drawn.
EMSCRIPTEN_KEEPALIVE int vantry_frame_number() {
  const Renderer* renderer = CurrentRenderer();
  return renderer != nullptr ? static_cast<int>(renderer->framesDrawn) - 1 : -1;
}

// 1 while a map is open and its frame loop runs.
EMSCRIPTEN_KEEPALIVE int vantry_running() { return PageSessionOpen() ? 1 : 0; }

// The warning or reason of the last call that gave one; "" when none.
EMSCRIPTEN_KEEPALIVE const char* vantry_message() { return message.c_str(); }

// "position=X,Y,Z&angles=P,R,Y" of the running camera.
EMSCRIPTEN_KEEPALIVE const char* vantry_view() {
  view = PageViewText();
  return view.c_str();
}

// The palette indices last presented, rows of vantry_frame_pitch bytes, and
// the frame's size.
EMSCRIPTEN_KEEPALIVE const uint8_t* vantry_video() { return LastShownFrame().pixels; }
EMSCRIPTEN_KEEPALIVE int vantry_frame_width() { return LastShownFrame().width; }
EMSCRIPTEN_KEEPALIVE int vantry_frame_height() { return LastShownFrame().height; }
EMSCRIPTEN_KEEPALIVE int vantry_frame_pitch() { return LastShownFrame().pitch; }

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
