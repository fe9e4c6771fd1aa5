/*
 * Formats printf-style text and passes it to the sink in one Write, whatever its length; a
 * formatting error writes nothing.
 */
#include "core/text_sink.h"

#include <vector>

void SinkPrintf(TextSink* sink, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  SinkVPrintf(sink, format, arguments);
  va_end(arguments);
}

void SinkVPrintf(TextSink* sink, const char* format, va_list arguments) {
  if (sink == nullptr) return;
  char line[512];
  va_list again;
  // The first vsnprintf uses up `arguments`, so the second pass for long text needs a copy taken
  // before it.
  va_copy(again, arguments);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  if (length >= 0 && static_cast<size_t>(length) < sizeof line) {
    sink->Write(std::string_view(line, static_cast<size_t>(length)));
  } else if (length >= 0) {
    // Longer than the line buffer: once more into a block of its size.
    std::vector<char> longer(static_cast<size_t>(length) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    sink->Write(std::string_view(longer.data(), static_cast<size_t>(length)));
  }
  va_end(again);
}
