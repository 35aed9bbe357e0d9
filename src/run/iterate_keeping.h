// Which iterates a picture or a report keeps of a run: every one (the usual), every K-th, or
// none; the last, the result, always.
#pragma once

namespace itersolve {

struct IterateKeeping {
    int every = 1; // K; 0 keeps none

    bool keepsAll() const { return every == 1; }
    bool keeps(int sweep) const { return every != 0 && sweep % every == 0; }
};

} // namespace itersolve
