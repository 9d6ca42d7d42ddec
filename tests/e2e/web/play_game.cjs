// Plays a whole game on the page in headless Chromium, as a person would,
// against the lowest rated level: moves by clicking (the first by dragging),
// an illegal drag that must snap back, a take-back on the user's move, one
// while the engine is thinking and a "Move now" (the page must end those
// searches without replacing its worker), a reload in the middle of the game
// (the game, the level and the orientation must come back), then random
// legal moves until the page shows a result. Checks every move the page
// lists against the rules, the result against the final position, and the
// PGN. Then a game on the clock with the engine thinking on the user's
// time (clockAndPonder). Leaves screenshots.
// First a browser without WebAssembly must be told that the engine cannot run,
// and the page opened from its folder must start its engine.
//
//   node play_game.cjs URL OUTPUT_FOLDER PAGE_FILE
// PAGE_FILE is the same page's index.html, opened from its folder as well.
// Exit status 0 when every check holds; the failures are printed.
const path = require('path');
const { check, launchChromium, runDriver } = require('./checks.cjs');
const { Chess } = require('chess.js');

const [url, outDir, pageFile] = process.argv.slice(2);
// A game that lasts longer than this without a result is a fault of the page
// (the fifty-move rule alone ends any game long before it).
const MAX_PLIES = 600;

// A small fixed-seed generator: the same random game every run.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

async function main() {
  const browser = await launchChromium();
  // About a phone's screen: the page must work there.
  const page = await browser.newPage({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 1 });
  try {
    await unsupported(browser);
    await fromFolder(browser);
    await play(page);
    await clockAndPonder(browser);
  } finally {
    // The page as it ended, whether the game was played through or not.
    await page.screenshot({ path: path.join(outDir, 'web_game.png'), fullPage: true }).catch(() => {});
    console.log('screenshot: ' + path.join(outDir, 'web_game.png'));
    await browser.close();
  }
}

// A browser without WebAssembly gets a message saying so, not a dead board.
async function unsupported(browser) {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    delete window.WebAssembly;
  });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'unsupported', null, { timeout: 20000 });
  const message = await page.textContent('#error');
  check(
    (await page.locator('#error').isVisible()) && message.includes('WebAssembly'),
    'a browser without WebAssembly is not told so: ' + message,
  );
  await page.close();
}

// Opened from its folder (file://), the page starts its engine too (from the
// worker's source, since a file beside the page may not start a worker).
async function fromFolder(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto('file://' + pageFile);
  const ready = await page
    .waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 60000 })
    .then(() => true, () => false);
  check(ready, 'the page opened from its folder never became ready: ' + (await page.textContent('#error')));
  check(errors.length === 0, 'the page opened from its folder reported errors: ' + errors.join(' | '));
  await page.close();
}

