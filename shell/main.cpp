// vantry <bspfile>: shows a version-29 map in a 320 x 200 window and flies
// through it with the keyboard and the mouse.
#include "shell/screenshot.h"
#include "shell/startup.h"

int main(int argc, char** argv) { return VantryMain(argc, argv, WriteScreenshot); }
