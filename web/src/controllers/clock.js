// The game's clock: both sides' time, the increment, and whose time runs.
// A clock is plain data in the state ({ left: { white, black } ms,
// increment, since (performance.now() when the side to move's time started,
// or null while it stands), flagged (the side whose time ran out) }); the
// functions here make the next clock from the last.
export const CLOCKS = { '3+2': [3, 2], '5+3': [5, 3], '15+10': [15, 10], '30+0': [30, 0] };
// How often the running clock is looked at (milliseconds).
export const CLOCK_TICK_MS = 100;

export function newClock(setting) {
  const [minutes, seconds] = CLOCKS[setting] || [];
  if (!minutes) return null;
  return { left: { white: minutes * 60000, black: minutes * 60000 }, increment: seconds * 1000, since: null, flagged: null };
}

// Milliseconds left to color now, the running time counted; toMove is the
// side whose time may be running.
export function timeLeft(clock, color, toMove) {
  const left = clock.left[color];
  if (clock.flagged || clock.since === null || toMove !== color) return left;
  return left - (performance.now() - clock.since);
}

// After color's move: its time used is taken off, its increment added, and
// the other side's time starts.
export function charge(clock, color) {
  if (!clock || clock.flagged) return clock;
  const left = { ...clock.left };
  if (clock.since !== null) left[color] -= performance.now() - clock.since;
  if (left[color] <= 0) return { ...clock, left: { ...left, [color]: 0 }, flagged: color, since: null };
  left[color] += clock.increment;
  return { ...clock, left, since: performance.now() };
}

// The side to move's time starts counting, if it was not already.
export function run(clock) {
  return clock && clock.since === null && !clock.flagged ? { ...clock, since: performance.now() } : clock;
}

// The clock standing: the time used so far taken off the side to move.
export function halt(clock, toMove) {
  if (!clock || clock.since === null) return clock;
  return { ...clock, left: { ...clock.left, [toMove]: timeLeft(clock, toMove, toMove) }, since: null };
}

// The clock with toMove's flag fallen, or the same clock while time is left.
export function checkFlag(clock, toMove) {
  if (!clock || clock.flagged || clock.since === null || timeLeft(clock, toMove, toMove) > 0) return clock;
  return { ...clock, left: { ...clock.left, [toMove]: 0 }, flagged: toMove, since: null };
}

// The limits the engine plays by on this clock.
export function engineClock(clock, toMove) {
  return {
    wtime: timeLeft(clock, 'white', toMove),
    btime: timeLeft(clock, 'black', toMove),
    winc: clock.increment,
    binc: clock.increment,
  };
}
