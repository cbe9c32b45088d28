// Held keys and mouse drags from SDL events (see sdl_held.h).
#include "platform/sdl_held.h"

namespace {
// Gives 0 for keys outside the table, which leaves held_ unchanged in Take whether the key goes
// down or up.
uint32_t ControlOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return HeldForward;
    case SDLK_DOWN: return HeldBack;
    case SDLK_LEFT: return HeldTurnLeft;
    case SDLK_RIGHT: return HeldTurnRight;
    case SDLK_PAGEUP: return HeldUp;
    case SDLK_PAGEDOWN: return HeldDown;
    default: return 0;
  }
}
}  // namespace

void HeldTracker::Take(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = event.type == SDL_KEYDOWN;
      SDL_Keycode key = event.key.keysym.sym;
      // Each Shift is tracked separately, so releasing one while the other is down keeps HeldFast
      // set.
      if (key == SDLK_LSHIFT) leftShift_ = down;
      if (key == SDLK_RSHIFT) rightShift_ = down;
      uint32_t control = ControlOf(key);
      held_ = down ? held_ | control : held_ & ~control;
      break;
    }
    case SDL_MOUSEMOTION:
      // The button state of the event itself, so that a release outside the
      // window does not leave a drag running.
      if (captured_ || (event.motion.state & SDL_BUTTON_LMASK) != 0) {
        // Motions add up between two TakeInput calls: steps of 3 and -1 give a drag of 2.
        dragX_ += event.motion.xrel;
        dragY_ += event.motion.yrel;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Release();
      break;
    default:
      break;
  }
}

HeldInput HeldTracker::TakeInput() {
  HeldInput input;
  input.held = held_ | (leftShift_ || rightShift_ ? HeldFast : 0u);
  input.dragX = dragX_;
  input.dragY = dragY_;
  input.requests = requests_;
  dragX_ = dragY_ = 0;
  requests_ = 0;
  return input;
}

void HeldTracker::SetCaptured(bool captured) {
  // When SDL refuses the mode, captured_ becomes false even if true was asked for, so plain motion
  // without the button does not count as a drag.
  if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0) captured = false;
  captured_ = captured;
}

// Drag and requests gathered so far are kept for the next TakeInput.
void HeldTracker::Release() {
  held_ = 0;
  leftShift_ = rightShift_ = false;
  if (captured_) SetCaptured(false);
}
