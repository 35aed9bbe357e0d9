/* The yardstick that the whole program is timed against: the same dialogue done the plain way,
 * fscanf for every number, the sweeps' loops as they stand and printf for every value. It keeps
 * to the program's texts and statuses on the benchmark's cases (both layouts, both methods, the
 * sweep limit), and run_end_to_end.py checks that it writes the same bytes. Damaged files only
 * get a short refusal: the yardstick times the reading and the solving, not the diagnostics. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { FIRST_LINE_CAPACITY = 502, HISTORY_CAPACITY = 101 };

static int readMatrixLine(FILE* file, double* line, int maxCols)
{
    int col = 0;
    for (;;) {
        double value;
        if (fscanf(file, "%lf", &value) != 1)
            return -1;
        if (col == maxCols)
            return -2;
        line[col++] = value;
        const int next = fgetc(file);
        if (next == '\n' || next == EOF)
            return col;
    }
}

static void printValues(const double* values, int n)
{
    for (int i = 0; i < n; ++i)
        printf("%le, ", values[i]);
    putchar('\n');
}

/* A, b and x of a loaded system; n == 0 when loading failed. */
struct System {
    int n;
    double** rows;
    double* b;
    double* x;
};

static void freeSystem(struct System* system)
{
    for (int i = 0; i < system->n; ++i)
        free(system->rows[i]);
    free(system->rows);
    free(system->b);
    free(system->x);
}

static struct System load(const char* path)
{
    struct System system = {0, NULL, NULL, NULL};
    FILE* file = fopen(path, "r");
    if (file == NULL)
        return system;
    double* first = malloc(FIRST_LINE_CAPACITY * sizeof *first);
    const int colsInFile = readMatrixLine(file, first, FIRST_LINE_CAPACITY);
    if (colsInFile < 2) {
        free(first);
        fclose(file);
        return system;
    }
    int cols = colsInFile - 1;
    double** rows = calloc((size_t)cols, sizeof *rows);
    rows[0] = first;
    int rowsRead = 1;
    int withGuess = 0;
    for (int i = 1; i < cols; ++i) {
        rows[i] = malloc((size_t)colsInFile * sizeof **rows);
        const int colsInLine = readMatrixLine(file, rows[i], colsInFile);
        if (colsInLine < 0 && i == cols - 1) {
            free(rows[i]);
            withGuess = 1;
            break;
        }
        ++rowsRead;
        if (colsInLine != colsInFile) {
            system.n = rowsRead;
            system.rows = rows;
            freeSystem(&system);
            system.n = 0;
            fclose(file);
            return system;
        }
    }
    fclose(file);
    if (withGuess) {
        puts("Optional parameters are being used");
        --cols;
    }
    system.n = cols;
    system.rows = rows;
    system.b = malloc((size_t)cols * sizeof *system.b);
    system.x = calloc((size_t)cols, sizeof *system.x);
    for (int k = 0; k < cols; ++k) {
        system.b[k] = rows[k][cols];
        if (withGuess)
            system.x[k] = rows[k][cols + 1];
    }
    return system;
}

/* Every iterate is kept, as the program's history keeps it; answers the number of sweeps, or 0
 * when the hundredth did not meet the precision. */
static int solve(int method, const struct System* system, double e, double** history)
{
    const int n = system->n;
    history[0] = malloc((size_t)n * sizeof **history);
    for (int k = 0; k < n; ++k)
        history[0][k] = system->x[k];
    for (int steps = 1; steps < HISTORY_CAPACITY; ++steps) {
        const double* prev = history[steps - 1];
        double* cur = malloc((size_t)n * sizeof *cur);
        history[steps] = cur;
        double delta = 0;
        for (int k = 0; k < n; ++k) {
            const double* row = system->rows[k];
            double value = system->b[k];
            for (int j = 0; j < k; ++j)
                value = value - row[j] * (method == 1 ? cur[j] : prev[j]);
            for (int j = k + 1; j < n; ++j)
                value = value - row[j] * prev[j];
            cur[k] = value / row[k];
            delta = fmax(delta, fabs(cur[k] - prev[k]));
        }
        printValues(cur, n);
        if (!(delta > e))
            return steps;
    }
    return 0;
}

static int dialogue(const struct System* system)
{
    puts("Please enter the algorithm to use:\n\t0: Jacobi (default)\n\t1: Gauss-Seidel");
    const int choice = getchar();
    const int method = choice == '1';
    if (choice != '0' && choice != '1')
        puts("Defaulting to Jacobi");
    puts("Please enter the precision to use:");
    double e;
    if (scanf("%lf", &e) != 1)
        return 0;
    double* history[HISTORY_CAPACITY] = {NULL};
    const int sweeps = solve(method, system, e, history);
    int returnCode = 0;
    if (sweeps == 0) {
        fputs("Failed to run the algorithm!\nNo convergence within 100 sweeps\n", stderr);
        returnCode = 100;
    } else {
        puts("Result:");
        printValues(history[sweeps < 100 ? sweeps : 99], system->n);
    }
    for (int i = 0; i < HISTORY_CAPACITY; ++i)
        free(history[i]);
    return returnCode;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    struct System system = load(argv[1]);
    if (system.n == 0) {
        fputs("the yardstick reads only sound system files\n", stderr);
        return 1;
    }
    puts("Data successfully loaded\nMatrix A:");
    for (int k = 0; k < system.n; ++k)
        printValues(system.rows[k], system.n);
    puts("Vector b:");
    printValues(system.b, system.n);
    puts("Vector x:");
    printValues(system.x, system.n);
    const int returnCode = dialogue(&system);
    freeSystem(&system);
    printf("\nReturning with code %i\n", returnCode);
    return returnCode;
}
