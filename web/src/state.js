// The page's one state, and those who draw from it. Controllers change it
// with update(); every subscriber is then called with the new state. Views
// draw from it and never read it back from the page.
export function createState(initial) {
  let state = initial;
  const subscribers = new Set();
  return {
    get: () => state,
    // change(state) returns the parts that change (merged one level deep:
    // { play: { ... } } replaces play's named fields only).
    update(change) {
      const parts = typeof change === 'function' ? change(state) : change;
      const next = { ...state };
      for (const [key, value] of Object.entries(parts || {})) {
        const old = state[key];
        next[key] =
          value && typeof value === 'object' && !Array.isArray(value) && old && typeof old === 'object' && !Array.isArray(old)
            ? { ...old, ...value }
            : value;
      }
      state = next;
      for (const subscriber of subscribers) subscriber(state);
    },
    subscribe(subscriber) {
      subscribers.add(subscriber);
      return () => subscribers.delete(subscriber);
    },
  };
}
