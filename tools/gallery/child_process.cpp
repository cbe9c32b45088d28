/*
 * Starts programs with their standard streams bound to files, waits for whichever ends next, and
 * words how it ended. StartChild returns without waiting; a later WaitForChild reaps the process
 * and fills in the wait status that DescribeEnd turns into text. No table of children is kept
 * here, so the caller matches process ids to its own work.
 */
#include "tools/gallery/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace {
// Processor seconds one program may take for one map: far more than any
// map a viewer can show needs.
constexpr rlim_t ChildSeconds = 300;
}  // namespace

pid_t StartChild(const ChildCommand& command, std::string* error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, command.outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, command.errorPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added: the output files are opened before the folder changes, so
  // relative output paths count from the parent's folder, while a relative program path counts
  // from command.folder.
  posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());
  std::vector<char*> argv;
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    *error = "cannot run " + command.arguments[0] + ": " + std::strerror(failed);
    return -1;
  }
  // Set from the parent once the child exists. It counts processor time, so time spent waiting
  // does not use it up.
  struct rlimit limit = {ChildSeconds, ChildSeconds};
  prlimit(pid, RLIMIT_CPU, &limit, nullptr);
  return pid;
}

pid_t WaitForChild(int* status, double* seconds, const volatile int* interrupted) {
  for (;;) {
    struct rusage usage {};
    pid_t pid = wait4(-1, status, 0, &usage);
    if (pid >= 0) {
      *seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      return pid;
    }
    // A signal that leaves *interrupted at 0 only restarts the wait; having no child left (ECHILD)
    // returns -1.
    if (errno != EINTR || *interrupted) return -1;
  }
}

std::string DescribeEnd(int status) {
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status) == 0 ? "" : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  }
  return "ended with wait status " + std::to_string(status);
}

std::string SiblingProgram(const std::string& name, const std::string& buildFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
  // For /b/tools/x/prog and buildFolder y, the tries are /b/tools/x/name, then /b/tools/y/name.
  for (const fs::path& candidate : {self / name, self.parent_path() / buildFolder / name}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}
