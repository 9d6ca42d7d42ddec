// The engine's side of the worker: every message is a UCI command (several
// may come in one message, one a line) and every line the engine prints is
// posted back as one message. Placed before the compiled engine's own code.
//
// The same script runs as a Web Worker in a browser and as a Node worker
// thread (tests and benchmarks).
var tessPort = null;
if (typeof importScripts !== 'function' && typeof process === 'object') {
  tessPort = require('worker_threads').parentPort;
}

function tessPost(line) {
  if (tessPort) tessPort.postMessage(line);
  else postMessage(line);
}

Module.tessLines = [];
Module.tessLineArrived = null;
// One turn of the message loop for a searching engine (reader.cpp): resume
// runs as a task of its own, after the messages that were already waiting.
// A channel's message, not setTimeout, which browsers may hold back by
// several milliseconds.
Module.tessYield = (function () {
  if (tessPort) return function (resume) { setImmediate(resume); };
  var channel = new MessageChannel();
  var waiting = null;
  channel.port1.onmessage = function () {
    var resume = waiting;
    waiting = null;
    if (resume) resume();
  };
  return function (resume) {
    waiting = resume;
    channel.port2.postMessage(0);
  };
})();
Module.print = tessPost;
Module.printErr = function (line) { console.error(line); };
// "quit" ends the session and with it the worker.
Module.onExit = function () {
  if (tessPort) process.exit(0);
  else close();
};

function tessReceive(data) {
  var lines = String(data).split('\n');
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
  for (var i = 0; i < lines.length; ++i) {
    var line = lines[i];
    Module.tessLines.push(line.endsWith('\r') ? line.slice(0, -1) : line);
  }
  var wake = Module.tessLineArrived;
  if (wake) {
    Module.tessLineArrived = null;
    wake();
  }
}

if (tessPort) tessPort.on('message', tessReceive);
else onmessage = function (event) { tessReceive(event.data); };
