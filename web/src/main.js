// The page: a game against Tessaline on a board you click or drag on. The
// rules (legal moves, the end of the game, the PGN) are chess.js's; the
// engine in its worker only ever sees "position startpos moves ..." and "go".
import { Chess } from 'chess.js';
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine, missingFeature, parseInfo } from './engine.js';

const ENGINE_NAME = 'Tessaline 0.90';
// Milliseconds a piece takes to glide to its square.
const ANIMATION_MS = 150;

const $ = (id) => document.getElementById(id);

const game = new Chess();
let userColor = COLOR.white;
let thinking = false;
let lastInfo = null;
let engine = null;
let board = null;
let inputEnabled = false;
// Set when the worker has failed; the next new game starts a fresh one.
let engineFailed = false;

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

// The end of the game, or null while it goes on.
function gameResult() {
  if (game.isCheckmate()) {
    const winner = game.turn() === COLOR.white ? COLOR.black : COLOR.white;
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

function pgnText() {
  const result = gameResult();
  game.setHeader('Event', 'Casual game');
  game.setHeader('Site', 'Tessaline in the browser');
  game.setHeader('Date', pgnDate());
  game.setHeader('Round', '-');
  game.setHeader('White', userColor === COLOR.white ? 'You' : ENGINE_NAME);
  game.setHeader('Black', userColor === COLOR.black ? 'You' : ENGINE_NAME);
  game.setHeader('Result', result ? result.score : '*');
  return game.pgn({ maxWidth: 72 });
}

function renderMoves() {
  const list = $('moves');
  list.textContent = '';
  const history = game.history();
  for (let i = 0; i < history.length; i += 2) {
    const item = document.createElement('li');
    for (const ply of [i, i + 1]) {
      if (ply >= history.length) break;
      const span = document.createElement('span');
      span.className = 'san';
      span.dataset.ply = String(ply + 1);
      span.textContent = history[ply];
      item.appendChild(span);
    }
    list.appendChild(item);
  }
  list.scrollTop = list.scrollHeight;
}

function renderLastMove() {
  board.removeMarkers(MARKER_TYPE.square);
  const history = game.history({ verbose: true });
  const last = history[history.length - 1];
  if (last) {
    board.addMarker(MARKER_TYPE.square, last.from);
    board.addMarker(MARKER_TYPE.square, last.to);
  }
}

// The score from White's side, as players read it.
function scoreText(info) {
  const engineColor = game.turn();
  const sign = engineColor === COLOR.white ? 1 : -1;
  if (info.scoreKind === 'mate') {
    const moves = info.score * sign;
    return moves > 0 ? `White mates in ${moves}` : `Black mates in ${-moves}`;
  }
  const pawns = (info.score * sign) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// The engine's line in the page's notation; it stops at the first move the
// rules do not allow.
function lineText(pv) {
  const copy = new Chess(game.fen());
  const moves = [];
  for (const uci of pv) {
    try {
      const move = copy.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
      moves.push(move.san);
    } catch {
      break;
    }
  }
  return moves.join(' ');
}

function renderThinking() {
  if (!lastInfo) {
    $('think-depth').textContent = '–';
    $('think-score').textContent = '–';
    $('think-nodes').textContent = '–';
    $('think-line').textContent = '';
    return;
  }
  $('think-depth').textContent = String(lastInfo.depth);
  $('think-score').textContent = lastInfo.scoreKind ? scoreText(lastInfo) : '–';
  $('think-nodes').textContent =
    lastInfo.nodes !== undefined
      ? `${lastInfo.nodes.toLocaleString('en')} (${Math.round((lastInfo.nps || 0) / 1000).toLocaleString('en')} kN/s)`
      : '–';
  $('think-line').textContent = lastInfo.pv ? lineText(lastInfo.pv) : '';
}

function renderStatus() {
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
    setState(inputEnabled ? 'your-move' : 'moving');
  }
  $('take-back').disabled = game.history().length === 0;
  $('move-now').disabled = !thinking;
}

// Shows the game; the promise resolves when the board's pieces stand still.
function render() {
  const settled = board.setPosition(game.fen(), true);
  $('board').dataset.fen = game.fen();
  renderLastMove();
  renderMoves();
  renderStatus();
  $('pgn').value = pgnText();
  return settled;
}

// ---- the user's moves ----

function enableInput() {
  if (inputEnabled) return;
  board.enableMoveInput(onInput, userColor);
  inputEnabled = true;
}

function disableInput() {
  if (!inputEnabled) return;
  board.disableMoveInput();
  inputEnabled = false;
}

function onInput(event) {
  if (event.type === INPUT_EVENT_TYPE.movingOverSquare) return undefined;
  if (event.type !== INPUT_EVENT_TYPE.moveInputFinished) board.removeLegalMovesMarkers();
  if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
    const moves = game.moves({ square: event.squareFrom, verbose: true });
    board.addLegalMovesMarkers(moves);
    return moves.length > 0;
  }
  if (event.type === INPUT_EVENT_TYPE.validateMoveInput) {
    const moves = game
      .moves({ square: event.squareFrom, verbose: true })
      .filter((move) => move.to === event.squareTo);
    if (moves.length === 0) return false; // the piece goes back to its square
    if (moves[0].promotion) {
      board.showPromotionDialog(event.squareTo, userColor, (choice) => {
        if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
          playUserMove({ from: event.squareFrom, to: event.squareTo, promotion: choice.piece[1] });
        } else {
          board.setPosition(game.fen(), true);
        }
      });
      return true;
    }
    playUserMove({ from: event.squareFrom, to: event.squareTo });
    return true;
  }
  return undefined;
}

