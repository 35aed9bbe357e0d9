// Texts compressed as gzip, xz and bzip2 write them, through the same libraries the program
// decodes them with, where the build has them.
#pragma once

#include <optional>
#include <string>

enum class Packing { GZIP, XZ, BZIP2 };

struct PackingName {
    const char* name;    // as the program's messages name the form
    const char* suffix;  // the usual name's ending (the program goes by the bytes alone)
    const char* library; // what a build without the form lacks (Debian package)
};

PackingName nameOf(Packing packing);

// The text in the compressed form, or nothing where this build lacks the form's library.
std::optional<std::string> packed(Packing packing, const std::string& text);