async function play(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });

  const state = () => page.evaluate(() => document.body.dataset.state);
  const fen = () => page.evaluate(() => document.getElementById('board').dataset.fen);
  const shownMoves = () => page.$$eval('#moves .san', (spans) => spans.map((s) => s.textContent));
  const waitForUser = (timeout = 60000) =>
    page.waitForFunction(() => ['your-move', 'over'].includes(document.body.dataset.state), null, {
      timeout,
    });

  async function squareCentre(square) {
    const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  async function clickSquare(square) {
    const p = await squareCentre(square);
    await page.mouse.click(p.x, p.y);
  }
  async function drag(from, to) {
    const a = await squareCentre(from);
    const b = await squareCentre(to);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
    await page.mouse.move(b.x, b.y, { steps: 4 });
    await page.mouse.up();
  }
  // Plays move (chess.js verbose form) by clicking, or by dragging; waits
  // until the page lists it.
  async function playMove(move, byDrag = false) {
    const before = (await shownMoves()).length;
    if (byDrag) await drag(move.from, move.to);
    else {
      await clickSquare(move.from);
      await clickSquare(move.to);
    }
    if (move.promotion) {
      const button = page.locator(`.promotion-dialog-button[data-piece="w${move.promotion}"], ` +
        `.promotion-dialog-button[data-piece="b${move.promotion}"]`);
      const box = await button.first().boundingBox({ timeout: 10000 });
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }
    await page.waitForFunction((n) => document.querySelectorAll('#moves .san').length > n, before, {
      timeout: 10000,
    });
  }

  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 120000 });
  check(await page.locator('#loading').isHidden(), 'the loading indicator stays after the engine is ready');
  // Quick searches keep the game short in time.
  await page.selectOption('#level', 'elo-800');
  const workers = () => page.evaluate(() => document.body.dataset.workers);
  check((await workers()) === '1', 'the page started ' + (await workers()) + ' workers');

  // An illegal drag snaps back: nothing is played, the pawn is on e2 again.
  const start = await fen();
  await drag('e2', 'e5');
  await page.waitForTimeout(400);
  check((await fen()) === start, 'an illegal drag changed the position');
  check((await shownMoves()).length === 0, 'an illegal drag was listed as a move');
  check(
    (await page.locator('#board g[data-square="e2"][data-piece="wp"]').count()) === 1 &&
      (await page.locator('#board g[data-square="e5"]').count()) === 0,
    'the pawn of an illegal drag did not go back to e2',
  );

  const rng = random(20260521);
  let userMoves = 0;
  let tookBack = false;
  let tookBackThinking = false;
  let movedNow = false;
  let reloaded = false;
  for (let plies = 0; plies < MAX_PLIES; ++plies) {
    await waitForUser();
    if ((await state()) === 'over') break;
    const position = await fen();
    const rules = new Chess(position);
    const moves = rules.moves({ verbose: true });
    const move = moves[Math.floor(rng() * moves.length)];
    await playMove(move, userMoves === 0);
    ++userMoves;

    if (userMoves >= 2 && !tookBackThinking) {
      // A take-back while the engine thinks on a long search: the page must
      // end the search itself and give the move back at once.
      await waitForUser();
      if ((await state()) === 'over') break;
      const beforeLong = await fen();
      const listed = (await shownMoves()).length;
      await page.selectOption('#level', 'time-10000');
      const longMove = new Chess(beforeLong).moves({ verbose: true })[0];
      await playMove(longMove);
      const thinking = await page
        .waitForFunction(() => document.body.dataset.state === 'thinking', null, { timeout: 2000 })
        .then(() => true, () => false);
      if (thinking) {
        await page.click('#take-back');
        await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 30000 });
        check((await fen()) === beforeLong, 'a take-back while thinking did not restore the position');
        check((await shownMoves()).length === listed, 'a take-back while thinking left the move listed');
        check((await workers()) === '1', 'a take-back while thinking replaced the worker');
        tookBackThinking = true;
      }
      // else the engine answered from its book at once: tried again later.
      await page.selectOption('#level', 'elo-800');
      continue;
    }
    if (tookBackThinking && !movedNow) {
      // "Move now" on a long search: the engine plays the best move it has,
      // in the same worker.
      await waitForUser();
      if ((await state()) === 'over') break;
      const listed = (await shownMoves()).length;
      await page.selectOption('#level', 'time-10000');
      const move = new Chess(await fen()).moves({ verbose: true })[0];
      await playMove(move);
      const thinking = await page
        .waitForFunction(() => document.body.dataset.state === 'thinking', null, { timeout: 2000 })
        .then(() => true, () => false);
      if (thinking) {
        await page.click('#move-now');
        await waitForUser(30000);
        check((await shownMoves()).length === listed + 2 || (await state()) === 'over',
          '"Move now" did not give the engine\'s move');
        check((await workers()) === '1', '"Move now" replaced the worker');
        movedNow = true;
      }
      await page.selectOption('#level', 'elo-800');
      continue;
    }
    if (movedNow && !reloaded) {
      // A reload keeps the game, the level and the orientation.
      await waitForUser();
      if ((await state()) === 'over') break;
      await page.click('#flip');
      const before = { moves: await shownMoves(), fen: await fen() };
      await page.waitForTimeout(300);
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 120000 });
      const after = { moves: await shownMoves(), fen: await fen() };
      check(JSON.stringify(after.moves) === JSON.stringify(before.moves),
        'a reload lost the game: ' + before.moves.length + ' moves before, ' + after.moves.length + ' after');
      check(after.fen === before.fen, 'a reload changed the position');
      check((await page.inputValue('#level')) === 'elo-800', 'a reload lost the level');
      check((await page.getAttribute('#board', 'data-orientation')) === 'b', 'a reload lost the flipped orientation');
      reloaded = true;
      continue;
    }
    if (userMoves >= 5 && !tookBack) {
      // A take-back on the user's move removes the engine's reply and the
      // user's move before it.
      await waitForUser();
      if ((await state()) === 'over') break;
      const listed = (await shownMoves()).length;
      await page.click('#take-back');
      await page.waitForFunction(
        (n) => document.querySelectorAll('#moves .san').length === n - 2,
        listed,
        { timeout: 10000 },
      );
      check((await fen()) === position, 'a take-back did not restore the position before the move');
      tookBack = true;
    }
  }

  check(tookBack && tookBackThinking && movedNow && reloaded,
    'the game ended before the take-backs, "Move now" and the reload were tried');
  const final = await state();
  check(final === 'over', `no result after ${MAX_PLIES} plies (state ${final})`);

  // Every move listed is legal, in order, and leads to the board's position.
  const listed = await shownMoves();
  const replay = new Chess();
  for (const [i, san] of listed.entries()) {
    try {
      replay.move(san);
    } catch {
      check(false, `move ${i + 1} listed as ${san} is not legal there`);
      break;
    }
  }
  check(replay.fen() === (await fen()), 'the listed moves do not lead to the board position');

  // The result matches the final position.
  const result = (await page.textContent('#result')).trim();
  let expected = null;
  if (replay.isCheckmate()) expected = replay.turn() === 'w' ? '0-1' : '1-0';
  else if (replay.isDraw()) expected = '1/2-1/2';
  check(expected !== null, 'the page ended a game that goes on');
  check(result === expected, `the page shows the result ${result}, the position gives ${expected}`);

  // The PGN loads, holds the same moves and names the result.
  const pgn = await page.inputValue('#pgn');
  const loaded = new Chess();
  try {
    loaded.loadPgn(pgn);
    check(
      JSON.stringify(loaded.history()) === JSON.stringify(listed),
      'the PGN holds other moves than the list',
    );
    check(loaded.getHeaders().Result === result, 'the PGN names another result');
    check(pgn.trimEnd().endsWith(result), 'the PGN does not end with the result');
  } catch (error) {
    check(false, 'the PGN does not load: ' + error.message);
  }
  check(errors.length === 0, 'the page reported errors: ' + errors.join(' | '));

  console.log(`game over after ${listed.length} plies: ${result} (${await page.getAttribute('#result', 'data-reason')})`);
}

