/*
 * Turns the program's arguments into a CommandLine that is ready to run, or into one that carries
 * a usage error, and writes the help, version and diagnostic texts. parseCommandLine first
 * collects the raw text given to each option in a map, and only then do takeValues and the
 * conflict checks convert it and compare the options with one another. The checking helpers share
 * one convention: they answer the sentence that tells the user what is wrong, or nullopt when
 * nothing is. The method has to be settled before its preconditioner, the iteration it accelerates
 * and their parameters, because those checks read it from the command line being filled. The
 * method registry supplies the names, parameters and traits, both for parsing and for the help.
 */
#include "dialogue/command_line.h"

#include "dialogue/version.h"
#include "methods/method_registry.h"
#include "reading/number_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace itersolve {

namespace {

// The options that take a value, as "--name VALUE" (the next argument, whatever it looks like)
// or "--name=VALUE".
constexpr std::string_view PLOT = "--plot";
constexpr std::string_view REPORT = "--report";
constexpr std::string_view OUTPUT = "--output";
constexpr std::string_view PRECONDITION = "--precondition";
constexpr std::string_view OVER = "--over";
constexpr std::string_view METHOD = "--method";
constexpr std::string_view PRECISION = "--precision";
constexpr std::string_view DIGITS = "--digits";
constexpr std::string_view MAX_SWEEPS_OPTION = "--max-sweeps";
constexpr std::string_view UNTIL = "--until";
constexpr std::string_view RHS = "--rhs";
constexpr std::string_view GUESS = "--guess";
constexpr std::string_view MAX_MEMORY = "--max-memory";
constexpr std::string_view RTOL = "--rtol";
constexpr std::string_view ATOL = "--atol";
constexpr std::string_view DTOL = "--dtol";
constexpr std::string_view KEEP_ITERATES = "--keep-iterates";
constexpr std::string_view THREADS = "--threads";
constexpr std::string_view ENGINE = "--engine";
// The options without a value besides --help and --version.
constexpr std::string_view QUIET = "--quiet";
constexpr std::string_view ANALYZE = "--analyze";
constexpr std::string_view PROGRESS = "--progress";
constexpr std::string_view NO_PROGRESS = "--no-progress";
// Each switch is paired with the member it sets, so that one loop in parseCommandLine serves them
// all. That loop reads a member that is already true as a repeated option, so a member listed here
// has to start out false.
constexpr std::pair<std::string_view, bool CommandLine::*> SWITCHES[] = {
    {QUIET, &CommandLine::quiet},
    {ANALYZE, &CommandLine::analyze},
    {PROGRESS, &CommandLine::progress},
    {NO_PROGRESS, &CommandLine::noProgress},
};
// The value of a method's factor that asks the analysis for the best one.
constexpr std::string_view AUTO = "auto";

// Those options, and every method's parameters after them.
std::vector<std::string_view> optionsWithAValue()
{
    // An option that takes a value has to be in this list, or parseCommandLine reports it as
    // unrecognized. The views returned point at the constants above and at the registry's texts,
    // and they later serve as the keys of the map of values.
    std::vector<std::string_view> options{
        PLOT,  REPORT, OUTPUT,        METHOD,     PRECISION,    DIGITS, MAX_SWEEPS_OPTION,
        UNTIL, RHS,    GUESS,         MAX_MEMORY, PRECONDITION, OVER,   RTOL,
        ATOL,  DTOL,   KEEP_ITERATES, THREADS,    ENGINE};
    // Methods may share a parameter's option, so it is compared by its text and added once. A
    // parameter added to the registry becomes an option here without further work.
    for (const MethodEntry& names : METHODS)
        for (const MethodParameter& parameter : names.parameters)
            if (std::find(options.begin(), options.end(), parameter.option) == options.end())
                options.push_back(parameter.option);
    return options;
}

// Whether `name` ends in one of `suffixes`, in any case.
bool endsInSuffix(const std::string& name, std::initializer_list<std::string_view> suffixes)
{
    // Only the name is put into lower case, so the suffixes must be passed in lower case. For
    // "Run.SVG" and ".svg", the last four characters ".SVG" are compared and match. A name that is
    // nothing but the suffix matches too.
    for (const std::string_view suffix : suffixes) {
        // Without this test the subtraction below would wrap around for a short name, and substr
        // would throw for a position past the end.
        if (name.size() < suffix.size())
            continue;
        const std::string_view end = std::string_view(name).substr(name.size() - suffix.size());
        bool same = true;
        // The cast matters for names with bytes outside ASCII: tolower is undefined for a negative
        // value other than EOF, and char may be signed.
        for (std::size_t i = 0; i < suffix.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(end[i])) == suffix[i];
        if (same)
            return true;
    }
    return false;
}

// Starts from a fresh CommandLine instead of the one being filled, so that the options taken
// before the problem was found do not reach the caller. Only the action and the sentence are set.
CommandLine usageError(std::string problem)
{
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::USAGE_ERROR;
    commandLine.usageError = std::move(problem);
    return commandLine;
}

// The quotes show where the user's text begins and ends, so an empty value still appears in a
// diagnostic, as ''. Nothing inside the text is escaped.
std::string quoted(const std::string& value) { return "'" + value + "'"; }

// The precision as the prompt reads it, when the whole text is that one number.
std::optional<double> wholeNumber(const std::string& text)
{
    // The cursor has to stop exactly at the end of the text, so a number with something left over
    // after it is refused instead of being cut short. Ranges and NaN are left to the callers,
    // whose limits differ.
    TextCursor cursor{text.data(), text.data() + text.size()};
    double value = 0;
    if (!readNumber(cursor, value) || cursor.pos != cursor.end)
        return std::nullopt;
    return value;
}

// A whole number from 1 to `most`, written in decimal digits alone.
std::optional<int> countOf(const std::string& text, int most)
{
    // The length is limited before the conversion so that std::stoi is not handed a number too
    // long for an int, which would make it throw. This holds as long as `most` has at most nine
    // digits. Leading zeros count towards the length: with `most` 17, "07" gives 7 but "007" is
    // refused.
    const std::size_t longest = std::to_string(most).size();
    if (text.empty() || text.size() > longest || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    const int count = std::stoi(text);
    // The length test lets through numbers with as many digits as `most` that are still larger,
    // such as 99 for 17, and it lets through 0. Both are refused here.
    if (count < 1 || count > most)
        return std::nullopt;
    return count;
}

// Bytes as a whole number, alone or with a unit of a power of 1024: K, M, G or T (in any case,
// "iB" or "B" after it allowed).
std::optional<std::uint64_t> byteCountOf(const std::string& text)
{
    std::size_t end = 0;
    std::uint64_t count = 0;
    // Reads the leading digits by hand and leaves `end` at the first other character, where the
    // unit begins. A sign or a blank at the start leaves `end` at 0 and so refuses the text.
    for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end) {
        // Tested before the multiplication, since unsigned overflow would wrap silently to a small
        // budget. The bound leaves room for any next digit: count * 10 + 9 still fits. It is
        // slightly stricter than necessary, so the last few values below UINT64_MAX are refused as
        // well.
        if (count > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        count = count * 10 + static_cast<std::uint64_t>(text[end] - '0');
    }
    if (end == 0)
        return std::nullopt;
    std::string unit = text.substr(end);
    for (char& c : unit)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    constexpr std::pair<std::string_view, int> UNITS[] = {
        {"", 0}, {"k", 10}, {"m", 20}, {"g", 30}, {"t", 40}};
    // Tries each unit with each ending, but the empty unit only with the empty ending, so "512b"
    // is refused while "512" and "512kb" are taken. For "4GiB" the unit in lower case is "gib",
    // which matches "g" with "ib", and 4 << 30 gives 4294967296. The comparison before the shift
    // keeps high bits from being lost: with "t" the largest count is 16777215.
    for (const auto& [name, shift] : UNITS)
        for (const std::string_view ending : {"", "b", "ib"})
            if (unit == std::string(name) + std::string(ending) && (name != "" || ending == ""))
                return count <= UINT64_MAX >> shift ? std::optional(count << shift) : std::nullopt;
    return std::nullopt;
}

// all, none or every=K, K a whole number from 1 to the most sweeps.
std::optional<IterateKeeping> keepingOf(const std::string& text)
{
    // Keeping is expressed as a step between iterates: 1 keeps them all and 0 stands for none.
    // countOf starts at 1, so "every=0" is refused and the step 0 can come only from the word
    // none.
    if (text == "all")
        return IterateKeeping{1};
    if (text == "none")
        return IterateKeeping{0};
    constexpr std::string_view EVERY = "every=";
    if (!text.starts_with(EVERY))
        return std::nullopt;
    const std::optional<int> step = countOf(text.substr(EVERY.size()), MOST_SWEEPS);
    return step ? std::optional(IterateKeeping{*step}) : std::nullopt;
}

// Writes a limit for a diagnostic the way a person would, 2 as "2" and 0.5 as "0.5", where
// std::to_string would add zeros. %g keeps six significant digits, so 32 characters are ample for
// any double.
std::string boundText(double bound)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// "--method=sor", or "--method=a or --method=b", for the methods that take the parameter.
std::string methodsTaking(const MethodParameter& parameter)
{
    // Entries are matched by the option's text, not by the parameter object, so that each method
    // sharing the option is named in the message.
    std::string methods;
    for (const MethodEntry& names : METHODS)
        for (const MethodParameter& taken : names.parameters)
            if (taken.option == parameter.option)
                methods +=
                    (methods.empty() ? "--method=" : " or --method=") + std::string(names.option);
    return methods;
}

// "--method=cg", or "--method=a or --method=b", for the methods with the trait.
std::string methodsWith(bool MethodTraits::*trait)
{
    // The caller chooses the trait by a pointer to member, so one loop serves the diagnostics of
    // both --precondition and --over, and the methods they name follow the registry.
    std::string methods;
    for (const MethodEntry& entry : METHODS)
        if (entry.traits.*trait)
            methods +=
                (methods.empty() ? "--method=" : " or --method=") + std::string(entry.option);
    return methods;
}

// A method's parameter goes with the method that takes it, and with no other: the others would
// ignore it, and that method cannot do without it.
std::optional<std::string> takeParameter(const MethodParameter& parameter, bool takesIt,
                                         bool analysisChooses, const std::string& taker,
                                         const std::map<std::string_view, std::string>& values,
                                         CommandLine& commandLine)
{
    // Four cases are told apart by whether the option was given and whether the method takes it:
    // needed but missing, absent and not needed, given but not taken, and given where it belongs.
    // When `takesIt` is true, commandLine.iteration must already be set, since the value is stored
    // through it at the end.
    const std::string option(parameter.option);
    const std::string placeholder(parameter.placeholder);
    if (!values.contains(parameter.option))
        return takesIt ? std::optional<std::string>(
                             taker + " needs its " + std::string(parameter.noun) + ": " + option +
                             "=" + placeholder + ", " + boundText(parameter.low) + " < " +
                             placeholder + " < " + boundText(parameter.high))
                       : std::nullopt;
    if (!takesIt)
        return option + " goes with " + methodsTaking(parameter) + " only";
    // The factor itself is left untouched here, and autoOmega records that it is still to be
    // chosen. Where the analysis does not choose this parameter, "auto" goes on to be read as a
    // number like any other text.
    if (values.at(parameter.option) == AUTO && analysisChooses) {
        commandLine.autoOmega = true;
        return std::nullopt;
    }
    // Both limits are excluded: between 0 and 2, the value 1.5 is taken while 0 and 2 are refused.
    // The test asks for the value to be inside and then negates that, so NaN, for which each
    // comparison is false, is refused too. Testing for values outside the range would let it
    // through.
    const std::optional<double> value = wholeNumber(values.at(parameter.option));
    if (!value || !(*value > parameter.low && *value < parameter.high))
        return "the " + std::string(parameter.noun) + " must be a number between " +
               boundText(parameter.low) + " and " + boundText(parameter.high) +
               ", both excluded: " + quoted(values.at(parameter.option));
    (*commandLine.iteration).*parameter.value = *value;
    return std::nullopt;
}

// --precondition goes with a method that takes a preconditioner: none, a stationary method
// whose splitting is symmetric where A is, or another symmetric preconditioner that the build
// has.
std::optional<std::string> takePreconditioner(const std::map<std::string_view, std::string>& values,
                                              CommandLine& commandLine)
{
    if (!values.contains(PRECONDITION))
        return std::nullopt;
    // A missing --method counts as a conflict as well, because the method is then asked for only
    // later and could not be checked here. This comes before the name is looked at, so even "none"
    // is refused with a method that takes no preconditioner.
    if (!commandLine.iteration ||
        !namesOf(commandLine.iteration->method).traits.takesPreconditioner) {
        return "--precondition goes with " + methodsWith(&MethodTraits::takesPreconditioner) +
               " only";
    }
    const std::string& name = values.at(PRECONDITION);
    // Leaves the preconditioner unset, exactly as when the option is not given.
    if (name == "none")
        return std::nullopt;
    const std::optional<Method> preconditioner = preconditionerOfOption(name);
    if (!preconditioner)
        return "the preconditioner must be one of " + preconditionerNames() + ": " + quoted(name);
    // A preconditioner that is known but not part of this build gets an answer of its own, with
    // the registry's words about the library, so that the user does not look for a misspelling.
    if (!builtIn(namesOf(*preconditioner)))
        return "--precondition=" + name + ": " + std::string(namesOf(*preconditioner).library);
    commandLine.iteration->preconditioner = preconditioner;
    return std::nullopt;
}

// --over goes with a method that accelerates a stationary one: one whose iteration matrix's
// eigenvalues the analysis bounds (Jacobi, the default, or SSOR).
std::optional<std::string> takeAccelerated(const std::map<std::string_view, std::string>& values,
                                           CommandLine& commandLine)
{
    // Without the option, `over` keeps the value that Iteration gives it. takeParameters reads
    // that member next, so this check has to run first, or the parameters of the wrong iteration
    // would be demanded.
    if (!values.contains(OVER))
        return std::nullopt;
    if (!commandLine.iteration ||
        !namesOf(commandLine.iteration->method).traits.acceleratesSplitting) {
        return "--over goes with " + methodsWith(&MethodTraits::acceleratesSplitting) + " only";
    }
    const std::string& name = values.at(OVER);
    const std::optional<Method> over = acceleratedOfOption(name);
    if (!over)
        return "the iteration accelerated must be one of " + acceleratedNames() + ": " +
               quoted(name);
    commandLine.iteration->over = *over;
    return std::nullopt;
}

// Every method's parameters, each checked once, those of the chosen method (and its
// preconditioner, or the method it accelerates) first.
std::optional<std::string> takeParameters(const std::map<std::string_view, std::string>& values,
                                          CommandLine& commandLine)
{
    // Holds the options that have been dealt with. The methods in use are asked first and mark
    // their options here; the pass over the whole registry then finds only options that none of
    // them takes. If that pass came first, an option shared by the chosen method and another one
    // would be refused as belonging elsewhere.
    std::vector<std::string_view> checked;
    const auto take = [&](const MethodParameter& parameter, bool takesIt, bool analysisChooses,
                          const std::string& taker) -> std::optional<std::string> {
        // Also settles an option that both the method and its preconditioner take: the first of
        // them reads it, and the second does not report it again.
        if (std::find(checked.begin(), checked.end(), parameter.option) != checked.end())
            return std::nullopt;
        checked.push_back(parameter.option);
        return takeParameter(parameter, takesIt, analysisChooses, taker, values, commandLine);
    };
    // The method's own parameters, then its preconditioner's or those of the method it
    // accelerates, whose factor the analysis may choose (over-relaxation's best).
    struct Taker {
        Method method;
        // The name opens the message about a missing parameter, as in "the method sor needs its
        // ...", so it must read as the subject of a sentence. `analysisChooses` allows "auto" for
        // all parameters of this taker, in addition to those whose registry entry allows it.
        std::string name;
        bool analysisChooses = false;
    };
    std::vector<Taker> takers;
    // When the method is still to be asked for, nobody takes a parameter, and any parameter option
    // given ends in the last loop as one that goes with certain methods only.
    if (commandLine.iteration) {
        const Method method = commandLine.iteration->method;
        takers.push_back({method, "the method " + std::string(namesOf(method).option)});
        if (const std::optional<Method> preconditioner = commandLine.iteration->preconditioner)
            takers.push_back({*preconditioner, "the preconditioner " +
                                                   std::string(namesOf(*preconditioner).option)});
        // The accelerated iteration's parameters are required just like the method's own, so
        // choosing one that needs a factor makes that factor's option mandatory.
        if (namesOf(method).traits.acceleratesSplitting)
            takers.push_back(
                {commandLine.iteration->over,
                 "the iteration " + std::string(namesOf(commandLine.iteration->over).option),
                 true});
    }
    for (const Taker& taker : takers)
        for (const MethodParameter& parameter : namesOf(taker.method).parameters)
            if (std::optional<std::string> problem =
                    take(parameter, true, parameter.analysisChooses || taker.analysisChooses,
                         taker.name))
                return problem;
    // The empty taker is harmless, because its name is used only in the message for a parameter
    // that is needed, and here `takesIt` is false.
    for (const MethodEntry& names : METHODS)
        for (const MethodParameter& parameter : names.parameters)
            if (std::optional<std::string> problem = take(parameter, false, false, ""))
                return problem;
    return std::nullopt;
}

// A tolerance's value: a number of at least `least`, as the precision prompt reads it.
std::optional<std::string> takeTolerance(const std::map<std::string_view, std::string>& values,
                                         std::string_view option, double least, double& into)
{
    // The caller must have made sure that the option was given, as at() throws otherwise. Like the
    // range test in takeParameter, the comparison is negated so that NaN is refused.
    const std::optional<double> value = wholeNumber(values.at(option));
    const char* const noun = option == RTOL   ? "relative"
                             : option == ATOL ? "absolute"
                                              : "divergence";
    if (!value || !(*value >= least))
        return std::string("the ") + noun + " tolerance must be a number of at least " +
               boundText(least) + ": " + quoted(values.at(option));
    into = *value;
    return std::nullopt;
}

// --rtol and --atol make the residual norm's test, which takes the place of --until's and of
// its precision; --dtol adds the divergence test to any.
std::optional<std::string> takeTolerances(const std::map<std::string_view, std::string>& values,
                                          CommandLine& commandLine)
{
    for (const std::string_view option : {RTOL, ATOL}) {
        if (!values.contains(option))
            continue;
        // The first of the two options creates the pair of tolerances and the second finds it
        // there, so giving both fills one object. The one that was not given keeps its initial
        // value.
        NormTolerances& tolerances =
            commandLine.tolerances ? *commandLine.tolerances : commandLine.tolerances.emplace();
        if (std::optional<std::string> problem = takeTolerance(
                values, option, 0, option == RTOL ? tolerances.relative : tolerances.absolute))
            return problem;
    }
    // The divergence factor is kept apart from the tolerances and does not create them, so --dtol
    // may accompany --precision and --until. Its least value is 1 because with a smaller factor
    // the initial guess's own residual would already exceed the limit, unless it is zero.
    if (values.contains(DTOL)) {
        double divergence = 0;
        if (std::optional<std::string> problem = takeTolerance(values, DTOL, 1, divergence))
            return problem;
        commandLine.divergence = divergence;
    }
    if (!commandLine.tolerances)
        return std::nullopt;
    // Reached with at least one of the two options present, so whatever is not --rtol is --atol.
    // With both given, the message names --rtol.
    const std::string given(values.contains(RTOL) ? RTOL : ATOL);
    for (const std::string_view replaced : {PRECISION, UNTIL})
        if (values.contains(replaced))
            return given + " holds the residual norm to its own tolerance in place of " +
                   std::string(replaced) + ": give one or the other";
    return std::nullopt;
}

// A method that solves in one step has no sweeps to stop: the options that stop them are a
// mistake there. (The precision is taken, and changes nothing, so that a script may change the
// method alone.)
std::optional<std::string> stoppingConflict(const std::map<std::string_view, std::string>& values,
                                            const CommandLine& commandLine)
{
    // The map of given texts is consulted, not the members of the command line: a sweep limit or a
    // test that holds its default could not be told from one the user asked for.
    if (!commandLine.iteration || !namesOf(commandLine.iteration->method).traits.factorises)
        return std::nullopt;
    const std::string method(namesOf(commandLine.iteration->method).option);
    for (const std::string_view option : {UNTIL, RTOL, ATOL, DTOL, MAX_SWEEPS_OPTION})
        if (values.contains(option))
            return std::string(option) + " stops an iteration, and " + method +
                   " solves in one step: leave it out";
    return std::nullopt;
}

// Checks the values given to the options and puts them into the command line; answers the
// usage error of the first that is wrong.
std::optional<std::string> takeValues(const std::map<std::string_view, std::string>& values,
                                      CommandLine& commandLine)
{
    // The blocks below depend on their order: the method comes before everything that asks for its
    // traits, and the picture and the report come before --keep-iterates, which needs one of them.
    // When a problem is answered, the command line may be half filled; parseCommandLine then drops
    // it for the one made by usageError.
    if (values.contains(PLOT)) {
        commandLine.plotFile = values.at(PLOT);
        // A name that is not an SVG image's is most likely a slip (the system file's name given
        // in its place, say), which would cost the user that file.
        if (!endsInSuffix(*commandLine.plotFile, {".svg"}))
            return "the picture's name must end in .svg: " + quoted(*commandLine.plotFile);
    }
    // The suffix is more than a safeguard here: it also selects the format, and isCsvReport later
    // reads it by the same rule.
    if (values.contains(REPORT)) {
        commandLine.reportFile = values.at(REPORT);
        if (!endsInSuffix(*commandLine.reportFile, {".json", ".csv"}))
            return "the report's name must end in .json or .csv: " +
                   quoted(*commandLine.reportFile);
    }
    if (values.contains(OUTPUT))
        commandLine.outputFile = values.at(OUTPUT);
    if (values.contains(METHOD) && values.at(METHOD) == AUTO) {
        commandLine.autoMethod = true;
        commandLine.iteration = Iteration{DEFAULT_METHOD};
    } else if (values.contains(METHOD)) {
        const std::optional<Method> method = methodOfOption(values.at(METHOD));
        if (!method)
            return "the method must be one of " + methodOptionNames() + ", " + std::string(AUTO) +
                   ": " + quoted(values.at(METHOD));
        if (!builtIn(namesOf(*method)))
            return "--method=" + values.at(METHOD) + ": " + std::string(namesOf(*method).library);
        commandLine.iteration = Iteration{*method};
    }
    // A negative number is found by the comparison, but NaN compares false with 0 and would pass,
    // so it needs a test of its own. Zero is allowed.
    if (values.contains(PRECISION)) {
        commandLine.precision = wholeNumber(values.at(PRECISION));
        // Where no line can be mistyped, a precision that can never be met is a mistake too.
        if (!commandLine.precision || std::isnan(*commandLine.precision) ||
            *commandLine.precision < 0)
            return "the precision must be a number of at least 0: " + quoted(values.at(PRECISION));
    }
    // The next three steps have to keep this order: takeParameters demands the parameters of the
    // preconditioner and of the accelerated iteration that the first two have stored.
    if (std::optional<std::string> problem = takePreconditioner(values, commandLine))
        return problem;
    if (std::optional<std::string> problem = takeAccelerated(values, commandLine))
        return problem;
    if (std::optional<std::string> problem = takeParameters(values, commandLine))
        return problem;
    if (values.contains(DIGITS)) {
        const std::optional<int> digits = countOf(values.at(DIGITS), MAX_DIGITS);
        if (!digits)
            return "the digits must be a whole number from 1 to " + std::to_string(MAX_DIGITS) +
                   ": " + quoted(values.at(DIGITS));
        commandLine.digits = *digits;
    }
    if (values.contains(MAX_SWEEPS_OPTION)) {
        const std::optional<int> sweeps = countOf(values.at(MAX_SWEEPS_OPTION), MOST_SWEEPS);
        if (!sweeps)
            return "the sweep limit must be a whole number from 1 to " +
                   std::to_string(MOST_SWEEPS) + ": " + quoted(values.at(MAX_SWEEPS_OPTION));
        commandLine.maxSweeps = *sweeps;
    }
    if (values.contains(THREADS)) {
        const std::optional<int> threads = countOf(values.at(THREADS), MOST_THREADS);
        if (!threads)
            return "the threads must be a whole number from 1 to " + std::to_string(MOST_THREADS) +
                   ": " + quoted(values.at(THREADS));
        commandLine.threads = *threads;
    }
    // The vector paths are recorded as given, without a look at the files.
    if (values.contains(RHS))
        commandLine.loading.rhsPath = values.at(RHS);
    if (values.contains(GUESS))
        commandLine.loading.guessPath = values.at(GUESS);
    if (values.contains(MAX_MEMORY)) {
        const std::optional<std::uint64_t> budget = byteCountOf(values.at(MAX_MEMORY));
        if (!budget)
            return "the memory budget must be a whole number of bytes, or of K, M, G or T "
                   "(powers of 1024): " +
                   quoted(values.at(MAX_MEMORY));
        // byteCountOf accepts zero, as in "0" or "0K", since it is a well-formed count. It is
        // turned away here with a message that fits better than the one about the form.
        if (*budget == 0)
            return "the memory budget must be at least 1 byte: " + quoted(values.at(MAX_MEMORY));
        commandLine.loading.memoryBudget = *budget;
    }
    if (values.contains(KEEP_ITERATES)) {
        const std::optional<IterateKeeping> keeping = keepingOf(values.at(KEEP_ITERATES));
        if (!keeping)
            return "the iterates kept must be all, none or every=K, K a whole number from 1 to " +
                   std::to_string(MOST_SWEEPS) + ": " + quoted(values.at(KEEP_ITERATES));
        // Reads plotFile and reportFile, which the first blocks have filled. Without a picture or
        // a report the choice would have no effect, so it is refused instead of being ignored.
        if (!commandLine.plotFile && !commandLine.reportFile)
            return "--keep-iterates says what a picture or a report keeps: give --plot or --report "
                   "as well";
        commandLine.keptIterates = *keeping;
    }
    if (commandLine.progress && commandLine.noProgress)
        return "--progress and --no-progress contradict each other";
    if (values.contains(UNTIL)) {
        const std::optional<StopTest> test = stopTestOfOption(values.at(UNTIL));
        if (!test)
            return "the test must be one of change, residual, error: " + quoted(values.at(UNTIL));
        // The test is stored before it is compared with the method. If the method is still to be
        // asked for, there is nothing to compare yet, and this check passes over the combination.
        commandLine.until = *test;
        // The estimate extrapolates a linear iteration's changes, which another method has not.
        if (*test == StopTest::ERROR && commandLine.iteration &&
            !namesOf(commandLine.iteration->method).traits.linearIteration)
            return "--until=error estimates the error of a stationary method, which " +
                   std::string(namesOf(commandLine.iteration->method).option) + " is not";
    }
    if (std::optional<std::string> problem = takeTolerances(values, commandLine))
        return problem;
    // Runs last, so a malformed value is reported before the conflict: with --method=direct,
    // "--max-sweeps=0" is first told that its number is out of range.
    return stoppingConflict(values, commandLine);
}

// What PETSc's engine does not run: the questions of the dialogue (only the first process reads
// standard input), the analysis, the estimated error (which reads the last iterates whole), the
// progress line of the program's own loop, the semi-iteration and the direct solve, and cg
// preconditioned by another splitting than Jacobi's or SSOR's.
std::optional<std::string> engineConflict(const std::map<std::string_view, std::string>& values,
                                          CommandLine& commandLine)
{
    // Naming the default engine is the same as leaving the option out, and none of the
    // restrictions below apply.
    if (!values.contains(ENGINE) || values.at(ENGINE) == "default")
        return std::nullopt;
    if (values.at(ENGINE) != "petsc")
        return "the engine must be default or petsc: " + quoted(values.at(ENGINE));
    // Both members are set before the checks, which is harmless: if one of them fails, the whole
    // command line is replaced by a usage error.
    commandLine.petscEngine = true;
    commandLine.loading.marketOnly = true;
    if (commandLine.analyze)
        return "--engine=petsc runs the iteration alone: --analyze is not run with it";
    // An empty optional compares unequal to each of the methods listed below, so a missing method
    // passes this comparison and is reported by the next one, which asks for it.
    const std::optional<Method> method =
        commandLine.iteration ? std::optional(commandLine.iteration->method) : std::nullopt;
    if (method == Method::CHEBYSHEV || method == Method::DIRECT || method == Method::AMG ||
        method == Method::BICGSTAB)
        return "--engine=petsc runs jacobi, weighted-jacobi, gauss-seidel, sor, ssor and cg, not " +
               std::string(namesOf(*method).option);
    // Everything this engine needs has to be on the command line. The check also guards what
    // follows, where commandLine.iteration is dereferenced without another test.
    if (!commandLine.iteration || !(commandLine.precision || commandLine.tolerances))
        return "--engine=petsc asks nothing: give --method and --precision (or --rtol, --atol)";
    if (commandLine.until == StopTest::ERROR)
        return "--engine=petsc does not keep the last iterates that --until=error reads: give "
               "change or residual";
    if (commandLine.progress)
        return "--progress shows the program's own loop, which --engine=petsc does not run";
    const std::optional<Method> preconditioner = commandLine.iteration->preconditioner;
    if (preconditioner && *preconditioner != Method::JACOBI && *preconditioner != Method::SSOR)
        return "--engine=petsc preconditions cg with jacobi or ssor only";
    // Has the effect of --no-progress without the user giving it. takeValues has already compared
    // the two progress options by now, so setting this cannot raise their contradiction.
    commandLine.noProgress = true;
    return std::nullopt;
}

// An analysis without a run has nothing to draw, and one CSV table holds the analysis or the
// run, not both.
std::optional<std::string> analysisConflict(const CommandLine& commandLine)
{
    // The first three checks concern an analysis alone, where there is no run to draw, write or
    // stop. The last one concerns an analysis together with a run, which a JSON report may hold
    // but a CSV one may not. A report of the analysis alone may have either suffix.
    if (!commandLine.analyze)
        return std::nullopt;
    if (!commandLine.iteration && commandLine.plotFile)
        return "--plot draws a run: with --analyze, give --method as well";
    if (!commandLine.iteration && commandLine.outputFile)
        return "--output writes a run's result: with --analyze, give --method as well";
    if (!commandLine.iteration && (commandLine.tolerances || commandLine.divergence))
        return "--rtol, --atol and --dtol end a run: with --analyze, give --method as well";
    if (commandLine.iteration && commandLine.reportFile && isCsvReport(*commandLine.reportFile))
        return "a CSV report holds the analysis or the run: with --analyze and --method, name a "
               ".json report";
    return std::nullopt;
}

} // namespace

// Uses the same comparison as the check of --report, so a name such as "RUN.CSV" is accepted there
// and recognised as CSV here.
bool isCsvReport(const std::string& reportFile) { return endsInSuffix(reportFile, {".csv"}); }

// The options count wherever they stand, as getopt's would: --help and --version as soon as they
// are met, and an option with a value takes the next argument whatever it looks like. An option
// given twice, and an argument that begins with "--" and is no option, are usage errors; "--"
// ends the options. The values are checked once all are known, so that --help anywhere still
// helps.
CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine commandLine;
    // The keys are the views from `withAValue`, which point at constants and registry texts. The
    // values are copies, so they do not depend on the argument array.
    std::map<std::string_view, std::string> values;
    const std::vector<std::string_view> withAValue = optionsWithAValue();
    std::optional<std::string> problem; // the first, told once --help has had its chance
    // Has to be called before the value is stored, because it recognises a repeat by finding the
    // option in the map. An earlier problem is kept, so the user is told of the first mistake from
    // the left.
    const auto given = [&](std::string_view option) {
        if (!problem && values.contains(option))
            problem = "option '" + std::string(option) + "' given more than once";
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && (argument == "--help" || argument == "-h" || argument == "--version" ||
                              argument == "-V")) {
            // Returns at once, dropping any problem noted so far and leaving later arguments
            // unread. The caller should look at the action alone, as other members may be partly
            // filled.
            commandLine.action = argument == "--help" || argument == "-h"
                                     ? CommandLine::Action::HELP
                                     : CommandLine::Action::VERSION;
            return commandLine;
        }
        // The first "--" is marked as an option so that it does not become the path. A later one
        // is an ordinary argument: in "-- --", the second names the file.
        bool isOption = !optionsEnded && argument == "--";
        for (const auto& [name, flag] : SWITCHES)
            if (!optionsEnded && argument == name) {
                // The member itself serves as the mark that the switch was met before, so no map
                // entry is needed.
                if (!problem && commandLine.*flag)
                    problem = "option '" + std::string(name) + "' given more than once";
                commandLine.*flag = true;
                isOption = true;
            }
        // Set only after the switches were compared, and from the next argument on it turns off
        // all recognition of options: "-- --help" opens a file called "--help".
        optionsEnded = optionsEnded || argument == "--";
        for (const std::string_view option : withAValue) {
            if (isOption || optionsEnded)
                break;
            if (argument == option) {
                // This error can be returned at once, unlike the others: the option is the last
                // argument, so no --help can follow it.
                if (i + 1 == argc)
                    return usageError("option '" + std::string(option) + "' requires an argument");
                given(option);
                // Moves the outer loop's index past the value. `argument` still holds the option
                // itself, and the mark set below keeps it from being compared with the remaining
                // options.
                values[option] = argv[++i];
            } else if (argument.size() > option.size() && argument.starts_with(option) &&
                       argument[option.size()] == '=') {
                given(option);
                // For "--digits=17" the option has 8 characters, the sign stands at index 8 and
                // the value starts at 9. Requiring the sign right after the name keeps a longer
                // word that merely begins with an option from matching. "--digits=" stores an
                // empty text, which countOf then refuses.
                values[option] = argument.substr(option.size() + 1);
            } else {
                continue;
            }
            // An argument without this mark is either reported as unrecognized, if it begins with
            // two dashes, or is a candidate for the path. An unknown word with a single dash, such
            // as "-x", therefore names the file.
            isOption = true;
        }
        // A file whose name begins with two dashes comes after "--".
        if (!isOption && !optionsEnded && argument.starts_with("--") && !problem)
            problem = "unrecognized option '" + std::string(argument) + "'";
        else if (!isOption && !commandLine.path)
            commandLine.path = argument;
    }
    // From here the checks go from form to meaning: the arguments, then the values one by one,
    // then the combinations. The conflict checks rely on what takeValues has stored, so they
    // cannot move ahead of it.
    if (problem)
        return usageError(*problem);
    if (const std::optional<std::string> wrong = takeValues(values, commandLine))
        return usageError(*wrong);
    if (const std::optional<std::string> wrong = analysisConflict(commandLine))
        return usageError(*wrong);
    if (const std::optional<std::string> wrong = engineConflict(values, commandLine))
        return usageError(*wrong);
    // Standard input holds the system then, and no answer can follow it.
    if (commandLine.path == STANDARD_INPUT_PATH && !answersGiven(commandLine))
        return usageError("the system comes from standard input (-): give --method and "
                          "--precision, or --analyze alone");
    return commandLine;
}

