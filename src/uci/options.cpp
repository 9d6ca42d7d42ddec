// The UCI options and the book files they choose.
#include "uci/options.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "board/version.hpp"
#include "book/compiler.hpp"
#include "book/location.hpp"
#include "engine/engine.hpp"
#include "engine/tuning.hpp"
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
    Send("option name UCI_Chess960 type check default false");
    Send("option name UCI_LimitStrength type check default false");
    Send("option name UCI_Elo type spin default " + std::to_string(MaxLevelElo) + " min " +
         std::to_string(MinLevelElo) + " max " + std::to_string(MaxLevelElo));
    Send("option name UCI_ShowWDL type check default false");
    Send("option name Search type combo default Strong var Classic var Strong");
    // The tuning build's parameters of the strong search, for SPSA.
    if constexpr (TuningBuild)
        for (const TuningParameter& p : TuningParameters())
            Send(std::string("option name ") + p.name + " type spin default " +
                 std::to_string(p.defaultValue) + " min " + std::to_string(p.min) + " max " +
                 std::to_string(p.max));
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
    } else if (name == "uci_chess960") {
        options.chess960 = Lower(value) == "true";
    } else if (name == "uci_limitstrength") {
        options.limitStrength = Lower(value) == "true";
    } else if (name == "uci_showwdl") {
        options.showWdl = Lower(value) == "true";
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
    } else if (name == "threads") {
        if (spin(MinSearchThreads, MaxSearchThreads, options.threads)) return OptionChange::Threads;
    } else if (TuningBuild) {
        std::int64_t v = 0;
        if (spin(INT_MIN, INT_MAX, v)) SetTuningParameter(name, static_cast<int>(v));
    }
    return OptionChange::None;
}

}  // namespace tess::uci
