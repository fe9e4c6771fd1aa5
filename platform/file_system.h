// What the command-line tool's output files need of the file system, where
// POSIX and Windows differ: links, modes, temporary files, replacing a file
// by another and telling whether two names are one file. Windows has no
// file modes beyond read-only and its links are not followed here (they
// need privileges to make and are rare): such a path is written as a file.
#pragma once

#include <string>

// When path is a symlink, its contents into target (true); false otherwise.
bool ReadSymlink(const std::string& path, std::string& target);

// The permission bits a new file gets (0666 less the umask; 0666 on Windows).
unsigned NewFileMode();

// Creates a new file from the template (its name ends in "XXXXXX", which
// becomes a unique suffix), open for writing in binary mode with the given
// permission bits; the descriptor, or -1 with errno set.
int CreateTemporaryFile(char* nameTemplate, unsigned mode);

// Puts the file `from` in the place of `to`, which may exist (atomically
// where the system can); false with errno set.
bool MoveOverFile(const std::string& from, const std::string& to);

// True when both paths name one existing file (links followed).
bool NameOneFile(const std::string& left, const std::string& right);
