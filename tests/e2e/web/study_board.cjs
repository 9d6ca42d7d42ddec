// The analysis board in headless Chromium, as a person would use it:
//   - a garbage position and a garbage game are refused with a message;
//   - a position set up from FEN gets three engine lines of legal moves and
//     an evaluation bar; a second position gets its own lines (the infinite
//     search of the first was stopped, in the same worker); a click on a
//     line's move plays it;
//   - a pasted game steps back and forth, and "Analyse the game" draws its
//     evaluation with the losing move marked as a blunder; a click on the
//     mark goes to that move; a reload keeps the analysis board, and a
//     damaged saved page starts with what still makes sense;
//   - the engine gets the game from its start: in a pasted game where White,
//     a queen down, can repeat a position for the third time, the
//     evaluation is a draw, and the same position set up alone is lost;
//     a pasted game that ends in a threefold repetition is called a draw;
//   - the analysis board has its own level and search, which leave the
//     Play panel's alone and are kept over a reload;
//   - opened from its folder, the page analyses too;
//   - on a phone's screen (390x844, touch) a move is played by tapping, the
//     page does not scroll sideways, and screenshots of play and analysis
//     are kept.
//
//   node study_board.cjs URL OUTPUT_FOLDER PAGE_FILE
// Exit status 0 when every check holds; the failures are printed.
const path = require('path');
const { check, launchChromium, runDriver } = require('./checks.cjs');
const { Chess } = require('chess.js');

const [url, outDir, pageFile] = process.argv.slice(2);
// Limits that only keep a fault from hanging the test.
const ENGINE_WAIT_MS = 120000;

// A middlegame, and a queen against a rook.
const MIDDLEGAME = 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8';
const QUEEN_ROOK = '8/8/4k3/8/2K5/8/3Q4/4r3 w - - 0 1';
// Black's sixth ply lets White mate at once.
const GAME = '[Event "Study"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n';
const BLUNDER_PLY = 6;
// White's knight and Black's king go to and fro: at the end Nh1 would
// repeat a position for the third time, White's only escape from a lost
// ending; the same position alone, without the game, is lost.
const REPETITION_GAME =
  '[FEN "4k3/8/8/8/8/8/q7/4K2N b - - 0 1"]\n[SetUp "1"]\n\n1... Kd7 2. Ng3 Ke8 3. Nh1 Kd8 4. Ng3 Ke8 *\n';
const REPETITION_END = '4k3/8/8/8/8/6N1/q7/4K3 w - - 0 1';
// A drawn score, and a lost one (centipawns from White's side).
const DRAWN_CP = 30;
const LOST_CP = -200;
// The depth an evaluation must reach before it is read.
const READ_DEPTH = 12;
const THREEFOLD_GAME = '1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 *';

function legalSan(fen, san) {
  try {
    return new Chess(fen).move(san) !== null;
  } catch {
    return false;
  }
}

async function main() {
  const browser = await launchChromium();
  try {
    await desktop(browser);
    await repetition(browser);
    await fromFolder(browser);
    await phone(browser);
  } finally {
    await browser.close();
  }
}

function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

// The first move of each line shown, as text.
const lineFirstMoves = (page) =>
  page.$$eval('#pv-lines li.pv', (items) => items.map((li) => (li.querySelector('.pv-move') || {}).textContent));

// Waits until count lines are shown whose first moves are legal in fen.
async function waitForLines(page, fen, count) {
  const deadline = Date.now() + ENGINE_WAIT_MS;
  for (;;) {
    const moves = await lineFirstMoves(page);
    if (moves.length >= count && moves.slice(0, count).every((san) => san && legalSan(fen, san))) return moves;
    if (Date.now() > deadline) {
      check(false, `no ${count} lines for ${fen}; shown: ${JSON.stringify(moves)}`);
      return moves;
    }
    await page.waitForTimeout(200);
  }
}

