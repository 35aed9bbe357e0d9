// The standard streams as the caller left them, a closed one included.
#pragma once

namespace itersolve {

// A standard stream that the caller closed stays closed to the program: its descriptor is taken
// by a placeholder that refuses what the stream would do (a write to standard output fails as on
// a closed descriptor, EBADF), so that no file the program opens later takes the lowest free
// descriptor, 1 say, and receives what was meant for the stream.
void holdClosedStandardStreams();

} // namespace itersolve
