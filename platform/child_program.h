// Runs a program as a child process, without a shell: `input` on its
// standard input, its standard output into an open file, its standard error
// the caller's. POSIX: posix_spawnp over a socket pair (no SIGPIPE when the
// child stops reading); Windows: CreateProcess over a pipe.
#pragma once

#include <cstdio>
#include <string>

struct ChildOutcome {
  enum class Kind { kNotFound, kNotStarted, kExited, kSignalled };
  Kind kind = Kind::kNotStarted;
  int error = 0;     // errno when it did not start
  int status = 0;    // the exit status, or the signal that stopped it
};

// `program` is looked up on the PATH.
ChildOutcome RunChildProgram(const char* program, const std::string& input, std::FILE* output);
