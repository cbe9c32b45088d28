// A private X server for the window tests: Xvfb on a display number it picks
// itself, with DISPLAY pointing at it while it runs, and a way to run the X
// command-line tools (xdotool, xwd) against it.
#pragma once

#include <sys/types.h>

#include <string>

class VirtualXServer {
 public:
  VirtualXServer() = default;
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;
  ~VirtualXServer();  // stops the server

  // Starts Xvfb with one 24-bit screen and sets DISPLAY; false with the
  // reason when no X server can run here.
  bool Start(int screenWidth, int screenHeight, std::string& error);

  // Ends the server now, as when a session ends under a running program.
  void Stop();

 private:
  pid_t pid_ = -1;
};

// A display number no X server listens on.
int UnusedDisplayNumber();

// Runs a shell command and gives its standard output; `status` gets the
// exit status (-1 when it could not run).
std::string RunCommand(const std::string& command, int& status);
