// The evaluation over a whole game: the loss of each move and its name
// (inaccuracy, mistake, blunder). views/graph.js draws it.

// Scores are capped at this many centipawns (a mate counts as the cap): in
// a game already won, a move that wins a little less loses nothing.
export const SCORE_CAP = 1000;
// A move is named by how much it lost from its player's side (centipawns).
export const INACCURACY_LOSS = 50;
export const MISTAKE_LOSS = 100;
export const BLUNDER_LOSS = 250;

// The score of a parsed "info" (from the side to move of fen) from White's
// side in centipawns, capped.
export function whiteScore(info, fen) {
  const sign = fen.split(' ')[1] === 'w' ? 1 : -1;
  let cp;
  if (info.scoreKind === 'mate') {
    // "mate 0": the side to move is mated.
    cp = info.score > 0 ? SCORE_CAP : -SCORE_CAP;
  } else {
    cp = Math.max(-SCORE_CAP, Math.min(SCORE_CAP, info.score));
  }
  return cp * sign;
}

// The moves that lost at least INACCURACY_LOSS, as { ply, loss, kind };
// scores[i] is the position after i moves, from White's side. firstPly is 1
// when the game starts with Black to move.
export function classifyLosses(scores, firstPly) {
  const marks = [];
  for (let ply = 1; ply < scores.length; ++ply) {
    const whiteMoved = (firstPly + ply - 1) % 2 === 0;
    const loss = (scores[ply - 1] - scores[ply]) * (whiteMoved ? 1 : -1);
    let kind = null;
    if (loss >= BLUNDER_LOSS) kind = 'blunder';
    else if (loss >= MISTAKE_LOSS) kind = 'mistake';
    else if (loss >= INACCURACY_LOSS) kind = 'inaccuracy';
    if (kind) marks.push({ ply, loss, kind });
  }
  return marks;
}
