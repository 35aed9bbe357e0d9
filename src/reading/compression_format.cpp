/*
 * Recognises a file's compressed form by matching its first bytes against one table, whose rows
 * also supply the names of the form and its decoding library.
 */
#include "reading/compression_format.h"

#include <array>

namespace itersolve {

namespace {

struct Form {
    Compression format;
    // Carries its own length, since xz's magic ends in a zero byte that a plain C string would
    // lose.
    std::string_view magic;
    const char* name;
    const char* library;
};

// bzip2's "BZh" is followed by its block size, a digit 1 to 9, which compressionOf checks apart.
constexpr std::array<Form, 3> FORMS = {{
    {Compression::GZIP, std::string_view("\x1f\x8b", 2), "gzip", "zlib"},
    {Compression::XZ, std::string_view("\xfd\x37zXZ\0", 6), "xz", "liblzma"},
    {Compression::BZIP2, "BZh", "bzip2", "libbz2"},
}};

bool isBlockSizeDigit(char c) { return c >= '1' && c <= '9'; }

const Form* formOf(Compression format)
{
    for (const Form& form : FORMS)
        if (form.format == format)
            return &form;
    return nullptr;
}

} // namespace

Compression compressionOf(std::string_view start)
{
    for (const Form& form : FORMS) {
        if (!start.starts_with(form.magic))
            continue;
        if (form.format != Compression::BZIP2)
            return form.format;
        // The size test guards the index: "BZh" alone gives NONE, "BZh9" gives BZIP2.
        if (start.size() > form.magic.size() && isBlockSizeDigit(start[form.magic.size()]))
            return form.format;
    }
    return Compression::NONE;
}

bool mayBeginMagic(std::string_view start)
{
    // An empty start or "BZ" passes the first test; the second takes a start already longer than a
    // magic, such as three bytes of gzip.
    for (const Form& form : FORMS)
        if (form.magic.starts_with(start) || start.starts_with(form.magic))
            return true;
    return false;
}

const char* compressionName(Compression format)
{
    const Form* form = formOf(format);
    // NONE has no row in the table, so formOf answers null for it.
    return form != nullptr ? form->name : "none";
}

const char* decoderLibrary(Compression format)
{
    const Form* form = formOf(format);
    return form != nullptr ? form->library : "none";
}

} // namespace itersolve
