// The board: draws the position of the panel shown, marks the last move
// and the legal moves of a piece taken up, and turns gestures into calls of
// onMove(from, to, promotion). It draws from the state only; which side may
// move comes from the state too.
import { Chessboard, INPUT_EVENT_TYPE, BORDER_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import {
  PromotionDialog,
  PROMOTION_DIALOG_RESULT_TYPE,
} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { replay, fenOf, targetSquares, isPromotion } from '../rules.js';
import { playResult } from '../controllers/play.js';
import { studyRecord } from '../controllers/study.js';

// Milliseconds a piece takes to glide to its square.
const ANIMATION_MS = 150;
const COLOR_LETTER = { white: 'w', black: 'b' };

// What the board shows for a state: { fen, pos, lastSquares, input: 'w' |
// 'b' | 'both' | null }.
export function boardScene(state) {
  if (state.mode === 'study') {
    const replayed = replay(studyRecord(state.study));
    const last = replayed.history[replayed.history.length - 1];
    return { fen: fenOf(replayed.pos), pos: replayed.pos, lastSquares: last ? last.squares : [], input: 'both' };
  }
  const p = state.play;
  const replayed = replay(p.game);
  const last = replayed.history[replayed.history.length - 1];
  const open =
    state.engine.status === 'ready' && !p.thinking && replayed.pos.turn === p.userColor && !playResult(p, replayed);
  return { fen: fenOf(replayed.pos), pos: replayed.pos, lastSquares: last ? last.squares : [], input: open ? COLOR_LETTER[p.userColor] : null };
}

export function createBoardView(element, { state, onMove, onSettled }) {
  const first = boardScene(state.get());
  const board = new Chessboard(element, {
    position: first.fen,
    orientation: COLOR_LETTER[state.get().orientation] || 'w',
    assetsUrl: './assets/',
    style: { borderType: BORDER_TYPE.none, animationDuration: ANIMATION_MS, cssClass: 'default' },
    extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
  });
  let shown = { fen: null, orientation: null, input: undefined, marks: '' };
  let scene = first;

  function onInput(event) {
    if (event.type === INPUT_EVENT_TYPE.movingOverSquare) return undefined;
    if (event.type !== INPUT_EVENT_TYPE.moveInputFinished) board.removeLegalMovesMarkers();
    const pos = scene.pos;
    if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
      const targets = targetSquares(pos, event.squareFrom);
      board.addLegalMovesMarkers(targets.map((to) => ({ from: event.squareFrom, to })));
      return targets.length > 0;
    }
    if (event.type === INPUT_EVENT_TYPE.validateMoveInput) {
      if (!targetSquares(pos, event.squareFrom).includes(event.squareTo)) return false;
      // The board finishes its own move first; the state then redraws it.
      if (isPromotion(pos, event.squareFrom, event.squareTo)) {
        board.showPromotionDialog(event.squareTo, pos.turn === 'white' ? 'w' : 'b', (choice) => {
          if (choice.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
            onMove(event.squareFrom, event.squareTo, choice.piece[1]);
          } else {
            shown.fen = null;
            draw(state.get());
          }
        });
        return true;
      }
      board.state.moveInputProcess.then(() => onMove(event.squareFrom, event.squareTo));
      return true;
    }
    return undefined;
  }

  function setInput(input) {
    if (shown.input === input) return;
    if (shown.input) board.disableMoveInput();
    if (input) board.enableMoveInput(onInput, input === 'both' ? undefined : input);
    shown.input = input;
  }

  function draw(s) {
    scene = boardScene(s);
    const orientation = COLOR_LETTER[s.orientation] || 'w';
    if (orientation !== shown.orientation) {
      board.setOrientation(orientation, shown.orientation !== null);
      shown.orientation = orientation;
      element.dataset.orientation = orientation;
    }
    const marks = scene.lastSquares.join(' ');
    if (scene.fen !== shown.fen) {
      shown.fen = scene.fen;
      setInput(null);
      element.dataset.fen = scene.fen;
      const fen = scene.fen;
      // Until the pieces stand still the board takes no move.
      board.setPosition(fen, true).then(() => {
        if (shown.fen !== fen) return;
        // What the pieces show once they stand still (tests wait for it).
        element.dataset.settled = fen;
        setInput(boardScene(state.get()).input);
        onSettled(fen);
      });
    } else if (s.boardFen === scene.fen) {
      setInput(scene.input);
    }
    if (marks !== shown.marks) {
      shown.marks = marks;
      board.removeMarkers(MARKER_TYPE.square);
      for (const square of scene.lastSquares) board.addMarker(MARKER_TYPE.square, square);
    }
  }

  state.subscribe(draw);
  draw(state.get());
  return { board };
}
