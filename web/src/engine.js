// The page's side of the engine worker: starts it, sends UCI commands and
// hands each line it prints to a listener. A search that must end before its
// own limit (a take-back or a new game while the engine thinks) ends by
// replacing the worker: the engine reads no messages while it searches.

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
  // onLine(line) gets every line the engine prints; onStage(text) the
  // progress of start-up; onError(message) a worker that failed.
  constructor({ onLine, onStage, onError }) {
    this.onLine = onLine;
    this.onStage = onStage || (() => {});
    this.onError = onError || (() => {});
    this.worker = null;
    this.generation = 0;
    this.ready = null;
  }

  // Starts a fresh worker (ending the old one) and resolves once it has
  // answered "uci" and "isready".
  start() {
    if (this.worker) this.worker.terminate();
    const generation = ++this.generation;
    this.ready = (async () => {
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
            this.onLine(line);
          }
        };
        worker.onerror = (event) => {
          if (generation !== this.generation) return;
          const message = 'The engine stopped: ' + (event.message || 'unknown error');
          this.onError(message);
          reject(new Error(message));
        };
        this.onStage('Compiling the engine');
        worker.postMessage('uci');
      });
    })();
    return this.ready;
  }

  send(command) {
    if (this.worker) this.worker.postMessage(command);
  }
}

// The fields of an "info" line the page shows, or null for other lines.
export function parseInfo(line) {
  if (!line.startsWith('info ')) return null;
  const words = line.split(/\s+/);
  const info = {};
  for (let i = 1; i < words.length; ++i) {
    const word = words[i];
    if (word === 'depth' || word === 'nodes' || word === 'nps' || word === 'time') {
      info[word] = Number(words[++i]);
    } else if (word === 'score') {
      info.scoreKind = words[++i];
      info.score = Number(words[++i]);
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    }
  }
  // "currmove" lines carry a depth but no score.
  return info.depth === undefined || info.scoreKind === undefined ? null : info;
}
