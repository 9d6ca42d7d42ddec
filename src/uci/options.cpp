// The UCI options and the book files they choose.
#include "uci/options.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "board/version.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "engine/engine.hpp"
#include "uci/info.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

constexpr const char* EngineAuthor = "the Tessaline developers";

// Compiled books of a book file the GUI names go to the working directory
// under a name made from the file's name, never beside the file itself: a
// GUI's option must not choose where the engine writes. They are made afresh
// whenever the option is set, so a changed book is never read stale.
std::string CompiledStemFor(const std::string& source) {
    const unsigned long long hash = Fnv1a(source.data(), source.size());
    char stem[32];
    std::snprintf(stem, sizeof stem, "book-%016llx", hash);
    return stem;
}

// The book the console game would use, as the BookFile option's default.
std::string DefaultBookText() { return LocateBookFiles().source; }

}  // namespace

BookFiles BookFilesFor(const Options& options) {
    const std::string& source = options.bookFile;
    if (source.empty() || source.size() >= static_cast<std::size_t>(BookPathRoom))
        return LocateBookFiles();
    const std::string stem = CompiledStemFor(source);
    BookFiles files;
    files.source = source;
    files.white = stem + ".w";
    files.black = stem + ".b";
    return files;
}

BookFiles CompileBooks(const Options& options, bool afresh) {
    BookFiles files = BookFilesFor(options);
    for (int color : {1, 2}) {
        if (afresh && !options.bookFile.empty()) std::remove(files.Compiled(color).c_str());
        CompileBook(files, color);
    }
    return files;
}

void SendIdentity() {
    Send(std::string("id name ") + EngineName + " " + EngineVersion);
    Send(std::string("id author ") + EngineAuthor);
    Send("option name Ponder type check default false");
    Send("option name OwnBook type check default true");
    Send(std::string("option name BookFile type string default ") + DefaultBookText());
    Send("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverhead) +
         " min 0 max " + std::to_string(MaxMoveOverhead));
    Send("option name Hash type spin default " + std::to_string(DefaultHashMegabytes) + " min " +
         std::to_string(MinHashMegabytes) + " max " + std::to_string(MaxHashMegabytes));
    Send("option name Clear Hash type button");
    Send("option name Threads type spin default 1 min " + std::to_string(MinSearchThreads) + " max " +
         std::to_string(MaxSearchThreads));
    Send("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxSearchLines));
    Send("option name UCI_LimitStrength type check default false");
    Send("option name UCI_Elo type spin default " + std::to_string(MaxLevelElo) + " min " +
         std::to_string(MinLevelElo) + " max " + std::to_string(MaxLevelElo));
    Send("option name Search type combo default Classic var Classic var Strong");
    Send(std::string("option name EvalFile type string default ") + Engine::BuiltInNetworkName);
    Send(std::string("option name Evaluation type combo default ") +
         (DefaultEvaluation == EvaluationKind::Network ? "Network" : "Hand") +
         " var Network var Hand");
    Send("uciok");
}

OptionChange SetOption(Options& options, const std::string& line) {
    // setoption name NAME (words) [value VALUE (the rest of the line)]
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") return OptionChange::None;
    std::string name;
    for (++i; i < words.size() && words[i] != "value"; ++i)
        name += (name.empty() ? "" : " ") + words[i];
    std::string value;
    if (i < words.size()) {
        // The value keeps its inner blanks (a file name may have them).
        std::size_t at = line.find(" value");
        if (at == std::string::npos) at = line.find("\tvalue");
        if (at != std::string::npos) {
            value = line.substr(at + 6);
            const std::size_t first = value.find_first_not_of(" \t");
            const std::size_t last = value.find_last_not_of(" \t");
            value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        }
    }
    const std::string shown = name;
    name = Lower(name);
    // A spin's value, clamped to its range; false (and a line saying so)
    // when it is not a number.
    const auto spin = [&](std::int64_t low, std::int64_t high, std::int64_t& into) {
        std::int64_t v = 0;
        if (!ReadNumber(value, v)) {
            Send("info string " + shown + ": \"" + value + "\" is not a number");
            return false;
        }
        into = std::clamp<std::int64_t>(v, low, high);
        return true;
    };
    if (name == "ponder") {
        options.ponder = Lower(value) == "true";
    } else if (name == "ownbook") {
        options.ownBook = Lower(value) == "true";
    } else if (name == "bookfile") {
        options.bookFile = value == "<empty>" ? "" : value;
        return OptionChange::BookFile;
    } else if (name == "move overhead") {
        spin(0, MaxMoveOverhead, options.moveOverhead);
    } else if (name == "hash") {
        if (spin(MinHashMegabytes, MaxHashMegabytes, options.hashMegabytes))
            return OptionChange::Hash;
    } else if (name == "multipv") {
        spin(MinSearchLines, MaxSearchLines, options.multiPV);
    } else if (name == "uci_limitstrength") {
        options.limitStrength = Lower(value) == "true";
    } else if (name == "uci_elo") {
        spin(MinLevelElo, MaxLevelElo, options.elo);
    } else if (name == "clear hash") {
        return OptionChange::ClearHash;
    } else if (name == "search") {
        const std::string kind = Lower(value);
        if (kind != "classic" && kind != "strong") {
            Send("info string Search: \"" + value + "\" is not Classic or Strong");
            return OptionChange::None;
        }
        options.search = kind == "strong" ? SearchAlgorithmKind::Strong : SearchAlgorithmKind::Classic;
        return OptionChange::Search;
    } else if (name == "evalfile") {
        options.evalFile = value == "<empty>" ? "" : value;
        return OptionChange::EvalFile;
    } else if (name == "evaluation") {
        const std::string kind = Lower(value);
        if (kind != "network" && kind != "hand") {
            Send("info string Evaluation: \"" + value + "\" is not Network or Hand");
            return OptionChange::None;
        }
        options.evaluation = kind == "network" ? EvaluationKind::Network : EvaluationKind::Hand;
        return OptionChange::Evaluation;
    } else if (name == "threads") {
        if (spin(MinSearchThreads, MaxSearchThreads, options.threads)) return OptionChange::Threads;
    }
    return OptionChange::None;
}

}  // namespace tess::uci
