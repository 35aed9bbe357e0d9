// itersolve: solves a linear system A·x = b read from a file by the Jacobi or the
// Gauss-Seidel method.
#include "front_end.h"

int main(int argc, char** argv) { return runConsole(argc, argv, Console{}); }
