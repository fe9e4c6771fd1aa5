/*
 * Runs a program to its end, feeding it a text on standard input while its standard output goes
 * straight to the caller's file. The Windows version uses a pipe and the POSIX version a socket
 * pair, but the steps are the same: start the child, close the parent's copy of the child's end,
 * send the text, close the sending end, then wait. The outcome tells a program that was not found
 * or not started from one that ran.
 */
#include "platform/child_program.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

ChildOutcome RunChildProgram(const char* program, const std::string& input, std::FILE* output) {
  ChildOutcome outcome;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    outcome.error = EIO;
    return outcome;
  }
  // Both ends were created inheritable. A child holding its own copy of the write end would never
  // see the end of its input.
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE image = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output)));
  SetHandleInformation(image, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = readEnd;
  startup.hStdOutput = image;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::string commandLine = program;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process) != 0;
  // Taken at once, because the calls below can overwrite the thread's last error.
  const DWORD startError = GetLastError();
  SetHandleInformation(image, HANDLE_FLAG_INHERIT, 0);
  // While the parent held a read end, a write to a child that had exited would block on a full
  // pipe instead of failing.
  CloseHandle(readEnd);
  if (!started) {
    CloseHandle(writeEnd);
    const bool missing = startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND;
    outcome.kind = missing ? ChildOutcome::Kind::kNotFound : ChildOutcome::Kind::kNotStarted;
    outcome.error = missing ? ENOENT : EIO;
    return outcome;
  }
  // A child that stops reading breaks the pipe: its exit status tells why.
  size_t sent = 0;
  while (sent < input.size()) {
    DWORD written = 0;
    // Capped at 1 MiB, so the size fits a DWORD; a text of 3 MiB takes at least three writes.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(input.size() - sent, 1 << 20));
    if (!WriteFile(writeEnd, input.data() + sent, chunk, &written, nullptr)) break;
    sent += written;
  }
  CloseHandle(writeEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  outcome.kind = ChildOutcome::Kind::kExited;
  outcome.status = static_cast<int>(code);
  return outcome;
}

#else
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes all of `text` to the socket; false once the child has stopped
// reading (no SIGPIPE: its exit status tells what happened).
bool SendAll(int socket, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ChildOutcome RunChildProgram(const char* program, const std::string& input, std::FILE* output) {
  ChildOutcome outcome;
  int sockets[2];
  // A socket pair, not a pipe, because MSG_NOSIGNAL works only with send. Close-on-exec keeps both
  // originals out of the child; the copy made on descriptor 0 does not carry the flag.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    outcome.error = errno;
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(output), 1);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(sockets[1]);
  if (spawned != 0) {
    close(sockets[0]);
    outcome.kind = spawned == ENOENT ? ChildOutcome::Kind::kNotFound
                                     : ChildOutcome::Kind::kNotStarted;
    outcome.error = spawned;
    return outcome;
  }
  SendAll(sockets[0], input);
  // This gives the child its end of input; waiting before it could block forever.
  close(sockets[0]);
  int status = 0;
  // A signal handled by the parent can interrupt the wait, which is then repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    outcome.kind = ChildOutcome::Kind::kExited;
    outcome.status = WEXITSTATUS(status);
  } else {
    outcome.kind = ChildOutcome::Kind::kSignalled;
    outcome.status = WTERMSIG(status);
  }
  return outcome;
}

#endif
