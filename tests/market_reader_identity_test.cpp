// The usual entry lines of a Matrix Market file are read straight from the bytes at hand; every
// other line by the general steps. The same entries written so that none can take the first
// way (a '+' before each row) must load to the same bits: index lengths of one to eight
// characters, blanks of every kind, numbers of every shape, lines across the reader's blocks.
#include "reading/system_loading.h"
#include "support/streams.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace itersolve;

namespace {

std::string randomBlanks(std::mt19937_64& random)
{
    static const char* const blanks[] = {" ", " ", "  ", "\t", " \t", "\v", "\f "};
    return blanks[random() % std::size(blanks)];
}

std::string randomIndex(std::mt19937_64& random, int index)
{
    return std::string(random() % 8, '0') + std::to_string(index);
}

std::string randomValue(std::mt19937_64& random)
{
    static const char* const specials[] = {"-0", "inf", "-nan", "1e-320", "0x1.8p3", "1e+x",
                                           "4.", ".5",  "-1",   "1e400",  "+2"};
    char text[64];
    switch (random() % 6) {
    case 0:
        return specials[random() % std::size(specials)];
    case 1:
        std::snprintf(text, sizeof text, "%.16e",
                      std::uniform_real_distribution(-1e3, 1e3)(random));
        return text;
    case 2:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(random() % 2000) - 1000);
        return text;
    default:
        std::snprintf(text, sizeof text, "%.17g",
                      std::uniform_real_distribution(-10.0, 10.0)(random));
        return text;
    }
}

// The text of a coordinate file of n x n whose entries (each place at most once) are drawn
// from `random`; `general` asks for a '+' before every row index.
struct Texts {
    std::string usual;
    std::string general;
};

Texts marketTexts(int n, int entries, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::vector<int> places(static_cast<std::size_t>(n) * n);
    for (std::size_t p = 0; p < places.size(); ++p)
        places[p] = static_cast<int>(p);
    std::shuffle(places.begin(), places.end(), random);
    const std::string head = "%%MatrixMarket matrix coordinate real general\n" + std::to_string(n) +
                             " " + std::to_string(n) + " " + std::to_string(entries) + "\n";
    Texts texts{head, head};
    for (int e = 0; e < entries; ++e) {
        const std::string row = randomIndex(random, places[e] / n + 1);
        const std::string rest = randomBlanks(random) + randomIndex(random, places[e] % n + 1) +
                                 randomBlanks(random) + randomValue(random) +
                                 (random() % 5 == 0 ? randomBlanks(random) : "") +
                                 (random() % 7 == 0 ? "\r\n" : "\n");
        const std::string lead = random() % 9 == 0 ? randomBlanks(random) : "";
        texts.usual += lead + row + rest;
        texts.general += lead + "+" + row + rest;
    }
    return texts;
}

std::vector<std::uint64_t> bitsOf(const LinearSystem& system)
{
    std::vector<std::uint64_t> bits;
    for (const Row& row : system.A.data)
        for (int j = 0; j < system.A.n(); ++j)
            bits.push_back(std::bit_cast<std::uint64_t>(row[j]));
    for (const double value : system.b.data)
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

LinearSystem loaded(const std::string& text, std::string& err)
{
    const TempFile file(text, ".mtx");
    CapturedConsole io;
    LinearSystem system;
    loadSystem(file.path().c_str(), system, LoadOptions{}, io.console());
    err = io.err.text();
    return system;
}

TEST(MarketReaderIdentity, UsualLinesReadAsTheGeneralStepsReadThem)
{
    for (const auto& [n, entries, seed] :
         {std::tuple{1, 1, 1u}, {9, 40, 2u}, {120, 14000, 3u}, {300, 30000, 4u}}) {
        const Texts texts = marketTexts(n, entries, seed);
        std::string usualErr;
        std::string generalErr;
        const LinearSystem usual = loaded(texts.usual, usualErr);
        const LinearSystem general = loaded(texts.general, generalErr);
        EXPECT_EQ(usualErr, generalErr) << "n " << n;
        EXPECT_EQ(bitsOf(usual), bitsOf(general)) << "n " << n;
    }
}

// The reader's diagnostics come from the general steps whichever way a line was met: a bad
// line among usual ones names itself the same way in both texts.
TEST(MarketReaderIdentity, ABadLineAmongUsualOnesIsNamedAlike)
{
    for (const char* bad : {"7 1 1\n", "1 1\n", "1 1 1 1\n", "1 x 1\n", "1 2 3e5x\n"}) {
        Texts texts = marketTexts(5, 10, 5);
        for (std::string* text : {&texts.usual, &texts.general})
            text->replace(text->find("5 5 10\n"), 7, "5 5 11\n");
        std::string usualErr;
        std::string generalErr;
        loaded(texts.usual + bad, usualErr);
        loaded(texts.general + "+" + bad, generalErr);
        EXPECT_EQ(usualErr, generalErr) << bad;
        EXPECT_NE(usualErr, "") << bad;
    }
}

} // namespace
