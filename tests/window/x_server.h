// A private X server for the window tests: Xvfb on a display number it picks
// itself, with DISPLAY pointing at it while it runs, and a way to run the X
// command-line tools (xdotool, xwd) against it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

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

// Runs an X tool that must succeed (a test failure otherwise); its output.
std::string Tool(const std::string& command);

// X events reach a window asynchronously: polls until the condition holds
// (a condition that pumps the window's events), for at most half a minute:
// a loaded machine may be slow, and a fast one does not wait.
template <class Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 3000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}
