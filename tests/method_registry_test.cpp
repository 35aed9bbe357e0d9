// The one list of methods, as the menu, --method and its diagnostics read it.
#include "methods/method_registry.h"

#include <gtest/gtest.h>

using namespace itersolve;

namespace {

TEST(Methods, MenuIsTheDialoguesText)
{
    EXPECT_EQ(methodMenu(), "\t0: Jacobi (default)\n\t1: Gauss-Seidel\n");
    EXPECT_EQ(menuNumbers(), "0, 1");
}

TEST(Methods, MenuDigitsNumberTheEntries)
{
    EXPECT_EQ(methodOfMenuDigit(0), Method::JACOBI);
    EXPECT_EQ(methodOfMenuDigit(1), Method::GAUSS_SEIDEL);
    for (const int digit : {-1, 2, 9, 'a' - '0'})
        EXPECT_EQ(methodOfMenuDigit(digit), std::nullopt) << digit;
}

TEST(Methods, OptionTakesANameOrAMenuNumber)
{
    const std::pair<std::string_view, std::optional<Method>> cases[] = {
        {"jacobi", Method::JACOBI},
        {"0", Method::JACOBI},
        {"gauss-seidel", Method::GAUSS_SEIDEL},
        {"1", Method::GAUSS_SEIDEL},
        {"Jacobi", std::nullopt},
        {"gauss_seidel", std::nullopt},
        {"", std::nullopt},
        {"2", std::nullopt},
        {"00", std::nullopt},
        {"jacobi ", std::nullopt},
    };
    for (const auto& [name, method] : cases)
        EXPECT_EQ(methodOfOption(name), method) << name;
}

TEST(Methods, NamesForTheTitleAndTheOption)
{
    EXPECT_EQ(namesOf(Method::GAUSS_SEIDEL).title, "Gauss\u2013Seidel");
    EXPECT_EQ(namesOf(Method::JACOBI).option, "jacobi");
    EXPECT_EQ(methodOptionNames(), "jacobi (0), gauss-seidel (1), sor");
    ASSERT_EQ(namesOf(Method::SOR).parameters.size(), 1u);
    EXPECT_EQ(namesOf(Method::SOR).parameters[0].option, "--omega");
    EXPECT_TRUE(namesOf(Method::GAUSS_SEIDEL).parameters.empty());
}

} // namespace
