// The iteration methods: one list that the method prompt, the command line, --help and the
// picture all read, so that a method added here reaches each of them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace itersolve {

// The menu's methods are numbered as the user types the choice at the method prompt; successive
// over-relaxation, which needs its factor, is chosen on the command line only.
enum class Method { JACOBI = 0, GAUSS_SEIDEL = 1, SOR = 2 };

struct MethodNames {
    Method method;
    std::string_view option;    // as --method names it
    std::string_view menuLabel; // at the method prompt, after its number; empty: not in the menu
    std::string_view title;     // in the picture's title
};

// The menu's entries first, in its order: an entry's place is the number typed for it.
inline constexpr std::array METHODS = {
    MethodNames{Method::JACOBI, "jacobi", "Jacobi", "Jacobi"},
    MethodNames{Method::GAUSS_SEIDEL, "gauss-seidel", "Gauss-Seidel", "Gauss\u2013Seidel"},
    MethodNames{Method::SOR, "sor", "", "SOR"},
};

// A method with its parameters: one value from the command line or the dialogue to the sweeps,
// the picture's title and the report.
struct Iteration {
    Method method = Method::JACOBI;
    double omega = 1; // the relaxation factor, for a method that takes one
};

// Whether the method takes the relaxation factor omega.
bool takesOmega(Method method);

// The method taken when the user just presses Enter at the prompt.
inline constexpr Method DEFAULT_METHOD = Method::JACOBI;

const MethodNames& namesOf(Method method);

// The method chosen by the menu's number typed as `digit`, or none when it numbers no entry.
std::optional<Method> methodOfMenuDigit(int digit);

// The method that --method names, by its name or, for the menu's, its number; none for any other
// text.
std::optional<Method> methodOfOption(std::string_view name);

// The method prompt's menu: "\t0: Jacobi (default)\n\t1: Gauss-Seidel\n".
std::string methodMenu();

// The menu numbers as a user is asked for them: "0, 1".
std::string menuNumbers();

// The names --method takes, for --help and its diagnostic: "jacobi (0), gauss-seidel (1), sor".
std::string methodOptionNames();

} // namespace itersolve
