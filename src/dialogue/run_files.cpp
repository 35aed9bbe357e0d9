/*
 * Turns the output paths of a command line into RunFile entries, each with a PendingReplacement,
 * and later fills and commits them. The list is opened first and can then be compared with the
 * system file; after that one of the two writers puts a text into the replacements and ends in
 * commitAll. A file's kind settles which text it gets, and needOf tells what that kind draws on.
 * Problems are reported on the console and come back to the caller as an empty optional or false.
 */
#include "dialogue/run_files.h"

#include "analysis/analysis_report.h"
#include "files/file_identity.h"
#include "run/convergence_plot.h"
#include "run/result_file.h"
#include "run/run_report.h"
#include "run/svg_plot.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>

namespace itersolve {

namespace {

// The file's name stands for one of the program's own output streams.
std::optional<std::string> outputStreamAt(const std::string& path)
{
    const std::optional<FileIdentity> file = identityOfPath(path);
    // Identities are compared, not names, so another name for the file behind the stream is caught
    // too. The test of `file` comes first because an empty optional equals another empty one.
    if (file && file == identityOfDescriptor(STDOUT_FILENO))
        return "it is the standard output";
    if (file && file == identityOfDescriptor(STDERR_FILENO))
        return "it is the standard error";
    return std::nullopt;
}

// Kind and path come separately because openRunFile reports a clash with an output stream before
// any RunFile exists.
void reportFileProblem(RunFile::Kind kind, const std::string& path, const char* problem,
                       const Console& console)
{
    const char* what = kind == RunFile::Kind::PICTURE  ? "plot"
                       : kind == RunFile::Kind::RESULT ? "result file"
                                                       : "report";
    reportError(console, "Failed to write the %s \"%s\": %s\n", what, path.c_str(), problem);
}

void reportFileProblem(const RunFile& file, const char* problem, const Console& console)
{
    reportFileProblem(file.kind, file.path, problem, console);
}

// The file's temporary, made now (but never beside one of the program's own output streams), or
// what keeps it from being made.
std::optional<RunFile> openRunFile(RunFile::Kind kind, const std::string& path,
                                   const Console& console)
{
    // This must precede the PendingReplacement below, whose construction already makes the
    // temporary.
    if (const std::optional<std::string> stream = outputStreamAt(path)) {
        reportFileProblem(kind, path, stream->c_str(), console);
        return std::nullopt;
    }
    RunFile file{kind, path, PendingReplacement(path)};
    // Construction gives no answer of its own: a failure is an errno value kept in the object, and
    // 0 means the temporary is there.
    if (file.replacement.error() != 0) {
        reportFileProblem(file, std::strerror(file.replacement.error()), console);
        return std::nullopt;
    }
    return file;
}

// The file's text, or none where the run does not give what it needs.
std::optional<std::string> contentsOf(const RunFile& file, RunGiven given, ExitStatus status,
                                      const std::string& analysis, Engine* threads)
{
    // Guards each `*given.record` below. A new kind whose text reads the record must also answer
    // RECORD in needOf, or a null record would be dereferenced.
    if (needOf(file.kind) == OutputNeed::RECORD && given.record == nullptr)
        return std::nullopt;
    switch (file.kind) {
    case RunFile::Kind::PICTURE:
        return drawSvg(makeConvergencePlot(*given.record));
    case RunFile::Kind::JSON_REPORT:
        return jsonReport(*given.record, status, analysis, threads);
    case RunFile::Kind::CSV_REPORT:
        return csvReport(*given.record, threads);
    case RunFile::Kind::RESULT:
        // The guard above covers the record alone, so the result needs its own test.
        if (given.result == nullptr)
            return std::nullopt;
        return resultFileText(*given.result);
    }
    return std::nullopt;
}

// Every file's text written first and its write-back started, then each flushed and renamed in
// turn: the disk writes the picture and the report at once. A file left unwritten keeps its
// old self.
bool commitAll(std::vector<RunFile>& files, const Console& console,
               const std::vector<bool>& written)
{
    bool allWritten = true;
    // `written[i]` belongs to `files[i]`, so both must have the same length and order. A file
    // without a text is passed over and does not count as a failure. If the first of three has no
    // text and the second fails to commit, the third is still committed and the answer is false.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (RunFile& file = files[i]; !written[i]) {
            continue;
        } else if (const int error = file.replacement.commit()) {
            reportFileProblem(file, std::strerror(error), console);
            allWritten = false;
        }
    return allWritten;
}

} // namespace

