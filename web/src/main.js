// The page: a game against Tessaline on a board you click or drag on, and an
// analysis board beside it. The rules (legal moves, the end of the game, the
// PGN) are chess.js's; the engine in its worker sees "position ..." and "go".
import { Chess } from 'chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine, missingFeature } from './engine.js';
import { drawGraph, classifyLosses, whiteScore } from './review.js';
import { load as loadSaved, save as saveState } from './store.js';

const ENGINE_NAME = 'Tessaline 0.90';
// Milliseconds a piece takes to glide to its square.
const ANIMATION_MS = 150;
// A rated level's time a move without a clock (milliseconds): the level's
// node budget ends most of its searches much sooner.
const LEVEL_MOVE_MS = 2000;
// The rated level at the top of the scale plays at full strength.
const FULL_STRENGTH_ELO = 1900;
// Clock settings: minutes for the game, seconds added a move.
const CLOCKS = { '3+2': [3, 2], '5+3': [5, 3], '15+10': [15, 10], '30+0': [30, 0] };
// How often the running clock is redrawn (milliseconds).
const CLOCK_TICK_MS = 100;
const START_FEN = new Chess().fen();

const $ = (id) => document.getElementById(id);

const DEFAULT_SETTINGS = {
  colour: 'white',
  level: 'elo 1200',
  search: 'Strong',
  clock: 'none',
  ponder: false,
  lines: 3,
  reviewMs: 500,
};

let settings = { ...DEFAULT_SETTINGS };
let mode = 'play';
const game = new Chess();
let userColor = COLOR.white;
// The level, search and clock of the game being played (a new clock comes
// with the next new game).
let gameSetup = { level: DEFAULT_SETTINGS.level, search: DEFAULT_SETTINGS.search, clock: 'none' };
// The game's clock, or null: { left: { w, b } } milliseconds, increment,
// since (when the side to move's time started counting, or null while it
// stands) and flagged (the side whose time ran out, or null).
let clock = null;
let thinking = false;
// The engine thinks on the user's time: the reply it expects (UCI text) and
// its search's answer to come.
let pondering = null;
let lastInfo = null;
let engine = null;
let board = null;
// The side shown at the bottom (the board turns with an animation and
// reports its new side only when done).
let boardSide = COLOR.white;
let inputColor = null;
// Set when the worker has failed; the next new game starts a fresh one.
let engineFailed = false;

// The analysis board: a start position, the moves from it and the one
// shown; the lines the engine gives for it; a whole game's evaluation.
const study = { start: START_FEN, moves: [], ply: 0, review: null };
let pvLines = [];
let reviewRun = 0;

// Counts the changes of the game, so that a search or a wait for the board
// that a newer change has overtaken does nothing when it ends.
let changes = 0;

// ---- what the page shows ----

function setState(state) {
  document.body.dataset.state = state;
}

function showError(message) {
  const box = $('error');
  box.textContent = message;
  box.hidden = false;
}

function sideName(color) {
  return color === COLOR.white ? 'White' : 'Black';
}

function otherColor(color) {
  return color === COLOR.white ? COLOR.black : COLOR.white;
}

// The end of the game, or null while it goes on.
function gameResult() {
  if (clock && clock.flagged) {
    const winner = otherColor(clock.flagged);
    return {
      score: winner === COLOR.white ? '1-0' : '0-1',
      text: `${sideName(clock.flagged)} ran out of time: ${sideName(winner)} wins`,
    };
  }
  if (game.isCheckmate()) {
    const winner = otherColor(game.turn());
    return {
      score: winner === COLOR.white ? '1-0' : '0-1',
      text: `Checkmate: ${sideName(winner)} wins`,
    };
  }
  if (game.isStalemate()) return { score: '1/2-1/2', text: 'Stalemate: a draw' };
  if (game.isInsufficientMaterial()) {
    return { score: '1/2-1/2', text: 'Draw: neither side has the material to mate' };
  }
  if (game.isThreefoldRepetition()) return { score: '1/2-1/2', text: 'Draw by threefold repetition' };
  if (game.isDrawByFiftyMoves()) return { score: '1/2-1/2', text: 'Draw by the fifty-move rule' };
  return null;
}

