// What the page keeps between visits: the game, the settings, the
// orientation and the analysis board, as one entry of the browser's local
// storage. A page that may not use the storage (some browsers refuse it to
// pages opened from a folder) works on without it.
const KEY = 'tessaline-page';
// Raised when the shape of what is kept changes: an older entry is then
// ignored rather than misread.
const VERSION = 2;

export function load() {
  try {
    const saved = JSON.parse(localStorage.getItem(KEY));
    return saved && saved.version === VERSION ? saved : null;
  } catch {
    return null;
  }
}

export function save(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify({ version: VERSION, ...state }));
  } catch {
    // full or refused: the page goes on without keeping it
  }
}
