/*
 * Opens the system file or standard input, decodes it where it is compressed, and picks a reader
 * by what the text looks like. A plain file fills A, b and x together; a Matrix Market matrix is
 * read first, because its n fixes the length of the right side and the guess that are then read or
 * made. One FileText per file carries the read position and any read error through these steps,
 * and a parsed result counts only once decodedWhole has confirmed the text behind it.
 */
#include "reading/system_loading.h"

#include "reading/decoded_text.h"
#include "reading/system_file.h"
#include "reading/vector_file.h"
#include "records/sparse_matrix.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace itersolve {

namespace {

using FileHandle = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Prints nothing while readError is 0, so callers may call it after a parse whichever way that
// went.
void reportReadFailure(const FileText& text, const char* filePath, const Console& console)
{
    if (text.readError != 0)
        reportError(console, "Failed to read file \"%s\": %s\n", filePath,
                    readFailureOf(text).c_str());
}

// The vector of the file at `path`, of n values, for what `role` names.
std::optional<Vector> loadVector(const std::string& path, int n, const char* role,
                                 std::uint64_t budget, const Console& console)
{
    // Closes the file on every return; after a failed fopen the handle is null and fclose is not
    // called.
    const FileHandle file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file) {
        // errno is read while the arguments are evaluated, before any output of reportError could
        // change it.
        reportError(console, "Failed to open file \"%s\": %s\n", path.c_str(),
                    std::strerror(errno));
        reportError(console, "Failed to load %s from \"%s\"\n", role, path.c_str());
        return std::nullopt;
    }
    FileText text{file.get()};
    decodeIfCompressed(text, budget);
    // Text that already failed while being decoded is not parsed, so no misleading syntax message
    // comes on top of the read failure.
    std::optional<Vector> vector =
        text.readError != 0 ? std::nullopt : readVectorFile(text, n, console);
    // All n values may parse although the compressed stream behind them is damaged or cut short.
    // This check comes before the report below, so that any error it records in the text is still
    // printed.
    if (vector && !decodedWhole(text))
        vector.reset();
    reportReadFailure(text, path.c_str(), console);
    if (!vector)
        reportError(console, "Failed to load %s from \"%s\"\n", role, path.c_str());
    return vector;
}

// b and the guess, from their files where they are given, otherwise A·(1, ..., 1) and zeros.
LoadOutcome completeMarketSystem(SparseMatrix matrix, LinearSystem& system,
                                 const LoadOptions& options, const Console& console)
{
    const int n = matrix.n();
    const std::uint64_t budget = options.memoryBudget;
    // Without a file, b holds the row sums: rows (4, 1) and (1, 3) give b = (5, 4), which x = (1,
    // 1) solves.
    std::optional<Vector> b =
        options.rhsPath ? loadVector(*options.rhsPath, n, "the right side", budget, console)
                        : std::optional(timesOnes(matrix));
    if (!b)
        return LoadOutcome::VECTOR_FILE_FAILED;
    std::optional<Vector> x =
        options.guessPath ? loadVector(*options.guessPath, n, "the initial guess", budget, console)
                          : std::optional(Vector{std::vector<double>(static_cast<std::size_t>(n))});
    if (!x)
        return LoadOutcome::VECTOR_FILE_FAILED;
    // From here nothing can be refused any more: both vectors exist, so the system is never left
    // with only one of them, and the note below is not printed for a load that then fails.
    if (!options.rhsPath) {
        system.solutionIsOnes = true;
        reportError(console, "No right side given (--rhs): b = A\u00b7(1, ..., 1), so the "
                             "solution is known: all ones\n");
    }
    system.b = std::move(*b);
    system.x = std::move(*x);
    // A system of 501 rows still becomes dense, one of 502 is moved into `sparse`. Only one of the
    // two is filled, as isSparse() expects, and the move comes after timesOnes has used the
    // matrix.
    if (n <= LARGEST_DENSE_SYSTEM)
        system.A = denseRows(matrix);
    else
        system.sparse = std::move(matrix);
    return LoadOutcome::LOADED;
}

LoadOutcome loadMarketSystem(FileText& text, const char* filePath, LinearSystem& system,
                             const LoadOptions& options, const Console& console)
{
    std::optional<SparseMatrix> matrix = readMatrixMarket(text, options.memoryBudget, console);
    // Entries that parsed are dropped if the text did not decode whole, before any vector file is
    // opened.
    if (matrix && !decodedWhole(text))
        matrix.reset();
    reportReadFailure(text, filePath, console);
    if (!matrix)
        return LoadOutcome::SYSTEM_FILE_FAILED;
    return completeMarketSystem(std::move(*matrix), system, options, console);
}

} // namespace

LoadOutcome loadSystem(const char* filePath, LinearSystem& system, const LoadOptions& options,
                       const Console& console, Engine* threads)
{
    // Clears both matrix forms: a sparse matrix left from an earlier load would keep isSparse()
    // true after a plain file filled A.
    system = LinearSystem{};
    // With a string_view on one side this compares characters, not pointers; filePath must not be
    // null.
    const bool fromStandardInput = filePath == STANDARD_INPUT_PATH;
    // For standard input the handle stays null, so console.in, which belongs to the caller, is not
    // closed here.
    const FileHandle opened(fromStandardInput ? nullptr : std::fopen(filePath, "r"), &std::fclose);
    std::FILE* const file = fromStandardInput ? console.in : opened.get();
    if (file == nullptr) {
        reportError(console, "Failed to open file \"%s\"\n", filePath);
        return LoadOutcome::SYSTEM_FILE_FAILED;
    }
    FileText text{file};
    decodeIfCompressed(text, options.memoryBudget);
    if (text.readError != 0) {
        reportReadFailure(text, filePath, console);
        return LoadOutcome::SYSTEM_FILE_FAILED;
    }
    if (!looksLikeMatrixMarket(text)) {
        // Refused before the values are parsed, with an outcome of its own that callers can tell
        // from a damaged file.
        if (options.marketOnly) {
            reportError(console,
                        "The PETSc engine reads Matrix Market files only: \"%s\" is a plain "
                        "system file\n",
                        filePath);
            return LoadOutcome::PLAIN_FILE_REFUSED;
        }
        if (options.rhsPath || options.guessPath) {
            reportError(console, "A plain system file holds its right side and its guess: "
                                 "--rhs and --guess go with Matrix Market files\n");
            return LoadOutcome::SYSTEM_FILE_FAILED;
        }
        if (!loadFrom(text, filePath, system.A, system.b, system.x, console, threads))
            return LoadOutcome::SYSTEM_FILE_FAILED;
        if (decodedWhole(text))
            return LoadOutcome::LOADED;
        reportReadFailure(text, filePath, console);
        // The reader has already filled A, b and x by now, so they are emptied again.
        system = LinearSystem{};
        return LoadOutcome::SYSTEM_FILE_FAILED;
    }
    const LoadOutcome outcome = loadMarketSystem(text, filePath, system, options, console);
    if (outcome != LoadOutcome::LOADED)
        system = LinearSystem{};
    return outcome;
}

} // namespace itersolve
