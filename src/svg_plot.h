// The picture of the convergence drawn as an SVG image: plain text, self-contained, with
// generic font families only.
#pragma once

#include "convergence_plot.h"

#include <string>

std::string drawSvg(const ConvergencePlot& plot);

// Writes `text` to the file at `path`, replacing it. Answers 0, or the errno of what failed.
int writeTextFile(const char* path, const std::string& text);