async function openStudy(page) {
  await page.click('#tab-study');
  await page.waitForFunction(() => document.body.dataset.state === 'study', null, { timeout: 10000 });
}

async function desktop(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  await openStudy(page);
  const fen = () => page.getAttribute('#board', 'data-fen');

  // Garbage is refused with a message, and the board stays as it was.
  const before = await fen();
  for (const [field, button, text] of [
    ['#fen-input', '#load-fen', 'not a position at all'],
    ['#fen-input', '#load-fen', 'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'],
    ['#fen-input', '#load-fen', '4k3/8/8/8/8/8/4R3/4K3 w - - 0 1'],
    ['#pgn-input', '#load-pgn', '1. e4 e5 2. Ke3 Qh4 garbage'],
  ]) {
    await page.fill(field, text);
    await page.click(button);
    const shown = await page.locator('#study-error').isVisible();
    check(shown, `"${text}" was taken without a message`);
    check((await fen()) === before, `"${text}" changed the board`);
  }

  // Three lines for a position set up from FEN, with the evaluation bar.
  await page.selectOption('#lines', '3');
  await page.fill('#fen-input', MIDDLEGAME);
  await page.click('#load-fen');
  check(!(await page.locator('#study-error').isVisible()), 'a good position left the error shown');
  const first = await waitForLines(page, MIDDLEGAME, 3);
  check(new Set(first.slice(0, 3)).size === 3, 'the three lines do not start with three moves: ' + first);
  check(await page.locator('#eval-bar').isVisible(), 'the evaluation bar is not shown');
  await page.screenshot({ path: path.join(outDir, 'web_study.png') });

  // Another position: its own lines come, so the infinite search of the
  // first was stopped; the worker is the same.
  await page.fill('#fen-input', QUEEN_ROOK);
  await page.click('#load-fen');
  await waitForLines(page, QUEEN_ROOK, 3);
  check((await page.evaluate(() => document.body.dataset.workers)) === '1', 'the analysis replaced the worker');

  // A click on a line's first move plays it. The search goes on while the
  // test reads the lines, so the move clicked is the one listed then.
  const button = page.locator('#pv-lines li.pv:first-child .pv-move').first();
  const clicked = await button.evaluate((b) => {
    b.click();
    return b.textContent;
  });
  const played = new Chess(QUEEN_ROOK);
  played.move(clicked);
  await page.waitForFunction((f) => document.getElementById('board').dataset.fen === f, played.fen(), {
    timeout: 10000,
  }).catch(() => {});
  check((await fen()) === played.fen(), `a click on ${clicked} did not play it`);

  // A pasted game: stepping, and the evaluation over it.
  await page.fill('#pgn-input', GAME);
  await page.click('#load-pgn');
  check(!(await page.locator('#study-error').isVisible()), 'a good game left the error shown');
  const replay = new Chess();
  replay.loadPgn(GAME);
  const sans = replay.history();
  check((await page.$$eval('#study-moves .san[data-ply]', (s) => s.map((e) => e.textContent))).join(' ') === sans.join(' '),
    'the game\'s moves are not listed');
  await page.click('#step-last');
  check((await fen()) === replay.fen(), 'the last step does not show the game\'s end');
  await page.click('#step-first');
  check((await fen()) === new Chess().fen(), 'the first step does not show the start');
  await page.click('#step-forward');
  const oneMove = new Chess();
  oneMove.move(sans[0]);
  check((await fen()) === oneMove.fen(), 'a step forward does not play the first move');

  await page.selectOption('#review-time', '200');
  await page.click('#review');
  const drawn = await page
    .waitForSelector('#graph svg polyline', { timeout: ENGINE_WAIT_MS })
    .then(() => true, () => false);
  if (check(drawn, 'no graph after "Analyse the game": ' + (await page.textContent('#review-status')))) {
    const points = await page.getAttribute('#graph svg polyline', 'points');
    check(points.trim().split(/\s+/).length === sans.length + 1, 'the graph does not have a point for each position');
    const marks = await page.$$eval('#graph .graph-mark', (dots) => dots.map((d) => [d.dataset.ply, d.getAttribute('class')]));
    const blunder = marks.find(([ply]) => Number(ply) === BLUNDER_PLY);
    check(blunder && blunder[1].includes('blunder'), 'the move that allows mate is not marked a blunder: ' + JSON.stringify(marks));
    await page.click(`#graph .graph-mark[data-ply="${BLUNDER_PLY}"]`).catch(() => {});
    const atBlunder = new Chess();
    sans.slice(0, BLUNDER_PLY).forEach((san) => atBlunder.move(san));
    check((await fen()) === atBlunder.fen(), 'a click on the mark does not go to the blunder');
    await page.screenshot({ path: path.join(outDir, 'web_review.png'), fullPage: true });
  }

  // A reload keeps the analysis board and its game.
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'study', null, { timeout: ENGINE_WAIT_MS });
  const kept = await page.$$eval('#study-moves .san[data-ply]', (s) => s.map((e) => e.textContent));
  check(kept.join(' ') === sans.join(' '), 'a reload lost the analysis board\'s game');
  check((await page.locator('#graph svg').count()) === 1, 'a reload lost the game\'s graph');

  // What the page kept, damaged: the page starts anyway, with what still
  // makes sense (the legal moves before the first bad one).
  await page.evaluate(() => localStorage.setItem('tessaline-page', JSON.stringify({
    version: 2,
    mode: 'play',
    settings: { level: 'elo-9999', lines: 'many', clock: '1+0', colour: 7, variant: 'chess9', start960: 'x' },
    play: {
      game: { start: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', moves: ['e2e4', 'e7e5', 'z9z9', 'g1f3'], chess960: 'maybe' },
      userColor: 'w',
      setup: { level: 'nonsense', clock: '99+0' },
      clock: { left: 'none' },
    },
    study: { game: { start: 'not a position', moves: ['e2e4'] }, ply: 4, review: { scores: 'x' } },
  })));
  await page.reload();
  const started = await page
    .waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS })
    .then(() => true, () => false);
  check(started, 'a damaged saved page did not start: ' + (await page.evaluate(() => document.body.dataset.state)));
  const restored = await page.$$eval('#moves .san', (s) => s.map((e) => e.textContent));
  check(restored.join(' ') === 'e4 e5', 'a damaged saved game came back as ' + JSON.stringify(restored));
  check((await page.inputValue('#level')) === 'elo-1200', 'a level no longer offered was not reset');
  await page.evaluate(() => localStorage.setItem('tessaline-page', '{"version":2,'));
  await page.reload();
  check(await page
    .waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS })
    .then(() => true, () => false), 'a saved page that is not JSON stopped the page');
  check(errors.length === 0, 'the page reported errors: ' + errors.join(' | '));
  await page.close();
}

