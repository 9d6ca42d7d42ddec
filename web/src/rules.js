// The rules of chess for the page, Chess960 included, over chessops: legal
// moves, what a gesture on the board means, the moves' text, the end of a
// game, FEN, PGN and the 960 start positions.
//
// A game is a record { start, moves, chess960 }: the start position's FEN
// and the moves in UCI text as chessops writes them, castling as the king
// taking its own rook ("e1h1"), the one form that means the same in every
// start position. Only the engine's standard-chess dialect differs (e1g1);
// engineMoveText and readEngineMove translate at that seam.
import { Chess } from 'chessops/chess';
import { parseFen, makeFen, INITIAL_FEN } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseUci, makeUci, parseSquare, makeSquare, kingCastlesTo, squareFile, squareRank } from 'chessops/util';

export const START_FEN = INITIAL_FEN;
export const CHESS960_COUNT = 960;

// Where the knights stand among the five squares left after the bishops and
// the queen, for each of the ten ways (the usual numbering of the 960).
const KNIGHT_PLACES = [
  [0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4],
];

// The back rank of start position n of the 960 (0..959), White's pieces in
// capitals from the a-file: bishops on opposite colours, the king between
// the rooks.
export function chess960BackRank(n) {
  if (!Number.isInteger(n) || n < 0 || n >= CHESS960_COUNT) throw new Error(`no start position ${n}`);
  const rank = new Array(8).fill(null);
  rank[2 * (n % 4) + 1] = 'B';
  rank[2 * (Math.floor(n / 4) % 4)] = 'B';
  const free = () => rank.map((piece, file) => (piece ? -1 : file)).filter((file) => file >= 0);
  let rest = Math.floor(n / 16);
  rank[free()[rest % 6]] = 'Q';
  rest = Math.floor(rest / 6);
  const empty = free();
  for (const at of KNIGHT_PLACES[rest]) rank[empty[at]] = 'N';
  const last = free();
  rank[last[0]] = 'R';
  rank[last[1]] = 'K';
  rank[last[2]] = 'R';
  return rank.join('');
}

