/*
 * Turns the plot and report options into a list of files, checks the list against clashes, and
 * later fills and writes each file from the recorded run. The list built by runFilesOf is what
 * both checks and writeRunFiles take, so a file's kind and path are settled once. The checks stop
 * at the first problem and answer false, while writing goes on past a failure and reports each
 * one.
 */
#include "run_files.h"

#include "atomic_file.h"
#include "convergence_plot.h"
#include "file_identity.h"
#include "run_report.h"
#include "svg_plot.h"

#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

void reportFileProblem(const RunFile& file, const char* problem, const Console& console)
{
    const char* what = file.kind == RunFile::Kind::PICTURE ? "plot" : "report";
    reportError(console, "Failed to write the %s \"%s\": %s\n", what, file.path.c_str(), problem);
}

// What keeps a file from being written where the user asked, known before anything is read:
// its name stands for one of the program's own output streams, or no file can be put there.
std::optional<std::string> problemAtStart(const std::string& path)
{
    const std::optional<FileIdentity> file = identityOfPath(path);
    // An empty optional equals another empty one, so `file` is tested first: a path with no
    // identity is not taken for a stream.
    if (file && file == identityOfDescriptor(STDOUT_FILENO))
        return "it is the standard output";
    if (file && file == identityOfDescriptor(STDERR_FILENO))
        return "it is the standard error";
    // Zero means no obstacle; another value is an error number that strerror puts into words.
    if (const int error = checkReplaceable(path))
        return std::strerror(error);
    return std::nullopt;
}

std::string contentsOf(const RunFile& file, const RunRecord& run, ExitStatus status)
{
    switch (file.kind) {
    case RunFile::Kind::PICTURE:
        return drawSvg(makeConvergencePlot(run));
    case RunFile::Kind::JSON_REPORT:
        return jsonReport(run, status);
    case RunFile::Kind::CSV_REPORT:
        return csvReport(run);
    }
    return "";
}

} // namespace

std::vector<RunFile> runFilesOf(const CommandLine& commandLine)
{
    std::vector<RunFile> files;
    if (commandLine.plotFile)
        files.push_back({RunFile::Kind::PICTURE, *commandLine.plotFile});
    // The plot goes in first, so its problems are also reported first. A report path that
    // isCsvReport does not accept becomes JSON.
    if (commandLine.reportFile)
        files.push_back({isCsvReport(*commandLine.reportFile) ? RunFile::Kind::CSV_REPORT
                                                              : RunFile::Kind::JSON_REPORT,
                         *commandLine.reportFile});
    return files;
}

bool checkRunFilesAtStart(const std::vector<RunFile>& files, const Console& console)
{
    for (const RunFile& file : files)
        if (const std::optional<std::string> problem = problemAtStart(file.path)) {
            reportFileProblem(file, problem->c_str(), console);
            return false;
        }
    return true;
}

bool checkRunFilesSpare(const std::vector<RunFile>& files, const std::string& systemFile,
                        const Console& console)
{
    for (const RunFile& file : files) {
        const std::optional<FileIdentity> identity = identityOfPath(file.path);
        // Identities are compared, not the texts of the paths. A file with no identity passes.
        if (identity && identity == identityOfPath(systemFile)) {
            reportFileProblem(file, "it is the system file", console);
            return false;
        }
    }
    return true;
}

bool writeRunFiles(const std::vector<RunFile>& files, const RunRecord& run, ExitStatus status,
                   const Console& console)
{
    bool allWritten = true;
    // The contents are made anew for each file just before it is replaced, and one failure still
    // lets the later files be tried.
    for (const RunFile& file : files)
        if (const int error = replaceFile(file.path, contentsOf(file, run, status))) {
            reportFileProblem(file, std::strerror(error), console);
            allWritten = false;
        }
    return allWritten;
}
