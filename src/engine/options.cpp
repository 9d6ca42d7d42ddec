// The engine's table of options.
#include "engine/options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "book/location.hpp"
#include "engine/engine.hpp"
#include "engine/tuning.hpp"
#include "engine/level.hpp"

namespace tess {

namespace {

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lowered(a) == Lowered(b);
}

// A whole decimal number (an optional minus sign), clamped to the range of
// the type; false for anything else.
bool ReadWhole(const std::string& text, std::int64_t& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    const bool negative = *first == '-';
    const char* digits = negative ? first + 1 : first;
    if (digits == last) return false;
    for (const char* p = digits; p != last; ++p)
        if (*p < '0' || *p > '9') return false;
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (error == std::errc::result_out_of_range) {
        value = negative ? INT64_MIN : INT64_MAX;
        return true;
    }
    if (error != std::errc() || end != last) return false;
    value = v;
    return true;
}

std::string KindName(OptionKind kind) {
    switch (kind) {
    case OptionKind::Check: return "check";
    case OptionKind::Spin: return "spin";
    case OptionKind::Combo: return "combo";
    case OptionKind::String: return "string";
    case OptionKind::Button: return "button";
    }
    return "";
}

Option Check(const char* name, const char* xboardName, bool value) {
    Option o;
    o.name = name;
    o.xboardName = xboardName;
    o.kind = OptionKind::Check;
    o.defaultValue = value ? "true" : "false";
    return o;
}

Option Spin(const char* name, const char* xboardName, std::int64_t value, std::int64_t min,
            std::int64_t max) {
    Option o;
    o.name = name;
    o.xboardName = xboardName;
    o.kind = OptionKind::Spin;
    o.defaultValue = std::to_string(value);
    o.min = min;
    o.max = max;
    return o;
}

}  // namespace

std::int64_t Option::Number() const {
    std::int64_t v = 0;
    ReadWhole(value, v);
    return v;
}

Option& OptionTable::Add(Option option) {
    option.value = option.defaultValue;
    options_.push_back(std::move(option));
    return options_.back();
}

Option* OptionTable::Find(std::string_view name) {
    for (Option& o : options_)
        if (SameName(o.name, name)) return &o;
    return nullptr;
}

const Option* OptionTable::Find(std::string_view name) const {
    for (const Option& o : options_)
        if (SameName(o.name, name)) return &o;
    return nullptr;
}

Option* OptionTable::FindXboard(std::string_view name) {
    for (Option& o : options_)
        if (!o.xboardName.empty() && SameName(o.xboardName, name)) return &o;
    return nullptr;
}

OptionOutcome OptionTable::Set(Option& option, const std::string& text) {
    const auto refuse = [&option](const std::string& why) {
        return OptionOutcome{true, option.name + ": " + why};
    };
    std::string value;
    switch (option.kind) {
    case OptionKind::Check: {
        const std::string lowered = Lowered(text);
        if (lowered != "true" && lowered != "false")
            return refuse("\"" + text + "\" is not true or false");
        value = lowered;
        break;
    }
    case OptionKind::Spin: {
        std::int64_t v = 0;
        if (!ReadWhole(text, v)) return refuse("\"" + text + "\" is not a number");
        value = std::to_string(std::clamp(v, option.min, option.max));
        break;
    }
    case OptionKind::Combo: {
        const auto chosen =
            std::find_if(option.choices.begin(), option.choices.end(),
                         [&text](const std::string& c) { return SameName(c, text); });
        if (chosen == option.choices.end()) {
            std::string list;
            for (std::size_t i = 0; i < option.choices.size(); ++i)
                list += (i == 0 ? "" : i + 1 == option.choices.size() ? " or " : ", ") +
                        option.choices[i];
            return refuse("\"" + text + "\" is not " + list);
        }
        value = *chosen;
        break;
    }
    case OptionKind::String: value = text; break;
    case OptionKind::Button: break;
    }
    const std::string before = option.value;
    option.value = value;
    if (!option.apply) return {};
    OptionOutcome outcome = option.apply(option);
    if (outcome.refused) option.value = before;
    return outcome;
}

std::string UciOptionLine(const Option& o) {
    std::string line = "option name " + o.name + " type " + KindName(o.kind);
    if (o.kind == OptionKind::Button) return line;
    line += " default " + o.defaultValue;
    if (o.kind == OptionKind::Spin)
        line += " min " + std::to_string(o.min) + " max " + std::to_string(o.max);
    for (const std::string& choice : o.choices) line += " var " + choice;
    return line;
}

std::string XboardOptionText(const Option& o) {
    std::string text = o.xboardName + " -" + KindName(o.kind);
    switch (o.kind) {
    case OptionKind::Check: return text + (o.defaultValue == "true" ? " 1" : " 0");
    case OptionKind::Spin:
        return text + " " + o.defaultValue + " " + std::to_string(o.min) + " " +
               std::to_string(o.max);
    case OptionKind::Combo:
        for (std::size_t i = 0; i < o.choices.size(); ++i)
            text += (i == 0 ? " " : " /// ") + std::string(o.choices[i] == o.defaultValue ? "*" : "") +
                    o.choices[i];
        return text;
    case OptionKind::String:
        return (o.file ? o.xboardName + " -file" : text) + " " + o.defaultValue;
    case OptionKind::Button: return text;
    }
    return text;
}

