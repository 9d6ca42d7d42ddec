// What the browser tests' drivers share: checks that collect their failures,
// headless Chromium started as the tests need it, and the run of a driver's
// main with its exit status.
const failures = [];

// Notes a failure unless condition holds; returns condition.
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// Headless Chromium (CHROMIUM names another build than Debian's), with
// nothing of its own reaching for the network.
function launchChromium() {
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Runs main, prints the failures (and an error that ended it), and exits
// with 0 when every check held; passed (optional) is printed then.
function runDriver(main, passed) {
  main()
    .then(() => {
      for (const f of failures) console.log('FAIL: ' + f);
      if (!failures.length && passed) console.log(passed);
      process.exit(failures.length ? 1 : 0);
    })
    .catch((error) => {
      for (const f of failures) console.log('FAIL: ' + f);
      console.log('FAIL: ' + (error.stack || error));
      process.exit(1);
    });
}

// chessops's modules (the page's rules library), for the drivers' own
// checks. Its CommonJS files are not loadable under its package's
// "type": "module", so its ES modules are imported beside them.
async function loadChessops() {
  const { pathToFileURL } = require('url');
  const load = (name) => import(pathToFileURL(require.resolve(`chessops/${name}`).replace(/([\\/])cjs([\\/])/, '$1esm$2')).href);
  const [chess, fen, san, pgn, util] = await Promise.all(['chess', 'fen', 'san', 'pgn', 'util'].map(load));
  return { ...chess, ...fen, ...san, ...pgn, ...util };
}

module.exports = { check, launchChromium, runDriver, loadChessops };