// The FEN of start position n of the 960; its castling field names the
// rooks by their files (Shredder-FEN), which no reader can take for another
// rook.
export function chess960Fen(n) {
  const white = chess960BackRank(n);
  const rooks = [...white].map((piece, file) => (piece === 'R' ? 'abcdefgh'[file] : null)).filter(Boolean);
  const castling = rooks.map((f) => f.toUpperCase()).reverse().join('') + rooks.reverse().join('');
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w ${castling} - 0 1`;
}

// The position of a FEN; throws an Error saying what is wrong with it.
export function positionFromFen(fen) {
  const setup = parseFen(String(fen).trim());
  if (setup.isErr) throw new Error(`not a FEN (${setup.error.message})`);
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) throw new Error(`not a legal position (${pos.error.message})`);
  return pos.value;
}

export function fenOf(pos) {
  return makeFen(pos.toSetup());
}

// The position less its move counters: equal keys are the same position
// for the repetition rule (en passant counted only where it can be taken).
function repetitionKey(pos) {
  return makeFen(pos.toSetup(), { epd: true });
}

// True when castling in pos asks for Chess960's notation: a castling rook
// off the a- and h-files or a king off the e-file.
export function needsChess960(pos) {
  for (const color of ['white', 'black']) {
    for (const side of ['a', 'h']) {
      const rook = pos.castles.rook[color][side];
      if (rook === undefined) continue;
      const king = pos.board.kingOf(color);
      if (squareFile(king) !== 4 || squareFile(rook) !== (side === 'a' ? 0 : 7)) return true;
    }
  }
  return false;
}

export function sideName(color) {
  return color === 'white' ? 'White' : 'Black';
}

export function otherColor(color) {
  return color === 'white' ? 'black' : 'white';
}

// The move castling to side ('a' or 'h') would be, when it is legal.
function castlingMove(pos, side) {
  const king = pos.board.kingOf(pos.turn);
  const rook = pos.castles.rook[pos.turn][side];
  if (king === undefined || rook === undefined || !pos.dests(king).has(rook)) return null;
  return { from: king, to: rook, side };
}

// The legal moves of the piece on square (a name such as "e2"), as the
// squares a gesture may end on: for a king its castlings both as its own
// rook's square and, where no ordinary move goes there, as its destination.
export function targetSquares(pos, square) {
  const from = parseSquare(square);
  if (from === undefined) return [];
  const targets = new Set([...pos.dests(from)].map(makeSquare));
  if (from === pos.board.kingOf(pos.turn)) {
    for (const side of ['a', 'h']) {
      const castle = castlingMove(pos, side);
      const kingTo = kingCastlesTo(pos.turn, side);
      if (castle && Math.abs(squareFile(kingTo) - squareFile(from)) >= 2) targets.add(makeSquare(kingTo));
    }
  }
  return [...targets];
}

// The legal move a gesture from one square to another means, or null: the
// king onto its own rook castles, and so does the king two or more squares
// along its rank onto its castling square (never a king's ordinary move).
// promotion is the piece letter chosen for a pawn reaching the last rank.
export function gestureMove(pos, fromName, toName, promotion) {
  const from = parseSquare(fromName);
  const to = parseSquare(toName);
  if (from === undefined || to === undefined) return null;
  if (from === pos.board.kingOf(pos.turn)) {
    for (const side of ['a', 'h']) {
      const castle = castlingMove(pos, side);
      if (!castle) continue;
      const kingTo = kingCastlesTo(pos.turn, side);
      const far = squareRank(to) === squareRank(from) && Math.abs(squareFile(to) - squareFile(from)) >= 2;
      if (to === castle.to || (far && to === kingTo)) return { from, to: castle.to };
    }
  }
  if (!pos.dests(from).has(to)) return null;
  const move = { from, to };
  if (isPromotion(pos, fromName, toName)) move.promotion = roleOf(promotion || 'q');
  return move;
}

// True when the piece on from is a pawn that reaches its last rank on to.
export function isPromotion(pos, fromName, toName) {
  const from = parseSquare(fromName);
  const to = parseSquare(toName);
  return pos.board.pawn.has(from) && (squareRank(to) === 0 || squareRank(to) === 7);
}

const ROLES = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' };
function roleOf(letter) {
  return ROLES[String(letter).toLowerCase()] || 'queen';
}

// The move named by UCI text in the game's own form, when legal in pos.
export function moveFromText(pos, text) {
  const move = parseUci(String(text));
  if (!move || move.role) return null;
  if (!pos.dests(move.from).has(move.to)) return null;
  const promotes = pos.board.pawn.has(move.from) && (squareRank(move.to) === 0 || squareRank(move.to) === 7);
  if (promotes !== Boolean(move.promotion)) return null;
  if (move.promotion && !Object.values(ROLES).includes(move.promotion)) return null;
  return move;
}

export function moveText(move) {
  return makeUci(move);
}

// A move as the engine writes it: in Chess960 the king takes its rook; in
// standard chess the king goes two squares.
export function engineMoveText(pos, move, chess960) {
  if (!chess960 && isCastling(pos, move)) {
    const side = move.to > move.from ? 'h' : 'a';
    return makeSquare(move.from) + makeSquare(kingCastlesTo(pos.turn, side));
  }
  return makeUci(move);
}

// The engine's move in pos, read in either castling form; null when not
// legal.
export function readEngineMove(pos, text) {
  const word = String(text);
  const direct = moveFromText(pos, word);
  if (direct) return direct;
  // Only a castling is written otherwise than the game writes it.
  const gesture = gestureMove(pos, word.slice(0, 2), word.slice(2, 4), word[4]);
  return gesture && isCastling(pos, gesture) ? gesture : null;
}

function isCastling(pos, move) {
  return move.from === pos.board.kingOf(pos.turn) && pos.board[pos.turn].has(move.to);
}

export function san(pos, move) {
  return makeSan(pos, move);
}

// The squares a move's pieces leave and reach, as the board marks them: a
// castling marks the king's start and its rook's.
export function moveSquares(move) {
  return [makeSquare(move.from), makeSquare(move.to)];
}

// The last games replayed, by their start and moves: every view replays
// the game it draws on each change of the state, most often to the same.
const REPLAYS_KEPT = 8;
const replays = new Map();

// A game's positions and the moves' text, replayed from its record up to
// ply (all of it by default). Throws on a move that is not legal. The
// position returned is the caller's own.
export function replay(record, ply = record.moves.length) {
  const key = `${record.start}|${record.chess960}|${record.moves.slice(0, ply).join(' ')}`;
  let replayed = replays.get(key);
  if (!replayed) {
    replayed = replayAll(record, ply);
    if (replays.size >= REPLAYS_KEPT) replays.delete(replays.keys().next().value);
    replays.set(key, replayed);
  }
  return { pos: replayed.pos.clone(), history: replayed.history, keys: replayed.keys };
}

function replayAll(record, ply) {
  const pos = positionFromFen(record.start);
  const keys = [repetitionKey(pos)];
  const history = [];
  for (const text of record.moves.slice(0, ply)) {
    const move = moveFromText(pos, text);
    if (!move) throw new Error(`${text} is not a legal move in ${fenOf(pos)}`);
    history.push({ text, san: makeSan(pos, move), color: pos.turn, squares: moveSquares(move), engine: engineMoveText(pos, move, record.chess960) });
    pos.play(move);
    keys.push(repetitionKey(pos));
  }
  return { pos, history, keys };
}

// The end of the game reached by replay(), or null while it goes on:
// { score, reason }.
export function outcome(replayed) {
  const { pos, keys } = replayed;
  const ctx = pos.ctx();
  if (pos.isCheckmate(ctx)) {
    const winner = otherColor(pos.turn);
    return { score: winner === 'white' ? '1-0' : '0-1', reason: `Checkmate: ${sideName(winner)} wins` };
  }
  if (pos.isStalemate(ctx)) return { score: '1/2-1/2', reason: 'Stalemate: a draw' };
  if (pos.isInsufficientMaterial()) return { score: '1/2-1/2', reason: 'Draw: neither side has the material to mate' };
  const now = keys[keys.length - 1];
  if (keys.filter((key) => key === now).length >= 3) return { score: '1/2-1/2', reason: 'Draw by threefold repetition' };
  if (pos.halfmoves >= 100) return { score: '1/2-1/2', reason: 'Draw by the fifty-move rule' };
  return null;
}

// Takes back a record's moves, keeping the legal ones before the first bad
// one; a start that is no position gives null.
export function sanitizeRecord(record) {
  if (!record || typeof record.start !== 'string') return null;
  let pos;
  try {
    pos = positionFromFen(record.start);
  } catch {
    return null;
  }
  const moves = [];
  for (const text of Array.isArray(record.moves) ? record.moves : []) {
    const move = moveFromText(pos, text);
    if (!move) break;
    moves.push(makeUci(move));
    pos.play(move);
  }
  return { start: record.start, moves, chess960: record.chess960 === true || needsChess960(positionFromFen(record.start)) };
}

// A record's moves as PGN movetext with its headers (a Map or an object).
export function pgnText(record, headers) {
  const { history } = replay(record);
  const start = positionFromFen(record.start);
  const lines = [];
  const tags = new Map(Object.entries(headers));
  if (record.chess960) tags.set('Variant', 'Chess960');
  if (record.start !== START_FEN) {
    tags.set('SetUp', '1');
    tags.set('FEN', record.start);
  }
  for (const [name, value] of tags) lines.push(`[${name} "${String(value).replace(/["\\]/g, '\\$&')}"]`);
  lines.push('');
  const words = [];
  let number = start.fullmoves;
  let white = start.turn === 'white';
  history.forEach((move, i) => {
    if (white) words.push(`${number}.`);
    else if (i === 0) words.push(`${number}...`);
    words.push(move.san);
    if (!white) ++number;
    white = !white;
  });
  words.push(tags.get('Result') || '*');
  // Lines of at most 72 characters.
  let line = '';
  for (const word of words) {
    if (line && line.length + 1 + word.length > 72) {
      lines.push(line);
      line = word;
    } else line = line ? `${line} ${word}` : word;
  }
  lines.push(line);
  return lines.join('\n');
}

// The first game of a PGN text as a record; throws an Error saying why not.
export function readPgn(text) {
  const games = parsePgn(String(text));
  if (games.length === 0) throw new Error('no game found');
  const game = games[0];
  const start = startingPosition(game.headers);
  if (start.isErr) throw new Error(`its start position cannot be set up (${start.error.message})`);
  const pos = start.value;
  const startFen = fenOf(pos);
  const variant = (game.headers.get('Variant') || '').toLowerCase();
  const chess960 = variant.includes('960') || variant.includes('fischer') || needsChess960(pos);
  const moves = [];
  for (const node of game.moves.mainline()) {
    const move = parseSan(pos, node.san);
    if (!move) throw new Error(`move ${moves.length + 1}, ${node.san}, is not legal there`);
    moves.push(makeUci(move));
    pos.play(move);
  }
  if (moves.length === 0 && !game.headers.get('FEN')) throw new Error('it holds no moves');
  return { start: startFen, moves, chess960 };
}
