// Reading the user's answers at the prompts from the console's input: a prompt is flushed
// before every read, a read interrupted by a signal is tried again, and one that fails gives EOF
// with the reason kept in console.inputError.
#pragma once

#include "records/console.h"

namespace itersolve {

// Reads one character of standard input, flushing standard output first so that the prompt
// is visible before the program waits. A read interrupted by a signal is tried again; one that
// fails gives EOF with the reason in console.inputError.
int readChar(const Console& console);

// What a read at a prompt found: what it was asked for, something else, or the end of input
// (also after a read that failed, which sets console.inputError, as readChar does).
enum class PromptAnswer { VALUE, NO_VALUE, END };

// The same answer from the C library's scanf family: its count of conversions, or EOF.
PromptAnswer promptAnswerOf(int converted);

// fscanf on standard input with one conversion, standard output flushed first.
PromptAnswer scanInput(const Console& console, const char* format, void* into);

// fscanf(in, "%lf", &value) for a number of any length: white space skipped, the number read,
// the character after it left unread. The end of input comes only before anything but white
// space. Memory stays bounded however long the number is.
PromptAnswer scanNumber(const Console& console, double& value);

// Throws away the rest of an input line: up to and including a line feed or a NUL, or up to
// the end of input.
void flushStdin(const Console& console);

} // namespace itersolve
