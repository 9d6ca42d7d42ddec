// Training data on disk, in two forms, and the reader that the tuner and the
// network trainer take positions from.
//
// The text form: one position a line, "FEN | score | result", the search's
// score in centipawns and the game's result (1.0, 0.5, 0.0), both from
// White's view. Only positions meant for training are written.
//
// The binary form keeps whole games: a game's first searched position, then
// each searched ply's move and score, so a position costs a little over four
// bytes. All numbers are little-endian.
//
//   File header, 16 bytes:
//     0  8  magic "TSLNDATA"
//     8  2  version (BinaryVersion)
//    10  2  header size (16)
//    12  4  zero
//   Then chunks, each written whole and flushed before the next, so that a
//   run stopped at any moment leaves at most one cut chunk at the end:
//     0  4  tag "GAME"
//     4  4  payload bytes
//     8  4  games in the payload
//    12  4  FNV-1a (32-bit) of the payload
//    16     payload: the games one after another
//   A game:
//     0  8  occupied squares, bit 0 a1 .. bit 63 h8
//     8 16  the piece on each occupied square from a1 up, four bits each,
//           low half of a byte first: 0-5 White's pawn .. king, 8-13 Black's
//    24  1  side to move (bit 0, 1 = Black), castling rights (bits 1-4:
//           White short, White long, Black short, Black long)
//    25  1  en-passant square 0-63, 64 for none
//    26  2  halfmove clock
//    28  2  fullmove number
//    30  1  result from White's view: 0 lost, 1 drawn, 2 won
//    31  1  zero
//    32  2  plies n
//    34 4n  each ply: the move played from the position (the strong board's
//           16-bit move; 0 only on the last ply, when it is not known), then
//           the score, int16, centipawns from White's view
//    34+4n  ceil(n/8) bytes: bit i (bit i%8 of byte i/8) set when position i
//           is not for training (in check, the best move a capture or a
//           promotion, a mate score, or a position only passed through)
// Position 0 is the packed one; position i+1 is position i after its move.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "strong/move.hpp"
#include "strong/position.hpp"

namespace tess::training {

constexpr char BinaryMagic[] = "TSLNDATA";
constexpr std::size_t BinaryMagicBytes = 8;
constexpr std::uint16_t BinaryVersion = 1;
constexpr std::size_t FileHeaderBytes = 16;
constexpr char ChunkTag[] = "GAME";
constexpr std::size_t ChunkHeaderBytes = 16;
constexpr std::size_t PackedPositionBytes = 30;
constexpr std::size_t GameHeaderBytes = 34;
constexpr std::size_t PlyBytes = 4;
// The plies a game may hold (its count is 16 bits).
constexpr std::size_t MaxRecordedPlies = 65535;
// The largest payload a reader accepts: a bigger length is damage.
constexpr std::uint32_t MaxChunkPayload = 1u << 28;

enum class RecordFormat { Text, Binary };

// A searched ply of a recorded game.
struct RecordedPly {
    // Played from the position; none only on a game's last ply.
    strong::Move move;
    // Centipawns, White's view.
    int score = 0;
    // Not for training.
    bool skip = false;
};

struct GameRecord {
    strong::Board start;
    // White's view: 1, 0.5 or 0.
    double result = 0.5;
    std::vector<RecordedPly> plies;
};

// The bytes of a binary file's header.
std::string BinaryFileHeader();
// True when bytes (at least FileHeaderBytes of them) start a binary file of
// a version this reader knows.
bool IsBinaryHeader(std::string_view bytes);
// A whole chunk holding games; false (nothing appended) when a game has more
// plies than MaxRecordedPlies.
bool AppendChunk(const std::vector<GameRecord>& games, std::string& out);
// The 30 bytes of a position, and the position of 30 bytes: "" on success,
// else what is wrong (board then unchanged). Clocks beyond 65535 are kept
// as 65535.
void PackPosition(const strong::Board& board, std::uint8_t* out);
std::string UnpackPosition(const std::uint8_t* in, strong::Board& board);
// The games of a chunk's payload; "" when they are whole, else what is
// wrong (games then holds those read before it). The moves are checked
// against the rules as they are replayed by the reader, not here.
std::string DecodeGames(std::string_view payload, std::uint32_t count,
                        std::vector<GameRecord>& games);

// A text line of the data, its line feed included.
std::string TextLine(const std::string& fen, int score, double result);

// A position of the data, ready for training.
struct TrainingRecord {
    strong::Board board;
    // Centipawns, White's view.
    int score = 0;
    // The game's result, White's view: 1, 0.5 or 0.
    double result = 0.5;
};

// Reads a file of either form position by position, the form told by its
// first bytes. A text line that cannot be read, a last line without its
// line feed and a binary chunk that is cut or damaged are left out and
// counted; reading goes on after a damaged chunk when its length can be
// trusted, and stops at a cut one.
class RecordReader {
  public:
    RecordReader() = default;
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // "" when path is open for reading, else what is wrong.
    std::string Open(const std::string& path);
    RecordFormat Format() const { return format_; }
    // The next position for training; false at the end of the data.
    bool Next(TrainingRecord& record);
    // The next whole game (binary form only); false at the end. A game whose
    // moves break the rules is left out and counted.
    bool NextGame(GameRecord& game);
    // Text lines, chunks and games left out so far, and why the last was.
    std::int64_t Dropped() const { return dropped_; }
    const std::string& LastProblem() const { return problem_; }

  private:
    bool NextLine(TrainingRecord& record);
    bool NextChunk();
    void Drop(const std::string& problem);

    std::FILE* file_ = nullptr;
    RecordFormat format_ = RecordFormat::Text;
    std::int64_t dropped_ = 0;
    std::string problem_;
    // Text: the bytes read ahead and where the next line starts.
    std::string buffer_;
    std::size_t at_ = 0;
    bool ended_ = false;
    // Binary: the games of the current chunk, the one being replayed, its
    // position and the next ply.
    std::vector<GameRecord> games_;
    std::size_t nextGame_ = 0;
    GameRecord* game_ = nullptr;
    strong::Board board_;
    std::size_t ply_ = 0;
};

// The most plies GameChainer looks for between two positions.
constexpr int MaxChainGap = 4;

// Builds games out of positions given one by one, as the text form holds
// them: a position reached from the last one with the same result, by up to
// MaxChainGap legal plies through positions that datagen leaves out (in
// check, or a capture or promotion to play), continues its game, those
// between marked not for training; any other starts a new one. Games are
// given out once they cannot grow.
class GameChainer {
  public:
    // Adds a position; a game it ended is moved into finished (true then).
    bool Add(const strong::Board& board, int score, double result, GameRecord& finished);
    // The game being built, if any, into finished; false when none.
    bool Finish(GameRecord& finished);

  private:
    bool open_ = false;
    GameRecord game_;
    strong::Board last_;
};

}  // namespace tess::training
