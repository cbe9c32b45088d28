// Starting and stopping the tests' own Xvfb; running X tools.
#include "tests/window/x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

VirtualXServer::~VirtualXServer() { Stop(); }

void VirtualXServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool VirtualXServer::Start(int screenWidth, int screenHeight, std::string& error) {
  // -displayfd lets Xvfb choose a free display number and write it to the
  // pipe once it accepts connections, so no number is guessed and no wait
  // is timed.
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec: the test may have threads.
    // The server must not outlive a test that crashes or is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);  // the server's start-up chatter would bury the test output
    dup2(null, 2);
    close(fds[0]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  pid_ = child;

  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not start (is it installed?)";
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

int UnusedDisplayNumber() {
  for (int n = 900;; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    struct stat info;
    if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0) return n;
  }
}

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int result = pclose(pipe);
  status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

std::string Tool(const std::string& command) {
  int status = 0;
  std::string output = RunCommand(command, status);
  EXPECT_EQ(status, 0) << command;
  return output;
}
