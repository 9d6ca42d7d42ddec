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

namespace tess::evaltest {

inline constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// An evaluation test: a position, a move stack and an evaluation state of
// its own.
class EvalTest : public ::testing::Test {
  protected:
    // A fresh position, move stack and evaluation state, then the FEN
    // position with Ply 1 as at a search root. Returns the FEN error ("" on
    // success).
    std::string SetUpPosition(const std::string& fen) {
        pos = Position{};
        ResetMoveStack(stack);
        evals.PieceValue = StartPieceValue;
        evals.EndgameFlag = 0;
        evals.EvalCache.Clear();
        evals.PawnCache.Clear();
        const std::string error = SetUpFromFen(pos, fen);
        stack.Ply = 1;
        return error;
    }
    // Evaluate without either cache.
    int EvaluateUncached() { return Evaluate(pos, stack, evals, 0, 0, 0, 0); }
    // Evaluate with the live keys.
    int EvaluateLive() {
        return Evaluate(pos, stack, evals, KeyLow(pos.HashKey), KeyHigh(pos.HashKey),
                        KeyLow(pos.PawnHashKey), KeyHigh(pos.PawnHashKey));
    }

    Position pos;
    MoveStack stack;
    EvalState evals;
};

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
