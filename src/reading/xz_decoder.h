// The xz form's decoder, where this build has its library; none otherwise.
#pragma once

#include "reading/stream_decoder.h"

#include <memory>

namespace itersolve {

std::unique_ptr<StreamDecoder> makeXzDecoder();

} // namespace itersolve
