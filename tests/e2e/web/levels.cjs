// The page's levels in headless Chromium:
//   - the rated levels are the engine's own UCI_Elo range (read here from a
//     worker of the page's own engine, not from the page) in steps of 100,
//     both ends included, followed by full strength by time a move; the
//     analysis board offers full strength and the same ratings; the search
//     a new visitor gets is the engine's default one; the page's title is
//     the engine's name;
//   - a whole game at a level above 2000 when the engine offers one, else
//     at its top level, the user playing random legal moves by clicking:
//     every listed move is legal, the result is the final position's, and
//     the PGN names the level.
//
//   node levels.cjs URL OUTPUT_FOLDER PAGE_FILE
// Exit status 0 when every check holds; the failures are printed.
const path = require('path');
const { check, launchChromium, runDriver } = require('./checks.cjs');
const { Chess } = require('chess.js');

const [url, outDir] = process.argv.slice(2);
const ENGINE_WAIT_MS = 120000;
// A game longer than this is a fault of the page (the engine mates a
// random mover long before).
const MAX_PLIES = 500;
// The rating above which a level is "master strength" for this test.
const HIGH_RATING = 2000;
const STEP = 100;

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// What the engine says of itself: its "uci" answer from a worker of its own.
function engineLines(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const worker = new Worker('tessaline-worker.js');
        const lines = [];
        worker.onmessage = (event) => {
          lines.push(String(event.data));
          if (event.data === 'uciok') {
            worker.terminate();
            resolve(lines);
          }
        };
        worker.postMessage('uci');
      }),
  );
}

async function main() {
  const browser = await launchChromium();
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  try {
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });

    const lines = await engineLines(page);
    const elo = lines.map((l) => /^option name UCI_Elo type spin default \d+ min (\d+) max (\d+)$/.exec(l)).find(Boolean);
    const search = lines.map((l) => /^option name Search type combo default (\S+)/.exec(l)).find(Boolean);
    const name = lines.map((l) => /^id name (.+)$/.exec(l)).find(Boolean);
    if (!check(elo && search && name, 'the engine announced no UCI_Elo, Search or name: ' + lines.join(' | '))) return;
    const [min, max] = [Number(elo[1]), Number(elo[2])];
    const expected = [min];
    for (let r = Math.ceil(min / STEP) * STEP; r < max; r += STEP) if (r > min) expected.push(r);
    expected.push(max);

    const offered = (select, group) =>
      page.$$eval(`${select} optgroup[label="${group}"] option`, (options) => options.map((o) => o.value));
    const rated = await offered('#level', 'Rated level');
    check(JSON.stringify(rated) === JSON.stringify(expected.map((r) => `elo-${r}`)),
      `the rated levels ${rated.join(',')} are not the engine's ${min}..${max} in steps of ${STEP}`);
    const timed = await offered('#level', 'Full strength');
    check(timed.length > 0 && timed.every((v) => /^time-\d+$/.test(v)), 'no full strength by time a move: ' + timed.join(','));
    const studyLevels = await page.$$eval('#study-level option', (options) => options.map((o) => o.value));
    check(JSON.stringify(studyLevels) === JSON.stringify(['full', ...expected.map((r) => `elo-${r}`)]),
      'the analysis board\'s levels are ' + studyLevels.join(','));
    check((await page.inputValue('#search')) === search[1], `a new visitor's search is ${await page.inputValue('#search')}, the engine's default ${search[1]}`);
    check((await page.inputValue('#study-search')) === search[1], 'the analysis board does not start with the engine\'s default search');
    check((await page.textContent('#engine-name')).trim() === name[1], 'the page does not carry the engine\'s name');

    // A game at the top: above HIGH_RATING when offered.
    const top = expected.find((r) => r > HIGH_RATING) || max;
    await page.selectOption('#level', `elo-${top}`);
    await page.selectOption('#colour', 'white');
    await page.selectOption('#variant', 'standard');
    await page.click('#new-game');
    await page.waitForFunction(() => document.body.dataset.state === 'your-move' &&
      document.querySelectorAll('#moves .san').length === 0, null, { timeout: ENGINE_WAIT_MS });
    const rng = random(20270102);
    const clickSquare = async (square) => {
      const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    };
    for (let plies = 0; plies < MAX_PLIES; ++plies) {
      await page.waitForFunction(() => ['your-move', 'over'].includes(document.body.dataset.state), null, { timeout: ENGINE_WAIT_MS });
      if ((await page.evaluate(() => document.body.dataset.state)) === 'over') break;
      const fen = await page.getAttribute('#board', 'data-fen');
      const moves = new Chess(fen).moves({ verbose: true });
      const move = moves[Math.floor(rng() * moves.length)];
      const before = await page.$$eval('#moves .san', (s) => s.length);
      await clickSquare(move.from);
      await clickSquare(move.to);
      if (move.promotion) await page.locator(`.promotion-dialog-button[data-piece="w${move.promotion}"]`).first().click({ timeout: 10000 });
      const taken = await page
        .waitForFunction((n) => document.querySelectorAll('#moves .san').length > n, before, { timeout: 10000 })
        .then(() => true, () => false);
      if (!check(taken, `the page did not take ${move.san} in ${fen}`)) break;
    }
    const state = await page.evaluate(() => document.body.dataset.state);
    check(state === 'over', `no result after ${MAX_PLIES} plies at level ${top}`);
    const listed = await page.$$eval('#moves .san', (s) => s.map((e) => e.textContent));
    const replay = new Chess();
    for (const [i, san] of listed.entries()) {
      try {
        replay.move(san);
      } catch {
        check(false, `move ${i + 1} listed as ${san} at level ${top} is not legal there`);
        break;
      }
    }
    const result = (await page.textContent('#result')).trim();
    const expectedResult = replay.isCheckmate() ? (replay.turn() === 'w' ? '0-1' : '1-0') : replay.isDraw() ? '1/2-1/2' : null;
    check(result === expectedResult, `the page shows ${result}, the position gives ${expectedResult}`);
    const pgn = await page.inputValue('#pgn');
    check(pgn.includes(`[Black "${name[1]} (level ${top})"]`), `the PGN does not name level ${top}`);
    console.log(`level ${top} (the engine offers ${min}..${max}): ${result} after ${listed.length} plies`);
    // The shot once the last moves have been drawn.
    await page.waitForFunction(() => {
      const board = document.getElementById('board');
      return board.dataset.settled === board.dataset.fen;
    }, null, { timeout: 10000 }).catch(() => {});
    await page.screenshot({ path: path.join(outDir, 'web_level.png') });
    console.log('screenshot: ' + path.join(outDir, 'web_level.png'));
    check(errors.length === 0, 'the page reported errors: ' + errors.join(' | '));
  } finally {
    await browser.close();
  }
}

runDriver(main);
