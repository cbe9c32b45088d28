/*
 * Both reporters run the cleanup hook, print to standard output and finish in EndProcess, which
 * offers the status to the exit handler before exiting itself. The two hooks are process-wide
 * pointers, skipped while null.
 */
#include "common/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
FatalCleanup cleanupHook = nullptr;
FatalExitHandler exitHandler = nullptr;

[[noreturn]] void EndProcess(int status) {
  // Flushed here because a handler that unwinds does not reach std::exit, which would flush.
  std::fflush(stdout);
  if (exitHandler != nullptr) exitHandler(status);
  std::exit(status);
}

void RunCleanup() {
  if (cleanupHook != nullptr) cleanupHook();
}
}  // namespace

void SetFatalCleanup(FatalCleanup cleanup) { cleanupHook = cleanup; }

void SetFatalExitHandler(FatalExitHandler handler) { exitHandler = handler; }

void FatalError(const char* format, ...) {
  RunCleanup();
  std::fputs("************ ERROR ************\n", stdout);
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputs("\n", stdout);
  EndProcess(1);
}

void FatalErrorAt(const char* message, const char* sourceFile, int line) {
  RunCleanup();
  std::printf("Error (%s line %d): %s\n", sourceFile, line, message);
  EndProcess(1);
}
