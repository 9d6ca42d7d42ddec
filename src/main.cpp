// Tessaline: a chess engine for the text console, a UCI engine and an
// xboard (CECP version 2) engine.
//
// Commands may also be given as the program's arguments, one an argument,
// as a testing framework passes them: "bench" (the strong search's bench),
// "genfens N seed S book None|FILE [extra]" (openings for its data
// generation), "spsa" (the tuning build's parameters in its SPSA input
// form), "setoption name NAME value VALUE" (a tuning build's parameter) and
// "quit". They run in order, and the program then ends.
//
// The first line of input chooses the front end: "uci" hands the process to
// the UCI front end; any other line is the console game's first line, and
// its start-up runs as it always has, until a "protover" line asks for
// version 2 or later: the xboard front end then takes the process over.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/bytereader.hpp"
#include "driver/game.hpp"
#include "engine/bench.hpp"
#include "engine/engine.hpp"
#include "engine/tuning.hpp"
#include "training/genfens.hpp"
#include "uci/session.hpp"
#include "xboard/session.hpp"

namespace {

// True when the first line held in the reader is "uci" (a "\r" before its
// line feed, or the end of input after it, allowed); the line is then taken.
bool TakeUciLine(tess::ByteReader& in) {
    const int buffered = in.FillLine();
    const char* bytes = in.Data();
    const void* feed = std::memchr(bytes, '\n', buffered);
    const int length = feed ? static_cast<int>(static_cast<const char*>(feed) - bytes) : buffered;
    int text = length;
    if (text > 0 && bytes[text - 1] == '\r') --text;
    if (text != 3 || std::memcmp(bytes, "uci", 3) != 0) return false;
    in.Consume(feed ? length + 1 : length);
    return true;
}

// "tessaline bench": the strong search's bench, ending with the line a
// testing framework reads ("N nodes M nps").
int Bench() {
    tess::Engine engine;
    engine.SetAlgorithm(tess::SearchAlgorithmKind::Strong);
    const tess::BenchTotals totals = tess::RunBench(engine, tess::StrongBenchDepth);
    if (totals.badPosition != nullptr) return 1;
    std::printf("%lld nodes %lld nps\n", static_cast<long long>(totals.nodes),
                static_cast<long long>(totals.Nps()));
    return 0;
}

// Exit status of a command line that cannot be carried out.
constexpr int CommandFailed = 1;

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Whether an argument is one of the commands above (its first word).
bool IsArgumentCommand(const char* argument) {
    const std::vector<std::string> words = Words(argument);
    if (words.empty()) return false;
    for (const char* command : {"bench", "genfens", "spsa", "setoption", "quit"})
        if (words[0] == command) return true;
    return false;
}

int Genfens(const std::string& command) {
    tess::training::GenfensRequest request;
    std::string problem = tess::training::ParseGenfens(command, request);
    if (problem.empty())
        problem = tess::training::Genfens(request, [](const std::string& fen) {
            std::printf("info string genfens %s\n", fen.c_str());
            std::fflush(stdout);
        });
    if (problem.empty()) return 0;
    std::fprintf(stderr, "error: %s\n", problem.c_str());
    return CommandFailed;
}

// "setoption name NAME value VALUE" given as an argument.
int SetOptionArgument(const std::string& command) {
    const std::vector<std::string> words = Words(command);
    std::string name, value;
    std::size_t i = 1;
    if (i < words.size() && words[i] == "name") ++i;
    for (; i < words.size() && words[i] != "value"; ++i)
        name += (name.empty() ? "" : " ") + words[i];
    if (i + 1 < words.size()) value = words[i + 1];
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' ||
        !tess::SetTuningParameter(name, static_cast<int>(number))) {
        std::fprintf(stderr, "error: no option %s to set to \"%s\"%s\n", name.c_str(),
                     value.c_str(),
                     tess::TuningBuild ? "" : " (the tuning build's parameters need make TUNE=1)");
        return CommandFailed;
    }
    return 0;
}

int Spsa() {
    if (!tess::TuningBuild) {
        std::fprintf(stderr, "error: spsa: this is not the tuning build (make TUNE=1)\n");
        return CommandFailed;
    }
    std::fputs(tess::SpsaInput().c_str(), stdout);
    return 0;
}

int RunArgumentCommands(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const std::string first = Words(command).empty() ? "" : Words(command)[0];
        int status = 0;
        if (first == "quit") break;
        if (first == "bench")
            status = Bench();
        else if (first == "genfens")
            status = Genfens(command);
        else if (first == "spsa")
            status = Spsa();
        else if (first == "setoption")
            status = SetOptionArgument(command);
        else {
            std::fprintf(stderr, "error: unknown command \"%s\"\n", command.c_str());
            status = CommandFailed;
        }
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line comes first: an argument beginning with "-" ends the
    // program before anything is read.
    if (argc > 1 && argv[1][0] == '-') return 0;
    if (argc > 1 && IsArgumentCommand(argv[1])) return RunArgumentCommands(argc, argv);
    // A front end that drives the engine through a pipe may interrupt it
    // before every move; the engine learns of the move by polling its input,
    // so the interrupt is ignored. At a terminal Ctrl-C keeps its effect.
    if (!isatty(STDIN_FILENO)) std::signal(SIGINT, SIG_IGN);

    // The first line stays in the reader unless it is "uci"; the UCI front
    // end then goes on reading from the same bytes.
    auto in = std::make_unique<tess::ByteReader>(0);
    if (TakeUciLine(*in)) return tess::uci::RunUci(*in);
    auto game = std::make_unique<tess::ConsoleGame>(in.get());
    game->SetProtocolHandoff(&tess::xboard::RunXboard);
    return game->Run(argc, argv);
}
