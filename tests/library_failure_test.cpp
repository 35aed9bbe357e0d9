// A library call's failure is a value, nothing, but for a want of memory, which goes on.
#include "analysis/library_failure.h"

#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <stdexcept>

using namespace itersolve;

namespace {

TEST(LibraryFailure, WhatTheCallAnswersPassesThrough)
{
    EXPECT_EQ(nothingIfItFails([] { return std::optional(2.5); }), 2.5);
    EXPECT_EQ(nothingIfItFails([] { return std::optional<double>(); }), std::nullopt);
    EXPECT_EQ(nothingIfItFails([] { return std::optional(false); }), false);
}

// Spectra's Schur decomposition that fails throws std::runtime_error, an argument it rejects
// std::invalid_argument, a result asked for too early std::logic_error.
TEST(LibraryFailure, ThrownFailureIsNothing)
{
    EXPECT_EQ(nothingIfItFails([]() -> std::optional<double> {
                  throw std::runtime_error("UpperHessenbergSchur: Schur decomposition failed");
              }),
              std::nullopt);
    EXPECT_EQ(nothingIfItFails([]() -> std::optional<double> {
                  throw std::invalid_argument("nev must satisfy 1 <= nev <= n - 2");
              }),
              std::nullopt);
    EXPECT_EQ(nothingIfItFails([]() -> std::optional<double> {
                  throw std::logic_error("need to call compute() first");
              }),
              std::nullopt);
    EXPECT_EQ(nothingIfItFails([]() -> std::optional<double> { throw 1; }), std::nullopt);
}

TEST(LibraryFailure, WantOfMemoryGoesOn)
{
    EXPECT_THROW(nothingIfItFails([]() -> std::optional<double> { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_THROW(
        nothingIfItFails([]() -> std::optional<double> { throw std::bad_array_new_length(); }),
        std::bad_alloc);
}

} // namespace
