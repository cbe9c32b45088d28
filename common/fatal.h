// The two fatal-error reporters. Every failure the program detects ends here:
// the display is put back into text mode (through the cleanup that the shell
// registers), the report goes to standard output, and the process exits with
// status 1.
//
// Tests and fuzzers install an exit handler that unwinds instead of ending
// the process; so do hosts that must outlive a refused map (the mapinfo
// tool's JSON report, the web page). The viewer program itself never does.
#pragma once

// Called before a report is printed; the shell registers LeaveGraphicsMode.
using FatalCleanup = void (*)();
void SetFatalCleanup(FatalCleanup cleanup);

// Called instead of exit(status) when set. It must not return (throw or
// longjmp); if it does, the process exits all the same.
using FatalExitHandler = void (*)(int status);
void SetFatalExitHandler(FatalExitHandler handler);

// Banner, formatted message, line end.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Error (<file> line <line>): <message>\n".
[[noreturn]] void FatalErrorAt(const char* message, const char* sourceFile, int line);
