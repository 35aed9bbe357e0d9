// The files a run writes besides its output streams, the picture and the report: their
// temporaries made before anything is read, spared where they would replace the system file,
// and written as a whole once the run is over.
#pragma once

#include "analysis/system_analysis.h"
#include "dialogue/command_line.h"
#include "files/atomic_file.h"
#include "platform/engine.h"
#include "records/console.h"
#include "run/exit_status.h"
#include "run/run_record.h"

#include <optional>
#include <string>
#include <vector>

namespace itersolve {

struct RunFile {
    enum class Kind { PICTURE, JSON_REPORT, CSV_REPORT, RESULT };
    Kind kind;
    std::string path;
    PendingReplacement replacement;
};

// What an output takes of a run: each iterate as it comes (the iterates' text), the whole record
// (the picture and the reports, made once the run is over), or the result alone (its line).
enum class OutputNeed { ITERATES, RECORD, RESULT };

OutputNeed needOf(RunFile::Kind kind);

// Whether an output of the run needs what `need` names: the run keeps only that. (The result's
// line, which needs the result alone, is always written.)
bool anyNeeds(const std::vector<RunFile>& files, bool iteratesShown, OutputNeed need);

// The files the command line asks for, the picture first and the result last, each ready to be
// replaced: not one of the program's own output streams, and its temporary made beside it. Nothing,
// with a diagnostic for the first that cannot be written where the user asked, when any cannot.
std::optional<std::vector<RunFile>> openRunFiles(const CommandLine& commandLine,
                                                 const Console& console);

// Whether no file would replace the system file just loaded, under whatever name; writes a
// diagnostic for the first that would.
bool checkRunFilesSpare(const std::vector<RunFile>& files, const std::string& systemFile,
                        const Console& console);

// What the run gives its files: the record, where a file needs it (anyNeeds), and the result,
// where the run has one. A file that needs what the run does not give keeps its old self.
struct RunGiven {
    const RunRecord* record = nullptr;
    const Vector* result = nullptr;
};

// Writes every file from what the run gives, each replacing its old self as a whole; false,
// with a diagnostic for each that could not be written, when any failed. `status` is what the
// run answers when every file is written; `analysis`, where given, the JSON report's analysis.
// `threads`, where given, help to write a large system's report.
bool writeRunFiles(std::vector<RunFile>& files, RunGiven given, ExitStatus status,
                   const std::string& analysis, const Console& console, Engine* threads = nullptr);

// Writes the report of an analysis that no run follows (there is no picture then), with the
// same care.
bool writeAnalysisFiles(std::vector<RunFile>& files, const SystemAnalysis& analysis,
                        const Console& console);

} // namespace itersolve
