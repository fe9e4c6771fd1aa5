// A file created new, for writing: never over an existing file and never
// through a link (the name must be free), not inherited by child
// processes, and written byte for byte (no newline translation on Windows).
#pragma once

#include <cstdio>

// The open file, or null with errno set (EEXIST: the name is taken).
std::FILE* CreateNewFile(const char* path);
