// The picture of the convergence drawn as an SVG image: plain text, self-contained, with
// generic font families only.
#pragma once

#include "run/convergence_plot.h"

#include <string>

namespace itersolve {

std::string drawSvg(const ConvergencePlot& plot);

} // namespace itersolve
