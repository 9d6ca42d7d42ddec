// Speed of the engine in the browser build against the native one: the
// positions of `tessaline-tool bench`, each searched from fresh tables with
// "ucinewgame", "position fen ...", "go depth N", by the worker in a Node
// worker thread (the same WebAssembly a browser runs) and by the native
// engine over UCI. Prints the nodes and nodes per second of each, measured
// from "go" to "bestmove", as the median of several rounds.
//
//   node web/bench.cjs WORKER_JS NATIVE_ENGINE [DEPTH] [ROUNDS] [Classic|Strong]
//
// The last argument chooses the search (the UCI option "Search").
const { Worker } = require('worker_threads');
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [workerPath, nativePath, depthText, roundsText, searchText] = process.argv.slice(2);
const search = searchText || 'Classic';
const depth = Number(depthText || 8);
const rounds = Number(roundsText || 3);

const POSITIONS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
  'rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5',
  'r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8',
  'r2qkb1r/pp2pppp/2n2n2/3p1b2/3P1B2/2N1PN2/PP3PPP/R2QKB1R b KQkq - 0 7',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 b - - 0 11',
  'r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 7',
  '8/5pk1/6p1/R7/5P2/6P1/r5K1/8 w - - 0 40',
  '8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 30',
  '8/3k4/2n1b3/8/3P4/2N1B3/4K3/8 w - - 0 50',
  'r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4',
  'k7/6P1/8/8/8/8/1p6/7K w - - 0 1',
  '8/8/4k3/8/2K5/8/3Q4/4r3 w - - 0 1',
];

// An engine behind send(line) and a line handler; resolves lines to awaits.
function session(send, subscribe) {
  let waiting = null;
  let nodes = 0;
  subscribe((line) => {
    const m = /^info .* nodes (\d+)/.exec(line);
    if (m) nodes = Number(m[1]);
    if (waiting && line.startsWith(waiting.word)) {
      const w = waiting;
      waiting = null;
      w.resolve(nodes);
    }
  });
  const ask = (command, word) =>
    new Promise((resolve) => {
      waiting = { word, resolve };
      send(command);
    });
  return {
    async run() {
      await ask('uci', 'uciok');
      await ask('setoption name OwnBook value false\nsetoption name Search value ' + search +
                '\nisready', 'readyok');
      let total = 0;
      let ms = 0;
      for (const fen of POSITIONS) {
        await ask(`ucinewgame\nposition fen ${fen}\nisready`, 'readyok');
        nodes = 0;
        const start = process.hrtime.bigint();
        total += await ask(`go depth ${depth}`, 'bestmove');
        ms += Number(process.hrtime.bigint() - start) / 1e6;
      }
      send('quit');
      return { nodes: total, ms };
    },
  };
}

function runWorker() {
  const worker = new Worker(path.resolve(workerPath));
  return session(
    (text) => text.split('\n').forEach((l) => worker.postMessage(l)),
    (handler) => worker.on('message', (line) => handler(String(line))),
  ).run();
}

function runNative() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tess-bench-'));
  const child = spawn(path.resolve(nativePath), [], { cwd: folder, stdio: ['pipe', 'pipe', 'inherit'] });
  let buffer = '';
  let handler = () => {};
  child.stdout.on('data', (chunk) => {
    buffer += chunk;
    let at;
    while ((at = buffer.indexOf('\n')) >= 0) {
      handler(buffer.slice(0, at));
      buffer = buffer.slice(at + 1);
    }
  });
  return session(
    (text) => child.stdin.write(text + '\n'),
    (h) => (handler = h),
  ).run();
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

(async () => {
  const results = { wasm: [], native: [] };
  let nodes = {};
  for (let r = 0; r < rounds; ++r) {
    for (const [name, run] of [['native', runNative], ['wasm', runWorker]]) {
      const { nodes: n, ms } = await run();
      nodes[name] = n;
      results[name].push((n * 1000) / ms);
    }
  }
  for (const name of ['native', 'wasm']) {
    console.log(`${name.padEnd(6)} nodes ${nodes[name]}  nps ${Math.round(median(results[name]))}` +
      `  (rounds: ${results[name].map(Math.round).join(' ')})`);
  }
  console.log(`wasm / native: ${(median(results.wasm) / median(results.native)).toFixed(2)}`);
  process.exit(nodes.wasm === nodes.native ? 0 : 1);
})();
