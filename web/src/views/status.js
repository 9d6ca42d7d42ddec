// The page's frame: which panel shows, the status line, the loading
// indicator and the error box, and the page's state as the body's data
// attributes (the browser tests read them).
import { replay, outcome, sideName } from '../rules.js';
import { playResult } from '../controllers/play.js';
import { studyRecord } from '../controllers/study.js';
import { boardScene } from './board.js';

const $ = (id) => document.getElementById(id);

// The page's state in one word, and the status line.
export function pageStatus(s) {
  const engine = s.engine;
  if (engine.status === 'unsupported') return ['unsupported', 'The engine cannot run here.'];
  if (engine.status === 'failed') return ['failed', 'The engine stopped.'];
  if (engine.status === 'loading') return ['loading', 'Loading…'];
  if (s.mode === 'study') {
    const replayed = replay(studyRecord(s.study));
    const over = outcome(replayed);
    return ['study', over ? over.reason : `Analysis: ${sideName(replayed.pos.turn)} to move`];
  }
  const p = s.play;
  const replayed = replay(p.game);
  const result = playResult(p, replayed);
  if (result) return ['over', `${result.reason} (${result.score})`];
  if (p.thinking) return ['thinking', `${s.engine.name || 'The engine'} is thinking…`];
  const scene = boardScene(s);
  // Until the board has finished moving its pieces it takes no input.
  const ready = scene.input !== null && s.boardFen === scene.fen;
  return [ready ? 'your-move' : 'moving', replayed.pos.isCheck() ? 'Check! Your move.' : 'Your move.'];
}

export function createStatusView({ state }) {
  function draw(s) {
    const [word, text] = pageStatus(s);
    document.body.dataset.state = word;
    document.body.dataset.mode = s.mode;
    document.body.dataset.workers = String(s.engine.workers);
    $('status').textContent = text;
    $('tab-play').setAttribute('aria-selected', String(s.mode === 'play'));
    $('tab-study').setAttribute('aria-selected', String(s.mode === 'study'));
    $('play-panel').hidden = s.mode !== 'play';
    $('study-panel').hidden = s.mode !== 'study';
    $('loading').hidden = s.engine.status !== 'loading';
    $('loading-stage').textContent = (s.engine.stage || 'Loading the engine') + '…';
    const error = s.engine.error || (s.mode === 'play' ? s.play.error : null);
    $('error').textContent = error || '';
    $('error').hidden = !error;
    $('engine-name').textContent = s.engine.name || 'Tessaline';
  }
  state.subscribe(draw);
  draw(state.get());
}
