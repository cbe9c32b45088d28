// What the web display adds to platform.h for the page's entry points.
#pragma once

#include "platform/platform.h"

// The last frame shown (its pixels stay valid until the next frame is drawn).
const ShownFrame& LastShownFrame();
