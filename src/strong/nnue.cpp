// The network evaluation: its file, its accumulators and its output.
#include "strong/nnue.hpp"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>

namespace tess::strong::nnue {

// The default network's file, turned into bytes by the build (net/).
extern const unsigned char BuiltInNetworkBytes[];
extern const std::size_t BuiltInNetworkSize;

namespace {

constexpr std::array<std::uint8_t, 4> Magic = {'T', 'S', 'L', 'N'};
// The header: the magic and seven 32-bit numbers.
constexpr std::size_t HeaderSize = Magic.size() + 7 * 4;
constexpr std::uint32_t OutputCount = 1;

// FNV-1a, 32 bits.
constexpr std::uint32_t FnvOffset = 2166136261u;
constexpr std::uint32_t FnvPrime = 16777619u;

std::uint32_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = FnvOffset;
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * FnvPrime;
    return hash;
}

std::size_t FileSize(int hidden) {
    const std::size_t h = static_cast<std::size_t>(hidden);
    const std::size_t weights = h * InputCount + h + 2 * h;
    return HeaderSize + 2 * weights + 4 + 4;
}

class Writer {
  public:
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I16s(const std::vector<std::int16_t>& values) {
        for (const std::int16_t v : values) {
            const auto u = static_cast<std::uint16_t>(v);
            bytes.push_back(static_cast<std::uint8_t>(u));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    }
    std::vector<std::uint8_t> bytes;
};

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[at_++]} << (8 * i);
        return v;
    }
    void I16s(std::vector<std::int16_t>& values, std::size_t count) {
        values.resize(count);
        for (std::int16_t& v : values) {
            const auto u = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
            v = static_cast<std::int16_t>(u);
            at_ += 2;
        }
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Whether the weights keep within what the arithmetic can hold (see
// WeightClip).
bool WithinBounds(const Network& net) {
    const int featureLimit = static_cast<int>(WeightClip * QA) + 1;
    const int outputLimit = static_cast<int>(WeightClip * QB) + 1;
    auto within = [](const std::vector<std::int16_t>& values, int limit) {
        return std::all_of(values.begin(), values.end(),
                           [limit](std::int16_t v) { return v >= -limit && v <= limit; });
    };
    return within(net.featureWeights, featureLimit) && within(net.featureBias, featureLimit) &&
           within(net.outputWeights, outputLimit);
}

}  // namespace

std::vector<std::uint8_t> Serialize(const Network& net) {
    Writer w;
    w.bytes.assign(Magic.begin(), Magic.end());
    w.U32(FileVersion);
    w.U32(InputCount);
    w.U32(static_cast<std::uint32_t>(net.hidden));
    w.U32(OutputCount);
    w.U32(QA);
    w.U32(QB);
    w.U32(OutputScale);
    w.I16s(net.featureWeights);
    w.I16s(net.featureBias);
    w.I16s(net.outputWeights);
    w.U32(static_cast<std::uint32_t>(net.outputBias));
    w.U32(Checksum(w.bytes));
    return w.bytes;
}

std::string Parse(std::span<const std::uint8_t> bytes, Network& net) {
    if (bytes.size() < HeaderSize)
        return "too short for a network file (" + std::to_string(bytes.size()) + " bytes)";
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return "not a network file (no TSLN mark at its start)";
    Reader r(bytes.subspan(Magic.size()));
    const std::uint32_t version = r.U32();
    if (version != FileVersion)
        return "network file version " + std::to_string(version) + ", this program reads " +
               std::to_string(FileVersion);
    const std::uint32_t inputs = r.U32(), hidden = r.U32(), outputs = r.U32();
    const std::uint32_t qa = r.U32(), qb = r.U32(), scale = r.U32();
    if (inputs != InputCount || outputs != OutputCount || hidden == 0 || hidden > MaxHidden ||
        hidden % HiddenStep != 0)
        return "layer sizes " + std::to_string(inputs) + "x" + std::to_string(hidden) + "x" +
               std::to_string(outputs) + " not supported (768 inputs, 1 output, hidden a multiple of " +
               std::to_string(HiddenStep) + " up to " + std::to_string(MaxHidden) + ")";
    if (qa != QA || qb != QB || scale != OutputScale)
        return "quantisation " + std::to_string(qa) + "/" + std::to_string(qb) + "/" +
               std::to_string(scale) + " not supported (this program uses " + std::to_string(QA) +
               "/" + std::to_string(QB) + "/" + std::to_string(OutputScale) + ")";
    const std::size_t expected = FileSize(static_cast<int>(hidden));
    if (bytes.size() != expected)
        return "wrong size for its layers: " + std::to_string(bytes.size()) + " bytes, expected " +
               std::to_string(expected);
    const auto body = bytes.first(expected - 4);
    Reader tail(bytes.subspan(expected - 4));
    if (tail.U32() != Checksum(body)) return "damaged network file (checksum does not match)";

    Network read;
    read.hidden = static_cast<int>(hidden);
    Reader payload(bytes.subspan(HeaderSize));
    payload.I16s(read.featureWeights, std::size_t{InputCount} * hidden);
    payload.I16s(read.featureBias, hidden);
    payload.I16s(read.outputWeights, 2 * std::size_t{hidden});
    read.outputBias = static_cast<std::int32_t>(payload.U32());
    if (!WithinBounds(read)) return "network weights out of the range this program can add up";
    net = std::move(read);
    return "";
}

std::string LoadFile(const std::string& path, Network& net) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::string problem = Parse(bytes, net);
    return problem.empty() ? "" : path + ": " + problem;
}

