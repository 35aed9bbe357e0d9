// What the processor running the program has, for the forms of the hot paths that need it.
// Every family of forms follows one rule: availableXForms() lists what this processor can run,
// the plain form first and the fastest last, and the best form is the last of them.
#pragma once

namespace itersolve {

enum class ProcessorFeature { AVX2, AVX512F };

// False on every processor but x86-64, which is the only one with forms that ask.
inline bool processorHas([[maybe_unused]] ProcessorFeature feature)
{
#if defined(__x86_64__)
    switch (feature) {
    case ProcessorFeature::AVX2:
        return __builtin_cpu_supports("avx2");
    case ProcessorFeature::AVX512F:
        return __builtin_cpu_supports("avx512f");
    }
#endif
    return false;
}

} // namespace itersolve
