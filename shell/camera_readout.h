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
