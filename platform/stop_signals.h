// The signals that stop the command-line tool from outside: Ctrl-C, a
// termination request, and on POSIX the terminal going away (SIGINT,
// SIGTERM, SIGHUP); on Windows Ctrl-C and Ctrl-Break (SIGINT, SIGBREAK) and
// SIGTERM, as its C runtime delivers them.
#pragma once

// Installs handler for each of them.
void OnStopSignals(void (*handler)(int));