function pgnDate() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}.${pad(now.getMonth() + 1)}.${pad(now.getDate())}`;
}

function levelName(level) {
  const [kind, value] = level.split(' ');
  return kind === 'elo' ? `${ENGINE_NAME} (level ${value})` : ENGINE_NAME;
}

function pgnText() {
  const result = gameResult();
  game.setHeader('Event', 'Casual game');
  game.setHeader('Site', 'Tessaline in the browser');
  game.setHeader('Date', pgnDate());
  game.setHeader('Round', '-');
  game.setHeader('White', userColor === COLOR.white ? 'You' : levelName(gameSetup.level));
  game.setHeader('Black', userColor === COLOR.black ? 'You' : levelName(gameSetup.level));
  game.setHeader('Result', result ? result.score : '*');
  if (gameSetup.clock !== 'none') {
    const [minutes, seconds] = CLOCKS[gameSetup.clock];
    game.setHeader('TimeControl', `${minutes * 60}+${seconds}`);
  }
  return game.pgn({ maxWidth: 72 });
}

// A list of moves as numbered pairs, each move a span with its ply.
function renderMoveList(list, history, firstPly, current) {
  list.textContent = '';
  // A game that starts with Black to move begins its first pair empty.
  const blackFirst = firstPly % 2 === 1;
  const cells = blackFirst ? [null, ...history] : history;
  for (let i = 0; i < cells.length; i += 2) {
    const item = document.createElement('li');
    item.value = Math.floor((firstPly + (blackFirst ? i - 1 : i)) / 2) + 1;
    for (const at of [i, i + 1]) {
      if (at >= cells.length) break;
      const span = document.createElement('span');
      span.className = 'san';
      if (cells[at] === null) {
        span.textContent = '…';
        span.classList.add('blank');
      } else {
        const ply = blackFirst ? at : at + 1;
        span.dataset.ply = String(ply);
        span.textContent = cells[at];
        if (ply === current) span.classList.add('current');
      }
      item.appendChild(span);
    }
    list.appendChild(item);
  }
}

function renderLastMove(history) {
  board.removeMarkers(MARKER_TYPE.square);
  const last = history[history.length - 1];
  if (last) {
    board.addMarker(MARKER_TYPE.square, last.from);
    board.addMarker(MARKER_TYPE.square, last.to);
  }
}

// A score from the side to move of fen, as players read it (White's side).
function scoreText(info, fen) {
  const sign = fen.split(' ')[1] === 'w' ? 1 : -1;
  if (info.scoreKind === 'mate') {
    const moves = info.score * sign;
    if (moves === 0) return 'mate';
    return moves > 0 ? `White mates in ${moves}` : `Black mates in ${-moves}`;
  }
  const pawns = (info.score * sign) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

function shortScore(info, fen) {
  const sign = fen.split(' ')[1] === 'w' ? 1 : -1;
  if (info.scoreKind === 'mate') {
    const moves = info.score * sign;
    return moves >= 0 ? `#${moves}` : `#-${-moves}`;
  }
  const pawns = (info.score * sign) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// The engine's line from fen as moves with their text; it stops at the
// first move the rules do not allow.
function lineMoves(fen, pv) {
  const copy = new Chess(fen);
  const moves = [];
  for (const uci of pv) {
    try {
      const move = copy.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      moves.push({ uci, san: move.san, color: move.color });
    } catch {
      break;
    }
  }
  return moves;
}

function lineText(fen, pv) {
  return lineMoves(fen, pv)
    .map((m) => m.san)
    .join(' ');
}

function renderThinking() {
  const state = $('think-state');
  state.textContent = pondering ? `(on your time, expecting ${pondering.san})` : '';
  state.dataset.expected = pondering ? pondering.move : '';
  if (!lastInfo) {
    $('think-depth').textContent = '–';
    $('think-score').textContent = '–';
    $('think-nodes').textContent = '–';
    $('think-line').textContent = '';
    return;
  }
  $('think-depth').textContent = String(lastInfo.depth);
  $('think-score').textContent = scoreText(lastInfo, lastInfo.fen);
  $('think-nodes').textContent =
    lastInfo.nodes !== undefined
      ? `${lastInfo.nodes.toLocaleString('en')} (${Math.round((lastInfo.nps || 0) / 1000).toLocaleString('en')} kN/s)`
      : '–';
  $('think-line').textContent = lastInfo.pv ? lineText(lastInfo.fen, lastInfo.pv) : '';
}

