// The programs the gallery runs for each map (vantry-mapinfo,
// vantry-render), each as a process of its own: a map that crashes one
// ends that process only.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildCommand {
  std::vector<std::string> arguments;  // the first is the program's path
  std::string folder;                  // the working folder
  std::string outputPath;              // standard output goes to this file
  std::string errorPath;               // standard error to this one
};

// Starts the command with standard input from /dev/null and a limit on the
// processor time it may take (a map that would keep it busy for ever ends
// it instead). The process's id, or -1 with *error set.
pid_t StartChild(const ChildCommand& command, std::string* error);

// Waits for the next child to end: its id, wait status and the processor
// seconds it took; -1 when no child is left, or when a signal arrived and
// *interrupted is set.
pid_t WaitForChild(int* status, double* seconds, const volatile int* interrupted);

// "" for exit status 0, else "exit status 3" or "killed by signal 11
// (Segmentation fault)".
std::string DescribeEnd(int status);

// The path of a program of this project: beside this program (installed),
// or in its folder of the build tree.
std::string SiblingProgram(const std::string& name, const std::string& buildFolder);
