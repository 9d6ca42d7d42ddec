// The engine's options, in one table that every protocol shows in its own
// form: UCI prints each as "option name ...", xboard offers those it names
// as "feature option=...", the console maps its start-up words onto them.
// An entry holds its name, type, default, range or choices, its value, and
// what a change does; adding an option is adding one entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class Engine;

enum class OptionKind { Check, Spin, Combo, String, Button };

struct Option;

// What setting an option came to: refused (the value stays as it was) or
// taken, and a line to tell the user ("" for none).
struct OptionOutcome {
    bool refused = false;
    std::string message;
};

struct Option {
    // The name UCI shows, and the one xboard's "option" command uses (""
    // when xboard is not offered it).
    std::string name;
    std::string xboardName;
    OptionKind kind = OptionKind::Check;
    // The default and the value, as text: "true" / "false", a whole number,
    // one of the choices, any text; a button has none.
    std::string defaultValue;
    std::string value;
    // A spin's range.
    std::int64_t min = 0;
    std::int64_t max = 0;
    // A combo's choices.
    std::vector<std::string> choices;
    // A string that names a file (xboard offers a file chooser for it).
    bool file = false;
    // What a change does, once the value is checked and set (empty: the
    // value is only read where it is used). A refusal restores the old value.
    std::function<OptionOutcome(Option&)> apply;

    bool Checked() const { return value == "true"; }
    std::int64_t Number() const;
};

class OptionTable {
  public:
    // Adds an entry (its value is its default) and returns it.
    Option& Add(Option option);
    // The entry of that UCI name / xboard name (case does not matter), or
    // nullptr.
    Option* Find(std::string_view name);
    const Option* Find(std::string_view name) const;
    Option* FindXboard(std::string_view name);

    // Sets option to text: a check takes "true" or "false" (any case), a
    // spin a whole number (clamped to its range), a combo one of its choices
    // (any case), a string any text, a button nothing. Then its change is
    // applied. A value of the wrong form is refused with the reason, and
    // nothing changes.
    OptionOutcome Set(Option& option, const std::string& text);

    // The value of the option of that name (which must exist).
    bool Checked(std::string_view name) const { return Find(name)->Checked(); }
    std::int64_t Number(std::string_view name) const { return Find(name)->Number(); }
    const std::string& Text(std::string_view name) const { return Find(name)->value; }

    const std::vector<Option>& All() const { return options_; }

  private:
    std::vector<Option> options_;
};

// The entry as UCI announces it: "option name Hash type spin default 8 min
// 1 max 65536".
std::string UciOptionLine(const Option& option);
// The entry as xboard's feature command offers it: "Hash -spin 8 1 65536"
// (the text between the quotes of feature option="...").
std::string XboardOptionText(const Option& option);

// The engine's own options, each change applied to engine at once (a
// change of search waits for the running search to end): Ponder, OwnBook,
// BookFile, Move Overhead, Hash, Clear Hash, Threads, MultiPV,
// UCI_Chess960, UCI_LimitStrength, UCI_Elo, Search, EvalFile, Evaluation,
// and a tuning build's parameters. What only a front end can do (compiling a book) it adds to
// the entry's change itself.
void AddEngineOptions(OptionTable& table, Engine& engine);

// The strength the table's UCI_LimitStrength and UCI_Elo ask for, given to
// engine.
void ApplyStrength(const OptionTable& table, Engine& engine);

// Milliseconds kept back on every move for the GUI's lag.
constexpr std::int64_t DefaultMoveOverhead = 30;
constexpr std::int64_t MaxMoveOverhead = 5000;

}  // namespace tess
