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
#include "uci/state.hpp"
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

}  // namespace

// The book file the options name ("" for the console game's own).
std::string NamedBook(const OptionTable& options) {
    const std::string& value = options.Text("BookFile");
    return value == "<empty>" ? "" : value;
}

BookFiles BookFilesFor(const OptionTable& options) {
    const std::string source = NamedBook(options);
    if (source.empty() || source.size() >= static_cast<std::size_t>(BookPathRoom))
        return LocateBookFiles();
    const std::string stem = CompiledStemFor(source);
    BookFiles files;
    files.source = source;
    files.white = stem + ".w";
    files.black = stem + ".b";
    return files;
}

BookFiles CompileBooks(const OptionTable& options, bool afresh) {
    BookFiles files = BookFilesFor(options);
    for (int color : {1, 2}) {
        if (afresh && !NamedBook(options).empty()) std::remove(files.Compiled(color).c_str());
        CompileBook(files, color);
    }
    return files;
}

void SendIdentity(const OptionTable& options) {
    Send(std::string("id name ") + EngineName + " " + EngineVersion);
    Send(std::string("id author ") + EngineAuthor);
    for (const Option& o : options.All()) Send(UciOptionLine(o));
    Send("uciok");
}

void SetOption(Session& s, const std::string& line) {
    // setoption name NAME (words) [value VALUE (the rest of the line)]
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") {
        Send("info string setoption needs \"name\"");
        return;
    }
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
    Option* option = s.options.Find(name);
    if (option == nullptr) {
        Send("info string unknown option \"" + name + "\"");
        return;
    }
    const OptionOutcome outcome = s.options.Set(*option, value);
    if (!outcome.message.empty()) Send("info string " + outcome.message);
}

}  // namespace tess::uci