// The evaluation bar's score once its search has reached READ_DEPTH.
async function settledScore(page) {
  const read = await page
    .waitForFunction((depth) => Number(document.getElementById('eval-bar').dataset.depth) >= depth, READ_DEPTH, { timeout: ENGINE_WAIT_MS })
    .then(() => true, () => false);
  check(read, 'the evaluation never reached depth ' + READ_DEPTH);
  return Number(await page.getAttribute('#eval-bar', 'data-score'));
}

async function repetition(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  const playLevel = await page.inputValue('#level');
  const playSearch = await page.inputValue('#search');
  await openStudy(page);

  await page.fill('#pgn-input', THREEFOLD_GAME);
  await page.click('#load-pgn');
  await page.click('#step-last');
  check((await page.textContent('#status')).includes('threefold repetition'),
    'a game ending in a threefold repetition is not called a draw: ' + (await page.textContent('#status')));

  await page.fill('#pgn-input', REPETITION_GAME);
  await page.click('#load-pgn');
  check(!(await page.locator('#study-error').isVisible()), 'the game from a set-up position was refused: ' + (await page.textContent('#study-error')));
  await page.click('#step-last');
  await page.waitForFunction((f) => document.getElementById('board').dataset.fen.split(' ')[0] === f.split(' ')[0], REPETITION_END, { timeout: 10000 });
  const withGame = await settledScore(page);
  check(Math.abs(withGame) <= DRAWN_CP, `with the game before it, the engine scores the repetition ${withGame}, not a draw`);
  await page.fill('#fen-input', REPETITION_END);
  await page.click('#load-fen');
  const alone = await settledScore(page);
  check(alone <= LOST_CP, `the position alone scores ${alone}, not lost for White`);
  console.log(`the repetition: ${withGame} after the game, ${alone} alone`);

  // The analysis board's own level and search.
  await page.selectOption('#study-level', 'elo-1500').catch(() => page.selectOption('#study-level', { index: 1 }));
  await page.selectOption('#study-search', 'Classic');
  const studyLevel = await page.inputValue('#study-level');
  await page.fill('#fen-input', MIDDLEGAME);
  await page.click('#load-fen');
  await waitForLines(page, MIDDLEGAME, 1);
  check((await page.inputValue('#level')) === playLevel && (await page.inputValue('#search')) === playSearch,
    'the analysis board\'s level or search changed the Play panel\'s');
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === 'study', null, { timeout: ENGINE_WAIT_MS });
  check((await page.inputValue('#study-level')) === studyLevel && (await page.inputValue('#study-search')) === 'Classic',
    'a reload lost the analysis board\'s level or search');
  await waitForLines(page, MIDDLEGAME, 1);
  check(errors.length === 0, 'the page reported errors: ' + errors.join(' | '));
  await page.close();
}

