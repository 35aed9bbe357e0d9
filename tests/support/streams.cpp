/*
 * Gives tests real stdio streams and files whose contents they can set beforehand or read back
 * afterwards. Captured output grows in a heap buffer, while input is written to a temporary file
 * and rewound for its reader. The objects own their streams, buffers and paths and release them on
 * destruction; the null stream is shared and stays open.
 */
#include "streams.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace itersolve {

namespace {

// In memory where the system allows (a fuzz target makes several a run), on the disk otherwise;
// either way a file with a descriptor of its own, which the reader reads through.
std::FILE* temporaryStream()
{
    const int fd = memfd_create("itersolve-input", MFD_CLOEXEC);
    if (fd < 0)
        return std::tmpfile();
    std::FILE* stream = fdopen(fd, "w+");
    // Without a stream to own it, the descriptor has to be closed here.
    if (!stream)
        close(fd);
    return stream;
}

} // namespace

OutputCapture::OutputCapture() : stream_(open_memstream(&buffer_, &size_))
{
    if (!stream_)
        throw std::runtime_error("open_memstream failed");
}

OutputCapture::~OutputCapture()
{
    // Closing may still flush into the buffer or move it, so the buffer is freed only afterwards.
    std::fclose(stream_);
    std::free(buffer_);
}

std::string OutputCapture::text() const
{
    // open_memstream brings the pointer and size up to date only on a flush or close.
    std::fflush(stream_);
    return std::string(buffer_, size_);
}

InputText::InputText(const std::string& text) : stream_(temporaryStream())
{
    if (!stream_ || std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
        throw std::runtime_error("cannot write a temporary input file");
    std::rewind(stream_);
}

InputText::~InputText() { std::fclose(stream_); }

std::FILE* nowhere()
{
    static std::FILE* const file = std::fopen("/dev/null", "w");
    return file;
}

std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TempFile::TempFile(const std::string& text, const std::string& suffix)
{
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory ? directory : "/tmp") + "/itersolve-test-XXXXXX" + suffix;
    // Replaces the six X's in place, so `pattern` becomes the real name; the length, 4 for ".txt",
    // tells how much follows them.
    const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    path_ = pattern;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() { unlink(path_.c_str()); }

} // namespace itersolve
