// The local time in the words of C's ctime ("Www Mmm dd hh:mm:ss yyyy\n",
// the day padded with a space), written here so that every platform gives
// the same bytes: Windows' own ctime pads the day with a zero. Run logs are
// named after it.
#pragma once

#include <cstddef>
#include <ctime>

// At most size bytes into text, 26 with the newline and the terminator.
void LocalTimeText(std::time_t when, char* text, size_t size);
