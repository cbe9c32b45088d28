// The camera readout: the map's name, the camera's position to one decimal
// and its angles, in the forms that --position and --angles take, so a view
// found by flying can be typed into the tools.
#pragma once

#include <string>
#include <string_view>

#include "view/view_state.h"

// "demo.bsp  position 500.0,240.0,100.0  angles 0,0,16384"; without the name
// when mapName is empty.
std::string CameraReadout(std::string_view mapName, const float position[3],
                          const CameraAngles& angles);

// The shortest decimal that reads back (as --position reads it: a double,
// then rounded to f32) as v: the fewest decimal places, or 9 significant
// digits for values too small for that.
std::string ShortestDecimal(float v);

// "position=X,Y,Z&angles=P,R,Y" with each coordinate the shortest decimal:
// the view as the page's address carries it, exact.
std::string ExactViewText(const float position[3], const CameraAngles& angles);

// The file name of a picture of this view, telling how to get it again:
// "demo_position=500,240,100_angles=0,0,16384.png" for demo.bsp; the map's
// extension is dropped, and a map without a name is "view".
std::string PictureFileName(std::string_view mapName, const float position[3],
                            const CameraAngles& angles);
