// Small helpers shared by the evaluation and hashing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.hpp"
#include "board/board.hpp"
#include "board/fen.hpp"
#include "board/keys.hpp"
#include "board/movegen.hpp"
#include "eval/cache.hpp"
#include "eval/evaluate.hpp"
#include "eval/tables.hpp"
#include "search/engine.hpp"
#include "search/state.hpp"

namespace tess::evaltest {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A fresh engine, then the FEN position with Ply 1 as at a search root.
// Returns the FEN error ("" on success).
inline std::string SetUpPosition(const std::string& fen) {
    ResetEngineState();
    const std::string error = SetUpFromFen(Pos, fen);
    Stack.Ply = 1;
    return error;
}

// Evaluate without either cache.
inline int EvaluateUncached() { return Evaluate(Pos, Stack, Evals, 0, 0, 0, 0); }

// Evaluate with the live keys.
inline int EvaluateLive() {
    return Evaluate(Pos, Stack, Evals, KeyLow(Pos.HashKey), KeyHigh(Pos.HashKey),
                    KeyLow(Pos.PawnHashKey), KeyHigh(Pos.PawnHashKey));
}

// One "> command ARGS" block of the shared tool vectors with its output lines.
struct ToolCase {
    std::string command;
    std::string args;
    std::vector<std::string> output;
};

// Path of the tool vectors kept with the tests: exact outputs of an
// independent implementation of the same engine design.
inline std::string ToolCasesPath() {
    std::string here = __FILE__;  // <repo>/tests/unit/eval_fixture.hpp
    here = here.substr(0, here.find_last_of('/'));
    return here + "/../vectors/tool-cases.txt";
}

// The blocks of one command; empty when the vectors cannot be read.
inline std::vector<ToolCase> ReadToolCases(const std::string& command) {
    std::vector<ToolCase> cases;
    std::ifstream in(ToolCasesPath());
    std::string line;
    bool keep = false;
    while (std::getline(in, line)) {
        if (line.rfind("> ", 0) == 0) {
            std::istringstream words(line.substr(2));
            ToolCase c;
            words >> c.command;
            std::getline(words >> std::ws, c.args);
            keep = c.command == command;
            if (keep) cases.push_back(c);
        } else if (keep) {
            cases.back().output.push_back(line);
        }
    }
    return cases;
}

}  // namespace tess::evaltest
