// The UCI text the engine speaks, written and read here only: the rest of
// the page asks for searches and gets parsed answers.
import { START_FEN } from '../rules.js';

// "position ..." for a game: its start and every move, so that the engine
// sees the game's repetitions. moves are in the engine's dialect.
export function positionCommand(start, moves) {
  const head = start === START_FEN ? 'position startpos' : `position fen ${start}`;
  return moves.length ? `${head} moves ${moves.join(' ')}` : head;
}

// "go ..." for limits: { ponder, infinite, movetime, clock: { wtime, btime,
// winc, binc } }.
export function goCommand(limits) {
  const words = ['go'];
  if (limits.ponder) words.push('ponder');
  if (limits.infinite) words.push('infinite');
  else if (limits.clock) {
    const { wtime, btime, winc, binc } = limits.clock;
    words.push('wtime', Math.max(1, Math.round(wtime)), 'btime', Math.max(1, Math.round(btime)), 'winc', winc, 'binc', binc);
  } else if (limits.movetime) words.push('movetime', limits.movetime);
  return words.join(' ');
}

export function setOptionCommand(name, value) {
  return `setoption name ${name} value ${value}`;
}

// "id name X" / "id author Y" as [field, value], else null.
export function parseId(line) {
  const match = /^id (name|author) (.*)$/.exec(line);
  return match ? [match[1], match[2].trim()] : null;
}

// An "option name N type T [default D] [min A] [max B] [var V]..." line as
// { name, type, default, min, max, vars }, else null. A name may hold
// spaces; so may a string's default.
export function parseOption(line) {
  const match = /^option name (.+?) type (\w+)(.*)$/.exec(line);
  if (!match) return null;
  const option = { name: match[1], type: match[2], vars: [] };
  const rest = match[3];
  const fields = /\s(default|min|max|var)\s(.*?)(?=\s(?:default|min|max|var)\s|$)/g;
  let field;
  while ((field = fields.exec(' ' + rest.trim() + ' ')) !== null) {
    const value = field[2].trim();
    if (field[1] === 'var') option.vars.push(value);
    else if (field[1] === 'default') option.default = option.type === 'spin' ? Number(value) : option.type === 'check' ? value === 'true' : value;
    else option[field[1]] = Number(value);
    fields.lastIndex -= 1;
  }
  return option;
}

// "bestmove M [ponder P]" as { best, ponder }, else null; a search with no
// move ("(none)", "0000") gives best null.
export function parseBestMove(line) {
  if (!line.startsWith('bestmove')) return null;
  const words = line.split(/\s+/);
  const best = words[1] && words[1] !== '(none)' && words[1] !== '0000' ? words[1] : null;
  return { best, ponder: words[2] === 'ponder' ? words[3] || null : null };
}

// The fields of an "info" line the page shows, or null for other lines
// ("currmove" lines carry a depth but no score).
export function parseInfo(line) {
  if (!line.startsWith('info ')) return null;
  const words = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (word === 'depth' || word === 'nodes' || word === 'nps' || word === 'time' || word === 'multipv') {
      info[word] = Number(words[++i]);
    } else if (word === 'score') {
      info.scoreKind = words[++i];
      info.score = Number(words[++i]);
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  return info.depth === undefined || info.scoreKind === undefined ? null : info;
}
