// Openings for a testing framework's data-generation workload.
#include "training/genfens.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "strong/movegen.hpp"
#include "strong/position.hpp"
#include "strong/search.hpp"
#include "training/selfplay.hpp"

namespace tess::training {

namespace {

using strong::Board;

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A whole decimal number from 0 to high (any 64-bit one for a seed).
bool ReadCount(const std::string& text, std::uint64_t high, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= high;
}

// The book's lines that hold something, as places in its text.
struct Book {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
};

// The position of a book line, FEN or EPD; false when it holds none.
bool BookPosition(std::string_view line, Board& board) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (fields.size() < 6) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t\r;", at), line.size());
        if (end == at) break;
        fields.emplace_back(line.substr(at, end - at));
        at = end;
    }
    if (fields.size() < 4) return false;
    const auto number = [](const std::string& w) {
        return !w.empty() && w.size() <= 6 &&
               w.find_first_not_of("0123456789") == std::string::npos;
    };
    std::string fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
    fen += fields.size() == 6 && number(fields[4]) && number(fields[5])
               ? " " + fields[4] + " " + fields[5]
               : " 0 1";
    return board.FromFen(fen).empty();
}

// Plays plies random legal moves on board; false when it runs out of moves.
bool PlayRandom(Board& board, int plies, strong::SplitMix& random) {
    for (int ply = 0; ply < plies; ++ply) {
        strong::MoveList moves;
        strong::GenerateMoves(board, moves);
        if (moves.empty()) return false;
        strong::Undo undo;
        board.MakeMove(
            moves[static_cast<int>(random.Below(static_cast<std::uint64_t>(moves.size())))], undo);
    }
    return true;
}

}  // namespace

std::string ParseGenfens(const std::string& command, GenfensRequest& request) {
    const std::vector<std::string> words = Words(command);
    if (words.size() < 6 || words[0] != "genfens" || words[2] != "seed" || words[4] != "book")
        return "genfens takes \"genfens N seed S book None|FILE\"";
    std::uint64_t count = 0, seed = 0;
    if (!ReadCount(words[1], 100'000'000, count)) return "genfens: N must be a whole number";
    if (!ReadCount(words[3], UINT64_MAX, seed)) return "genfens: the seed must be a whole number";
    request.count = static_cast<std::int64_t>(count);
    request.seed = seed;
    request.book = words[5] == "None" || words[5] == "none" ? "" : words[5];
    return "";
}

std::string Genfens(const GenfensRequest& request,
                    const std::function<void(const std::string&)>& emit) {
    Book book;
    if (!request.book.empty()) {
        std::ifstream in(request.book, std::ios::binary);
        if (!in) return "genfens: cannot read the book " + request.book;
        std::ostringstream text;
        text << in.rdbuf();
        book.text = text.str();
        std::size_t at = 0;
        while (at < book.text.size()) {
            std::size_t end = book.text.find('\n', at);
            if (end == std::string::npos) end = book.text.size();
            if (book.text.find_first_not_of(" \t\r", at) < end)
                book.lines.emplace_back(at, end - at);
            at = end + 1;
        }
        if (book.lines.empty()) return "genfens: the book " + request.book + " is empty";
    }

    strong::SplitMix random(request.seed);
    strong::Searcher searcher;
    searcher.SetHashMegabytes(GenfensHashMegabytes);
    std::unordered_set<strong::Key> given;
    int fruitless = 0;   // book draws in a row without a position
    int unbalanced = 0;  // judged openings in a row out of the window
    for (std::int64_t made = 0; made < request.count;) {
        Board board;
        int plies = GenfensStartPlies;
        if (!book.lines.empty()) {
            const auto [at, length] = book.lines[random.Below(book.lines.size())];
            if (!BookPosition(std::string_view(book.text).substr(at, length), board)) {
                if (++fruitless >= GenfensBookAttempts)
                    return "genfens: the book " + request.book + " holds no position";
                continue;
            }
            fruitless = 0;
            plies = GenfensBookPlies;
        }
        plies += static_cast<int>(random.Below(2));
        if (!PlayRandom(board, plies, random)) continue;
        strong::MoveList moves;
        strong::GenerateMoves(board, moves);
        if (moves.empty() || board.FiftyMoveRuleReached() || board.InsufficientMaterial() ||
            given.count(board.HashKey()) > 0)
            continue;
        // A fresh table for each judgement keeps every opening a function
        // of the seed alone.
        searcher.Clear();
        const strong::NodeSearchResult judged =
            strong::SearchToNodes(searcher, board, {}, GenfensNodes);
        if (std::abs(judged.score) > GenfensBalanceWindow) {
            if (++unbalanced >= GenfensJudgedAttempts)
                return "genfens: no balanced opening in " + std::to_string(unbalanced) + " tries";
            continue;
        }
        unbalanced = 0;
        given.insert(board.HashKey());
        emit(board.ToFen());
        ++made;
    }
    return "";
}

}  // namespace tess::training