// Called while the board still finishes its own move input: the page takes
// over once it has.
function playUserMove(move) {
  game.move(move);
  board.state.moveInputProcess.then(afterMove);
}

// ---- the engine's moves ----

function uciMoves() {
  return game
    .history({ verbose: true })
    .map((move) => move.from + move.to + (move.promotion || ''))
    .join(' ');
}

function engineToMove() {
  return game.turn() !== userColor && !gameResult();
}

function startEngineMove() {
  thinking = true;
  lastInfo = null;
  renderThinking();
  renderStatus();
  const moves = uciMoves();
  engine.send('position startpos' + (moves ? ' moves ' + moves : ''));
  engine.send('go ' + $('level').value);
}

function onEngineLine(line) {
  if (!thinking) return;
  const info = parseInfo(line);
  if (info) {
    lastInfo = info;
    renderThinking();
    return;
  }
  if (line.startsWith('bestmove ')) {
    thinking = false;
    playEngineMove(line.split(/\s+/)[1]);
  }
}

function playEngineMove(uci) {
  try {
    game.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch {
    thinking = false;
    showError(`The engine played ${uci}, which the rules do not allow here.`);
    renderStatus();
    return;
  }
  afterMove();
}

// A search that must end now: the worker is replaced, since the engine reads
// no message while it searches.
async function interruptEngine() {
  if (!thinking) return;
  thinking = false;
  await restartEngine();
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
  $('loading').hidden = true;
  engine.send('ucinewgame');
}

// Counts the changes of the game, so that a wait for the board that a newer
// change has overtaken does nothing when it ends.
let changes = 0;

async function afterMove() {
  const change = ++changes;
  disableInput();
  const settled = render();
  if (gameResult()) return;
  if (engineToMove()) {
    startEngineMove();
    return;
  }
  await settled;
  if (change !== changes || thinking) return;
  enableInput();
  renderStatus();
}

// ---- buttons ----

async function newGame() {
  if (engineFailed) await restartEngine();
  else await interruptEngine();
  if (engineFailed) return;
  disableInput();
  const choice = $('colour').value;
  userColor =
    choice === 'random' ? (Math.random() < 0.5 ? COLOR.white : COLOR.black) : choice === 'black' ? COLOR.black : COLOR.white;
  game.reset();
  lastInfo = null;
  renderThinking();
  board.setOrientation(userColor);
  engine.send('ucinewgame');
  afterMove();
}

async function takeBack() {
  if (game.history().length === 0) return;
  if (thinking) {
    // The engine was answering the user's last move: that move goes.
    await interruptEngine();
    game.undo();
  } else {
    // Back to the user's previous move: the engine's answer and the user's
    // move before it.
    game.undo();
    while (game.history().length > 0 && game.turn() !== userColor) game.undo();
  }
  disableInput();
  lastInfo = null;
  renderThinking();
  afterMove();
}

async function moveNow() {
  if (!thinking) return;
  const best = lastInfo && lastInfo.pv && lastInfo.pv[0];
  await interruptEngine();
  if (best) {
    playEngineMove(best);
  } else {
    afterMove(); // nothing found yet: think again
  }
}

function flipBoard() {
  board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white, true);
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

// ---- start-up ----

async function start() {
  board = new Chessboard($('board'), {
    position: game.fen(),
    orientation: userColor,
    assetsUrl: './assets/',
    style: { borderType: BORDER_TYPE.none, animationDuration: ANIMATION_MS, cssClass: 'default' },
    extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
  });
  $('board').dataset.fen = game.fen();
  $('new-game').addEventListener('click', newGame);
  $('take-back').addEventListener('click', takeBack);
  $('flip').addEventListener('click', flipBoard);
  $('move-now').addEventListener('click', moveNow);
  $('copy-pgn').addEventListener('click', copyPgn);
  $('download-pgn').addEventListener('click', downloadPgn);
  renderMoves();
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
    onLine: onEngineLine,
    onStage: (text) => ($('loading-stage').textContent = text + '…'),
    onError: (message) => {
      thinking = false;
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
  $('loading').hidden = true;
  newGame();
}

start();
