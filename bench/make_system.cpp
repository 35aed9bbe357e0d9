// Writes a diagonally dominant system to standard output, values with 17 significant digits.
// Usage: make_system N [--guess] [--slow] [--seed S]
//   --guess  adds an initial-guess column (then N may be at most 500)
//   --slow   makes the dominance weak, so that Jacobi needs about 100 sweeps for 1e-10
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s N [--guess] [--slow] [--seed S]\n", argv[0]);
        return 2;
    }
    const int n = std::atoi(argv[1]);
    bool guess = false;
    bool slow = false;
    unsigned seed = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--guess")
            guess = true;
        else if (option == "--slow")
            slow = true;
        else if (option == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
    }

    std::mt19937_64 random(seed);
    // With positive off-diagonal values and a positive diagonal, Jacobi contracts by about
    // 1 / margin per sweep; signs that vary make it contract much faster.
    std::uniform_real_distribution<double> offDiagonal(slow ? 0.0 : -1.0, 1.0);
    std::uniform_real_distribution<double> rightHandSide(-100.0, 100.0);
    const double margin = slow ? 1.22 : 4.0;
    std::vector<double> row(n);
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int j = 0; j < n; ++j) {
            row[j] = j == k ? 0 : offDiagonal(random);
            sum += std::abs(row[j]);
        }
        row[k] = (slow || k % 2 == 0 ? 1 : -1) * margin * sum;
        for (int j = 0; j < n; ++j)
            std::printf("%.16e ", row[j]);
        std::printf(guess ? "%.16e %.16e\n" : "%.16e\n", rightHandSide(random),
                    guess ? offDiagonal(random) : 0.0);
    }
    return 0;
}
