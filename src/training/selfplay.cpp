// Self-play games for training data.
#include "training/selfplay.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "strong/movegen.hpp"

namespace tess::strong {

namespace {

// Draws of an opening that leave no legal move (or a finished game) before
// the opening is taken without its random moves.
constexpr int OpeningAttempts = 16;

// Stops the search at the node limits: between iterations at the soft one,
// inside an iteration at the hard one.
class NodeLimitHooks : public SearchHooks {
  public:
    NodeLimitHooks(const Searcher& searcher, std::int64_t nodes)
        : searcher_(searcher), soft_(nodes), hard_(nodes * HardNodeFactor) {}
    bool Poll() override { return searcher_.Nodes() >= hard_; }
    IterationVerdict Iteration(const IterationInfo&) override {
        return searcher_.Nodes() >= soft_ ? IterationVerdict::EndReported
                                          : IterationVerdict::Continue;
    }

  private:
    const Searcher& searcher_;
    std::int64_t soft_;
    std::int64_t hard_;
};

// The king's move a castling token stands for, as move text, or "".
std::string CastlingText(const std::string& token, Color side) {
    std::string letters;
    for (char c : token) {
        if (c != '-') letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const char* rank = side == White ? "1" : "8";
    if (letters == "OO") return std::string("e") + rank + "g" + rank;
    if (letters == "OOO") return std::string("e") + rank + "c" + rank;
    return "";
}

bool HasLegalMove(const Board& board) {
    MoveList moves;
    GenerateMoves(board, moves);
    return !moves.empty();
}

// The position after the opening's moves, with the keys of those before it;
// false when the opening leaves no legal move.
bool PlayOpening(const std::vector<Move>& moves, Board& board, std::vector<Key>& keys) {
    for (Move m : moves) {
        Undo undo;
        keys.push_back(board.HashKey());
        board.MakeMove(m, undo);
    }
    return HasLegalMove(board) && !board.FiftyMoveRuleReached() && !board.InsufficientMaterial();
}

// Draws the opening of a game.
std::vector<Move> DrawOpening(const std::vector<std::vector<Move>>& bookGames, int randomPlies,
                              SplitMix& random) {
    std::vector<Move> opening;
    if (!bookGames.empty()) {
        const auto& game = bookGames[random.Below(bookGames.size())];
        opening.assign(game.begin(),
                       game.begin() + static_cast<long>(random.Below(game.size() + 1)));
    }
    Board board;
    for (Move m : opening) {
        Undo undo;
        board.MakeMove(m, undo);
    }
    for (int ply = 0; ply < randomPlies; ++ply) {
        MoveList moves;
        GenerateMoves(board, moves);
        if (moves.empty()) break;
        const Move m =
            moves[static_cast<int>(random.Below(static_cast<std::uint64_t>(moves.size())))];
        Undo undo;
        board.MakeMove(m, undo);
        opening.push_back(m);
    }
    return opening;
}

}  // namespace

NodeSearchResult SearchToNodes(Searcher& searcher, const Board& board,
                               const std::vector<Key>& earlier, std::int64_t nodes) {
    SearchLimits limits;
    limits.earlier = earlier;
    NodeLimitHooks hooks(searcher, nodes);
    const SearchOutcome outcome = searcher.Run(board, limits, hooks);
    const ScoredLine& line = outcome.cutDepth > 0     ? outcome.cutLine
                             : !outcome.lines.empty() ? outcome.lines.front()
                                                      : ScoredLine{};
    return {outcome.best, line.score};
}

std::uint64_t SplitMix::Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t GameSeed(std::uint64_t seed, std::uint64_t index) {
    SplitMix mix(seed ^ (index * 0xd1b54a32d192ed03ull));
    return mix.Next();
}

std::vector<std::vector<Move>> ReadBookGames(std::string_view text) {
    std::vector<std::vector<Move>> games;
    std::vector<Move> game;
    Board board;
    bool lineBroken = false;  // a move of this game could not be read
    auto finish = [&] {
        if (!game.empty()) games.push_back(game);
        game.clear();
        board = Board();
        lineBroken = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) continue;
        if (line[first] == '!') {
            finish();
            continue;
        }
        std::size_t pos = first;
        while (!lineBroken && pos < line.size()) {
            const std::size_t stop = std::min(line.find_first_of(" \t\r", pos), line.size());
            std::string token(line.substr(pos, stop - pos));
            pos = line.find_first_not_of(" \t\r", stop);
            if (pos == std::string_view::npos) pos = line.size();
            if (token.empty()) continue;
            std::string text = CastlingText(token, board.SideToMove());
            if (text.empty()) {
                for (char& c : token)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                text = token;
            }
            const Move m = FindMove(board, text);
            if (!m) {
                lineBroken = true;
                break;
            }
            Undo undo;
            board.MakeMove(m, undo);
            game.push_back(m);
        }
    }
    finish();
    return games;
}

SelfPlayGame PlaySelfPlayGame(Searcher& searcher, const std::vector<std::vector<Move>>& bookGames,
                              const SelfPlaySettings& settings, std::uint64_t gameSeed) {
    SplitMix random(gameSeed);
    Board board;
    std::vector<Key> keys;
    std::vector<Move> opening;
    bool playable = false;
    for (int attempt = 0; attempt < OpeningAttempts && !playable; ++attempt) {
        opening = DrawOpening(bookGames, settings.randomPlies, random);
        board = Board();
        keys.clear();
        playable = PlayOpening(opening, board, keys);
    }
    if (!playable) {
        opening.clear();
        board = Board();
        keys.clear();
    }

    SelfPlayGame game;
    game.openingPlies = static_cast<int>(opening.size());
    game.start = board;
    searcher.Clear();
    int winRun = 0;  // plies in a row with a winning score: + White's, - Black's
    int drawRun = 0;
    for (int ply = 0;; ++ply) {
        MoveList moves;
        GenerateMoves(board, moves);
        if (moves.empty()) {
            const bool mated = board.InCheck();
            game.result = !mated ? 0.5 : board.SideToMove() == White ? 0.0 : 1.0;
            game.ending = mated ? "mate" : "stalemate";
            break;
        }
        if (board.FiftyMoveRuleReached() || board.InsufficientMaterial() ||
            board.RepetitionCount(keys) >= 2) {
            game.result = 0.5;
            game.ending = board.InsufficientMaterial()   ? "material"
                          : board.FiftyMoveRuleReached() ? "fifty moves"
                                                         : "repetition";
            break;
        }
        if (ply >= settings.maxPlies) {
            game.result = 0.5;
            game.ending = "move limit";
            break;
        }

        const NodeSearchResult searched = SearchToNodes(searcher, board, keys, settings.nodes);
        const Move best = searched.best ? searched.best : moves[0];
        const int score = board.SideToMove() == White ? searched.score : -searched.score;
        const bool mate = std::abs(score) >= MateBound;
        const bool kept = !mate && !board.InCheck() && !best.IsCapture() && !best.IsPromotion();
        if (kept) game.positions.push_back({board.ToFen(), score});
        game.plies.push_back({best, score, !kept});

        if (score >= settings.winScore) {
            winRun = winRun > 0 ? winRun + 1 : 1;
        } else if (score <= -settings.winScore) {
            winRun = winRun < 0 ? winRun - 1 : -1;
        } else {
            winRun = 0;
        }
        drawRun = std::abs(score) <= settings.drawScore ? drawRun + 1 : 0;
        game.searchedPlies = ply + 1;
        if (std::abs(winRun) >= settings.winPlies) {
            game.result = winRun > 0 ? 1.0 : 0.0;
            game.ending = "adjudicated win";
            break;
        }
        if (ply + 1 >= settings.drawFromPly && drawRun >= settings.drawPlies) {
            game.result = 0.5;
            game.ending = "adjudicated draw";
            break;
        }
        Undo undo;
        keys.push_back(board.HashKey());
        board.MakeMove(best, undo);
    }
    return game;
}

std::string TrainingLines(const SelfPlayGame& game) {
    const char* result = game.result > 0.75 ? "1.0" : game.result < 0.25 ? "0.0" : "0.5";
    std::string text;
    char tail[48];
    for (const TrainingPosition& p : game.positions) {
        std::snprintf(tail, sizeof tail, " | %d | %s\n", p.score, result);
        text += p.fen;
        text += tail;
    }
    return text;
}

}  // namespace tess::strong
