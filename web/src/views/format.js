// Text the views share: scores as players read them, engine lines as moves,
// move lists, clock times.
import { readEngineMove, san, positionFromFen } from '../rules.js';

const sign = (fen) => (fen.split(' ')[1] === 'w' ? 1 : -1);

// A score from the side to move of fen, from White's side in words.
export function scoreText(info, fen) {
  if (info.scoreKind === 'mate') {
    const moves = info.score * sign(fen);
    if (moves === 0) return 'mate';
    return moves > 0 ? `White mates in ${moves}` : `Black mates in ${-moves}`;
  }
  const pawns = (info.score * sign(fen)) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

export function shortScore(info, fen) {
  if (info.scoreKind === 'mate') {
    const moves = info.score * sign(fen);
    return moves >= 0 ? `#${moves}` : `#-${-moves}`;
  }
  const pawns = (info.score * sign(fen)) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// An engine line from fen as { text, san } moves; it stops at the first
// move the rules do not allow.
export function lineMoves(fen, pv) {
  const pos = positionFromFen(fen);
  const moves = [];
  for (const text of pv || []) {
    const move = readEngineMove(pos, text);
    if (!move) break;
    moves.push({ text, san: san(pos, move) });
    pos.play(move);
  }
  return moves;
}

export function clockText(ms) {
  const seconds = Math.max(0, ms) / 1000;
  if (seconds < 10) return seconds.toFixed(1);
  const whole = Math.ceil(seconds);
  const minutes = Math.floor(whole / 60);
  return `${minutes}:${String(whole % 60).padStart(2, '0')}`;
}

// Draws moves (SAN) as numbered pairs into list, each a span with its ply
// (counted from the start position); blackFirst when Black moves first;
// current is the ply to mark.
export function drawMoveList(list, sans, firstMove, blackFirst, current) {
  list.textContent = '';
  const cells = blackFirst ? [null, ...sans] : sans;
  for (let i = 0; i < cells.length; i += 2) {
    const item = document.createElement('li');
    item.value = firstMove + i / 2;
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
        span.tabIndex = 0;
        if (ply === current) span.classList.add('current');
      }
      item.appendChild(span);
    }
    list.appendChild(item);
  }
}

// What each menu was last filled with, so that an unchanged one is left
// alone (a menu rebuilt under the pointer closes).
const filled = new WeakMap();

// Fills a menu with [value, label, group] options.
export function fillSelect(select, options) {
  const wanted = JSON.stringify(options);
  if (filled.get(select) === wanted) return;
  filled.set(select, wanted);
  select.textContent = '';
  for (const [value, label, group] of options) {
    let parent = select;
    if (group) {
      parent = [...select.querySelectorAll('optgroup')].find((g) => g.label === group);
      if (!parent) {
        parent = document.createElement('optgroup');
        parent.label = group;
        select.appendChild(parent);
      }
    }
    const option = document.createElement('option');
    option.value = value;
    option.textContent = label;
    parent.appendChild(option);
  }
}
