// The game against the engine: new games (standard or Chess960), the
// user's moves, the engine's moves and its thinking on the user's time, take
// back, Move now and the clock. Everything it decides goes into the state's
// `play` part; the engine's stale answers are the engine module's to drop.
import {
  replay,
  outcome,
  gestureMove,
  moveText,
  engineMoveText,
  readEngineMove,
  fenOf,
  san,
  otherColor,
  sideName,
  chess960Fen,
  START_FEN,
  CHESS960_COUNT,
} from '../rules.js';
import { findLevel } from '../levels.js';
import * as clocks from './clock.js';

// The end of the game in play (a fallen flag first), or null.
export function playResult(play, replayed = replay(play.game)) {
  if (play.clock && play.clock.flagged) {
    const winner = otherColor(play.clock.flagged);
    return {
      score: winner === 'white' ? '1-0' : '0-1',
      reason: `${sideName(play.clock.flagged)} ran out of time: ${sideName(winner)} wins`,
    };
  }
  return outcome(replayed);
}

// The game as the engine reads it: its moves in the engine's dialect.
export function engineGame(game, replayed = replay(game)) {
  return { start: game.start, moves: replayed.history.map((move) => move.engine), chess960: game.chess960 };
}

export function createPlay({ state, engine, levels }) {
  // The search on the user's time: the reply it expects (engine text) and
  // the promise of its answer. Kept here, not in the state: a promise is
  // nothing to draw.
  let ponder = null;

  const play = () => state.get().play;
  const update = (parts) => state.update({ play: parts });
  const level = () => findLevel(levels(), play().setup.level) || levels()[0];
  const ponderAllowed = () => state.get().settings.ponder && level().elo === null;
  const active = () => state.get().mode === 'play' && !engine.failed;

  function request(replayed, extra) {
    const p = play();
    const lv = level();
    return {
      game: engineGame(p.game, replayed),
      search: p.setup.search,
      elo: lv.elo,
      movetime: lv.movetime,
      clock: p.clock ? clocks.engineClock(p.clock, replayed.pos.turn) : null,
      allowPonder: ponderAllowed(),
      ...extra,
    };
  }

  function infoFor(fen) {
    return (info) => {
      if (info.multipv === 1) update({ info: { ...info, fen } });
    };
  }

  // The engine thinks on its move; answer, when given, is a search already
  // running (a ponder search that the user's move turned into this one).
  async function think(answer) {
    const replayed = replay(play().game);
    const fen = fenOf(replayed.pos);
    update({ thinking: true, info: null, error: null, clock: clocks.run(play().clock) });
    let result;
    if (answer) {
      engine.retarget(infoFor(fen));
      result = await answer;
    } else {
      result = await engine.play(request(replayed), infoFor(fen));
    }
    if (!result) return; // overtaken: whoever overtook it has the game now
    const now = replay(play().game);
    update({ thinking: false });
    const move = result.best && readEngineMove(now.pos, result.best);
    if (!move) {
      if (!engine.failed) update({ error: result.best ? `The engine played ${result.best}, which the rules do not allow here.` : 'The engine gave no move here.' });
      return;
    }
    const color = now.pos.turn;
    update({ game: { ...play().game, moves: [...play().game.moves, moveText(move)] }, clock: clocks.charge(play().clock, color) });
    next(result.ponder);
  }

  // While the user thinks the engine searches the reply it expects.
  function startPonder(expected, replayed) {
    if (!expected || !ponderAllowed()) return;
    const move = readEngineMove(replayed.pos, expected);
    if (!move) return;
    const text = engineMoveText(replayed.pos, move, play().game.chess960);
    const after = replayed.pos.clone();
    after.play(move);
    const answer = engine.play(request(replayed, { ponder: text }), infoFor(fenOf(after)));
    ponder = { move: text, answer };
    update({ pondering: { move: text, san: san(replayed.pos, move) }, info: null });
  }

  // After a change of the game: the engine moves, or the user does (with
  // the engine thinking on the user's time when it expects a reply).
  function next(ponderMove) {
    if (!active()) return;
    const replayed = replay(play().game);
    if (playResult(play(), replayed)) {
      engine.cancel();
      update({ thinking: false, pondering: null, clock: clocks.halt(play().clock, replayed.pos.turn) });
      return;
    }
    if (replayed.pos.turn !== play().userColor) {
      think(null);
      return;
    }
    update({ clock: clocks.run(play().clock) });
    startPonder(ponderMove, replayed);
  }

  function clearPonder() {
    ponder = null;
    if (play().pondering) update({ pondering: null });
  }

  return {
    // A new game from the settings: colour, level, search, clock, and the
    // start position (Chess960: the chosen one of the 960, or a random one).
    async newGame() {
      if (engine.failed) {
        state.update({ engine: { status: 'loading', error: null } });
        try {
          await engine.start();
        } catch {
          return; // the engine has said why
        }
        state.update({ engine: { status: 'ready', workers: engine.started } });
      }
      const settings = state.get().settings;
      clearPonder();
      engine.newGame();
      const userColor =
        settings.colour === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : settings.colour === 'black' ? 'black' : 'white';
      let game = { start: START_FEN, moves: [], chess960: false, number: null };
      if (settings.variant === 'chess960') {
        const chosen = Number.parseInt(settings.start960, 10);
        const number = Number.isInteger(chosen) && chosen >= 0 && chosen < CHESS960_COUNT ? chosen : Math.floor(Math.random() * CHESS960_COUNT);
        game = { start: chess960Fen(number), moves: [], chess960: true, number };
      }
      state.update({
        orientation: userColor,
        play: {
          game,
          userColor,
          setup: { level: settings.level, search: settings.search, clock: settings.clock },
          clock: clocks.newClock(settings.clock),
          thinking: false,
          pondering: null,
          info: null,
          error: null,
        },
      });
      next(null);
    },

    // The user's gesture from one square to another; false when it is no
    // legal move (the piece goes back).
    move(from, to, promotion) {
      const p = play();
      if (!active() || p.thinking) return false;
      const replayed = replay(p.game);
      if (replayed.pos.turn !== p.userColor || playResult(p, replayed)) return false;
      const move = gestureMove(replayed.pos, from, to, promotion);
      if (!move) return false;
      const text = engineMoveText(replayed.pos, move, p.game.chess960);
      const expected = ponder;
      clearPonder();
      update({ game: { ...p.game, moves: [...p.game.moves, moveText(move)] }, clock: clocks.charge(p.clock, p.userColor) });
      // The engine expected this reply: its search goes on as its own.
      if (expected && expected.move === text && engine.ponderHit()) {
        if (playResult(play())) next(null);
        else think(expected.answer);
      } else next(null);
      return true;
    },

    // Back to the user's previous move (while the engine thinks, the
    // user's last move goes).
    takeBack() {
      const p = play();
      if (!p.game.moves.length) return;
      engine.cancel();
      clearPonder();
      const moves = [...p.game.moves];
      if (p.thinking) moves.pop();
      else {
        moves.pop();
        while (moves.length && replay({ ...p.game, moves }).pos.turn !== p.userColor) moves.pop();
      }
      const clock = p.clock && { ...p.clock, flagged: null, since: null };
      update({ game: { ...p.game, moves }, thinking: false, info: null, error: null, clock });
      next(null);
    },

    // The engine plays the best move it has found so far.
    moveNow() {
      if (play().thinking) engine.stop();
    },

    // The level and search hold from the engine's next move.
    changeSetup(setup) {
      update({ setup: { ...play().setup, ...setup } });
      if (!ponderAllowed() && ponder) {
        clearPonder();
        engine.cancel();
        next(null);
      }
    },

    ponderSettingChanged() {
      if (!ponderAllowed() && ponder) {
        clearPonder();
        engine.cancel();
      }
    },

    // The page turns to the game (at start-up, from the analysis board).
    resume() {
      next(null);
    },

    // The page turns away: the game waits, its clock stands.
    pause() {
      clearPonder();
      const replayed = replay(play().game);
      update({ thinking: false, info: null, clock: clocks.halt(play().clock, replayed.pos.turn) });
    },

    // Looks at the running clock: a fallen flag ends the game.
    tick() {
      const p = play();
      if (!active() || !p.clock || p.clock.since === null) return;
      const toMove = replay(p.game).pos.turn;
      const clock = clocks.checkFlag(p.clock, toMove);
      if (clock !== p.clock) {
        engine.cancel();
        clearPonder();
        update({ clock, thinking: false });
      }
    },
  };
}
