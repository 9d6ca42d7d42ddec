// The Play panel: the settings, the engine's thinking, the moves, the
// result, the PGN and the clocks, drawn from the state.
import { replay, pgnText, positionFromFen, sideName, otherColor } from '../rules.js';
import { findLevel } from '../levels.js';
import { playResult } from '../controllers/play.js';
import { timeLeft, CLOCKS } from '../controllers/clock.js';
import { scoreText, lineMoves, clockText, drawMoveList, fillSelect } from './format.js';

const $ = (id) => document.getElementById(id);
// A clock shows tenths of seconds below this many milliseconds, and is
// marked as running low.
const LOW_TIME_MS = 20000;

function pgnDate() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}.${pad(now.getMonth() + 1)}.${pad(now.getDate())}`;
}

// The game's PGN as the page offers it.
export function gamePgn(state) {
  const p = state.play;
  const engineName = state.engine.name || 'Engine';
  const level = findLevel(state.engine.levels, p.setup.level);
  const opponent = level && level.elo !== null ? `${engineName} (level ${level.elo})` : engineName;
  const result = playResult(p);
  const headers = {
    Event: p.game.chess960 ? `Chess960 game${p.game.number !== null && p.game.number !== undefined ? `, position ${p.game.number}` : ''}` : 'Casual game',
    Site: 'Tessaline in the browser',
    Date: pgnDate(),
    Round: '-',
    White: p.userColor === 'white' ? 'You' : opponent,
    Black: p.userColor === 'black' ? 'You' : opponent,
    Result: result ? result.score : '*',
  };
  if (p.setup.clock !== 'none' && CLOCKS[p.setup.clock]) {
    const [minutes, seconds] = CLOCKS[p.setup.clock];
    headers.TimeControl = `${minutes * 60}+${seconds}`;
  }
  return pgnText(p.game, headers);
}

export function drawClocks(state) {
  const p = state.play;
  const shown = state.mode === 'play' && p.clock !== null;
  const toMove = replay(p.game).pos.turn;
  const over = Boolean(playResult(p));
  const bottom = state.orientation === 'black' ? 'black' : 'white';
  for (const [place, color] of [['top', otherColor(bottom)], ['bottom', bottom]]) {
    const box = $('clock-' + place);
    box.hidden = !shown;
    if (!shown) continue;
    const left = timeLeft(p.clock, color, toMove);
    box.textContent = `${sideName(color)} ${clockText(left)}`;
    box.dataset.color = color[0];
    box.classList.toggle('running', !over && toMove === color && p.clock.since !== null);
    box.classList.toggle('low', left < LOW_TIME_MS);
  }
}

export function createPlayView({ state }) {
  let lastPgn = null;
  let lastMoves = null;

  function draw(s) {
    const p = s.play;
    const settings = s.settings;
    const rated = s.engine.levels.filter((level) => level.elo !== null);
    const timed = s.engine.levels.filter((level) => level.elo === null);
    fillSelect($('level'), [
      ...rated.map((level) => [level.key, level.label, 'Rated level']),
      ...timed.map((level) => [level.key, level.label, 'Full strength']),
    ]);
    fillSelect($('study-level'), [['full', 'Full strength'], ...rated.map((level) => [level.key, level.label, 'Rated level'])]);
    const searches = s.engine.searches.length ? s.engine.searches : [settings.search];
    fillSelect($('search'), searches.map((name) => [name, name]));
    fillSelect($('study-search'), searches.map((name) => [name, name]));
    $('level').value = settings.level;
    $('study-level').value = settings.studyLevel;
    $('search').value = settings.search;
    $('study-search').value = settings.studySearch;
    $('colour').value = settings.colour;
    $('clock').value = settings.clock;
    $('variant').value = settings.variant;
    $('ponder').checked = settings.ponder;
    const number = $('start-960');
    if (document.activeElement !== number) number.value = settings.start960;
    $('start-960-row').hidden = settings.variant !== 'chess960';

    const replayed = replay(p.game);
    const sans = replayed.history.map((move) => move.san);
    const key = p.game.start + ' ' + sans.join(' ');
    if (key !== lastMoves) {
      lastMoves = key;
      const start = positionFromFen(p.game.start);
      drawMoveList($('moves'), sans, start.fullmoves, start.turn === 'black', -1);
      $('moves').scrollTop = $('moves').scrollHeight;
    }
    const result = playResult(p, replayed);
    $('result').textContent = result ? result.score : '';
    $('result').dataset.reason = result ? result.reason : '';
    $('game-variant').textContent = p.game.chess960 ? `Chess960, start position ${p.game.number ?? '?'}` : '';
    const pgn = gamePgn(s);
    if (pgn !== lastPgn) {
      lastPgn = pgn;
      $('pgn').value = pgn;
    }

    const state$ = $('think-state');
    state$.textContent = p.pondering ? `(on your time, expecting ${p.pondering.san})` : '';
    state$.dataset.expected = p.pondering ? p.pondering.move : '';
    const info = p.info;
    $('think-depth').textContent = info ? String(info.depth) : '–';
    $('think-score').textContent = info ? scoreText(info, info.fen) : '–';
    $('think-nodes').textContent =
      info && info.nodes !== undefined
        ? `${info.nodes.toLocaleString('en')} (${Math.round((info.nps || 0) / 1000).toLocaleString('en')} kN/s)`
        : '–';
    $('think-line').textContent = info && info.pv ? lineMoves(info.fen, info.pv).map((m) => m.san).join(' ') : '';
    $('take-back').disabled = p.game.moves.length === 0;
    $('move-now').disabled = !p.thinking;
    drawClocks(s);
  }

  state.subscribe(draw);
  draw(state.get());
  return { draw };
}