// A game on the clock at full strength with the engine thinking on the
// user's time: both clocks are shown, the user plays the reply the engine
// expects (its ponder search must then become its move, on "ponderhit"),
// and the PGN names the time control; then White's flag falls.
async function clockAndPonder(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 120000 });
  await page.selectOption('#level', 'time-1000');
  await page.selectOption('#clock', '3+2');
  await page.check('#ponder');
  await page.click('#new-game');
  await page.waitForFunction(() => document.body.dataset.state === 'your-move' &&
    document.querySelectorAll('#moves .san').length === 0, null, { timeout: 30000 });
  check(await page.locator('#clock-top').isVisible() && await page.locator('#clock-bottom').isVisible(),
    'the clocks are not shown in a game on the clock');

  let hits = 0;
  for (let move = 0; move < 12 && hits === 0; ++move) {
    const fen = await page.getAttribute('#board', 'data-fen');
    const expected = await page.getAttribute('#think-state', 'data-expected');
    const rules = new Chess(fen);
    let choice = rules.moves({ verbose: true })[0];
    if (expected) {
      choice = rules.moves({ verbose: true }).find((m) => m.lan === expected) || choice;
      if (choice.lan === expected) ++hits;
    }
    const before = await page.$$eval('#moves .san', (s) => s.length);
    for (const square of [choice.from, choice.to]) {
      const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }
    if (choice.promotion) {
      const button = page.locator(`.promotion-dialog-button[data-piece="w${choice.promotion}"]`);
      await button.first().click({ timeout: 10000 });
    }
    // The engine's reply: after a ponder hit only "ponderhit" can end its search.
    const answered = await page
      .waitForFunction((n) => document.querySelectorAll('#moves .san').length >= n + 2 ||
        document.body.dataset.state === 'over', before, { timeout: 120000 })
      .then(() => true, () => false);
    if (!check(answered, `the engine did not answer ${choice.san}${expected ? ' (its expected reply)' : ''}`)) break;
    if ((await page.evaluate(() => document.body.dataset.state)) === 'over') break;
    await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: 30000 });
  }
  check(hits > 0, 'the engine never thought on the user\'s time with an expected reply');
  check((await page.inputValue('#pgn')).includes('[TimeControl "180+2"]'), 'the PGN does not name the clock');
  check((await page.evaluate(() => document.body.dataset.workers)) === '1', 'the game on the clock replaced the worker');
  check(errors.length === 0, 'the page on the clock reported errors: ' + errors.join(' | '));
  await page.screenshot({ path: path.join(outDir, 'web_clock.png') });

  // The user's flag falls: with a second left on White's clock (the kept
  // game, changed), the game ends on time, a win for Black.
  if ((await page.evaluate(() => document.body.dataset.state)) === 'your-move') {
    // The running page keeps its state on every change (an engine's info
    // line while it thinks on the user's time included), so an entry edited
    // under it may be written over before the reload: the edit is made as
    // the reloaded page starts, before its own scripts read the entry.
    await page.addInitScript(() => {
      const saved = JSON.parse(localStorage.getItem('tessaline-page'));
      if (saved && saved.play && saved.play.clock) {
        saved.play.clock.left.white = 1000;
        localStorage.setItem('tessaline-page', JSON.stringify(saved));
      }
    });
    await page.reload();
    const over = await page
      .waitForFunction(() => document.body.dataset.state === 'over', null, { timeout: 60000 })
      .then(() => true, () => false);
    check(over, 'the game did not end when White\'s time ran out');
    check((await page.textContent('#result')).trim() === '0-1', 'a fallen flag did not give the game to Black');
    check((await page.getAttribute('#result', 'data-reason')).includes('ran out of time'),
      'the result does not say that the time ran out');
  }
  await page.close();
}

runDriver(main);
