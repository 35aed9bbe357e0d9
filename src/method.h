// The iteration methods: one list that the method prompt, the command line, --help and the
// picture all read, so that a method added here reaches each of them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Numbered as the user types the choice at the method prompt.
enum class Method { JACOBI = 0, GAUSS_SEIDEL = 1 };

struct MethodNames {
    Method method;
    std::string_view option;    // as --method names it
    std::string_view menuLabel; // at the method prompt, after its number
    std::string_view title;     // in the picture's title
};

// In the order of the menu: an entry's place is the number typed for it.
inline constexpr std::array METHODS = {
    MethodNames{Method::JACOBI, "jacobi", "Jacobi", "Jacobi"},
    MethodNames{Method::GAUSS_SEIDEL, "gauss-seidel", "Gauss-Seidel", "Gauss\u2013Seidel"},
};

// The method taken when the user just presses Enter at the prompt.
inline constexpr Method DEFAULT_METHOD = Method::JACOBI;

const MethodNames& namesOf(Method method);

// The method chosen by the menu's number typed as `digit`, or none when it numbers no entry.
std::optional<Method> methodOfMenuDigit(int digit);

// The method that --method names, by its name or its menu number; none for any other text.
std::optional<Method> methodOfOption(std::string_view name);

// The method prompt's menu: "\t0: Jacobi (default)\n\t1: Gauss-Seidel\n".
std::string methodMenu();

// The menu numbers as a user is asked for them: "0, 1".
std::string menuNumbers();

// The names --method takes, for --help and its diagnostic: "jacobi (0), gauss-seidel (1)".
std::string methodOptionNames();