// Tells whether the run can go ahead without asking for the method or the precision. The path is
// not considered.
bool answersGiven(const CommandLine& commandLine)
{
    // Without a method the only thing that can be done unasked is the analysis. With one, a
    // stopping rule must be known too, unless the method solves in one step and has nothing to
    // stop.
    if (!commandLine.iteration)
        return commandLine.analyze;
    return commandLine.precision || commandLine.tolerances ||
           namesOf(commandLine.iteration->method).traits.factorises;
}

namespace {

// The option column of --help, and where its texts begin.
constexpr std::size_t OPTION_INDENT = 6;
// The texts written out in writeUsage are aligned to this column by hand, so a change here has to
// be carried over to them.
constexpr std::size_t TEXT_COLUMN = 26;

// A list ("a, b, c") broken after its commas so that no line of --help passes 80 columns, its
// first line going on from `column`, each one after it indented to the text column.
std::string wrappedAtTheTextColumn(const std::string& list, std::size_t column = TEXT_COLUMN)
{
    // `column` is the place where the next item would begin. From 26, items of 20 characters begin
    // at 26 and 47; the next would begin at 68 and reach 88, past 80, so it goes onto a new line.
    constexpr std::size_t WIDTH = 80;
    std::string wrapped;
    std::size_t start = 0;
    while (start < list.size()) {
        // An item keeps its comma but not the blank after it: "jacobi, sor" gives "jacobi," and
        // then "sor", as `start` skips one character past `end`. After the last item `start` lies
        // beyond the list and the loop ends.
        std::size_t end = list.find(", ", start);
        end = end == std::string::npos ? list.size() : end + 1;
        const std::string item = list.substr(start, end - start);
        // The first item stays on the current line however long it is, since there is no preceding
        // blank to turn into a line break, and back() on an empty string would be undefined.
        if (column + item.size() > WIDTH && !wrapped.empty()) {
            wrapped.back() = '\n'; // the blank after the comma
            wrapped += std::string(TEXT_COLUMN, ' ');
            column = TEXT_COLUMN;
        }
        // The blank is added after each item but the last, and the line break above relies on it
        // being there. The result therefore ends without a blank or a newline, and the caller has
        // to end the line.
        wrapped += item + (end < list.size() ? " " : "");
        column += item.size() + 1;
        start = end + 1;
    }
    return wrapped;
}

// Every method's parameters in --help, as their registry entries word them: an option that
// several methods take, once, by its first entry's words.
std::string parameterUsage()
{
    std::string usage;
    std::vector<std::string_view> written;
    for (const MethodEntry& entry : METHODS)
        for (const MethodParameter& parameter : entry.parameters) {
            if (std::find(written.begin(), written.end(), parameter.option) != written.end())
                continue;
            written.push_back(parameter.option);
            std::string line = std::string(OPTION_INDENT, ' ') + std::string(parameter.option) +
                               " " + std::string(parameter.placeholder);
            // Pads the option to the text column, or by a single blank when it already reaches
            // that far: 22 characters grow to 26, while 28 grow to 29. The text then starts a
            // little to the right instead of running into the placeholder.
            line.resize(std::max(TEXT_COLUMN, line.size() + 1), ' ');
            // A line break in a registry text is followed by the indentation added here, so the
            // registry's texts must not bring their own.
            for (const char c : parameter.usage)
                line += c == '\n' ? "\n" + std::string(TEXT_COLUMN, ' ') : std::string(1, c);
            usage += line + "\n";
        }
    return usage;
}

} // namespace

