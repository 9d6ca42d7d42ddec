// The page: a game against Tessaline (standard chess or Chess960) and an
// analysis board. main.js only puts the parts together: the one state, the
// engine, the controllers that change the state, the views that draw it,
// and what the page keeps between visits.
import { createState } from './state.js';
import { Engine } from './engine/engine.js';
import { missingFeature } from './engine/launch.js';
import { levelsFrom, defaultLevel, findLevel } from './levels.js';
import { START_FEN, CHESS960_COUNT, sanitizeRecord, replay } from './rules.js';
import { createPlay } from './controllers/play.js';
import { createStudy } from './controllers/study.js';
import { CLOCKS, CLOCK_TICK_MS, halt as haltClock } from './controllers/clock.js';
import { createBoardView } from './views/board.js';
import { createPlayView, drawClocks } from './views/play.js';
import { createStudyView } from './views/study.js';
import { createStatusView } from './views/status.js';
import { load as loadSaved, save as saveKept } from './store.js';

const $ = (id) => document.getElementById(id);

const DEFAULT_SETTINGS = {
  colour: 'white',
  level: null, // the engine's default level, once it has said its range
  search: 'Strong',
  clock: 'none',
  ponder: false,
  variant: 'standard',
  start960: '',
  lines: 3,
  reviewMs: 500,
  studyLevel: 'full',
  studySearch: 'Strong',
};
const LINE_COUNTS = [1, 2, 3, 4, 5];
const REVIEW_TIMES = [200, 500, 1000, 3000];
const STANDARD = { start: START_FEN, moves: [], chess960: false, number: null };

// The state a visit starts from: what was kept, where it still makes sense.
function initialState(saved) {
  const settings = { ...DEFAULT_SETTINGS };
  const kept = (saved && saved.settings) || {};
  for (const key of Object.keys(DEFAULT_SETTINGS)) if (kept[key] !== undefined) settings[key] = kept[key];
  if (!['white', 'black', 'random'].includes(settings.colour)) settings.colour = DEFAULT_SETTINGS.colour;
  if (!(settings.clock in CLOCKS) && settings.clock !== 'none') settings.clock = 'none';
  if (!['standard', 'chess960'].includes(settings.variant)) settings.variant = 'standard';
  settings.start960 = /^\d{1,3}$/.test(String(settings.start960)) && Number(settings.start960) < CHESS960_COUNT ? String(settings.start960) : '';
  if (!LINE_COUNTS.includes(Number(settings.lines))) settings.lines = DEFAULT_SETTINGS.lines;
  settings.lines = Number(settings.lines);
  if (!REVIEW_TIMES.includes(Number(settings.reviewMs))) settings.reviewMs = DEFAULT_SETTINGS.reviewMs;
  settings.reviewMs = Number(settings.reviewMs);
  settings.ponder = settings.ponder === true;

  const p = (saved && saved.play) || {};
  const game = sanitizeRecord(p.game) || { ...STANDARD };
  game.number = Number.isInteger(p.game && p.game.number) ? p.game.number : null;
  const clock =
    p.clock && p.clock.left && CLOCKS[p.setup && p.setup.clock]
      ? {
          left: { white: Number(p.clock.left.white) || 0, black: Number(p.clock.left.black) || 0 },
          increment: Number(p.clock.increment) || 0,
          since: null,
          flagged: ['white', 'black'].includes(p.clock.flagged) ? p.clock.flagged : null,
        }
      : null;
  const setup = { level: null, search: settings.search, clock: 'none', ...(p.setup || {}) };
  if (!(setup.clock in CLOCKS)) setup.clock = 'none';

  const st = (saved && saved.study) || {};
  const studyGame = sanitizeRecord(st.game) || { ...STANDARD };
  const ply = Math.max(0, Math.min(Number(st.ply) || 0, studyGame.moves.length));
  let review = st.review && Array.isArray(st.review.scores) ? st.review : null;
  if (review && (review.scores.length !== studyGame.moves.length + 1 || !review.scores.every(Number.isFinite))) review = null;

  return {
    mode: saved && saved.mode === 'study' ? 'study' : 'play',
    orientation: saved && saved.orientation === 'black' ? 'black' : 'white',
    boardFen: null,
    settings,
    engine: { status: 'loading', stage: null, error: null, name: '', levels: levelsFrom(null), searches: [], workers: 0 },
    play: {
      game,
      userColor: p.userColor === 'black' ? 'black' : 'white',
      setup,
      clock,
      thinking: false,
      pondering: null,
      info: null,
      error: null,
    },
    study: {
      game: studyGame,
      ply,
      review,
      reviewing: null,
      reviewStatus: '',
      lines: [],
      lineFen: null,
      evaluation: null,
      error: null,
    },
    // Whether a game was kept: a visit without one starts a new game.
    restored: game.moves.length > 0 || (saved && saved.mode === 'study'),
  };
}