std::string SaveFile(const std::string& path, const Network& net) {
    const std::vector<std::uint8_t> bytes = Serialize(net);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.flush() ? "" : "cannot write " + path;
}

std::shared_ptr<const Network> BuiltInNetwork() {
    // Parsed once; a build whose embedded file were broken gets an empty
    // network of the smallest size, which evaluates every position as 0.
    static const std::shared_ptr<const Network> builtIn = [] {
        auto net = std::make_shared<Network>();
        const std::span<const std::uint8_t> bytes(BuiltInNetworkBytes, BuiltInNetworkSize);
        if (!Parse(bytes, *net).empty()) {
            net->hidden = HiddenStep;
            net->featureWeights.assign(std::size_t{InputCount} * HiddenStep, 0);
            net->featureBias.assign(HiddenStep, 0);
            net->outputWeights.assign(2 * HiddenStep, 0);
            net->outputBias = 0;
        }
        return net;
    }();
    return builtIn;
}

// ------------------------------------------------------------ inference

PieceSets PieceSets::Of(const Board& board) {
    PieceSets sets;
    for (int c = 0; c < ColorCount; ++c) sets.byColor[c] = board.Pieces(static_cast<Color>(c));
    for (int t = 0; t < PieceTypeCount; ++t) sets.byType[t] = board.Pieces(static_cast<PieceType>(t));
    return sets;
}

Piece PieceSets::On(Square s) const {
    const Bitboard bit = Bitboard{1} << s;
    const Color c = (byColor[White] & bit) ? White : (byColor[Black] & bit) ? Black : White;
    if (((byColor[White] | byColor[Black]) & bit) == 0) return NoPiece;
    for (int t = 0; t < PieceTypeCount; ++t)
        if (byType[t] & bit) return MakePiece(c, static_cast<PieceType>(t));
    return NoPiece;
}

Change ChangeBetween(const PieceSets& before, const PieceSets& after) {
    Bitboard changed = 0;
    for (int c = 0; c < ColorCount; ++c) changed |= before.byColor[c] ^ after.byColor[c];
    for (int t = 0; t < PieceTypeCount; ++t) changed |= before.byType[t] ^ after.byType[t];
    Change change;
    while (changed && change.removed < Change::MaxPieces && change.added < Change::MaxPieces) {
        const Square s = std::countr_zero(changed);
        changed &= changed - 1;
        const Piece old = before.On(s), now = after.On(s);
        if (old != NoPiece) {
            change.removedPiece[change.removed] = old;
            change.removedSquare[change.removed++] = s;
        }
        if (now != NoPiece) {
            change.addedPiece[change.added] = now;
            change.addedSquare[change.added++] = s;
        }
    }
    return change;
}

