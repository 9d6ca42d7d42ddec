// The page's side of the engine worker: starts it, sends UCI commands and
// runs one search at a time. The engine reads messages while it searches,
// so a search that must end early is told "stop" and answers with its best
// move; the worker, and the engine's table with it, stays.

// True when this browser can run the engine; otherwise the missing feature.
export function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return 'WebAssembly';
  }
  if (typeof Worker !== 'function') return 'Web Workers';
  return null;
}

// A page opened from a folder (file://) may not start a worker from a file
// beside it; the build also writes the worker's source as a script that the
// page can load, and the worker then starts from that text.
function loadWorkerSource() {
  if (self.TessalineWorkerSource) return Promise.resolve(self.TessalineWorkerSource);
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = 'tessaline-worker-source.js';
    script.onload = () => resolve(self.TessalineWorkerSource);
    script.onerror = () => reject(new Error('tessaline-worker-source.js could not be loaded'));
    document.head.appendChild(script);
  });
}

async function createWorker() {
  if (location.protocol !== 'file:') return new Worker('tessaline-worker.js');
  const source = await loadWorkerSource();
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  return new Worker(url);
}

export class Engine {
  // onStage(text) gets the progress of start-up; onError(message) a worker
  // that failed.
  constructor({ onStage, onError }) {
    this.onStage = onStage || (() => {});
    this.onError = onError || (() => {});
    this.worker = null;
    this.generation = 0;
    // Workers started so far (the page's tests read it: a stop must not
    // cost a worker).
    this.started = 0;
    // The search running: { onInfo, resolve, done, stopping, ponder }.
    this.current = null;
    // Counts the calls of search(): a request that a newer one overtook
    // while it waited does not start.
    this.requests = 0;
    this.readyWaiters = [];
    // The options last sent, so that only changes are sent.
    this.options = new Map();
  }

  // Starts a fresh worker (ending the old one) and resolves once it has
  // answered "uci" and "isready".
  start() {
    if (this.worker) this.worker.terminate();
    this.finishSearch(null);
    this.readyWaiters = [];
    this.options = new Map();
    const generation = ++this.generation;
    return (async () => {
      this.onStage('Loading the engine');
      let worker;
      try {
        worker = await createWorker();
      } catch (error) {
        this.onError('The engine could not be started: ' + error.message);
        throw error;
      }
      if (generation !== this.generation) {
        worker.terminate();
        return;
      }
      this.worker = worker;
      ++this.started;
      await new Promise((resolve, reject) => {
        let stage = 'uci';
        worker.onmessage = (event) => {
          if (generation !== this.generation) return;
          const line = String(event.data);
          if (stage === 'uci' && line === 'uciok') {
            stage = 'isready';
            this.onStage('Opening the book');
            worker.postMessage('isready');
          } else if (stage === 'isready' && line === 'readyok') {
            stage = 'running';
            resolve();
          } else if (stage === 'running') {
            this.receive(line);
          }
        };
        worker.onerror = (event) => {
          if (generation !== this.generation) return;
          const message = 'The engine stopped: ' + (event.message || 'unknown error');
          this.finishSearch(null);
          this.onError(message);
          reject(new Error(message));
        };
        this.onStage('Compiling the engine');
        worker.postMessage('uci');
      });
    })();
  }

  send(command) {
    if (this.worker) this.worker.postMessage(command);
  }

  // Sends "setoption" for each option whose value changed since it was last
  // sent. Only between searches: a "setoption" ends a running search.
  setOptions(options) {
    for (const [name, value] of Object.entries(options)) {
      const text = String(value);
      if (this.options.get(name) === text) continue;
      this.options.set(name, text);
      this.send(`setoption name ${name} value ${text}`);
    }
  }

  // Resolves when the engine answers "isready", even in the middle of a
  // search.
  isReady() {
    return new Promise((resolve) => {
      this.readyWaiters.push(resolve);
      this.send('isready');
    });
  }

  get searching() {
    return this.current !== null;
  }

  // Ends the running search, if any; resolves once its best move is in.
  halt() {
    const search = this.current;
    if (!search) return Promise.resolve();
    if (!search.stopping) {
      search.stopping = true;
      this.send('stop');
    }
    return search.done;
  }

  // "stop" for the running search: it answers with its best move, which its
  // own promise receives.
  stop() {
    if (this.current && !this.current.stopping) {
      this.current.stopping = true;
      this.send('stop');
    }
  }

  // "ponderhit" for a running "go ponder" search; false when there is none
  // (it has not started yet, or has been stopped).
  ponderHit() {
    const search = this.current;
    if (!search || !search.ponder || search.stopping) return false;
    search.ponder = false;
    this.send('ponderhit');
    return true;
  }

  // Runs a search: the options that changed, setup (commands such as
  // "position ...") and then go (the "go ..." line), once the search before
  // has ended. onInfo gets each parsed "info" line with a score.
  // Resolves with { best, ponder } from "bestmove", or null when the
  // request was overtaken by a newer one before it started, or the worker
  // failed.
  async search(setup, go, onInfo, options = {}) {
    const request = ++this.requests;
    await this.halt();
    if (request !== this.requests || !this.worker) return null;
    this.setOptions(options);
    let resolve;
    const done = new Promise((r) => (resolve = r));
    this.current = { onInfo: onInfo || (() => {}), resolve, done, stopping: false, ponder: go.startsWith('go ponder') };
    for (const command of setup) this.send(command);
    this.send(go);
    return done;
  }

  // The running search's info lines go to onInfo from now on (a ponder
  // search that the opponent's move turned into the engine's own).
  retarget(onInfo) {
    if (this.current) this.current.onInfo = onInfo;
  }

  finishSearch(result) {
    const search = this.current;
    this.current = null;
    if (search) search.resolve(result);
  }

  receive(line) {
    if (line === 'readyok') {
      const waiter = this.readyWaiters.shift();
      if (waiter) waiter();
      return;
    }
    if (!this.current) return;
    if (line.startsWith('bestmove ')) {
      const words = line.split(/\s+/);
      this.finishSearch({ best: words[1], ponder: words[2] === 'ponder' ? words[3] : null });
      return;
    }
    const info = parseInfo(line);
    if (info) this.current.onInfo(info);
  }
}

// The fields of an "info" line the page shows, or null for other lines.
export function parseInfo(line) {
  if (!line.startsWith('info ')) return null;
  const words = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (word === 'depth' || word === 'nodes' || word === 'nps' || word === 'time' || word === 'multipv') {
      info[word] = Number(words[++i]);
    } else if (word === 'score') {
      info.scoreKind = words[++i];
      info.score = Number(words[++i]);
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  // "currmove" lines carry a depth but no score.
  return info.depth === undefined || info.scoreKind === undefined ? null : info;
}
