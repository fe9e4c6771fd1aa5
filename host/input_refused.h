// The module's own signal for a call refused on its inputs. The reason has
// already been printed through mexPrintf; the call boundary turns the signal
// into the host error once every per-call object is gone.
#pragma once

class InputRefused {};

// Prints the reason (a printf format and its arguments) through mexPrintf and
// throws InputRefused.
[[noreturn]] void RefuseInput(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
