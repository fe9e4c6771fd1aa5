/*
 * Registers one handler for three signals; on POSIX, sigaction without flags keeps it installed
 * after a delivery and lets a signal interrupt blocking calls.
 */
#include "platform/stop_signals.h"

#include <signal.h>

#include <initializer_list>

void OnStopSignals(void (*handler)(int)) {
#if defined(_WIN32)
  for (const int signalNumber : {SIGINT, SIGBREAK, SIGTERM}) signal(signalNumber, handler);
#else
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
#endif
}
