// The one list of methods, as the menu, --method and its diagnostics read it.
#include "methods/method_registry.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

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
    EXPECT_EQ(methodOptionNames(), "jacobi (0), gauss-seidel (1), sor, weighted-jacobi, ssor, cg, "
                                   "chebyshev, direct, amg, bicgstab");
    ASSERT_EQ(namesOf(Method::SOR).parameters.size(), 1u);
    EXPECT_EQ(namesOf(Method::SOR).parameters[0].option, "--omega");
    EXPECT_TRUE(namesOf(Method::GAUSS_SEIDEL).parameters.empty());
}

// A stationary method is its splitting, which the analysis and the stationary method sweep;
// any other is made whole by its factory and declares no linear iteration. One that needs a
// library the build lacks has neither, and says how to get it.
TEST(Methods, EachIsMadeOneWay)
{
    for (const MethodEntry& entry : METHODS) {
        if (!builtIn(entry)) {
            EXPECT_FALSE(entry.library.empty()) << entry.option;
            EXPECT_EQ(entry.precondition, nullptr) << entry.option;
            continue;
        }
        EXPECT_NE(entry.splitting == nullptr, entry.make == nullptr) << entry.option;
        EXPECT_EQ(entry.traits.linearIteration, entry.splitting != nullptr) << entry.option;
    }
}

// The manual names every method where it lists --method, and gives every parameter an entry of
// its own: a method added to the registry is documented too.
TEST(Methods, TheManualNamesEachMethodAndParameter)
{
    std::ifstream manual(MANUAL_PAGE);
    ASSERT_TRUE(manual) << MANUAL_PAGE;
    std::stringstream text;
    text << manual.rdbuf();
    const std::string page = text.str();
    const std::size_t from = page.find(".BI \"\\-\\-method \" name");
    ASSERT_NE(from, std::string::npos);
    const std::string methodEntry = page.substr(from, page.find(".TP", from) - from);
    const auto manualText = [](std::string_view option) {
        std::string escaped;
        for (const char c : option)
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        return escaped;
    };
    for (const MethodEntry& entry : METHODS) {
        const std::string name = manualText(entry.option);
        EXPECT_TRUE(methodEntry.find(".B " + name + "\n") != std::string::npos ||
                    methodEntry.find(".BR " + name + " ") != std::string::npos)
            << entry.option;
        for (const MethodParameter& parameter : entry.parameters)
            EXPECT_NE(page.find(".BI \"" + manualText(parameter.option) + " \""), std::string::npos)
                << parameter.option;
    }
}

} // namespace
