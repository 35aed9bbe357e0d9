// Texts of the program that several end-to-end tests expect, and the example they run on.
#pragma once

#include <string>

// Holds the exact bytes that the tests compare with the program's output, and builds paths into
// the examples folder. Apart from the path, each constant ends in a newline, so a whole transcript
// can be made by joining them in the order the program writes them. The two tables of iterates
// belong to the system shown in the loaded-data text.
inline std::string examplePath(const std::string& name)
{
    // The folder becomes a std::string first, because two string literals cannot be added.
    return std::string(EXAMPLES_DIR) + "/" + name;
}

inline const std::string PLAIN_2X2 = examplePath("plain_2x2.txt");

inline const std::string PATH_PROMPT = "Please enter the path of the file you'd like to open\n";
inline const std::string RETRY =
    "Failed to load data from file.\nEnter new file path or leave empty to exit.\n";
// The comma and space after the last number of a row are part of the expected text.
inline const std::string SHOWN_2X2 = "Data successfully loaded\n"
                                     "Matrix A:\n"
                                     "4.000000e+00, 1.000000e+00, \n"
                                     "1.000000e+00, 3.000000e+00, \n"
                                     "Vector b:\n"
                                     "1.000000e+00, 2.000000e+00, \n"
                                     "Vector x:\n"
                                     "0.000000e+00, 0.000000e+00, \n";
inline const std::string CLOSING_0 = "\nReturning with code 0\n";
inline const std::string CLOSING_1 = "\nReturning with code 1\n";
inline const std::string CLOSING_100 = "\nReturning with code 100\n";
inline const std::string MENU =
    "Please enter the algorithm to use:\n\t0: Jacobi (default)\n\t1: Gauss-Seidel\n";
inline const std::string DEFAULTING = "Defaulting to Jacobi\n";
inline const std::string PRECISION_PROMPT = "Please enter the precision to use:\n";
inline const std::string REFUSED_METHOD = "Please enter 0, 1 or leave empty to exit!\n";
inline const std::string INVALID_PRECISION =
    "Invalid input - please enter a valid floating point number!\n";
// Both values of a row come from the row before: from zeros, 1/4 and 2/3, then (1 - 0.666667)/4 =
// 0.083333 and (2 - 0.25)/3 = 0.583333. The result repeats the last iterate.
inline const std::string JACOBI_2X2 = "2.500000e-01, 6.666667e-01, \n"
                                      "8.333333e-02, 5.833333e-01, \n"
                                      "1.041667e-01, 6.388889e-01, \n"
                                      "9.027778e-02, 6.319444e-01, \n"
                                      "9.201389e-02, 6.365741e-01, \n"
                                      "9.085648e-02, 6.359954e-01, \n"
                                      "9.100116e-02, 6.363812e-01, \n"
                                      "Result:\n"
                                      "9.100116e-02, 6.363812e-01, \n";
// The second value already uses the first of its own row: (2 - 0.25)/3 = 0.583333, then (1 -
// 0.583333)/4 = 0.104167. Five sweeps stand here against Jacobi's seven, both nearing 1/11 and
// 7/11.
inline const std::string GAUSS_SEIDEL_2X2 = "2.500000e-01, 5.833333e-01, \n"
                                            "1.041667e-01, 6.319444e-01, \n"
                                            "9.201389e-02, 6.359954e-01, \n"
                                            "9.100116e-02, 6.363329e-01, \n"
                                            "9.091676e-02, 6.363611e-01, \n"
                                            "Result:\n"
                                            "9.091676e-02, 6.363611e-01, \n";