void writeUsage(std::FILE* out)
{
    // Written with fputs, not as a format, so the two percent signs before MatrixMarket come out
    // as they stand; a printf function would print one. The limits and defaults in these texts are
    // literals and do not follow MOST_SWEEPS, MOST_THREADS or MAX_DIGITS when those change.
    std::fputs("Usage: itersolve [OPTION]... [FILE]\n"
               "  or:  itersolve --help\n"
               "  or:  itersolve --version\n"
               "Solve the square linear system A x = b held in FILE by the Jacobi or the\n"
               "Gauss-Seidel method (or, by --method, successive over-relaxation, its symmetric\n"
               "form, weighted Jacobi, conjugate gradients, BiCGStab, Chebyshev's\n"
               "semi-iteration, or directly, by a sparse factorisation), asking for the method\n"
               "and the precision on standard input and writing every iterate and the result.\n"
               "Without FILE, its path is asked for.\n"
               "\n"
               "FILE holds one row of the system per line: the row's coefficients of A, then its\n"
               "value of b, and optionally one more column, the initial guess (otherwise zero);\n"
               "for example the lines \"4 1 1\" and \"1 3 2\". Or FILE is a Matrix Market\n"
               "matrix (its first line begins with %%MatrixMarket), of any size: coordinate or\n"
               "array, real or integer, general, symmetric or skew-symmetric. FILE - is standard\n"
               "input, and then --method and --precision (or --analyze alone) must be given.\n"
               "\n"
               "Options count in any position; the first other argument is FILE, and any\n"
               "further ones are ignored. An option's value may also follow an '=' sign. Each\n"
               "option may be given once; '--' ends the options, for a FILE that begins with\n"
               "dashes.\n"
               "      --method NAME       solve by the method NAME instead of asking for it:\n"
               "                          ",
               out);
    // The comma added to the list leads on to the "or auto" of the next line. It has no blank
    // after it, so it stays with the last name and does not start another item.
    std::fputs(wrappedAtTheTextColumn(methodOptionNames() + ",").c_str(), out);
    std::fputs("\n                          or auto: the one the analysis forecasts to cost least",
               out);
    std::fputs("\n", out);
    std::fputs(parameterUsage().c_str(), out);
    std::fputs("      --precondition P    the preconditioner of cg and bicgstab, with its\n"
               "                          parameters as above: ",
               out);
    // The list continues a line that already holds "parameters as above: ", 21 characters from the
    // text column, so wrapping starts at column 47. The text measured here must stay the same as
    // the one printed above, or the first line would be broken in the wrong place.
    std::fputs(wrappedAtTheTextColumn(preconditionerNames() + " (default none)",
                                      TEXT_COLUMN + std::strlen("parameters as above: "))
                   .c_str(),
               out);
    std::fputs("\n", out);
    std::fputs("      --over ITERATION    the iteration that chebyshev accelerates: jacobi (the\n"
               "                          default) or ssor, with its --omega (or auto: SOR's\n"
               "                          best factor); A symmetric with a diagonal of one sign\n",
               out);
    std::fputs("      --analyze           after showing the system, write its analysis: zeros\n"
               "                          on the diagonal, dominance, symmetry, and for each\n"
               "                          method the spectral radius, whether it converges and\n"
               "                          the sweeps forecast; then end, or with --method solve\n"
               "      --precision E       the precision E (a number of at least 0) instead of\n"
               "                          asking for it: stop once no value changes by more\n"
               "                          than E, or as --until says; direct needs none\n"
               "      --until TEST        the test that ends the run, held to the precision:\n"
               "                          change (the default: no value changes by more than\n"
               "                          E), residual (no |b - A x| above E) or error (the\n"
               "                          estimated error, once its rate has settled)\n"
               "      --rtol R, --atol A  stop once ||b - A x||_2 <= max(R ||b||_2, A), in place\n"
               "                          of --precision and --until (each at least 0, and 0\n"
               "                          when not given)\n"
               "      --dtol D            stop too, without a result, once ||b - A x||_2\n"
               "                          exceeds D (at least 1) times the initial guess's\n"
               "      --max-sweeps N      the sweep limit, 1 to 10000000 (default 100): without\n"
               "                          a result within N sweeps the run ends with status 100\n"
               "      --threads N         work with N threads in all, 1 to 256 (1: the program's\n"
               "                          own alone); the default is one for each processor the\n"
               "                          program may run on, at most 4; the digits are the same\n"
               "      --rhs VECTOR        b of a Matrix Market matrix, from the file VECTOR (a\n"
               "                          Matrix Market n x 1 matrix, or one number a line);\n"
               "                          without it b = A (1, ..., 1), whose solution is known\n"
               "      --guess VECTOR      the initial guess of a Matrix Market matrix, likewise\n"
               "                          (otherwise zero)\n"
               "      --max-memory SIZE   refuse a Matrix Market system, or the factors of\n"
               "                          direct, that would take more than SIZE bytes (K, M,\n"
               "                          G, T: powers of 1024; default 4G), before anything\n"
               "                          is allocated\n"
               "      --quiet             write only the result's line (the prompts still\n"
               "                          appear where an answer is asked for)\n"
               "      --progress          show how a long run goes (its sweep, change, rate and\n"
               "                          the sweeps left) on standard error even where it is\n"
               "                          no terminal; --no-progress: never (the default is\n"
               "                          to show it on a terminal, after a second)\n"
               "      --digits N          write every number with N significant digits, 1 to 17\n"
               "                          (default 7); 17 give back every double exactly\n"
               "      --plot PICTURE.svg  also draw the convergence as an SVG picture into\n"
               "                          PICTURE.svg, replaced as a whole, never the system\n"
               "                          file or an output\n"
               "      --report RUN.json   also write the run as data, every sweep's change,\n"
               "        or RUN.csv        residual, estimated error and iterate, in JSON or CSV,\n"
               "                          with the same care as the picture\n"
               "      --keep-iterates WHICH\n"
               "                          what the picture and the report keep of the iterates:\n"
               "                          all (the default), none (the report lists every\n"
               "                          sweep's figures and the result alone) or every=K\n"
               "                          (every K-th iterate and the last)\n"
               "      --output RESULT     also write the result with every digit into RESULT,\n"
               "                          a Matrix Market n x 1 array that --guess and --rhs\n"
               "                          read back, with the same care; no result: the old\n"
               "                          file stays\n"
               "      --engine NAME       where the iteration runs: default (this process), or\n"
               "                          petsc: on PETSc, its rows shared among the processes\n"
               "                          of mpiexec -n N (a Matrix Market FILE, --method and\n"
               "                          --precision or --rtol, --atol given; PETSc's own\n"
               "                          options may follow FILE)\n"
               "  -h, --help              display this help and exit\n"
               "  -V, --version           output version information and exit\n"
               "\n"
               "With FILE, --method and --precision, nothing is read from standard input:\n"
               "  itersolve --method=gauss-seidel --precision=1e-10 --digits=17 \\\n"
               "            --report=run.json system.txt > /dev/null\n"
               "\n"
               "Exit status:\n"
               "  0    the result was written, or the input ended at the first path prompt,\n"
               "       the method prompt or the precision prompt\n"
               "  100  the iteration found no result\n"
               "  1    no system was loaded (the user gave up), the output, the picture or the\n"
               "       report could not be written, standard input could not be read, or memory\n"
               "       ran out\n"
               "  2    a usage error: an option without its value, or a value it does not take\n"
               "\n"
               "Full documentation: man itersolve\n",
               out);
}

void writeVersion(std::FILE* out)
{
    // The version is joined to the neighbouring texts by the compiler, so ITERSOLVE_VERSION has to
    // be a string literal.
    std::fputs("itersolve " ITERSOLVE_VERSION "\n"
               "Copyright (c) 2026 The itersolve authors\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               out);
}

void writeUsageError(const CommandLine& commandLine, std::FILE* err)
{
    // The message goes through %s because it may quote the user's own text, where a percent sign
    // must not act as a conversion. It is stored without a final newline, which is added here.
    std::fprintf(err, "itersolve: %s\nTry 'itersolve --help' for more information.\n",
                 commandLine.usageError.c_str());
}

} // namespace itersolve
