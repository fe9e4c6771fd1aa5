// Standard input and output as bytes: on Windows the C runtime would turn
// every "\n" written into "\r\n" and stop reading at a Ctrl-Z. The tool
// writes the same bytes on every platform (lines end in "\n") and reads its
// CSV byte for byte, as it reads a named file. No effect on POSIX.
#pragma once

void UseBinaryStandardStreams();
