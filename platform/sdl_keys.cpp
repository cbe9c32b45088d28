// SDL events to key codes (see sdl_keys.h).
#include "platform/sdl_keys.h"

namespace {
bool IsAltEnter(const SDL_KeyboardEvent& key) {
  SDL_Keycode sym = key.keysym.sym;
  return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}
}  // namespace

WindowCommand KeyQueue::Take(const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT: {
      // UTF-8: every byte of a multi-byte character is 0x80 or above, so
      // keeping the printable ASCII bytes drops exactly the other text.
      bool question = false;
      for (const char* p = event.text.text; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F) codes_.push_back(byte);
        question = question || byte == '?';
      }
      if (question) return WindowCommand::ToggleHelp;
      break;
    }
    case SDL_KEYDOWN:
      // A held key would flip a toggle back and forth.
      if (IsAltEnter(event.key)) {
        return event.key.repeat != 0 ? WindowCommand::None : WindowCommand::ToggleFullscreen;
      }
      if (event.key.keysym.sym == SDLK_ESCAPE) codes_.push_back(KeyCodeEscape);
      if (event.key.repeat != 0) break;
      switch (event.key.keysym.sym) {
        case SDLK_F1: return WindowCommand::ToggleHelp;
        case SDLK_F2: return WindowCommand::ToggleReadout;
        case SDLK_F3: return WindowCommand::TogglePointerCapture;
        case SDLK_F12: return WindowCommand::Screenshot;
        default: break;
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) codes_.push_back(KeyCodeEscape);
      break;
    case SDL_QUIT:
      codes_.push_back(KeyCodeEscape);
      break;
    default:
      break;
  }
  return WindowCommand::None;
}

uint8_t KeyQueue::Pop() {
  if (codes_.empty()) return 0;
  uint8_t code = codes_.front();
  codes_.pop_front();
  return code;
}
