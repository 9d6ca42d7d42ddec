// Chess960 on the page in headless Chromium, as a person would play it:
//   - the start positions: 518 is the usual one, 0 and 959 the ends of the
//     numbering, and a chosen one is the game's start (its PGN says so);
//   - a game from a chosen start position in which the user castles by
//     putting the king on its rook, after clearing the way; every move the
//     page lists (the engine's too) is legal from the start, the castling
//     is listed as O-O or O-O-O and leaves king and rook on their squares;
//   - a reload keeps the variant, the start position, the moves and the PGN;
//   - the game taken to the analysis board gets engine lines of legal moves;
//   - on the analysis board: the king two squares castles in standard
//     chess; in a Chess960 position the king onto a rook castles, the king
//     two or more squares onto its castling square castles, and a king's
//     step next to it stays an ordinary move;
//   - screenshots, the desktop's and a phone's (390x844).
//
//   node chess960.cjs URL OUTPUT_FOLDER PAGE_FILE
// Exit status 0 when every check holds; the failures are printed.
const path = require('path');
const { check, launchChromium, runDriver, loadChessops } = require('./checks.cjs');

// chessops, loaded by main.
let Chess, parseFen, makeSan, parseSan, parsePgn, startingPosition, makeSquare, kingCastlesTo, rookCastlesTo;

const [url, outDir] = process.argv.slice(2);
const ENGINE_WAIT_MS = 120000;
// The user's moves before a castling must have come.
const MAX_USER_MOVES = 25;
// The start positions looked at, with their back ranks.
const KNOWN_STARTS = [
  [518, 'RNBQKBNR'],
  [0, 'BBQNNRKR'],
  [959, 'RKRNNQBB'],
];
// The game's start, RNNKBQRB: the king on d1 castles towards a1 once the
// two knights between have moved (the king then goes one square only, so
// the gesture is the king onto its rook).
const GAME_START = 459;

function position(fen) {
  return Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
}

function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