function clockText(ms) {
  const seconds = Math.max(0, ms) / 1000;
  if (seconds < 10) return seconds.toFixed(1);
  const whole = Math.ceil(seconds);
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, '0')}`;
}

// Milliseconds left to color now, the running time counted.
function timeLeft(color) {
  const left = clock.left[color];
  if (clock.flagged || clock.since === null || game.turn() !== color || gameResult()) return left;
  return left - (performance.now() - clock.since);
}

function renderClocks() {
  const shown = mode === 'play' && clock !== null;
  const places = { top: otherColor(boardSide), bottom: boardSide };
  for (const [place, color] of Object.entries(places)) {
    const box = $('clock-' + place);
    box.hidden = !shown;
    if (!shown) continue;
    const left = timeLeft(color);
    box.textContent = `${sideName(color)} ${clockText(left)}`;
    box.dataset.color = color;
    box.classList.toggle('running', !gameResult() && game.turn() === color);
    box.classList.toggle('low', left < 20000);
  }
}

function renderStatus() {
  if (mode !== 'play') return;
  const result = gameResult();
  const status = $('status');
  const resultBox = $('result');
  if (result) {
    status.textContent = `${result.text} (${result.score})`;
    resultBox.textContent = result.score;
    resultBox.dataset.reason = result.text;
    setState('over');
  } else if (thinking) {
    status.textContent = 'Tessaline is thinking…';
    resultBox.textContent = '';
    setState('thinking');
  } else {
    status.textContent = game.inCheck() ? 'Check! Your move.' : 'Your move.';
    resultBox.textContent = '';
    // Until the board has finished moving its pieces it takes no input.
    setState(inputColor !== null ? 'your-move' : 'moving');
  }
  $('take-back').disabled = game.history().length === 0;
  $('move-now').disabled = !thinking;
}

// Shows the game; the promise resolves when the board's pieces stand still.
function renderPlay() {
  const settled = board.setPosition(game.fen(), true);
  $('board').dataset.fen = game.fen();
  renderLastMove(game.history({ verbose: true }));
  renderMoveList($('moves'), game.history(), 0, -1);
  $('moves').scrollTop = $('moves').scrollHeight;
  renderStatus();
  renderClocks();
  $('pgn').value = pgnText();
  return settled;
}

// ---- what the page keeps ----

function saveAll() {
  saveState({
    settings,
    mode,
    orientation: boardSide,
    play: {
      moves: game.history(),
      userColor,
      setup: gameSetup,
      clock: clock && { left: { w: timeLeft('w'), b: timeLeft('b') }, increment: clock.increment, flagged: clock.flagged },
    },
    study: { start: study.start, moves: study.moves, ply: study.ply, review: study.review },
  });
}

// Takes back what a saved page held, as far as it still makes sense.
function restore(saved) {
  if (!saved) return null;
  if (saved.settings) {
    for (const key of Object.keys(DEFAULT_SETTINGS)) {
      if (saved.settings[key] !== undefined) settings[key] = saved.settings[key];
    }
  }
  const play = saved.play;
  if (play) {
    if (play.userColor === COLOR.white || play.userColor === COLOR.black) userColor = play.userColor;
    if (play.setup) gameSetup = { ...gameSetup, ...play.setup };
    for (const san of play.moves || []) {
      try {
        game.move(san);
      } catch {
        break;
      }
    }
    if (play.clock && play.clock.left) {
      clock = {
        left: { w: Number(play.clock.left.w) || 0, b: Number(play.clock.left.b) || 0 },
        increment: Number(play.clock.increment) || 0,
        since: null,
        flagged: play.clock.flagged || null,
      };
    }
  }
  const saveStudy = saved.study;
  if (saveStudy) {
    try {
      setStudy(saveStudy.start || START_FEN, saveStudy.moves || [], saveStudy.ply || 0);
      study.review = saveStudy.review || null;
      if (study.review && study.review.scores.length !== study.moves.length + 1) study.review = null;
    } catch {
      setStudy(START_FEN, [], 0);
    }
  }
  if (saved.mode === 'study') mode = 'study';
  return saved.orientation === COLOR.black || saved.orientation === COLOR.white ? saved.orientation : null;
}

// Shows the settings; a kept value that is no longer offered goes back to
// its default.
function showSettings() {
  const choices = { colour: 'colour', level: 'level', search: 'search', clock: 'clock', lines: 'lines', reviewMs: 'review-time' };
  for (const [key, id] of Object.entries(choices)) {
    $(id).value = String(settings[key]);
    if ($(id).value !== String(settings[key])) {
      settings[key] = DEFAULT_SETTINGS[key];
      $(id).value = String(settings[key]);
    }
  }
  settings.lines = Number(settings.lines);
  settings.reviewMs = Number(settings.reviewMs);
  settings.ponder = settings.ponder === true;
  $('ponder').checked = settings.ponder;
  if (!CLOCKS[gameSetup.clock]) gameSetup.clock = 'none';
  if (!$('level').querySelector(`option[value="${gameSetup.level}"]`)) gameSetup.level = settings.level;
  if (!$('search').querySelector(`option[value="${gameSetup.search}"]`)) gameSetup.search = settings.search;
}

function readSettings() {
  settings = {
    colour: $('colour').value,
    level: $('level').value,
    search: $('search').value,
    clock: $('clock').value,
    ponder: $('ponder').checked,
    lines: Number($('lines').value),
    reviewMs: Number($('review-time').value),
  };
  saveAll();
}

// ---- the user's moves ----

function enableInput(color) {
  if (inputColor === color) return;
  if (inputColor !== null) board.disableMoveInput();
  board.enableMoveInput(onInput, color === 'both' ? undefined : color);
  inputColor = color;
}

function disableInput() {
  if (inputColor === null) return;
  board.disableMoveInput();
  inputColor = null;
}

// The position moves are made in: the game, or the analysis board's.
function inputPosition() {
  return mode === 'play' ? game : studyPosition();
}

function onInput(event) {
  if (event.type === INPUT_EVENT_TYPE.movingOverSquare) return undefined;
  if (event.type !== INPUT_EVENT_TYPE.moveInputFinished) board.removeLegalMovesMarkers();
  const position = inputPosition();
  if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
    const moves = position.moves({ square: event.squareFrom, verbose: true });
    board.addLegalMovesMarkers(moves);
    return moves.length > 0;
  }
  if (event.type === INPUT_EVENT_TYPE.validateMoveInput) {
    const moves = position
      .moves({ square: event.squareFrom, verbose: true })
      .filter((move) => move.to === event.squareTo);
    if (moves.length === 0) return false; // the piece goes back to its square
    const play = mode === 'play' ? playUserMove : playStudyMove;
    if (moves[0].promotion) {
      board.showPromotionDialog(event.squareTo, position.turn(), (choice) => {
        if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
          play({ from: event.squareFrom, to: event.squareTo, promotion: choice.piece[1] });
        } else {
          board.setPosition(position.fen(), true);
        }
      });
      return true;
    }
    play({ from: event.squareFrom, to: event.squareTo });
    return true;
  }
  return undefined;
}

// Called while the board still finishes its own move input: the page takes
// over once it has.
function playUserMove(move) {
  const played = game.move(move);
  chargeClock(played.color);
  const expected = pondering;
  pondering = null;
  let answer = null;
  // The engine expected this reply: its search goes on as its own.
  if (expected && expected.move === played.lan && engine.ponderHit()) answer = expected.answer;
  board.state.moveInputProcess.then(() => afterMove(null, answer));
}

// ---- the clock ----

function startClock() {
  const [minutes, seconds] = CLOCKS[gameSetup.clock] || [];
  clock = minutes
    ? { left: { w: minutes * 60000, b: minutes * 60000 }, increment: seconds * 1000, since: null, flagged: null }
    : null;
}

// The side that just moved: its time used is taken off, its increment added.
function chargeClock(color) {
  if (!clock || clock.flagged) return;
  if (clock.since !== null) clock.left[color] -= performance.now() - clock.since;
  if (clock.left[color] <= 0) {
    clock.left[color] = 0;
    clock.flagged = color;
  } else {
    clock.left[color] += clock.increment;
  }
  clock.since = performance.now();
}

// The side to move's time starts counting (if it was not already).
function runClock() {
  if (!clock || clock.since !== null) return;
  clock.since = performance.now();
}

function tickClock() {
  if (!clock || mode !== 'play' || gameResult()) return;
  const color = game.turn();
  if (clock.since !== null && timeLeft(color) <= 0) {
    clock.left[color] = 0;
    clock.flagged = color;
    clock.since = null;
    flagFell();
  }
  renderClocks();
}

function flagFell() {
  ++changes;
  thinking = false;
  pondering = null;
  engine.halt();
  disableInput();
  renderPlay();
  saveAll();
}

// ---- the engine's moves ----

function uciMoves(chess) {
  return chess
    .history({ verbose: true })
    .map((move) => move.lan)
    .join(' ');
}

function positionCommand(chess, extra) {
  const moves = [uciMoves(chess), extra].filter(Boolean).join(' ');
  return 'position startpos' + (moves ? ' moves ' + moves : '');
}

function rated(level) {
  return level.startsWith('elo ') && Number(level.slice(4)) < FULL_STRENGTH_ELO;
}

// The engine's options for the game being played.
function playOptions() {
  const level = gameSetup.level;
  return {
    UCI_LimitStrength: rated(level),
    UCI_Elo: level.startsWith('elo ') ? Number(level.slice(4)) : FULL_STRENGTH_ELO,
    Search: gameSetup.search,
    MultiPV: 1,
    Ponder: ponderAllowed(),
  };
}

function ponderAllowed() {
  return settings.ponder && !rated(gameSetup.level);
}

// "go" with the game's limits: the clock when there is one, else the level's
// time a move.
function goCommand(ponder) {
  const head = ponder ? 'go ponder' : 'go';
  if (clock) {
    const w = Math.max(1, Math.round(timeLeft('w')));
    const b = Math.max(1, Math.round(timeLeft('b')));
    return `${head} wtime ${w} btime ${b} winc ${clock.increment} binc ${clock.increment}`;
  }
  const level = gameSetup.level;
  const ms = level.startsWith('time ') ? Number(level.slice(5)) : LEVEL_MOVE_MS;
  return `${head} movetime ${ms}`;
}

function engineToMove() {
  return game.turn() !== userColor && !gameResult();
}

function onPlayInfo(fen) {
  return (info) => {
    if (info.multipv !== 1) return;
    lastInfo = { ...info, fen };
    renderThinking();
  };
}

// The engine thinks on its move; answer, when given, is a search already
// running (a ponder search that the user's move turned into this one).
async function startEngineMove(answer) {
  const change = changes;
  thinking = true;
  lastInfo = null;
  renderThinking();
  renderStatus();
  runClock();
  const fen = game.fen();
  let result;
  if (answer) {
    engine.retarget(onPlayInfo(fen));
    result = await answer;
  } else {
    result = await engine.search([positionCommand(game)], goCommand(false), onPlayInfo(fen), playOptions());
  }
  if (change !== changes || mode !== 'play') return;
  thinking = false;
  if (!result || !result.best || result.best === '(none)' || result.best === '0000') {
    renderStatus();
    if (!engineFailed) showError('The engine gave no move here.');
    return;
  }
  playEngineMove(result.best, result.ponder);
}

function playEngineMove(uci, ponderMove) {
  let played;
  try {
    played = game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch {
    thinking = false;
    showError(`The engine played ${uci}, which the rules do not allow here.`);
    renderStatus();
    return;
  }
  chargeClock(played.color);
  afterMove(ponderMove);
}

// While the user thinks the engine searches the reply it expects.
function startPonder(expected) {
  if (!expected || !ponderAllowed() || gameResult()) return;
  const copy = new Chess(game.fen());
  let move;
  try {
    move = copy.move({ from: expected.slice(0, 2), to: expected.slice(2, 4), promotion: expected[4] });
  } catch {
    return;
  }
  const answer = engine.search(
    [positionCommand(game, move.lan)],
    goCommand(true),
    onPlayInfo(copy.fen()),
    playOptions(),
  );
  pondering = { move: move.lan, san: move.san, answer };
  lastInfo = null;
  renderThinking();
}

// After a change of the game: shows it, then lets the engine think or the
// user move. ponderMove is the reply the engine expects to its move;
// answer a ponder search that the user's move has turned into the engine's.
async function afterMove(ponderMove, answer) {
  const change = ++changes;
  disableInput();
  if (pondering) {
    pondering = null;
    engine.halt();
  }
  const settled = renderPlay();
  saveAll();
  if (gameResult()) {
    engine.halt();
    return;
  }
  if (engineToMove()) {
    if (!thinking) startEngineMove(answer);
    return;
  }
  runClock();
  startPonder(ponderMove);
  await settled;
  if (change !== changes || thinking || mode !== 'play') return;
  enableInput(userColor);
  renderStatus();
}

async function restartEngine() {
  setState('loading');
  $('loading').hidden = false;
  $('error').hidden = true;
  engineFailed = false;
  try {
    await engine.start();
  } catch {
    return; // onError has said why
  }
  document.body.dataset.workers = String(engine.started);
  $('loading').hidden = true;
  engine.send('ucinewgame');
}

// ---- buttons ----

async function newGame() {
  ++changes;
  thinking = false;
  pondering = null;
  if (engineFailed) await restartEngine();
  else await engine.halt();
  if (engineFailed) return;
  disableInput();
  readSettings();
  const choice = settings.colour;
  userColor =
    choice === 'random' ? (Math.random() < 0.5 ? COLOR.white : COLOR.black) : choice === 'black' ? COLOR.black : COLOR.white;
  gameSetup = { level: settings.level, search: settings.search, clock: settings.clock };
  game.reset();
  startClock();
  lastInfo = null;
  renderThinking();
  $('error').hidden = true;
  orient(userColor);
  engine.send('ucinewgame');
  afterMove();
}

async function takeBack() {
  if (game.history().length === 0) return;
  ++changes;
  pondering = null;
  if (thinking) {
    // The engine was answering the user's last move: that move goes.
    thinking = false;
    game.undo();
  } else {
    // Back to the user's previous move: the engine's answer and the user's
    // move before it.
    game.undo();
    while (game.history().length > 0 && game.turn() !== userColor) game.undo();
  }
  await engine.halt();
  if (clock) {
    clock.flagged = null;
    clock.since = null;
  }
  lastInfo = null;
  renderThinking();
  afterMove();
}

// The engine plays the best move it has found so far.
function moveNow() {
  if (thinking) engine.stop();
}

// Turns the board to color's side (the tests read it from the board's box).
function orient(color, animated) {
  boardSide = color;
  board.setOrientation(color, animated);
  $('board').dataset.orientation = color;
}

function flipBoard() {
  orient(otherColor(boardSide), true);
  renderClocks();
  saveAll();
}

async function copyPgn() {
  const text = $('pgn').value;
  try {
    await navigator.clipboard.writeText(text);
    $('copy-pgn').textContent = 'Copied';
  } catch {
    $('pgn').select();
    document.execCommand('copy');
    $('copy-pgn').textContent = 'Copied';
  }
  setTimeout(() => ($('copy-pgn').textContent = 'Copy PGN'), 1500);
}

function downloadPgn() {
  const blob = new Blob([$('pgn').value + '\n'], { type: 'application/x-chess-pgn' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = `tessaline-${pgnDate().replaceAll('.', '-')}.pgn`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- the analysis board ----

// True when the side that has just moved in fen stands in check: chess.js
// takes such a position, which no game can reach.
function movedSideInCheck(fen) {
  const fields = fen.split(' ');
  fields[1] = fields[1] === 'w' ? 'b' : 'w';
  fields[3] = '-';
  return new Chess(fields.join(' ')).inCheck();
}

// Sets the analysis board to start and the moves (SAN) from it; throws
// when start is not a position or a move is not legal.
function setStudy(start, moves, ply) {
  const chess = new Chess(start);
  if (movedSideInCheck(chess.fen())) {
    throw new Error('the side that is not to move is in check');
  }
  for (const san of moves) chess.move(san);
  study.start = chess.history().length ? new Chess(start).fen() : chess.fen();
  study.moves = chess.history();
  study.ply = Math.max(0, Math.min(ply, study.moves.length));
  study.review = null;
}

// The analysis board's position at its current ply, with the moves to it.
function studyPosition(ply = study.ply) {
  const chess = new Chess(study.start);
  for (let i = 0; i < ply; ++i) chess.move(study.moves[i]);
  return chess;
}

// The ply number of the start position (0 when White is to move first).
function studyFirstPly() {
  return study.start.split(' ')[1] === 'b' ? 1 : 0;
}

function showStudyError(message) {
  const box = $('study-error');
  box.textContent = message || '';
  box.hidden = !message;
}

function renderStudy() {
  const chess = studyPosition();
  const fen = chess.fen();
  board.setPosition(fen, true);
  $('board').dataset.fen = fen;
  renderLastMove(chess.history({ verbose: true }));
  const first = studyFirstPly();
  renderMoveList($('study-moves'), study.moves, first, study.ply);
  for (const span of $('study-moves').querySelectorAll('.san[data-ply]')) {
    span.dataset.ply = String(Number(span.dataset.ply) - first);
    span.classList.toggle('current', Number(span.dataset.ply) === study.ply);
    span.tabIndex = 0;
  }
  const current = $('study-moves').querySelector('.current');
  if (current) current.scrollIntoView({ block: 'nearest' });
  $('step-first').disabled = $('step-back').disabled = study.ply === 0;
  $('step-forward').disabled = $('step-last').disabled = study.ply >= study.moves.length;
  $('fen-input').value = fen;
  const over = chess.isGameOver();
  $('status').textContent = over
    ? chess.isCheckmate()
      ? `Checkmate: ${sideName(otherColor(chess.turn()))} wins`
      : 'The game is drawn here'
    : `Analysis: ${sideName(chess.turn())} to move`;
  setState('study');
  renderReview();
}

// The engine analyses the analysis board's position until it changes.
function analyse() {
  if (mode !== 'study' || engineFailed || !engine) return;
  const chess = studyPosition();
  const fen = chess.fen();
  pvLines = [];
  renderLines(fen);
  renderEvalBar(null, fen);
  if (chess.isGameOver()) {
    engine.halt();
    renderEvalBar(chess.isCheckmate() ? { scoreKind: 'mate', score: 0 } : { scoreKind: 'cp', score: 0 }, fen);
    return;
  }
  const options = { UCI_LimitStrength: false, Search: settings.search, MultiPV: settings.lines, Ponder: false };
  engine.search(
    [`position fen ${fen}`],
    'go infinite',
    (info) => {
      if (mode !== 'study' || info.bound) return;
      pvLines[info.multipv - 1] = info;
      pvLines.length = Math.min(pvLines.length, settings.lines);
      renderLines(fen);
      if (info.multipv === 1) renderEvalBar(info, fen);
    },
    options,
  );
}

function renderLines(fen) {
  const list = $('pv-lines');
  list.textContent = '';
  for (const info of pvLines) {
    if (!info) continue;
    const item = document.createElement('li');
    item.className = 'pv';
    const score = document.createElement('span');
    score.className = 'pv-score';
    score.textContent = shortScore(info, fen);
    const depth = document.createElement('span');
    depth.className = 'pv-depth';
    depth.textContent = `d${info.depth}`;
    item.append(score, depth);
    const moves = lineMoves(fen, info.pv || []);
    moves.forEach((move, i) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'pv-move';
      button.textContent = move.san;
      button.title = 'Play the line to here';
      button.addEventListener('click', () => playLine(moves.slice(0, i + 1)));
      item.appendChild(button);
    });
    list.appendChild(item);
  }
}

// The bar's share for White of a score from White's side (a logistic of the
// centipawns, as a rough chance of winning).
function whiteShare(cp) {
  return 1 / (1 + Math.exp(-cp / 400));
}

function renderEvalBar(info, fen) {
  const bar = $('eval-bar');
  bar.hidden = mode !== 'study';
  if (!info) {
    $('eval-text').textContent = '';
    return;
  }
  const cp = whiteScore(info, fen);
  const share = info.scoreKind === 'mate' ? (cp > 0 ? 1 : 0) : whiteShare(cp);
  $('eval-fill').style.height = `${(share * 100).toFixed(1)}%`;
  $('eval-text').textContent = shortScore(info, fen);
  bar.dataset.score = String(cp);
}

function playLine(moves) {
  const chess = studyPosition();
  const played = [];
  for (const move of moves) {
    try {
      played.push(chess.move({ from: move.uci.slice(0, 2), to: move.uci.slice(2, 4), promotion: move.uci[4] }).san);
    } catch {
      break;
    }
  }
  addStudyMoves(played);
}

// Plays moves (SAN) on the analysis board from its position: a move that is
// the game's next one only steps forward; another ends the game there.
function addStudyMoves(moves) {
  for (const san of moves) {
    if (study.moves[study.ply] === san) {
      ++study.ply;
      continue;
    }
    study.moves = study.moves.slice(0, study.ply);
    study.moves.push(san);
    study.review = null;
    ++study.ply;
  }
  studyChanged();
}

function playStudyMove(move) {
  const san = studyPosition().move(move).san;
  board.state.moveInputProcess.then(() => addStudyMoves([san]));
}

function goToPly(ply) {
  study.ply = Math.max(0, Math.min(ply, study.moves.length));
  studyChanged();
}

function studyChanged() {
  renderStudy();
  saveAll();
  // While the whole game is analysed the engine stays on that.
  if (!reviewing()) analyse();
}

function loadFen() {
  const text = $('fen-input').value.trim();
  if (!text) return showStudyError('Type or paste a position in FEN first.');
  try {
    setStudy(text, [], 0);
  } catch (error) {
    return showStudyError('That is not a position this page can set up: ' + cleanMessage(error));
  }
  showStudyError(null);
  cancelReview();
  studyChanged();
}

function loadPgn() {
  const text = $('pgn-input').value.trim();
  if (!text) return showStudyError('Paste a game in PGN first.');
  const chess = new Chess();
  try {
    chess.loadPgn(text);
  } catch (error) {
    return showStudyError('That game could not be read: ' + cleanMessage(error));
  }
  const headers = chess.getHeaders();
  const start = headers.FEN || START_FEN;
  try {
    setStudy(start, chess.history(), 0);
  } catch (error) {
    return showStudyError('That game could not be read: ' + cleanMessage(error));
  }
  showStudyError(null);
  cancelReview();
  studyChanged();
}

// chess.js's messages start with the word "Invalid"; a long one is cut.
function cleanMessage(error) {
  const text = String((error && error.message) || error);
  return text.length > 200 ? text.slice(0, 200) + '…' : text;
}

// ---- the evaluation over a whole game ----

function reviewing() {
  return $('review').dataset.running === 'yes';
}

function cancelReview() {
  ++reviewRun;
  $('review').dataset.running = '';
  $('review').textContent = 'Analyse the game';
  $('review-status').textContent = '';
}

// Searches every position of the analysis board's game for the chosen time
// and draws the evaluation; a second click ends it.
async function reviewGame() {
  if (reviewing()) {
    cancelReview();
    analyse();
    return;
  }
  if (study.moves.length === 0) {
    $('review-status').textContent = 'There are no moves to analyse: load a game or play some moves first.';
    return;
  }
  const run = ++reviewRun;
  $('review').dataset.running = 'yes';
  $('review').textContent = 'Stop analysing';
  const ms = settings.reviewMs;
  const scores = [];
  const chess = new Chess(study.start);
  const options = { UCI_LimitStrength: false, Search: settings.search, MultiPV: 1, Ponder: false };
  for (let ply = 0; ply <= study.moves.length; ++ply) {
    if (ply > 0) chess.move(study.moves[ply - 1]);
    $('review-status').textContent = `Analysing position ${ply + 1} of ${study.moves.length + 1}…`;
    const fen = chess.fen();
    let score;
    if (chess.isCheckmate()) {
      score = whiteScore({ scoreKind: 'mate', score: 0 }, fen);
    } else if (chess.isDraw()) {
      score = 0;
    } else {
      let last = null;
      const result = await engine.search(
        [`position fen ${fen}`],
        `go movetime ${ms}`,
        (info) => {
          if (info.multipv === 1 && !info.bound) last = info;
        },
        options,
      );
      if (run !== reviewRun) return;
      if (!result) break;
      score = last ? whiteScore(last, fen) : 0;
    }
    scores.push(score);
  }
  if (run !== reviewRun) return;
  cancelReview();
  if (scores.length === study.moves.length + 1) {
    study.review = { scores, ms };
    $('review-status').textContent = `Each position searched for ${ms / 1000} s.`;
  } else {
    $('review-status').textContent = 'The analysis ended early.';
  }
  saveAll();
  renderReview();
  analyse();
}

function renderReview() {
  const review = study.review;
  const graph = $('graph');
  const marksList = $('review-marks');
  if (!review) {
    graph.textContent = '';
    marksList.textContent = '';
    return;
  }
  const first = studyFirstPly();
  const marks = classifyLosses(review.scores, first);
  drawGraph(graph, review.scores, marks, study.ply, goToPly);
  marksList.textContent = '';
  for (const mark of marks) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `mark ${mark.kind}`;
    button.dataset.ply = String(mark.ply);
    const moveNumber = Math.floor((first + mark.ply - 1) / 2) + 1;
    const white = (first + mark.ply - 1) % 2 === 0;
    button.textContent =
      `${moveNumber}${white ? '.' : '…'} ${study.moves[mark.ply - 1]}: ${mark.kind}` +
      ` (−${(mark.loss / 100).toFixed(2)})`;
    button.addEventListener('click', () => goToPly(mark.ply));
    item.appendChild(button);
    marksList.appendChild(item);
  }
}

// ---- the two modes ----

function setMode(next) {
  mode = next;
  document.body.dataset.mode = mode;
  $('tab-play').setAttribute('aria-selected', String(mode === 'play'));
  $('tab-study').setAttribute('aria-selected', String(mode === 'study'));
  $('play-panel').hidden = mode !== 'play';
  $('study-panel').hidden = mode !== 'study';
  $('eval-bar').hidden = mode !== 'study';
  disableInput();
  if (mode === 'study') {
    cancelReview();
    pondering = null;
    if (thinking) {
      // The game waits: the engine answers once the page is back on it.
      ++changes;
      thinking = false;
    }
    renderStudy();
    enableInput('both');
    analyse();
  } else {
    cancelReview();
    engine && engine.halt();
    afterMove();
  }
  saveAll();
}

// ---- start-up ----

async function start() {
  const orientation = restore(loadSaved());
  showSettings();
  board = new Chessboard($('board'), {
    position: game.fen(),
    orientation: orientation || userColor,
    assetsUrl: './assets/',
    style: { borderType: BORDER_TYPE.none, animationDuration: ANIMATION_MS, cssClass: 'default' },
    extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
  });
  $('board').dataset.fen = game.fen();
  boardSide = orientation || userColor;
  $('board').dataset.orientation = boardSide;
  $('new-game').addEventListener('click', newGame);
  $('take-back').addEventListener('click', takeBack);
  $('flip').addEventListener('click', flipBoard);
  $('move-now').addEventListener('click', moveNow);
  $('copy-pgn').addEventListener('click', copyPgn);
  $('download-pgn').addEventListener('click', downloadPgn);
  $('study-game').addEventListener('click', () => {
    setStudy(START_FEN, game.history(), game.history().length);
    setMode('study');
  });
  $('tab-play').addEventListener('click', () => mode !== 'play' && setMode('play'));
  $('tab-study').addEventListener('click', () => mode !== 'study' && setMode('study'));
  for (const id of ['colour', 'level', 'search', 'clock', 'ponder', 'review-time']) {
    $(id).addEventListener('change', readSettings);
  }
  // The level and the search hold from the engine's next move on.
  for (const id of ['level', 'search']) {
    $(id).addEventListener('change', () => {
      gameSetup.level = settings.level;
      gameSetup.search = settings.search;
      saveAll();
      if (mode === 'study' && !reviewing()) analyse();
    });
  }
  $('ponder').addEventListener('change', () => {
    if (!ponderAllowed() && pondering) {
      pondering = null;
      engine.halt();
    }
  });
  $('lines').addEventListener('change', () => {
    readSettings();
    analyse();
  });
  $('load-fen').addEventListener('click', loadFen);
  $('fen-input').addEventListener('keydown', (event) => event.key === 'Enter' && loadFen());
  $('load-pgn').addEventListener('click', loadPgn);
  $('study-reset').addEventListener('click', () => {
    setStudy(START_FEN, [], 0);
    showStudyError(null);
    cancelReview();
    studyChanged();
  });
  $('step-first').addEventListener('click', () => goToPly(0));
  $('step-back').addEventListener('click', () => goToPly(study.ply - 1));
  $('step-forward').addEventListener('click', () => goToPly(study.ply + 1));
  $('step-last').addEventListener('click', () => goToPly(study.moves.length));
  $('study-moves').addEventListener('click', (event) => {
    const ply = event.target.dataset && event.target.dataset.ply;
    if (ply !== undefined) goToPly(Number(ply));
  });
  document.addEventListener('keydown', (event) => {
    if (mode !== 'study' || ['INPUT', 'TEXTAREA', 'SELECT'].includes(event.target.tagName)) return;
    if (event.key === 'ArrowLeft') goToPly(study.ply - 1);
    else if (event.key === 'ArrowRight') goToPly(study.ply + 1);
  });
  $('review').addEventListener('click', reviewGame);
  renderMoveList($('moves'), game.history(), 0, -1);
  $('pgn').value = pgnText();

  const missing = missingFeature();
  if (missing) {
    $('loading').hidden = true;
    setState('unsupported');
    showError(
      `This browser cannot run the engine: it has no ${missing}. ` +
        'Try a current version of Firefox, Chrome, Edge or Safari.',
    );
    $('status').textContent = 'The engine cannot run here.';
    return;
  }
  engine = new Engine({
    onStage: (text) => ($('loading-stage').textContent = text + '…'),
    onError: (message) => {
      thinking = false;
      pondering = null;
      engineFailed = true;
      $('loading').hidden = true;
      setState('failed');
      showError(message);
    },
  });
  setState('loading');
  try {
    await engine.start();
  } catch {
    return;
  }
  document.body.dataset.workers = String(engine.started);
  $('loading').hidden = true;
  engine.send('ucinewgame');
  setInterval(tickClock, CLOCK_TICK_MS);
  // A saved game goes on where it was left; otherwise a new one starts.
  if (game.history().length > 0 || mode === 'study') {
    orient(orientation || userColor);
    setMode(mode);
  } else {
    newGame();
  }
}

start();
