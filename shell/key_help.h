// The viewer's controls as text, one control a line: printed by --help (and
// so in the manual page) and shown by the window's help (F1).
#pragma once

// The key table, the held keys and the mouse, the window's own keys.
const char* KeyHelpText();
