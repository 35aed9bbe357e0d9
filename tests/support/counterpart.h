// Comparing a run of this build with the same run of another build (another processor).
#pragma once

#include <string>

enum class Match {
    SAME,
    NAN_SIGN_ONLY, // the only allowance: see matchCounterpart
    DIFFERENT,
};

// Whether `other` is `expected` byte for byte, but for one allowance: a "-nan" of this build may
// read "nan" in the other. The nan that the hardware makes from 0/0 or inf - inf has its sign
// bit set on x86-64 and clear on aarch64; that is the processors' difference, not the program's.
Match matchCounterpart(const std::string& expected, const std::string& other);
