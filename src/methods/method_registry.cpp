/*
 * Turns a menu digit or an option's name into a method, and a method into the object that runs or
 * preconditions it, all through the one table METHODS. Compile-time checks keep the table in an
 * order that lets a method's number serve as its index, so the lookups by number need no search;
 * those by name scan the table and give nullopt where nothing matches. The makers then call the
 * functions held in the chosen entry, taking a dedicated one where it is set and the splitting
 * otherwise.
 */
#include "methods/method_registry.h"

#include "methods/preconditioner.h"
#include "methods/splitting.h"
#include "methods/stationary_method.h"

namespace itersolve {

namespace {

// Fails if an entry with a menu label follows one without: false < true is the only way the
// comparison of the two empty() results holds. The labelled entries are thus an unbroken run from
// place 0.
constexpr bool listedInOrder()
{
    for (std::size_t i = 0; i < METHODS.size(); ++i)
        if (static_cast<std::size_t>(METHODS[i].method) != i ||
            (i > 0 && METHODS[i].menuLabel.empty() < METHODS[i - 1].menuLabel.empty()))
            return false;
    return true;
}
static_assert(listedInOrder(), "a method's place in METHODS is its number, the menu's first");

// Counting stops at the first empty label, which gives the whole menu only because listedInOrder
// forbids a labelled entry after it.
constexpr std::size_t MENU_SIZE = [] {
    std::size_t size = 0;
    while (size < METHODS.size() && !METHODS[size].menuLabel.empty())
        ++size;
    return size;
}();
static_assert(MENU_SIZE <= 10, "the menu takes one digit");

// The method with the trait that --option names `name`.
std::optional<Method> methodWith(bool MethodTraits::*trait, std::string_view name)
{
    for (const MethodEntry& entry : METHODS)
        if (entry.traits.*trait && name == entry.option)
            return entry.method;
    return std::nullopt;
}

// `names`, then those of the methods with the trait, each after a comma.
std::string namesWith(bool MethodTraits::*trait, std::string names)
{
    for (const MethodEntry& entry : METHODS)
        if (entry.traits.*trait)
            names += (names.empty() ? "" : ", ") + std::string(entry.option);
    return names;
}

} // namespace

// A method's place in METHODS is its number (listedInOrder).
const MethodEntry& namesOf(Method method) { return METHODS[static_cast<std::size_t>(method)]; }

std::optional<Method> methodOfMenuDigit(int digit)
{
    if (digit < 0 || static_cast<std::size_t>(digit) >= MENU_SIZE)
        return std::nullopt;
    return METHODS[static_cast<std::size_t>(digit)].method;
}

// Numbers are compared as text, so "2" can match place 2 but "02" cannot, and a method outside the
// menu answers to its name alone.
std::optional<Method> methodOfOption(std::string_view name)
{
    for (std::size_t i = 0; i < METHODS.size(); ++i)
        if (name == METHODS[i].option || (i < MENU_SIZE && name == std::to_string(i)))
            return METHODS[i].method;
    return std::nullopt;
}

std::string methodMenu()
{
    std::string menu;
    for (std::size_t i = 0; i < MENU_SIZE; ++i) {
        menu += "\t" + std::to_string(i) + ": " + std::string(METHODS[i].menuLabel);
        menu += METHODS[i].method == DEFAULT_METHOD ? " (default)\n" : "\n";
    }
    return menu;
}

std::string menuNumbers()
{
    std::string numbers;
    for (std::size_t i = 0; i < MENU_SIZE; ++i)
        numbers += (i == 0 ? "" : ", ") + std::to_string(i);
    return numbers;
}

std::string methodOptionNames()
{
    std::string names;
    for (std::size_t i = 0; i < METHODS.size(); ++i) {
        names += (i == 0 ? "" : ", ") + std::string(METHODS[i].option);
        if (i < MENU_SIZE)
            names += " (" + std::to_string(i) + ")";
    }
    return names;
}

std::optional<Method> preconditionerOfOption(std::string_view name)
{
    if (const std::optional<Method> splitting = methodWith(&MethodTraits::symmetricSplitting, name))
        return splitting;
    return methodWith(&MethodTraits::symmetricPreconditioner, name);
}

// The inner call runs first, so the list reads "none", then the splittings, then the other
// preconditioners.
std::string preconditionerNames()
{
    return namesWith(&MethodTraits::symmetricPreconditioner,
                     namesWith(&MethodTraits::symmetricSplitting, "none"));
}

std::optional<Method> acceleratedOfOption(std::string_view name)
{
    return methodWith(&MethodTraits::realSpectrumBounded, name);
}

std::string acceleratedNames() { return namesWith(&MethodTraits::realSpectrumBounded, ""); }

// An entry with neither make nor splitting must not get here, since the fallback calls splitting
// unchecked; builtIn tells the two cases apart.
std::unique_ptr<IterativeMethod> makeMethod(const Iteration& iteration, const SystemOperator& A,
                                            const Vector& b)
{
    const MethodEntry& entry = namesOf(iteration.method);
    if (entry.make != nullptr)
        return entry.make(iteration, A, b);
    return std::make_unique<StationaryMethod>(entry.splitting(iteration), A, b);
}

// Null means that no preconditioner was asked for.
std::unique_ptr<Preconditioner> preconditionerOf(const Iteration& iteration,
                                                 const SystemOperator& A, int n)
{
    if (!iteration.preconditioner)
        return nullptr;
    // The entry's functions are handed a copy that names the preconditioner as its method, with
    // the other settings kept; the caller's iteration still names the outer method.
    Iteration own = iteration;
    own.method = *iteration.preconditioner;
    const MethodEntry& entry = namesOf(own.method);
    if (entry.precondition != nullptr)
        return entry.precondition(own, A, n);
    return splittingPreconditioner(entry.splitting(own), A);
}

bool builtIn(const MethodEntry& entry)
{
    return entry.splitting != nullptr || entry.make != nullptr;
}

// Only for a method whose entry has a splitting: the pointer is called without a check, and
// builtIn is not enough, being true for make alone.
std::unique_ptr<Splitting> splittingOf(const Iteration& iteration)
{
    return namesOf(iteration.method).splitting(iteration);
}

} // namespace itersolve
