// The engine's levels as the page offers them, from what the engine
// announced: a rated level for every 100 of its UCI_Elo range (its own
// ends included) and full strength by time a move. A level is an object;
// its key names it in the settings and the page's menus.
export const RATING_STEP = 100;
export const MOVE_TIMES_MS = [1000, 3000, 10000];
// A rated level's time a move without a clock: its own node budget ends
// most of its searches much sooner.
export const RATED_MOVE_MS = 2000;
export const DEFAULT_RATING = 1200;

export function levelsFrom(eloOption) {
  const levels = [];
  if (eloOption && Number.isFinite(eloOption.min) && Number.isFinite(eloOption.max) && eloOption.min <= eloOption.max) {
    const ratings = new Set([eloOption.min]);
    for (let elo = Math.ceil(eloOption.min / RATING_STEP) * RATING_STEP; elo < eloOption.max; elo += RATING_STEP) ratings.add(elo);
    ratings.add(eloOption.max);
    for (const elo of [...ratings].sort((a, b) => a - b)) {
      levels.push({ key: `elo-${elo}`, label: String(elo), elo, movetime: RATED_MOVE_MS });
    }
  }
  for (const ms of MOVE_TIMES_MS) {
    levels.push({ key: `time-${ms}`, label: `${ms / 1000} s a move`, elo: null, movetime: ms });
  }
  return levels;
}

// The level a new visitor gets: the rated level nearest DEFAULT_RATING.
export function defaultLevel(levels) {
  const rated = levels.filter((level) => level.elo !== null);
  if (!rated.length) return levels[0];
  return rated.reduce((best, level) => (Math.abs(level.elo - DEFAULT_RATING) < Math.abs(best.elo - DEFAULT_RATING) ? level : best));
}

export function findLevel(levels, key) {
  return levels.find((level) => level.key === key) || null;
}
