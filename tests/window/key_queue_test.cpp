// Which SDL events become which key codes, event by event, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_keys.h"

namespace {
// The event starts zeroed and at most size - 1 bytes are copied, so the last byte stays zero and
// ends the text even when a longer string is cut.
SDL_Event Text(const char* text) {
  SDL_Event event = {};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// The defaults describe a first press without modifiers; a repeat of 1 stands for the auto-repeat
// of a held key.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event = {};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat;
  return event;
}

SDL_Event Window(Uint8 what) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

SDL_Event Quit() {
  SDL_Event event = {};
  event.type = SDL_QUIT;
  return event;
}

TEST(KeyQueue, DeliversPrintableTextEscapeAndCloseInArrivalOrder) {
  // The mixed-text row splits its literal before the b, since a hex escape would otherwise take
  // that letter as another digit.
  struct Case {
    const char* what;
    SDL_Event event;
    std::string codes;
    // Rows that leave this out still check that their event gives no command.
    WindowCommand command = WindowCommand::None;
  } cases[] = {
      {"capital Q", Text("Q"), "Q"},
      {"small q", Text("q"), "q"},
      {"text of several characters", Text("w1 "), "w1 "},
      {"punctuation", Text("+"), "+"},
      {"non-ASCII text is ignored", Text("\xC3\xA9"), ""},
      {"only the ASCII of mixed text",
       Text("a\xE2\x82\xAC"
            "b"),
       "ab"},
      {"delete is not printable", Text("\x7F"), ""},
      {"Escape down", Key(SDL_KEYDOWN, SDLK_ESCAPE), "\x1B"},
      {"Escape repeat", Key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 1), "\x1B"},
      {"Escape up", Key(SDL_KEYUP, SDLK_ESCAPE), ""},
      {"letter keys come as text only", Key(SDL_KEYDOWN, SDLK_q), ""},
      {"Enter alone", Key(SDL_KEYDOWN, SDLK_RETURN), ""},
      {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), "", WindowCommand::ToggleFullscreen},
      {"right Alt+keypad Enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), "",
       WindowCommand::ToggleFullscreen},
      {"held Alt+Enter toggles once", Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1), ""},
      {"window close", Window(SDL_WINDOWEVENT_CLOSE), "\x1B"},
      {"other window events", Window(SDL_WINDOWEVENT_RESIZED), ""},
      {"quit", Quit(), "\x1B"},
  };
  // Takes every case's event and is drained only after the loop, so codes must queue up across
  // events: the first three rows leave "Qqw1 " in it.
  KeyQueue all;
  std::string allCodes;
  for (const Case& c : cases) {
    KeyQueue queue;
    EXPECT_EQ(queue.Take(c.event), c.command) << c.what;
    std::string codes;
    while (!queue.Empty()) codes += static_cast<char>(queue.Pop());
    EXPECT_EQ(codes, c.codes) << c.what;
    all.Take(c.event);
    // Built from the expected codes, not from those popped above, so the final comparison stands
    // on its own.
    allCodes += c.codes;
  }
  std::string codes;
  while (!all.Empty()) codes += static_cast<char>(all.Pop());
  EXPECT_EQ(codes, allCodes);
  // Popping an empty queue gives 0 rather than an old code.
  EXPECT_EQ(all.Pop(), 0);
}
}  // namespace
