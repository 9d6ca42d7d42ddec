// What the two protocol front ends (UCI and xboard) share: writing a line,
// a score as they show it, the budget of one move and the clock that keeps
// to it, and reading the input that comes while a search runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <string_view>
#include <vector>

#include "board/bytereader.hpp"
#include "book/location.hpp"
#include "engine/engine.hpp"
#include "engine/request.hpp"
#include "search/control.hpp"
#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess {

// Writes line and a line feed to standard output, flushed.
void SendLine(const std::string& line);

// A search score as a protocol shows it: centipawns (rounded, halves away
// from zero), or moves to the mate: positive when the engine mates,
// negative when it is mated, 0 when it is mated at the root.
struct ShownScore {
    bool mate = false;
    int value = 0;
};
ShownScore ShowScore(int score);

// Moves as the protocols write them: "e2e4", "e7e8n"; castling as the
// king's two-square move, or in Chess960 as the king taking its own rook
// ("e1h1"); "0000" for no move.
std::string MoveWord(strong::Move m, bool chess960);
// The legal move of board that text writes (as MoveWord writes it, or
// castling as "O-O" / "O-O-O"), else no move.
strong::Move ReadMoveWord(const strong::Board& board, std::string_view text, bool chess960);
// The first max moves of line, written one after another with a space.
std::string LineWords(const std::vector<strong::Move>& line, std::size_t max, bool chess960);
// The distinct book moves of board among draws seeded draws of the book in
// files (none when the designed board cannot set board up).
std::vector<strong::Move> BookMoves(const BookFiles& files, const strong::Board& board,
                                    unsigned draws);
// The number of legal moves of board.
int LegalMoveCount(const strong::Board& board);

// Moves of a line a protocol shows at most.
constexpr std::size_t MaxShownMoves = 63;

// Milliseconds one move may take: the search stops at hardMs and starts no
// new iteration after softMs. 0 means no limit.
struct MoveBudget {
    std::int64_t hardMs = 0;
    std::int64_t softMs = 0;
};

// A move budget as the search's time policy. The clock starts when the
// policy is made and again at a ponder hit; the search's own restarts leave
// it alone, so the limits count from the command that started the search.
class BudgetTimePolicy : public TimePolicy {
  public:
    explicit BudgetTimePolicy(MoveBudget budget) : budget_(budget), start_(Milliseconds()) {}

    // Milliseconds since the clock started.
    std::int32_t Elapsed() { return Milliseconds() - start_; }
    // The hard limit is reached.
    bool Expired() override { return budget_.hardMs > 0 && Elapsed() >= budget_.hardMs; }
    // The clock starts again; true when the time already spent thinking
    // ahead exceeds the whole move's time.
    bool PonderHit() override;
    // On the engine's own time, no iteration begins once the soft limit
    // has passed.
    IterationVerdict AfterIteration(const IterationFacts& facts) override;
    // The budget the move gets from now (a ponder hit's own budget).
    void SetBudget(MoveBudget budget) { budget_ = budget; }

  protected:
    // The soft limit now; a policy may stretch or shrink it as the search goes.
    virtual std::int64_t SoftLimit() const { return budget_.softMs; }
    const MoveBudget& Budget() const { return budget_; }

  private:
    MoveBudget budget_;
    std::int32_t start_;
};

// Reads the lines that come while a search runs, at most once every few
// milliseconds of clock: each is handed to handle, and the engine is told
// to stop when handle says the search is over for it (true), or at the end
// of input, when quit is set.
class InputPoller {
  public:
    InputPoller(ByteReader& input, std::size_t lineChars, TimePolicy& clock)
        : input_(input), lineChars_(lineChars), clock_(clock), last_(clock.Milliseconds()) {}

    template <class Handle>
    void Poll(Engine& engine, bool& quit, Handle handle) {
        const std::int32_t now = clock_.Milliseconds();
        if (now - last_ < CheckInterval) return;
        last_ = now;
        std::string line;
        while (!engine.Stopping() && input_.LineWaiting()) {
            if (!ReadLine(line)) {
                quit = true;
                engine.Stop();
                break;
            }
            if (handle(line)) engine.Stop();
        }
    }

  private:
    // Input is looked at during a search at most this often (milliseconds).
    static constexpr std::int32_t CheckInterval = 2;
    bool ReadLine(std::string& line);

    ByteReader& input_;
    std::size_t lineChars_;
    TimePolicy& clock_;
    std::int32_t last_;
};

}  // namespace tess