// Opened from its folder, the page's worker (started from its source) also
// analyses.
async function fromFolder(browser) {
  const page = await browser.newPage();
  const errors = watchErrors(page);
  await page.goto('file://' + pageFile);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  await openStudy(page);
  await page.fill('#fen-input', MIDDLEGAME);
  await page.click('#load-fen');
  await waitForLines(page, MIDDLEGAME, 3);
  check(errors.length === 0, 'the page opened from its folder reported errors: ' + errors.join(' | '));
  await page.close();
}

// A phone: taps on the board, no sideways scrolling, screenshots.
async function phone(browser) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 1,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  const centre = async (square) => {
    const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  await page.touchscreen.tap(...(await centre('e2')));
  await page.touchscreen.tap(...(await centre('e4')));
  const listed = await page
    .waitForFunction(() => document.querySelectorAll('#moves .san').length >= 1, null, { timeout: 10000 })
    .then(() => true, () => false);
  check(listed, 'two taps did not play e2-e4 on the phone');
  const wide = () => page.evaluate(() => document.documentElement.scrollWidth);
  check((await wide()) <= 390, `the phone's page scrolls sideways (${await wide()} px wide)`);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  await page.screenshot({ path: path.join(outDir, 'web_phone_play.png'), fullPage: true });

  await openStudy(page);
  await page.fill('#fen-input', MIDDLEGAME);
  await page.click('#load-fen');
  await waitForLines(page, MIDDLEGAME, 3);
  check((await wide()) <= 390, `the phone's analysis board scrolls sideways (${await wide()} px wide)`);
  await page.screenshot({ path: path.join(outDir, 'web_phone.png'), fullPage: true });
  console.log('screenshots: ' + ['web_study.png', 'web_review.png', 'web_phone_play.png', 'web_phone.png']
    .map((f) => path.join(outDir, f)).join(' '));
  check(errors.length === 0, 'the phone\'s page reported errors: ' + errors.join(' | '));
  await context.close();
}

runDriver(main);