namespace {

// The weights row of an input.
const std::int16_t* Row(const Network& net, int feature) {
    return net.featureWeights.data() + static_cast<std::size_t>(feature) * net.hidden;
}

// dst[i] += row[i] (or -=) for the hidden neurons; the sums stay within 16
// bits by WeightClip, and wrap the same way everywhere if a file forced
// them out.
void AddRow(std::int16_t* dst, const std::int16_t* row, int hidden) {
    for (int i = 0; i < hidden; ++i)
        dst[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(dst[i]) +
                                           static_cast<std::uint16_t>(row[i]));
}
void SubRow(std::int16_t* dst, const std::int16_t* row, int hidden) {
    for (int i = 0; i < hidden; ++i)
        dst[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(dst[i]) -
                                           static_cast<std::uint16_t>(row[i]));
}

// Neurons whose terms are summed in 32 bits before the sum goes on in 64:
// clamp^2 * weight is at most 255 * 255 * 127, and 256 of those fit.
constexpr int SumChunk = 256;

// The sum over one half of clamp(acc, 0, QA)^2 * weight. Each product of the
// clamp and the weight fits in 16 bits (WeightClip).
std::int64_t HalfSum(const std::int16_t* acc, const std::int16_t* weights, int hidden) {
    std::int64_t total = 0;
    for (int start = 0; start < hidden; start += SumChunk) {
        const int end = std::min(hidden, start + SumChunk);
        std::int32_t sum = 0;
        for (int i = start; i < end; ++i) {
            const std::int16_t v = std::clamp<std::int16_t>(acc[i], 0, QA);
            const auto vw = static_cast<std::int16_t>(v * weights[i]);
            sum += static_cast<std::int32_t>(vw) * v;
        }
        total += sum;
    }
    return total;
}

}  // namespace

void Refresh(const Network& net, const Board& board, Accumulator& acc) {
    for (int c = 0; c < ColorCount; ++c) {
        std::int16_t* values = acc.values[c].data();
        std::copy(net.featureBias.begin(), net.featureBias.end(), values);
        Bitboard pieces = board.Occupied();
        while (pieces) {
            const Square s = std::countr_zero(pieces);
            pieces &= pieces - 1;
            AddRow(values, Row(net, FeatureIndex(static_cast<Color>(c), board.PieceOn(s), s)),
                   net.hidden);
        }
    }
}

void Apply(const Network& net, const Accumulator& from, const Change& change, Accumulator& to) {
    for (int c = 0; c < ColorCount; ++c) {
        const Color view = static_cast<Color>(c);
        std::int16_t* values = to.values[c].data();
        std::copy(from.values[c].begin(), from.values[c].begin() + net.hidden, values);
        for (int k = 0; k < change.removed; ++k)
            SubRow(values, Row(net, FeatureIndex(view, change.removedPiece[k], change.removedSquare[k])),
                   net.hidden);
        for (int k = 0; k < change.added; ++k)
            AddRow(values, Row(net, FeatureIndex(view, change.addedPiece[k], change.addedSquare[k])),
                   net.hidden);
    }
}

int Output(const Network& net, const Accumulator& acc, Color side) {
    const int h = net.hidden;
    const std::int64_t sum =
        HalfSum(acc.values[side].data(), net.outputWeights.data(), h) +
        HalfSum(acc.values[~side].data(), net.outputWeights.data() + h, h);
    const std::int64_t output = sum / QA + net.outputBias;
    return static_cast<int>(output * OutputScale / (QA * QB));
}

int Evaluate(const Network& net, const Board& board) {
    auto acc = std::make_unique<Accumulator>();
    Refresh(net, board, *acc);
    return Output(net, *acc, board.SideToMove());
}

}  // namespace tess::strong::nnue