function boardHelpers(page) {
  const centre = async (square) => {
    const box = await page.locator(`#board rect[data-square="${square}"]`).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  return {
    fen: () => page.getAttribute('#board', 'data-fen'),
    moves: () => page.$$eval('#moves .san', (spans) => spans.map((s) => s.textContent)),
    async click(from, to) {
      for (const square of [from, to]) {
        const p = await centre(square);
        await page.mouse.click(p.x, p.y);
      }
    },
    async drag(from, to) {
      // The board stands at the top of the page; a long move list may have
      // scrolled it away.
      await page.evaluate(() => window.scrollTo(0, 0));
      const a = await centre(from);
      const b = await centre(to);
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
      await page.mouse.move(b.x, b.y, { steps: 4 });
      await page.mouse.up();
    },
  };
}

async function startGame(page, number) {
  await page.selectOption('#variant', 'chess960');
  await page.fill('#start-960', String(number));
  await page.locator('#start-960').dispatchEvent('change');
  await page.click('#new-game');
  await page.waitForFunction(
    () => document.body.dataset.state === 'your-move' && document.querySelectorAll('#moves .san').length === 0,
    null,
    { timeout: ENGINE_WAIT_MS },
  );
}

async function main() {
  ({ Chess, parseFen, makeSan, parseSan, parsePgn, startingPosition, makeSquare, kingCastlesTo, rookCastlesTo } = await loadChessops());
  const browser = await launchChromium();
  try {
    await desktop(browser);
    await phone(browser);
  } finally {
    await browser.close();
  }
}

// The user's next move towards castling: the castling itself when legal,
// else a move of a piece standing where the castling needs room, else a
// move that keeps the king and its rooks where they are.
function nextMove(pos) {
  const ctx = pos.ctx();
  const king = ctx.king;
  const castles = [];
  const blockers = [];
  for (const side of ['a', 'h']) {
    const rook = pos.castles.rook.white[side];
    if (rook === undefined) continue;
    if (pos.dests(king, ctx).has(rook)) castles.push({ from: king, to: rook, side });
    for (const square of pos.castles.path.white[side]) {
      if (pos.board.white.has(square) && square !== king && square !== rook) blockers.push(square);
    }
  }
  if (castles.length) return { move: castles[0], castle: true };
  const rooks = [pos.castles.rook.white.a, pos.castles.rook.white.h];
  const candidates = [];
  for (const [from, dests] of pos.allDests(ctx)) {
    if (from === king || rooks.includes(from)) continue;
    for (const to of dests) candidates.push({ from, to, clears: blockers.includes(from) });
  }
  const clearing = candidates.filter((m) => m.clears);
  const pool = clearing.length ? clearing : candidates;
  const pick = pool[(pos.fullmoves * 7) % pool.length];
  const piece = pos.board.get(pick.from);
  const move = { from: pick.from, to: pick.to };
  if (piece.role === 'pawn' && (pick.to >= 56 || pick.to < 8)) move.promotion = 'queen';
  return { move, castle: false };
}

async function desktop(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
  const errors = watchErrors(page);
  const board = boardHelpers(page);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  await page.selectOption('#level', 'time-1000');
  await page.selectOption('#colour', 'white');

  // The numbering of the 960.
  for (const [number, rank] of KNOWN_STARTS) {
    await startGame(page, number);
    const fen = await board.fen();
    check(fen.split('/')[7].split(' ')[0] === rank && fen.split('/')[0] === rank.toLowerCase(),
      `start position ${number} is ${fen}, not ${rank}`);
  }

  await startGame(page, GAME_START);
  const start = await board.fen();
  const rank = start.split('/')[7].split(' ')[0];
  check(/^[RNBQK]{8}$/.test(rank), `start position ${GAME_START} has no full back rank: ${start}`);
  const pgnStart = await page.inputValue('#pgn');
  check(pgnStart.includes('[Variant "Chess960"]') && pgnStart.includes(`[FEN "`), 'the PGN of a Chess960 game names neither the variant nor its start');
  check(pgnStart.includes(`position ${GAME_START}`), 'the PGN does not name the start position chosen');

  let castled = null;
  for (let user = 0; user < MAX_USER_MOVES && !castled; ++user) {
    const fen = await board.fen();
    const pos = position(fen);
    const { move, castle } = nextMove(pos);
    const listed = (await board.moves()).length;
    const from = makeSquare(move.from);
    const to = makeSquare(move.to);
    const expectedSan = makeSan(pos, move);
    // A castling is the king put onto its own rook.
    await board.click(from, to);
    if (move.promotion) {
      await page.locator('.promotion-dialog-button[data-piece="wq"]').first().click({ timeout: 10000 });
    }
    const moved = await page
      .waitForFunction((n) => document.querySelectorAll('#moves .san').length > n, listed, { timeout: 10000 })
      .then(() => true, () => false);
    if (!check(moved, `the page did not take ${expectedSan} (${from}-${to}) in ${fen}`)) break;
    const shown = (await board.moves())[listed];
    check(shown === expectedSan, `the page listed ${shown} for ${expectedSan}`);
    if (castle) {
      castled = { side: move.side, san: shown };
      await page.waitForFunction((n) => document.querySelectorAll('#moves .san').length > n + 1 ||
        document.body.dataset.state === 'over', listed, { timeout: ENGINE_WAIT_MS });
      const moves = await board.moves();
      const replay = position(start);
      for (const san of moves.slice(0, listed + 1)) replay.play(parseSan(replay, san));
      const kingTo = kingCastlesTo('white', move.side);
      const rookTo = rookCastlesTo('white', move.side);
      check(replay.board.get(kingTo)?.role === 'king' && replay.board.get(rookTo)?.role === 'rook',
        `after ${shown} the king is not on ${makeSquare(kingTo)} with its rook on ${makeSquare(rookTo)}`);
    }
    await page.waitForFunction(() => ['your-move', 'over'].includes(document.body.dataset.state), null, { timeout: ENGINE_WAIT_MS });
    if ((await page.evaluate(() => document.body.dataset.state)) === 'over') break;
  }
  check(castled !== null, `no castling within ${MAX_USER_MOVES} moves`);
  if (castled) check(castled.san === (castled.side === 'h' ? 'O-O' : 'O-O-O') || castled.san.startsWith('O-O'),
    `the castling is listed as ${castled.san}`);
  await page.screenshot({ path: path.join(outDir, 'web_960.png') });

  // Every listed move, the engine's too, is legal from the start.
  const listed = await board.moves();
  const replay = position(start);
  for (const [i, san] of listed.entries()) {
    const move = parseSan(replay, san);
    if (!check(move !== undefined, `move ${i + 1} listed as ${san} is not legal there`)) break;
    replay.play(move);
  }
  // The PGN reads back as the same game.
  const pgn = await page.inputValue('#pgn');
  const games = parsePgn(pgn);
  if (check(games.length === 1, 'the PGN holds no game')) {
    const read = startingPosition(games[0].headers).unwrap();
    const sans = [...games[0].moves.mainline()].map((node) => node.san);
    check(JSON.stringify(sans) === JSON.stringify(listed), 'the PGN holds other moves than the list');
    for (const san of sans) read.play(parseSan(read, san));
  }

  // A reload keeps the variant, its start, the moves and the PGN.
  const before = { moves: listed, fen: await board.fen(), pgn };
  await page.reload();
  await page.waitForFunction(() => ['your-move', 'over'].includes(document.body.dataset.state), null, { timeout: ENGINE_WAIT_MS });
  check(JSON.stringify(await board.moves()) === JSON.stringify(before.moves), 'a reload lost the Chess960 game');
  check((await board.fen()) === before.fen, 'a reload changed the Chess960 position');
  check((await page.inputValue('#variant')) === 'chess960', 'a reload lost the variant');
  check((await page.inputValue('#start-960')) === String(GAME_START), 'a reload lost the chosen start position');
  check((await page.inputValue('#pgn')) === before.pgn, 'a reload changed the PGN');

  // The game on the analysis board: the same moves, and engine lines of
  // legal moves in its Chess960 position.
  await page.click('#study-game');
  await page.waitForFunction(() => document.body.dataset.state === 'study', null, { timeout: 10000 });
  const studied = await page.$$eval('#study-moves .san[data-ply]', (s) => s.map((e) => e.textContent));
  check(JSON.stringify(studied) === JSON.stringify(before.moves), 'the analysis board did not take the Chess960 game');
  const end = position(await board.fen());
  const lines = await page
    .waitForFunction(() => document.querySelectorAll('#pv-lines li.pv .pv-move').length > 0, null, { timeout: ENGINE_WAIT_MS })
    .then(() => page.$$eval('#pv-lines li.pv', (items) => items.map((li) => (li.querySelector('.pv-move') || {}).textContent)), () => []);
  check(lines.length > 0 && lines.every((san) => san && parseSan(end, san) !== undefined),
    'the Chess960 game\'s analysis gave no legal lines: ' + JSON.stringify(lines));

  // The analysis board's castling gestures.
  const gestures = [
    // [position, from, to, the first rank after it, what it is]
    ['r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4', 'e1', 'g1', 'RNBQ1RK1', 'the king two squares in standard chess'],
    ['r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4', 'e1', 'h1', 'RNBQ1RK1', 'the king onto its rook in standard chess'],
    ['rk2r3/pp2p3/8/8/8/8/PP2P3/RK2R3 w EAea - 0 1', 'b1', 'a1', '2KRR3', 'the king onto its rook in Chess960'],
    ['rk2r3/pp2p3/8/8/8/8/PP2P3/RK2R3 w EAea - 0 1', 'b1', 'g1', 'R4RK1', 'the king onto its castling square in Chess960'],
    ['rk2r3/pp2p3/8/8/8/8/PP2P3/RK2R3 w EAea - 0 1', 'b1', 'c1', 'R1K1R3', 'a king\'s step beside its rook'],
  ];
  for (const [fen, from, to, rank1, what] of gestures) {
    await page.fill('#fen-input', fen);
    await page.click('#load-fen');
    await page.waitForFunction((f) => document.getElementById('board').dataset.fen.split(' ')[0] === f.split(' ')[0], fen, { timeout: 10000 });
    // A drag made while the board is still settling after the new position
    // can be dropped by the board under load: the position then stands
    // unchanged, and the gesture is made once more.
    let done = false;
    for (let attempt = 0; attempt < 2 && !done; ++attempt) {
      await page.waitForTimeout(500);
      await board.drag(from, to);
      done = await page
        .waitForFunction((r) => document.getElementById('board').dataset.fen.split(' ')[0].split('/')[7] === r, rank1, { timeout: 5000 })
        .then(() => true, () => false);
      const unchanged = (await board.fen()).split(' ')[0] === fen.split(' ')[0];
      if (!done && !unchanged) break;
    }
    check(done, `${what} (${from}-${to}) gave ${await board.fen()}`);
  }
  check(errors.length === 0, 'the page reported errors: ' + errors.join(' | '));
  await page.close();
}

// A Chess960 game on a phone's screen.
async function phone(browser) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS });
  await page.selectOption('#level', 'time-1000');
  await startGame(page, GAME_START);
  const pos = position(await page.getAttribute('#board', 'data-fen'));
  const { move } = nextMove(pos);
  // The board is scrolled back into view (the New game button is below it).
  for (const square of [move.from, move.to]) await page.locator(`#board rect[data-square="${makeSquare(square)}"]`).tap();
  const answered = await page
    .waitForFunction(() => document.querySelectorAll('#moves .san').length >= 2 && document.body.dataset.state === 'your-move', null, { timeout: ENGINE_WAIT_MS })
    .then(() => true, () => false);
  check(answered, 'a Chess960 move tapped on the phone got no answer');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check(wide <= 390, `the phone's Chess960 page scrolls sideways (${wide} px wide)`);
  await page.screenshot({ path: path.join(outDir, 'web_phone_960.png'), fullPage: true });
  console.log('screenshots: ' + ['web_960.png', 'web_phone_960.png'].map((f) => path.join(outDir, f)).join(' '));
  check(errors.length === 0, 'the phone\'s page reported errors: ' + errors.join(' | '));
  await context.close();
}

runDriver(main);