void AddEngineOptions(OptionTable& table, Engine& engine) {
    table.Add(Check("Ponder", "", false));
    table.Add(Check("OwnBook", "Book", true));
    Option book;
    book.name = "BookFile";
    book.kind = OptionKind::String;
    book.defaultValue = LocateBookFiles().source;
    // Until a file is named, the console game's own book (found where it
    // looks for it) is read, not a file of the default's name.
    table.Add(book).value.clear();
    table.Add(Spin("Move Overhead", "", DefaultMoveOverhead, 0, MaxMoveOverhead));

    Option& hash = table.Add(
        Spin("Hash", "", DefaultHashMegabytes, MinHashMegabytes, MaxHashMegabytes));
    hash.apply = [&engine](Option& o) -> OptionOutcome {
        if (engine.SetHashMegabytes(o.Number())) return {};
        return {true, "Hash " + o.value + " MiB cannot be had; the table keeps its " +
                          std::to_string(engine.HashMegabytes()) + " MiB"};
    };
    Option clear;
    clear.name = "Clear Hash";
    clear.kind = OptionKind::Button;
    clear.apply = [&engine](Option&) {
        engine.ClearHash();
        return OptionOutcome{};
    };
    table.Add(clear);
    Option& threads = table.Add(Spin("Threads", "", 1, MinSearchThreads, MaxSearchThreads));
    threads.apply = [&engine](Option& o) -> OptionOutcome {
        const int asked = static_cast<int>(o.Number());
        const int made = engine.SetThreads(asked);
        if (made == asked) return {};
        o.value = std::to_string(made);
        return {false, "Threads " + std::to_string(asked) + " cannot be had; the search runs on " +
                           std::to_string(made)};
    };
    Option& lines = table.Add(Spin("MultiPV", "", 1, MinSearchLines, MaxSearchLines));
    lines.apply = [&engine](Option& o) {
        engine.SetLines(static_cast<int>(o.Number()));
        return OptionOutcome{};
    };
    table.Add(Check("UCI_Chess960", "", false));
    table.Add(Check("UCI_LimitStrength", "Limit strength", false));
    table.Add(Spin("UCI_Elo", "Elo", TopLevelElo, MinLevelElo, TopLevelElo));
    table.Add(Check("UCI_ShowWDL", "", false));

    Option search;
    search.name = "Search";
    search.xboardName = "Search";
    search.kind = OptionKind::Combo;
    search.defaultValue = "Strong";
    search.choices = {"Classic", "Strong"};
    search.apply = [&engine](Option& o) {
        engine.SetAlgorithm(o.value == "Strong" ? SearchAlgorithmKind::Strong
                                                : SearchAlgorithmKind::Classic);
        return OptionOutcome{};
    };
    table.Add(search);

    Option network;
    network.name = "EvalFile";
    network.xboardName = "EvalFile";
    network.kind = OptionKind::String;
    network.file = true;
    network.defaultValue = Engine::BuiltInNetworkName;
    network.apply = [&engine](Option& o) -> OptionOutcome {
        const std::string problem = engine.LoadNetwork(o.value == "<empty>" ? "" : o.value);
        if (!problem.empty()) return {true, "EvalFile " + o.value + ": " + problem};
        o.value = engine.NetworkName();
        return {};
    };
    table.Add(network);
    Option evaluation;
    evaluation.name = "Evaluation";
    evaluation.xboardName = "Evaluation";
    evaluation.kind = OptionKind::Combo;
    evaluation.defaultValue = DefaultEvaluation == EvaluationKind::Network ? "Network" : "Hand";
    evaluation.choices = {"Network", "Hand"};
    evaluation.apply = [&engine](Option& o) {
        engine.SetEvaluation(o.value == "Network" ? EvaluationKind::Network : EvaluationKind::Hand);
        return OptionOutcome{};
    };
    table.Add(evaluation);

    // The tuning build's parameters of the strong search, for SPSA.
    if constexpr (TuningBuild) {
        for (const TuningParameter& p : TuningParameters()) {
            Option& tuned = table.Add(Spin(p.name, "", p.defaultValue, p.min, p.max));
            tuned.apply = [](Option& o) {
                SetTuningParameter(o.name, static_cast<int>(o.Number()));
                return OptionOutcome{};
            };
        }
    }
}

void ApplyStrength(const OptionTable& table, Engine& engine) {
    engine.SetLevel(table.Checked("UCI_LimitStrength")
                        ? LevelOfRating(static_cast<int>(table.Number("UCI_Elo")))
                        : PlayingLevel{});
}

}  // namespace tess
