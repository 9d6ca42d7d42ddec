// Reading the network's training positions.
#include "training/nnue_data.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "training/tune.hpp"

namespace tess::strong {

namespace {

// Points a result of 0, 0.5 or 1 as half points.
constexpr double HalfPoints = 2.0;

}  // namespace

PackedPosition PackedPosition::Of(const Board& board, int score, double result) {
    PackedPosition p;
    p.occupied = board.Occupied();
    Bitboard rest = p.occupied;
    for (int k = 0; rest; ++k) {
        const Square s = std::countr_zero(rest);
        rest &= rest - 1;
        p.pieces[k / 2] |= static_cast<std::uint8_t>(board.PieceOn(s) << (4 * (k % 2)));
    }
    p.score = static_cast<std::int16_t>(std::clamp(score, -32000, 32000));
    p.result = static_cast<std::uint8_t>(std::clamp(result * HalfPoints + 0.5, 0.0, 2.0));
    p.sideToMove = board.SideToMove();
    return p;
}

std::string ReadTrainingData(const std::string& path, std::vector<PackedPosition>& positions,
                             std::int64_t& skipped, int threads) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();

    // The text cut at line ends into one piece per thread, each read into a
    // list of its own; the lists are joined in file order.
    const int parts = std::max(1, threads);
    std::vector<std::size_t> cuts{0};
    for (int k = 1; k < parts; ++k) {
        std::size_t at = std::max(cuts.back(), text.size() * k / parts);
        at = text.find('\n', at);
        cuts.push_back(at == std::string::npos ? text.size() : at + 1);
    }
    cuts.push_back(text.size());
    std::vector<std::vector<PackedPosition>> read(parts);
    std::vector<std::int64_t> refused(parts, 0);
    std::vector<std::thread> workers;
    for (int k = 0; k < parts; ++k) {
        workers.emplace_back([&, k] {
            std::string_view rest(text.data() + cuts[k], cuts[k + 1] - cuts[k]);
            std::string fen;
            Board board;
            while (!rest.empty()) {
                const std::size_t end = std::min(rest.find('\n'), rest.size());
                const std::string_view line = rest.substr(0, end);
                rest.remove_prefix(std::min(end + 1, rest.size()));
                if (line.empty()) continue;
                int score = 0;
                double result = 0;
                if (!ParseTrainingLine(line, fen, score, result) || !board.FromFen(fen).empty()) {
                    ++refused[k];
                    continue;
                }
                read[k].push_back(PackedPosition::Of(board, score, result));
            }
        });
    }
    for (std::thread& w : workers) w.join();
    for (int k = 0; k < parts; ++k) {
        positions.insert(positions.end(), read[k].begin(), read[k].end());
        skipped += refused[k];
    }
    return "";
}

}  // namespace tess::strong