// What is kept of the state.
function keptPart(s) {
  const toMove = replay(s.play.game).pos.turn;
  return {
    settings: s.settings,
    mode: s.mode,
    orientation: s.orientation,
    play: { game: s.play.game, userColor: s.play.userColor, setup: s.play.setup, clock: haltClock(s.play.clock, toMove) },
    study: { game: s.study.game, ply: s.study.ply, review: s.study.review },
  };
}

// The settings that fit what the engine offers: a kept level or search it
// no longer has goes back to its default.
function fitSettings(s, levels, searches) {
  const settings = { ...s.settings };
  const fallback = defaultLevel(levels).key;
  if (!findLevel(levels, settings.level)) settings.level = fallback;
  if (settings.studyLevel !== 'full' && !findLevel(levels, settings.studyLevel)) settings.studyLevel = 'full';
  if (searches.length && !searches.includes(settings.search)) settings.search = searches[0];
  if (searches.length && !searches.includes(settings.studySearch)) settings.studySearch = searches[0];
  const setup = { ...s.play.setup };
  if (!findLevel(levels, setup.level)) setup.level = settings.level;
  if (searches.length && !searches.includes(setup.search)) setup.search = settings.search;
  return { settings, play: { setup } };
}

function wire({ state, play, study }) {
  const setting = (key, value) => state.update({ settings: { [key]: value } });
  const on = (id, type, handler) => $(id).addEventListener(type, handler);
  on('new-game', 'click', () => play.newGame());
  on('take-back', 'click', () => play.takeBack());
  on('move-now', 'click', () => play.moveNow());
  on('flip', 'click', () => state.update((s) => ({ orientation: s.orientation === 'white' ? 'black' : 'white' })));
  on('colour', 'change', (e) => setting('colour', e.target.value));
  on('clock', 'change', (e) => setting('clock', e.target.value));
  on('variant', 'change', (e) => setting('variant', e.target.value));
  on('start-960', 'change', (e) => {
    const n = Number.parseInt(e.target.value, 10);
    setting('start960', Number.isInteger(n) && n >= 0 && n < CHESS960_COUNT ? String(n) : '');
  });
  on('random-960', 'click', () => setting('start960', String(Math.floor(Math.random() * CHESS960_COUNT))));
  // The level and the search hold from the engine's next move on.
  on('level', 'change', (e) => {
    setting('level', e.target.value);
    play.changeSetup({ level: e.target.value });
  });
  on('search', 'change', (e) => {
    setting('search', e.target.value);
    play.changeSetup({ search: e.target.value });
  });
  on('ponder', 'change', (e) => {
    setting('ponder', e.target.checked);
    play.ponderSettingChanged();
  });
  for (const [id, key] of [['study-level', 'studyLevel'], ['study-search', 'studySearch']]) {
    on(id, 'change', (e) => {
      setting(key, e.target.value);
      study.analyse();
    });
  }
  on('lines', 'change', (e) => {
    setting('lines', Number(e.target.value));
    study.analyse();
  });
  on('review-time', 'change', (e) => setting('reviewMs', Number(e.target.value)));
  on('copy-pgn', 'click', copyPgn);
  on('download-pgn', 'click', downloadPgn);
  const setMode = (mode) => {
    const s = state.get();
    if (s.mode === mode) return;
    if (mode === 'study') play.pause();
    state.update({ mode });
    if (mode === 'study') study.analyse();
    else {
      study.pause();
      play.resume();
    }
  };
  on('study-game', 'click', () => {
    const s = state.get();
    play.pause();
    state.update({ mode: 'study' });
    study.takeGame(s.play.game);
  });
  on('tab-play', 'click', () => setMode('play'));
  on('tab-study', 'click', () => setMode('study'));
  on('load-fen', 'click', () => study.setFen($('fen-input').value));
  on('fen-input', 'keydown', (e) => e.key === 'Enter' && study.setFen(e.target.value));
  on('load-pgn', 'click', () => study.loadPgn($('pgn-input').value));
  on('study-reset', 'click', () => study.reset());
  on('step-first', 'click', () => study.goTo(0));
  on('step-back', 'click', () => study.goTo(state.get().study.ply - 1));
  on('step-forward', 'click', () => study.goTo(state.get().study.ply + 1));
  on('step-last', 'click', () => study.goTo(state.get().study.game.moves.length));
  on('study-moves', 'click', (e) => {
    const ply = e.target.dataset && e.target.dataset.ply;
    if (ply !== undefined) study.goTo(Number(ply));
  });
  document.addEventListener('keydown', (e) => {
    if (state.get().mode !== 'study' || ['INPUT', 'TEXTAREA', 'SELECT'].includes(e.target.tagName)) return;
    if (e.key === 'ArrowLeft') study.goTo(state.get().study.ply - 1);
    else if (e.key === 'ArrowRight') study.goTo(state.get().study.ply + 1);
  });
  on('review', 'click', () => study.review());
}

