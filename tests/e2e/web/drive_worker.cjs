// Runs the engine worker script in a Node worker thread and feeds it UCI
// commands, one a line from standard input, waiting where an engine would
// answer: after "uci" for "uciok", after "isready" for "readyok", after "go"
// for "bestmove". Every line the engine posts is printed; "quit" is sent at
// the end and the worker must then end.
//
//   node drive_worker.cjs tessaline-worker.js < commands
const { Worker } = require('worker_threads');
const fs = require('fs');

const commands = fs.readFileSync(0, 'utf8').split('\n').filter((line) => line.trim() !== '');
const worker = new Worker(process.argv[2]);
let awaited = null;

const timer = setTimeout(() => {
  console.error('drive_worker: no answer within the time limit');
  process.exit(3);
}, 600000);

function answers(command) {
  const word = command.trim().split(/\s+/)[0];
  return { uci: 'uciok', isready: 'readyok', go: 'bestmove' }[word] || null;
}

function next() {
  while (commands.length > 0) {
    const command = commands.shift();
    worker.postMessage(command);
    awaited = answers(command);
    if (awaited) return;
  }
  worker.postMessage('quit');
}

worker.on('message', (line) => {
  console.log(line);
  if (awaited && String(line).split(' ')[0] === awaited) {
    awaited = null;
    next();
  }
});
worker.on('error', (error) => {
  console.error('drive_worker: the worker failed: ' + error.message);
  process.exit(2);
});
worker.on('exit', (code) => {
  clearTimeout(timer);
  process.exit(code === 0 && commands.length === 0 ? 0 : 4);
});
next();
