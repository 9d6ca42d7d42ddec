// The engine worker reads messages while it searches. Runs the worker in a
// Node worker thread and checks, each against a search that would not end
// by itself for a long time:
//   - "isready" during "go infinite" is answered with "readyok" before any
//     best move, and "stop" then ends the search with a legal best move;
//   - "stop" ends a long "go movetime" search;
//   - "ponderhit" turns a "go ponder" search into the engine's own, which
//     then ends on its clock (a ponder search never ends by itself);
//   - the same worker searches again afterwards, with the table it had
//     ("hashfull" of the next search's first iteration is not zero: a
//     search to depth 8 filled part of it first).
// Prints the failures; exit status 0 when every check holds.
//
//   node listen_worker.cjs tessaline-worker.js
const { Worker } = require('worker_threads');
const { check, runDriver } = require('./checks.cjs');
const { Chess } = require('chess.js');

// Long enough that no search here ends by its own limit while the test
// waits for it; every wait has a generous limit so that a fault fails
// instead of hanging.
const LONG_MS = 600000;
const WAIT_MS = 120000;
const worker = new Worker(require('path').resolve(process.argv[2]));
const lines = [];
let listener = null;
worker.on('message', (line) => {
  lines.push(String(line));
  if (listener) listener();
});
worker.on('error', (error) => {
  console.log('FAIL: the worker failed: ' + error.message);
  process.exit(1);
});

const send = (text) => worker.postMessage(text);

// Resolves with the index of the first line from index from on that
// matches test.
function waitFor(test, from, what) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      listener = null;
      reject(new Error('no ' + what + ' within ' + WAIT_MS / 1000 + ' s'));
    }, WAIT_MS);
    const look = () => {
      for (let i = from; i < lines.length; ++i) {
        if (test(lines[i])) {
          clearTimeout(timer);
          listener = null;
          resolve(i);
          return;
        }
      }
    };
    listener = look;
    look();
  });
}

const isInfo = (line) => /^info depth \d+ .*score /.test(line);

function legal(fen, uci) {
  try {
    new Chess(fen).move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    return true;
  } catch {
    return false;
  }
}

// Starts go, waits for its first scored info line, sends the lines of
// during, and returns the index where they were sent.
async function searchThen(setup, go, during) {
  const from = lines.length;
  for (const command of setup) send(command);
  send(go);
  await waitFor(isInfo, from, 'info line after "' + go + '"');
  const sent = lines.length;
  for (const command of during) send(command);
  return sent;
}

async function main() {
  send('uci');
  await waitFor((l) => l === 'uciok', 0, 'uciok');
  send('setoption name Search value Classic');
  send('setoption name OwnBook value false');
  const middlegame = 'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8';

  // A search that fills part of the table, which the stops must not empty.
  let at = lines.length;
  send('ucinewgame');
  send('position fen ' + middlegame);
  send('go depth 8');
  await waitFor((l) => l.startsWith('bestmove '), at, 'bestmove of "go depth 8"');

  // "isready" while "go infinite" runs, then "stop".
  at = await searchThen(['position fen ' + middlegame], 'go infinite', ['isready']);
  const ready = await waitFor((l) => l === 'readyok' || l.startsWith('bestmove '), at, 'readyok');
  check(lines[ready] === 'readyok', '"go infinite" answered "isready" with ' + lines[ready]);
  at = lines.length;
  send('stop');
  let best = await waitFor((l) => l.startsWith('bestmove '), at, 'bestmove after "stop" in "go infinite"');
  check(legal(middlegame, lines[best].split(' ')[1]), 'the stopped infinite search gave ' + lines[best]);

  // "stop" in a long timed search.
  at = await searchThen(['position startpos moves d2d4 g8f6'], 'go movetime ' + LONG_MS, ['stop']);
  best = await waitFor((l) => l.startsWith('bestmove '), at, 'bestmove after "stop" in "go movetime"');
  const afterNf6 = 'rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2';
  check(legal(afterNf6, lines[best].split(' ')[1]), 'the stopped timed search gave ' + lines[best]);

  // "ponderhit": the ponder search becomes a search on a short clock.
  at = await searchThen(
    ['position startpos moves e2e4 c7c5'],
    'go ponder wtime 3000 btime 3000 winc 0 binc 0',
    ['ponderhit'],
  );
  best = await waitFor((l) => l.startsWith('bestmove '), at, 'bestmove after "ponderhit"');
  check(/^bestmove [a-h][1-8][a-h][1-8]/.test(lines[best]), 'the ponder hit gave ' + lines[best]);

  // The same worker, with the table of the searches before.
  at = lines.length;
  send('position fen ' + middlegame);
  send('go depth 1');
  const first = await waitFor(isInfo, at, 'info line of a search after the stopped ones');
  const hashfull = /hashfull (\d+)/.exec(lines[first]);
  check(hashfull && Number(hashfull[1]) > 0, 'the table was emptied by the stops: ' + lines[first]);
  await waitFor((l) => l.startsWith('bestmove '), at, 'bestmove of the last search');
}

runDriver(main, 'the worker answered isready, stop and ponderhit while it searched');
