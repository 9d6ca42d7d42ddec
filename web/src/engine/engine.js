// The engine as the page sees it: a worker that says who it is and what it
// offers (its "id" and "option" lines), and two kinds of search, play and
// analyse, that take a game and limits and hide the UCI text.
//
// One guard keeps stale answers out: every request takes the next number,
// and an answer (an info line, a best move) reaches its caller only while
// no newer request has been made. A request overtaken before it starts
// never starts; cancel() is a request for nothing, so that what was running
// is stopped and its answer dropped.
import { createWorker } from './launch.js';
import {
  positionCommand,
  goCommand,
  setOptionCommand,
  parseId,
  parseOption,
  parseInfo,
  parseBestMove,
} from './protocol.js';

export class Engine {
  // onStage(text) hears the progress of start-up; onError(message) a worker
  // that failed.
  constructor({ onStage, onError }) {
    this.onStage = onStage || (() => {});
    this.onError = onError || (() => {});
    this.worker = null;
    // Workers started so far (the tests read it: a stop must not cost one).
    this.started = 0;
    // What the engine said of itself: { name, author } and its options by name.
    this.id = {};
    this.options = new Map();
    this.requests = 0;
    // The search running: { request, onInfo, resolve, done, stopping, ponder }.
    this.current = null;
    // The option values last sent, so that only changes are sent.
    this.sent = new Map();
    this.failed = false;
  }

  // Starts a fresh worker (ending an old one); resolves once it has answered
  // "uci" (its id and options read) and "isready".
  async start() {
    if (this.worker) this.worker.terminate();
    this.finish(null);
    this.worker = null;
    this.sent = new Map();
    this.failed = false;
    this.onStage('Loading the engine');
    let worker;
    try {
      worker = await createWorker();
    } catch (error) {
      this.fail('The engine could not be started: ' + error.message);
      throw error;
    }
    ++this.started;
    const id = {};
    const options = new Map();
    await new Promise((resolve, reject) => {
      let stage = 'uci';
      worker.onmessage = (event) => {
        const line = String(event.data);
        if (stage === 'uci') {
          const field = parseId(line);
          const option = parseOption(line);
          if (field) id[field[0]] = field[1];
          else if (option) options.set(option.name, option);
          else if (line === 'uciok') {
            stage = 'isready';
            this.id = id;
            this.options = options;
            this.onStage('Opening the book');
            worker.postMessage('isready');
          }
        } else if (stage === 'isready' && line === 'readyok') {
          stage = 'running';
          // Only now may searches be sent: an answer during the handshake
          // would be taken for part of it.
          this.worker = worker;
          resolve();
        } else if (stage === 'running') {
          this.receive(line);
        }
      };
      worker.onerror = (event) => {
        this.worker = worker;
        const message = 'The engine stopped: ' + (event.message || 'unknown error');
        this.fail(message);
        reject(new Error(message));
      };
      this.onStage('Compiling the engine');
      worker.postMessage('uci');
    });
    this.send('ucinewgame');
  }

  fail(message) {
    this.failed = true;
    this.finish(null);
    this.onError(message);
  }

  // The option the engine announced under name, or undefined.
  option(name) {
    return this.options.get(name);
  }

  send(command) {
    if (this.worker) this.worker.postMessage(command);
  }

  // A new game: the engine's table and history start afresh.
  newGame() {
    this.cancel();
    this.send('ucinewgame');
  }

  // The engine's move in a game. request: { game: { start, moves (engine
  // text), chess960 }, search, elo (a rated level) or null, movetime, clock
  // ({ wtime, btime, winc, binc }) or null, ponder (the expected reply in
  // engine text: the search runs on the opponent's time until ponderHit) }.
  // Resolves with { best, ponder } in engine text (best null when there is
  // no move), or null when a newer request overtook it.
  play(request, onInfo) {
    const moves = request.ponder ? [...request.game.moves, request.ponder] : request.game.moves;
    return this.search(
      {
        UCI_Chess960: request.game.chess960,
        UCI_LimitStrength: request.elo !== null && request.elo !== undefined,
        ...(request.elo ? { UCI_Elo: request.elo } : {}),
        Search: request.search,
        MultiPV: 1,
        Ponder: Boolean(request.allowPonder),
      },
      positionCommand(request.game.start, moves),
      { ponder: Boolean(request.ponder), clock: request.clock, movetime: request.movetime },
      onInfo,
    );
  }

  // Analysis of a game's last position at full strength or at a rated
  // level. request: { game, search, elo or null, lines, movetime (none:
  // until the next request or cancel()) }. onInfo gets each line's info
  // (multipv from 1). Resolves like play().
  analyse(request, onInfo) {
    return this.search(
      {
        UCI_Chess960: request.game.chess960,
        UCI_LimitStrength: request.elo !== null && request.elo !== undefined,
        ...(request.elo ? { UCI_Elo: request.elo } : {}),
        Search: request.search,
        MultiPV: request.lines || 1,
        Ponder: false,
      },
      positionCommand(request.game.start, request.game.moves),
      request.movetime ? { movetime: request.movetime } : { infinite: true },
      onInfo,
    );
  }

  // Ends whatever runs or waits; its answer is dropped.
  cancel() {
    ++this.requests;
    this.halt();
  }

  // "stop" for the running search: it answers with its best move, which
  // its caller receives (Move now).
  stop() {
    if (this.current && !this.current.stopping) {
      this.current.stopping = true;
      this.send('stop');
    }
  }

  // "ponderhit" for a running ponder search, which then goes on as the
  // engine's own move; false when there is none.
  ponderHit() {
    const search = this.current;
    if (!search || !search.ponder || search.stopping || search.request !== this.requests) return false;
    search.ponder = false;
    this.send('ponderhit');
    return true;
  }

  // The running search's info lines go to onInfo from now on.
  retarget(onInfo) {
    if (this.current) this.current.onInfo = onInfo;
  }

  halt() {
    const search = this.current;
    if (!search) return Promise.resolve();
    this.stop();
    return search.done;
  }

  // Options the engine did not announce are not sent; a setoption ends a
  // running search, so options are sent only between searches.
  setOptions(options) {
    for (const [name, value] of Object.entries(options)) {
      if (!this.options.has(name) || value === undefined) continue;
      const text = String(value);
      if (this.sent.get(name) === text) continue;
      this.sent.set(name, text);
      this.send(setOptionCommand(name, text));
    }
  }

  async search(options, position, limits, onInfo) {
    const request = ++this.requests;
    await this.halt();
    if (request !== this.requests || !this.worker || this.failed) return null;
    this.setOptions(options);
    let resolve;
    const done = new Promise((r) => (resolve = r));
    this.current = { request, onInfo: onInfo || (() => {}), resolve, done, stopping: false, ponder: Boolean(limits.ponder) };
    this.send(position);
    this.send(goCommand(limits));
    const result = await done;
    return request === this.requests ? result : null;
  }

  finish(result) {
    const search = this.current;
    this.current = null;
    if (search) search.resolve(result);
  }

  receive(line) {
    const search = this.current;
    if (!search) return;
    const best = parseBestMove(line);
    if (best) {
      this.finish(best);
      return;
    }
    const info = parseInfo(line);
    if (info && search.request === this.requests) search.onInfo(info);
  }
}
