// The Analyse panel: the engine's lines, the evaluation bar, the game's
// moves and the evaluation over the game, drawn from the state. Clicks on
// a line's move, a listed move, the graph or a mark call the controller.
import { replay, fenOf, positionFromFen } from '../rules.js';
import { classifyLosses, whiteScore } from '../review.js';
import { studyRecord } from '../controllers/study.js';
import { drawGraph } from './graph.js';
import { shortScore, lineMoves, drawMoveList } from './format.js';

const $ = (id) => document.getElementById(id);

// The bar's share for White of a score from White's side (a logistic of the
// centipawns, as a rough chance of winning).
function whiteShare(cp) {
  return 1 / (1 + Math.exp(-cp / 400));
}

export function createStudyView({ state, study }) {
  const drawn = { moves: null, lines: null, review: null, fen: null };

  function drawLines(s, fen) {
    const list = $('pv-lines');
    list.textContent = '';
    for (const info of s.study.lines) {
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
      const pv = info.pv || [];
      lineMoves(fen, pv).forEach((move, i) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'pv-move';
        button.textContent = move.san;
        button.title = 'Play the line to here';
        button.addEventListener('click', () => study.playLine(pv, i));
        item.appendChild(button);
      });
      list.appendChild(item);
    }
  }

  function drawEvalBar(s) {
    const bar = $('eval-bar');
    bar.hidden = s.mode !== 'study';
    const info = s.study.evaluation;
    if (!info) {
      $('eval-text').textContent = '';
      delete bar.dataset.score;
      delete bar.dataset.depth;
      return;
    }
    const cp = whiteScore(info, info.fen);
    const share = info.scoreKind === 'mate' ? (cp > 0 ? 1 : info.score === 0 && cp === 0 ? 0.5 : 0) : whiteShare(cp);
    $('eval-fill').style.height = `${(share * 100).toFixed(1)}%`;
    $('eval-text').textContent = shortScore(info, info.fen);
    bar.dataset.score = String(cp);
    bar.dataset.depth = String(info.depth || 0);
  }

  function drawReview(s, first) {
    const review = s.study.review;
    const graph = $('graph');
    const marksList = $('review-marks');
    if (!review) {
      graph.textContent = '';
      marksList.textContent = '';
      return;
    }
    const blackFirst = first.turn === 'black';
    const marks = classifyLosses(review.scores, blackFirst ? 1 : 0);
    drawGraph(graph, review.scores, marks, s.study.ply, (ply) => study.goTo(ply));
    marksList.textContent = '';
    const sans = replay(s.study.game).history.map((move) => move.san);
    for (const mark of marks) {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = `mark ${mark.kind}`;
      button.dataset.ply = String(mark.ply);
      const before = (blackFirst ? 1 : 0) + mark.ply - 1;
      const moveNumber = first.fullmoves + Math.floor(before / 2);
      const white = before % 2 === 0;
      button.textContent = `${moveNumber}${white ? '.' : '…'} ${sans[mark.ply - 1]}: ${mark.kind} (−${(mark.loss / 100).toFixed(2)})`;
      button.addEventListener('click', () => study.goTo(mark.ply));
      item.appendChild(button);
      marksList.appendChild(item);
    }
  }

  function draw(s) {
    const st = s.study;
    const settings = s.settings;
    $('lines').value = String(settings.lines);
    $('review-time').value = String(settings.reviewMs);
    const record = studyRecord(st);
    const fen = fenOf(replay(record).pos);
    const first = positionFromFen(st.game.start);

    const movesKey = `${st.game.start} ${st.game.moves.join(' ')} ${st.ply}`;
    if (movesKey !== drawn.moves) {
      drawn.moves = movesKey;
      const sans = replay(st.game).history.map((move) => move.san);
      drawMoveList($('study-moves'), sans, first.fullmoves, first.turn === 'black', st.ply);
      // The list scrolls to the move shown; the page itself stays, so that
      // the board stays in view.
      const list = $('study-moves');
      const current = list.querySelector('.current');
      if (current && s.mode === 'study') {
        const at = current.getBoundingClientRect();
        const box = list.getBoundingClientRect();
        if (at.top < box.top || at.bottom > box.bottom) list.scrollTop += at.top - box.top - box.height / 2;
      }
    }
    $('step-first').disabled = $('step-back').disabled = st.ply === 0;
    $('step-forward').disabled = $('step-last').disabled = st.ply >= st.game.moves.length;
    if (fen !== drawn.fen) {
      drawn.fen = fen;
      $('fen-input').value = fen;
    }
    $('study-error').textContent = st.error || '';
    $('study-error').hidden = !st.error;
    $('review').textContent = st.reviewing ? 'Stop analysing' : 'Analyse the game';
    $('review-status').textContent = st.reviewStatus || '';
    if (st.lines !== drawn.lines) {
      drawn.lines = st.lines;
      drawLines(s, st.lineFen || fen);
    }
    const reviewKey = st.review ? `${st.review.scores.join(',')} ${st.ply} ${movesKey}` : '';
    if (reviewKey !== drawn.review) {
      drawn.review = reviewKey;
      drawReview(s, first);
    }
    drawEvalBar(s);
  }

  state.subscribe(draw);
  draw(state.get());
}
