// Starting the engine's Web Worker, from the file beside the page or, for a
// page opened from a folder (file://), from the worker's source that the
// build also writes as a script.

// Null when this browser can run the engine; otherwise the missing feature.
export function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return 'WebAssembly';
  }
  if (typeof Worker !== 'function') return 'Web Workers';
  return null;
}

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

export async function createWorker() {
  if (location.protocol !== 'file:') return new Worker('tessaline-worker.js');
  const source = await loadWorkerSource();
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  return new Worker(url);
}