async function copyPgn() {
  const text = $('pgn').value;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    $('pgn').select();
    document.execCommand('copy');
  }
  $('copy-pgn').textContent = 'Copied';
  setTimeout(() => ($('copy-pgn').textContent = 'Copy PGN'), 1500);
}

function downloadPgn() {
  const blob = new Blob([$('pgn').value + '\n'], { type: 'application/x-chess-pgn' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  const now = new Date();
  link.download = `tessaline-${now.toISOString().slice(0, 10)}.pgn`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

async function start() {
  const initial = initialState(loadSaved());
  const restored = initial.restored;
  delete initial.restored;
  const state = createState(initial);
  const engine = new Engine({
    onStage: (text) => state.update({ engine: { stage: text } }),
    onError: (message) => state.update({ engine: { status: 'failed', error: message }, play: { thinking: false, pondering: null } }),
  });
  const levels = () => state.get().engine.levels;
  const play = createPlay({ state, engine, levels });
  const study = createStudy({ state, engine, levels });

  createStatusView({ state });
  createBoardView($('board'), {
    state,
    onMove: (from, to, promotion) => (state.get().mode === 'play' ? play.move(from, to, promotion) : study.move(from, to, promotion)),
    onSettled: (fen) => state.update({ boardFen: fen }),
  });
  createPlayView({ state });
  createStudyView({ state, study });
  wire({ state, play, study });

  // The page keeps its kept part whenever that changes (a running clock as
  // it stood at the last change of the state, so a reload gives no time
  // back).
  let kept = null;
  const keep = (s) => {
    const part = keptPart(s);
    const text = JSON.stringify(part);
    if (text === kept) return;
    kept = text;
    saveKept(part);
  };
  state.subscribe(keep);

  const missing = missingFeature();
  if (missing) {
    state.update({
      engine: {
        status: 'unsupported',
        error:
          `This browser cannot run the engine: it has no ${missing}. ` + 'Try a current version of Firefox, Chrome, Edge or Safari.',
      },
    });
    return;
  }
  try {
    await engine.start();
  } catch {
    return; // onError has said why
  }
  const searchOption = engine.option('Search');
  const searches = searchOption && searchOption.type === 'combo' ? searchOption.vars : [];
  const found = levelsFrom(engine.option('UCI_Elo'));
  const fitted = fitSettings(state.get(), found, searches);
  // The engine's own default search is the page's default too, for a
  // visitor who has not chosen one.
  if (searchOption && !(loadSaved() || {}).settings) {
    fitted.settings.search = fitted.settings.studySearch = searchOption.default;
    fitted.play.setup.search = searchOption.default;
  }
  state.update({
    engine: { status: 'ready', stage: null, name: engine.id.name || '', levels: found, searches, workers: engine.started },
    ...fitted,
  });
  setInterval(() => {
    play.tick();
    drawClocks(state.get());
  }, CLOCK_TICK_MS);
  // A kept game goes on where it was left; otherwise a new one starts.
  if (restored && state.get().mode === 'study') study.analyse();
  else if (restored) play.resume();
  else play.newGame();
}

start();
