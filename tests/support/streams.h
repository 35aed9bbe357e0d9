// In-memory streams for driving the program's functions and reading back what they wrote.
#pragma once

#include "records/console.h"

#include <cstdio>
#include <string>

namespace itersolve {

// A stream that collects everything written to it.
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::FILE* stream() const { return stream_; }
    std::string text() const;

  private:
    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// A readable stream holding `text` (any bytes, NULs included).
class InputText {
  public:
    explicit InputText(const std::string& text);
    ~InputText();
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    std::FILE* stream() const { return stream_; }

  private:
    std::FILE* stream_ = nullptr;
};

// A console whose input is `input` and whose output and error streams are captured.
struct CapturedConsole {
    explicit CapturedConsole(const std::string& input = "") : in(input) {}

    Console console() const { return {in.stream(), out.stream(), err.stream()}; }

    InputText in;
    OutputCapture out;
    OutputCapture err;
};

// Every byte of the file at `path`; empty when it cannot be read.
std::string contentsOf(const std::string& path);

// A stream that takes what it is given and keeps none of it.
std::FILE* nowhere();

// A file in the temporary directory holding `text`, removed again on destruction; its name
// ends in `suffix`.
class TempFile {
  public:
    explicit TempFile(const std::string& text, const std::string& suffix = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

} // namespace itersolve
