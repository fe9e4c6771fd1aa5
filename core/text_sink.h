// TextSink: where a detector's text goes instead of a host's console. The
// detectors write two kinds: progress (the miner's lines) and notices (a run
// log that could not be written); the caller passes a sink for each, or null
// for none. A door passes one that writes to its console, a test one that
// keeps the text.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

class TextSink {
 public:
  virtual void Write(std::string_view text) = 0;

 protected:
  ~TextSink() = default;
};

// printf into `sink`; does nothing for a null sink.
void SinkPrintf(TextSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SinkVPrintf(TextSink* sink, const char* format, va_list arguments);

// Keeps everything written, in order.
class StringSink final : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Writes to a stdio stream (not owned) and flushes after every piece, so
// that the text reaches a terminal in order with the host's own output.
class StreamSink final : public TextSink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
  }

 private:
  std::FILE* stream_;
};
