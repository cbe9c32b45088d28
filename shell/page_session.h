// The viewer in a browser page. A page cannot block, so vantry's run
// sequence is taken in steps: opening a map loads it, enters graphics mode,
// loads the palette and colour map, prepares the renderer and begins the
// frame loop; the page then runs one frame at a time. A refused map ends
// the session, not the page: the fatal reporters print their report as
// always and then unwind to here (the program's own exit is not taken), so
// the user can open another map.
#pragma once

#include <string>
#include <string_view>

#include "shell/frame_options.h"
#include "shell/viewer.h"

struct PageMapRequest {
  const char* mapPath = nullptr;
  const char* palettePath = "palette.lmp";
  const char* colourMapPath = "colormap.lmp";
  const char* mapName = "";  // named in the camera readout
  std::string_view view;     // "position=X,Y,Z&angles=P,R,Y" (either part optional), or ""
  FrameChoice frame;         // the frame's size; a page draws with one thread
  bool classic = false;      // draw as --classic does
  // With no view given: when the default start lies in solid space or
  // outside the map, start at the map's player start instead (a map the
  // user opened, whose first picture would otherwise be black).
  bool startInOpenSpace = false;
};

enum class PageOutcome {
  Done,     // opened, or the frame ran
  Quit,     // a quit key ended the frame loop
  Refused,  // a fatal report was printed; no map is open
  Invalid,  // the request itself was wrong (see the message); nothing changed
  Fault,    // an exception ended the session (the message says which); no map is open
};

// Ends the running session, if any, and opens the map. *message gets the
// warnings (a camera in solid space, a colour file of the wrong size), or
// what was wrong with the view.
PageOutcome OpenPageMap(const PageMapRequest& request, std::string* message);

// One pass of the frame loop. A quit key leaves graphics mode and ends the
// session; so does a fault, with its reason in *message when given.
PageOutcome RunPageFrame(std::string* message = nullptr);

bool PageSessionOpen();

// Draws the running session's frames at another size, or classic or not
// (as --classic), from the next frame on; the camera and its speeds stay,
// and the frame numbers go on. Invalid when no map is open.
PageOutcome ResizePageFrame(const FrameChoice& frame, bool classic, std::string* message);

// Moves the running camera to the map's player start, as --start starts
// it; the speeds are kept. Invalid, with the reason in *message, when there
// is no map or it has no player start; *message may also get a warning.
PageOutcome MovePageCameraToMapStart(std::string* message);

// The camera of the frame on screen (ShownCamera) in the form the page's
// address carries it, the same view the readout shows:
// "position=X,Y,Z&angles=P,R,Y", each coordinate the shortest decimal that
// reads back as the same value.
std::string PageViewText();

// The name a picture of the frame on screen is saved under (PictureFileName).
std::string PagePictureName();

// Reads such a view into start. False with *error naming the bad part.
bool ParsePageView(std::string_view text, ViewerStart* start, std::string* error);