OutputNeed needOf(RunFile::Kind kind)
{
    switch (kind) {
    case RunFile::Kind::PICTURE:
    case RunFile::Kind::JSON_REPORT:
    case RunFile::Kind::CSV_REPORT:
        return OutputNeed::RECORD;
    case RunFile::Kind::RESULT:
        return OutputNeed::RESULT;
    }
    return OutputNeed::RECORD;
}

// The iterates' text is written unless the run is quiet.
bool anyNeeds(const std::vector<RunFile>& files, bool iteratesShown, OutputNeed need)
{
    if (need == OutputNeed::ITERATES && iteratesShown)
        return true;
    // No kind of file has the need ITERATES, so for a quiet run that question ends here with
    // false.
    return std::any_of(files.begin(), files.end(),
                       [need](const RunFile& file) { return needOf(file.kind) == need; });
}

std::optional<std::vector<RunFile>> openRunFiles(const CommandLine& commandLine,
                                                 const Console& console)
{
    // The order of these entries carries through to opening, writing and committing.
    std::vector<std::pair<RunFile::Kind, std::string>> asked;
    if (commandLine.plotFile)
        asked.emplace_back(RunFile::Kind::PICTURE, *commandLine.plotFile);
    if (commandLine.reportFile)
        asked.emplace_back(isCsvReport(*commandLine.reportFile) ? RunFile::Kind::CSV_REPORT
                                                                : RunFile::Kind::JSON_REPORT,
                           *commandLine.reportFile);
    if (commandLine.outputFile)
        asked.emplace_back(RunFile::Kind::RESULT, *commandLine.outputFile);
    std::vector<RunFile> files;
    for (const auto& [kind, path] : asked) {
        std::optional<RunFile> file = openRunFile(kind, path, console);
        // One failure gives up the whole list: the files opened before it are destroyed with
        // `files`, uncommitted.
        if (!file)
            return std::nullopt;
        files.push_back(std::move(*file));
    }
    return files;
}

bool checkRunFilesSpare(const std::vector<RunFile>& files, const std::string& systemFile,
                        const Console& console)
{
    // The system read from standard input is the file behind it, if any.
    const std::optional<FileIdentity> system = systemFile == STANDARD_INPUT_PATH
                                                   ? identityOfDescriptor(STDIN_FILENO)
                                                   : identityOfPath(systemFile);
    for (const RunFile& file : files) {
        const std::optional<FileIdentity> identity = identityOfPath(file.path);
        // Without the first test, an output path and a system path that both lack an identity
        // would compare equal, and the output would be refused.
        if (identity && identity == system) {
            reportFileProblem(file, "it is the system file", console);
            return false;
        }
    }
    return true;
}

bool writeRunFiles(std::vector<RunFile>& files, RunGiven given, ExitStatus status,
                   const std::string& analysis, const Console& console, Engine* threads)
{
    std::vector<bool> written;
    for (RunFile& file : files) {
        const std::optional<std::string> text = contentsOf(file, given, status, analysis, threads);
        if (text)
            file.replacement.write(*text);
        // Pushed for a file without a text too, which keeps the flags in step with `files`.
        written.push_back(text.has_value());
    }
    return commitAll(files, console, written);
}

bool writeAnalysisFiles(std::vector<RunFile>& files, const SystemAnalysis& analysis,
                        const Console& console)
{
    for (RunFile& file : files)
        file.replacement.write(file.kind == RunFile::Kind::CSV_REPORT
                                   ? csvAnalysis(analysis)
                                   : jsonAnalysis(analysis) + "\n");
    // Each file was given a text above, so every flag is true and commitAll passes over none.
    return commitAll(files, console, std::vector<bool>(files.size(), true));
}

} // namespace itersolve
