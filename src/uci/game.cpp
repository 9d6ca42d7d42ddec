// The game of the UCI front end.
#include "uci/game.hpp"

#include "board/fen.hpp"
#include "board/gamemove.hpp"
#include "uci/info.hpp"
#include "uci/words.hpp"

namespace tess::uci {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// Positions kept: the current one, the one before it, and two for each of
// the RepetitionWindow earlier positions with the same side to move.
constexpr std::size_t PositionsKept = 2 * RepetitionWindow + 2;

}  // namespace

void Game::Start() {
    SetUpGameFromFen(current, StartFen);
    positions.clear();
    Remember();
}

void Game::Remember() {
    positions.push_back(current);
    if (positions.size() > PositionsKept) positions.erase(positions.begin());
}

void Game::Set(const std::string& line) {
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        fen = StartFen;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        Send("info string position needs \"startpos\" or \"fen\"");
        return;
    }
    Position p;
    const std::string error = SetUpGameFromFen(p, fen);
    if (!error.empty()) {
        Send("info string bad fen \"" + fen + "\": " + error);
        return;
    }
    current = p;
    positions.clear();
    Remember();
    if (i < words.size() && words[i] == "moves") {
        for (++i; i < words.size(); ++i) {
            if (!PlayMoveText(current, words[i])) {
                Send("info string illegal move " + words[i].substr(0, 16) +
                     ": the position stays before it");
                break;
            }
            Remember();
        }
    }
}

}  // namespace tess::uci
