// Training data on disk: the binary form's encoding, the reader of both
// forms, and the chaining of text positions into games.
#include "training/records.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "strong/movegen.hpp"
#include "training/tune.hpp"

namespace tess::training {

namespace {

using strong::Board;
using strong::Move;

// Bytes of the text form read at a time.
constexpr std::size_t TextBlockBytes = 1 << 20;
// The result's code in a game header.
constexpr std::uint8_t LostCode = 0, DrawnCode = 1, WonCode = 2;
constexpr int NoSquareCode = 64;
constexpr unsigned ClockLimit = 65535;

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
std::uint32_t Get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Get64(const std::uint8_t* p) {
    return Get32(p) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
const std::uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::uint32_t Fnv1a32(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::uint8_t ResultCode(double result) {
    return result > 0.75 ? WonCode : result < 0.25 ? LostCode : DrawnCode;
}

// Whether two boards hold the same position with the same clocks.
bool SamePosition(const Board& a, const Board& b) {
    return a.HashKey() == b.HashKey() && a.ToFen() == b.ToFen();
}

}  // namespace

std::string BinaryFileHeader() {
    std::string out(BinaryMagic, BinaryMagicBytes);
    Put16(out, BinaryVersion);
    Put16(out, FileHeaderBytes);
    Put32(out, 0);
    return out;
}

bool IsBinaryHeader(std::string_view bytes) {
    return bytes.size() >= FileHeaderBytes &&
           bytes.substr(0, BinaryMagicBytes) == std::string_view(BinaryMagic, BinaryMagicBytes) &&
           Get16(Bytes(bytes) + 8) == BinaryVersion && Get16(Bytes(bytes) + 10) == FileHeaderBytes;
}

void PackPosition(const Board& board, std::uint8_t* out) {
    std::memset(out, 0, PackedPositionBytes);
    const strong::Bitboard occupied = board.Occupied();
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(occupied >> (8 * i));
    int k = 0;
    for (strong::Bitboard rest = occupied; rest; rest &= rest - 1, ++k) {
        const unsigned code = board.PieceOn(strong::Lsb(rest));
        out[8 + k / 2] |= static_cast<std::uint8_t>(k % 2 == 0 ? code : code << 4);
    }
    out[24] = static_cast<std::uint8_t>((board.SideToMove() == strong::Black ? 1 : 0) |
                                        (board.Castling() << 1));
    out[25] = static_cast<std::uint8_t>(board.EnPassant() == strong::NoSquare ? NoSquareCode
                                                                              : board.EnPassant());
    const unsigned halfmove = std::min<unsigned>(board.HalfmoveClock(), ClockLimit);
    const unsigned fullmove = std::min<unsigned>(board.FullmoveNumber(), ClockLimit);
    out[26] = halfmove & 0xff;
    out[27] = static_cast<std::uint8_t>(halfmove >> 8);
    out[28] = fullmove & 0xff;
    out[29] = static_cast<std::uint8_t>(fullmove >> 8);
}

std::string UnpackPosition(const std::uint8_t* in, Board& board) {
    static constexpr char Letters[] = "PNBRQK??pnbrqk?";
    const std::uint64_t occupied = Get64(in);
    if (std::popcount(occupied) > 32) return "more than 32 pieces";
    std::string fen;
    char squares[64];
    int k = 0;
    for (int s = 0; s < 64; ++s) {
        if (!((occupied >> s) & 1)) {
            squares[s] = 0;
            continue;
        }
        const unsigned code = (in[8 + k / 2] >> (k % 2 == 0 ? 0 : 4)) & 15;
        ++k;
        if (code > 13 || Letters[code] == '?') return "a piece code out of range";
        squares[s] = Letters[code];
    }
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[rank * 8 + file];
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    fen += (in[24] & 1) ? " b " : " w ";
    const unsigned castling = (in[24] >> 1) & 15;
    if (castling == 0) fen += '-';
    if (castling & strong::WhiteShort) fen += 'K';
    if (castling & strong::WhiteLong) fen += 'Q';
    if (castling & strong::BlackShort) fen += 'k';
    if (castling & strong::BlackLong) fen += 'q';
    const unsigned ep = in[25];
    if (ep > NoSquareCode) return "an en-passant square out of range";
    fen += ' ';
    fen += ep == NoSquareCode ? "-" : strong::SquareText(static_cast<strong::Square>(ep));
    fen += ' ' + std::to_string(Get16(in + 26)) + ' ' + std::to_string(Get16(in + 28));
    return board.FromFen(fen);
}

bool AppendChunk(const std::vector<GameRecord>& games, std::string& out) {
    std::string payload;
    for (const GameRecord& game : games) {
        const std::size_t n = game.plies.size();
        if (n > MaxRecordedPlies) return false;
        std::uint8_t packed[PackedPositionBytes];
        PackPosition(game.start, packed);
        payload.append(reinterpret_cast<const char*>(packed), PackedPositionBytes);
        payload += static_cast<char>(ResultCode(game.result));
        payload += '\0';
        Put16(payload, static_cast<unsigned>(n));
        for (const RecordedPly& ply : game.plies) {
            Put16(payload, ply.move.Bits());
            Put16(payload, static_cast<std::uint16_t>(static_cast<std::int16_t>(ply.score)));
        }
        std::string skips((n + 7) / 8, '\0');
        for (std::size_t i = 0; i < n; ++i)
            if (game.plies[i].skip) skips[i / 8] = static_cast<char>(skips[i / 8] | (1 << (i % 8)));
        payload += skips;
    }
    out.append(ChunkTag, 4);
    Put32(out, static_cast<std::uint32_t>(payload.size()));
    Put32(out, static_cast<std::uint32_t>(games.size()));
    Put32(out, Fnv1a32(payload));
    out += payload;
    return true;
}

std::string DecodeGames(std::string_view payload, std::uint32_t count,
                        std::vector<GameRecord>& games) {
    std::size_t at = 0;
    for (std::uint32_t g = 0; g < count; ++g) {
        if (payload.size() - at < GameHeaderBytes) return "a game is cut";
        const std::uint8_t* p = Bytes(payload) + at;
        GameRecord game;
        const std::string problem = UnpackPosition(p, game.start);
        if (!problem.empty()) return "a game's start position: " + problem;
        if (p[30] > WonCode) return "a game's result out of range";
        game.result = p[30] == WonCode ? 1.0 : p[30] == LostCode ? 0.0 : 0.5;
        const std::size_t n = Get16(p + 32);
        const std::size_t bytes = GameHeaderBytes + n * PlyBytes + (n + 7) / 8;
        if (payload.size() - at < bytes) return "a game is cut";
        game.plies.resize(n);
        const std::uint8_t* plies = p + GameHeaderBytes;
        const std::uint8_t* skips = plies + n * PlyBytes;
        for (std::size_t i = 0; i < n; ++i) {
            RecordedPly& ply = game.plies[i];
            ply.move = Move::FromBits(static_cast<std::uint16_t>(Get16(plies + i * PlyBytes)));
            ply.score = static_cast<std::int16_t>(Get16(plies + i * PlyBytes + 2));
            ply.skip = ((skips[i / 8] >> (i % 8)) & 1) != 0;
        }
        at += bytes;
        games.push_back(std::move(game));
    }
    if (at != payload.size()) return "bytes after the chunk's last game";
    return "";
}

std::string TextLine(const std::string& fen, int score, double result) {
    const char* text = result > 0.75 ? "1.0" : result < 0.25 ? "0.0" : "0.5";
    return fen + " | " + std::to_string(score) + " | " + text + "\n";
}

RecordReader::~RecordReader() {
    if (file_ != nullptr) std::fclose(file_);
}

std::string RecordReader::Open(const std::string& path) {
    if (file_ != nullptr) std::fclose(file_);
    format_ = RecordFormat::Text;
    dropped_ = 0;
    problem_.clear();
    buffer_.clear();
    at_ = 0;
    ended_ = false;
    games_.clear();
    nextGame_ = 0;
    game_ = nullptr;
    ply_ = 0;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return "cannot read " + path;
    char head[FileHeaderBytes];
    const std::size_t got = std::fread(head, 1, sizeof head, file_);
    if (IsBinaryHeader(std::string_view(head, got))) {
        format_ = RecordFormat::Binary;
    } else if (got >= BinaryMagicBytes && std::memcmp(head, BinaryMagic, BinaryMagicBytes) == 0) {
        return path + " is binary training data of another version";
    } else {
        format_ = RecordFormat::Text;
        buffer_.assign(head, got);
    }
    return "";
}

void RecordReader::Drop(const std::string& problem) {
    ++dropped_;
    problem_ = problem;
}

bool RecordReader::NextLine(TrainingRecord& record) {
    for (;;) {
        const std::size_t feed = buffer_.find('\n', at_);
        if (feed == std::string::npos) {
            if (ended_) {
                if (at_ < buffer_.size() &&
                    buffer_.find_first_not_of(" \t\r", at_) != std::string::npos)
                    Drop("the last line has no line feed (cut?)");
                at_ = buffer_.size();
                return false;
            }
            buffer_.erase(0, at_);
            at_ = 0;
            const std::size_t had = buffer_.size();
            buffer_.resize(had + TextBlockBytes);
            const std::size_t got = std::fread(buffer_.data() + had, 1, TextBlockBytes, file_);
            buffer_.resize(had + got);
            if (got == 0) ended_ = true;
            continue;
        }
        const std::string_view line(buffer_.data() + at_, feed - at_);
        at_ = feed + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        std::string fen;
        int score = 0;
        double result = 0;
        if (!strong::ParseTrainingLine(line, fen, score, result)) {
            Drop("a line that is not \"FEN | score | result\"");
            continue;
        }
        const std::string problem = record.board.FromFen(fen);
        if (!problem.empty()) {
            Drop("bad FEN " + fen + ": " + problem);
            continue;
        }
        record.score = score;
        record.result = result;
        return true;
    }
}

bool RecordReader::NextChunk() {
    games_.clear();
    nextGame_ = 0;
    game_ = nullptr;
    for (;;) {
        std::uint8_t head[ChunkHeaderBytes];
        const std::size_t got = std::fread(head, 1, sizeof head, file_);
        if (got == 0) return false;
        if (got < ChunkHeaderBytes) {
            Drop("a cut chunk at the end");
            return false;
        }
        const std::uint32_t length = Get32(head + 4);
        if (std::memcmp(head, ChunkTag, 4) != 0 || length > MaxChunkPayload) {
            Drop("a damaged chunk header: the rest of the file is not read");
            return false;
        }
        std::string payload(length, '\0');
        if (std::fread(payload.data(), 1, length, file_) != length) {
            Drop("a cut chunk at the end");
            return false;
        }
        if (Fnv1a32(payload) != Get32(head + 12)) {
            Drop("a chunk whose checksum does not match");
            continue;
        }
        const std::string problem = DecodeGames(payload, Get32(head + 8), games_);
        if (!problem.empty()) {
            games_.clear();
            Drop("a chunk that cannot be decoded: " + problem);
            continue;
        }
        return true;
    }
}

bool RecordReader::Next(TrainingRecord& record) {
    if (file_ == nullptr) return false;
    if (format_ == RecordFormat::Text) return NextLine(record);
    for (;;) {
        if (game_ == nullptr) {
            if (nextGame_ >= games_.size()) {
                if (!NextChunk()) return false;
                continue;
            }
            game_ = &games_[nextGame_++];
            board_ = game_->start;
            ply_ = 0;
        }
        if (ply_ >= game_->plies.size()) {
            game_ = nullptr;
            continue;
        }
        const RecordedPly& ply = game_->plies[ply_];
        const bool take = !ply.skip;
        if (take) {
            record.board = board_;
            record.score = ply.score;
            record.result = game_->result;
        }
        if (++ply_ < game_->plies.size()) {
            if (!strong::IsLegal(board_, ply.move)) {
                Drop("a game whose moves break the rules");
                game_ = nullptr;
            } else {
                strong::Undo undo;
                board_.MakeMove(ply.move, undo);
            }
        }
        if (take) return true;
    }
}

bool RecordReader::NextGame(GameRecord& game) {
    if (file_ == nullptr || format_ != RecordFormat::Binary) return false;
    for (;;) {
        if (nextGame_ >= games_.size()) {
            if (!NextChunk()) return false;
            continue;
        }
        GameRecord& next = games_[nextGame_++];
        Board board = next.start;
        bool legal = true;
        for (std::size_t i = 0; i + 1 < next.plies.size() && legal; ++i) {
            legal = strong::IsLegal(board, next.plies[i].move);
            strong::Undo undo;
            if (legal) board.MakeMove(next.plies[i].move, undo);
        }
        if (!legal) {
            Drop("a game whose moves break the rules");
            continue;
        }
        game = std::move(next);
        return true;
    }
}

namespace {

// Looks for moves leading from board to target in exactly plies plies, each
// after the first from a position datagen would have left out: in check
// (any evasion), or with a capture or a promotion for its best move. The
// moves found are in path, first to last.
bool FindGap(const Board& board, const Board& target, int plies, bool first,
             std::vector<Move>& path) {
    // Pieces never come back: a board with fewer than the target's is a dead end.
    if (std::popcount(board.Occupied()) < std::popcount(target.Occupied())) return false;
    strong::MoveList moves;
    strong::GenerateMoves(board, moves);
    const bool any = first || board.InCheck();
    for (Move m : moves) {
        if (!any && !m.IsCapture() && !m.IsPromotion()) continue;
        Board next = board;
        strong::Undo undo;
        next.MakeMove(m, undo);
        path.push_back(m);
        if (plies == 1 ? SamePosition(next, target) : FindGap(next, target, plies - 1, false, path))
            return true;
        path.pop_back();
    }
    return false;
}

}  // namespace

bool GameChainer::Add(const Board& board, int score, double result, GameRecord& finished) {
    if (open_ && result == game_.result && game_.plies.size() + MaxChainGap <= MaxRecordedPlies) {
        std::vector<Move> path;
        for (int plies = 1; plies <= MaxChainGap; ++plies) {
            if (!FindGap(last_, board, plies, true, path)) continue;
            game_.plies.back().move = path.front();
            for (std::size_t i = 1; i < path.size(); ++i) game_.plies.push_back({path[i], 0, true});
            game_.plies.push_back({Move(), score, false});
            last_ = board;
            return false;
        }
    }
    const bool ended = Finish(finished);
    open_ = true;
    game_.start = board;
    game_.result = result;
    game_.plies.assign(1, {Move(), score, false});
    last_ = board;
    return ended;
}

bool GameChainer::Finish(GameRecord& finished) {
    if (!open_) return false;
    finished = std::move(game_);
    game_ = GameRecord();
    open_ = false;
    return true;
}

}  // namespace tess::training
