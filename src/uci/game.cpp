// The game of the UCI front end.
#include "uci/game.hpp"

#include "engine/frontend.hpp"
#include "uci/info.hpp"
#include "uci/words.hpp"

namespace tess::uci {

namespace {

// Characters of a refused word shown back to the GUI.
constexpr std::size_t ShownWordChars = 16;

}  // namespace

void Game::Start() {
    chess.Reset(strong::Board());
    valid = true;
    why.clear();
}

void Game::Set(const std::string& line, bool tooLong, bool chess960) {
    const auto refuse = [this](const std::string& reason) {
        valid = false;
        why = reason;
        Send("info string " + reason);
    };
    if (tooLong) return refuse("position line too long: no position is set");
    const std::vector<std::string> words = Words(line);
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        fen = strong::StartFen;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        return refuse("position needs \"startpos\" or \"fen\"");
    }
    const std::string error = chess.SetUp(fen);
    if (!error.empty()) return refuse("bad fen \"" + fen + "\": " + error);
    valid = true;
    why.clear();
    if (i < words.size() && words[i] == "moves") {
        for (++i; i < words.size(); ++i) {
            const strong::Move m = ReadMoveWord(chess.Current(), words[i], chess960);
            if (!m) {
                Send("info string illegal move " + words[i].substr(0, ShownWordChars) +
                     ": the position stays before it");
                break;
            }
            chess.Play(m);
        }
    }
}

}  // namespace tess::uci
