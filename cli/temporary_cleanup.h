// Removes the tool's unfinished output files when it is stopped by SIGINT,
// SIGTERM or SIGHUP (Ctrl-C, `timeout`, a closed terminal), then lets the
// signal end the process as it would have. The handler only unlinks the
// registered paths, so it is async-signal-safe. The one process-wide table
// is unavoidable: a signal handler sees nothing else.
#pragma once

// Installs the handlers (once; later calls do nothing).
void InstallTemporaryCleanup();

// Registers a path to unlink on those signals; returns its slot, or -1 when
// the table is full (then the path is simply not cleaned up on a signal).
int RegisterTemporary(const char* path);
// Forgets the slot (the file was renamed into place or removed).
void ForgetTemporary(int slot);
