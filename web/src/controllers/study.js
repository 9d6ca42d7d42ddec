// The analysis board: a start position and moves from it (set up from FEN,
// pasted as PGN, played on the board or from an engine line), the ply shown,
// the engine's lines there with the analysis board's own search and level,
// and the evaluation over the whole game. The engine always gets the game
// from its start, so that it sees the repetitions.
import {
  replay,
  outcome,
  gestureMove,
  moveText,
  readEngineMove,
  fenOf,
  positionFromFen,
  needsChess960,
  readPgn,
  START_FEN,
} from '../rules.js';
import { findLevel } from '../levels.js';
import { whiteScore } from '../review.js';
import { engineGame } from './play.js';

// chessops's messages are codes; a long one is cut.
function cleanMessage(error) {
  const text = String((error && error.message) || error);
  return text.length > 200 ? text.slice(0, 200) + '…' : text;
}

export function studyRecord(study, ply = study.ply) {
  return { ...study.game, moves: study.game.moves.slice(0, ply) };
}

export function createStudy({ state, engine, levels }) {
  const study = () => state.get().study;
  const update = (parts) => state.update({ study: parts });
  const active = () => state.get().mode === 'study' && !engine.failed;

  function strength() {
    const settings = state.get().settings;
    const level = findLevel(levels(), settings.studyLevel);
    return { search: settings.studySearch, elo: level ? level.elo : null };
  }

  // The engine analyses the position shown until it changes.
  function analyse() {
    if (!active() || study().reviewing) return;
    const record = studyRecord(study());
    const replayed = replay(record);
    const fen = fenOf(replayed.pos);
    const over = outcome(replayed);
    if (over) {
      engine.cancel();
      const mated = over.reason.startsWith('Checkmate');
      update({ lines: [], lineFen: fen, evaluation: { scoreKind: mated ? 'mate' : 'cp', score: 0, fen } });
      return;
    }
    update({ lines: [], lineFen: fen, evaluation: null });
    const lines = state.get().settings.lines;
    engine.analyse({ game: engineGame(record, replayed), lines, ...strength() }, (info) => {
      if (info.bound || info.multipv > lines) return;
      const shown = [...study().lines];
      shown[info.multipv - 1] = info;
      update({ lines: shown, ...(info.multipv === 1 ? { evaluation: { ...info, fen } } : {}) });
    });
  }

  function changed(parts) {
    update(parts);
    analyse();
  }

  // Plays moves (game text) from the position shown: a move that is the
  // game's next one only steps forward; another ends the game there.
  function addMoves(texts) {
    const s = study();
    let moves = s.game.moves;
    let ply = s.ply;
    let review = s.review;
    for (const text of texts) {
      if (moves[ply] === text) {
        ++ply;
        continue;
      }
      moves = [...moves.slice(0, ply), text];
      review = null;
      ++ply;
    }
    changed({ game: { ...s.game, moves }, ply, review });
  }

  function setGame(game, ply = 0) {
    if (study().reviewing) engine.cancel();
    changed({ game, ply, review: null, reviewing: null, reviewStatus: '', error: null });
  }

  return {
    analyse,

    // The page turns to the game: the analysis, or the review, stops.
    pause() {
      engine.cancel();
      if (study().reviewing) update({ reviewing: null, reviewStatus: '' });
    },

    setFen(text) {
      const fen = String(text || '').trim();
      if (!fen) return update({ error: 'Type or paste a position in FEN first.' });
      let pos;
      try {
        pos = positionFromFen(fen);
      } catch (error) {
        return update({ error: 'That is not a position this page can set up: ' + cleanMessage(error) });
      }
      setGame({ start: fenOf(pos), moves: [], chess960: needsChess960(pos) });
    },

    loadPgn(text) {
      if (!String(text || '').trim()) return update({ error: 'Paste a game in PGN first.' });
      let game;
      try {
        game = readPgn(text);
      } catch (error) {
        return update({ error: 'That game could not be read: ' + cleanMessage(error) });
      }
      setGame(game, 0);
    },

    // A game from the Play panel, shown at its end.
    takeGame(game) {
      setGame({ start: game.start, moves: [...game.moves], chess960: game.chess960 }, game.moves.length);
    },

    reset() {
      setGame({ start: START_FEN, moves: [], chess960: false });
    },

    goTo(ply) {
      const s = study();
      const to = Math.max(0, Math.min(ply, s.game.moves.length));
      if (to !== s.ply) changed({ ply: to });
    },

    move(from, to, promotion) {
      const replayed = replay(studyRecord(study()));
      const move = gestureMove(replayed.pos, from, to, promotion);
      if (!move) return false;
      addMoves([moveText(move)]);
      return true;
    },

    // Plays an engine line (engine text) up to and including its move at.
    playLine(pv, at) {
      const replayed = replay(studyRecord(study()));
      const texts = [];
      for (const text of pv.slice(0, at + 1)) {
        const move = readEngineMove(replayed.pos, text);
        if (!move) break;
        texts.push(moveText(move));
        replayed.pos.play(move);
      }
      addMoves(texts);
    },

    // Searches every position of the game for the chosen time and keeps
    // the evaluation; called again, it stops.
    async review() {
      if (study().reviewing) {
        engine.cancel();
        update({ reviewing: null, reviewStatus: '' });
        analyse();
        return;
      }
      const total = study().game.moves.length;
      if (total === 0) {
        update({ reviewStatus: 'There are no moves to analyse: load a game or play some moves first.' });
        return;
      }
      const game = study().game;
      const ms = state.get().settings.reviewMs;
      const scores = [];
      update({ reviewing: { at: 0, total: total + 1 } });
      for (let ply = 0; ply <= total; ++ply) {
        update({ reviewing: { at: ply + 1, total: total + 1 }, reviewStatus: `Analysing position ${ply + 1} of ${total + 1}…` });
        const record = { ...game, moves: game.moves.slice(0, ply) };
        const replayed = replay(record);
        const fen = fenOf(replayed.pos);
        const over = outcome(replayed);
        let score;
        if (over) {
          score = over.reason.startsWith('Checkmate') ? whiteScore({ scoreKind: 'mate', score: 0 }, fen) : 0;
        } else {
          let last = null;
          const result = await engine.analyse(
            { game: engineGame(record, replayed), lines: 1, movetime: ms, search: state.get().settings.studySearch, elo: null },
            (info) => {
              if (info.multipv === 1 && !info.bound) last = info;
            },
          );
          // Stopped, or overtaken by another request: the review ends.
          if (!result || study().game !== game) {
            if (study().reviewing) update({ reviewing: null, reviewStatus: 'The analysis ended early.' });
            return;
          }
          score = last ? whiteScore(last, fen) : 0;
        }
        scores.push(score);
      }
      update({ review: { scores, ms }, reviewing: null, reviewStatus: `Each position searched for ${ms / 1000} s.` });
      analyse();
    },
  };
}
