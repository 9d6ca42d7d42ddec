// The evaluation over a game as an SVG graph: White's share above the
// middle line, the marked moves as dots.
import { SCORE_CAP } from '../review.js';

const SVG = 'http://www.w3.org/2000/svg';
// The graph's drawing units; it is scaled to the width of its box.
const GRAPH_WIDTH = 600;
const GRAPH_HEIGHT = 140;
// Room around the points, so that a mark at an edge shows whole.
const GRAPH_MARGIN = 7;

function element(name, attributes) {
  const node = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  return node;
}

// Draws scores into box as an SVG: White's share above the middle line,
// the marks as dots that jump to their move, and the ply shown as a line.
export function drawGraph(box, scores, marks, currentPly, onPick) {
  box.textContent = '';
  const last = Math.max(1, scores.length - 1);
  const x = (ply) => GRAPH_MARGIN + (ply / last) * (GRAPH_WIDTH - 2 * GRAPH_MARGIN);
  const y = (cp) => GRAPH_HEIGHT / 2 - (cp / SCORE_CAP) * (GRAPH_HEIGHT / 2 - GRAPH_MARGIN);
  const svg = element('svg', {
    viewBox: `0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`,
    role: 'img',
    'aria-label': 'Evaluation over the game',
    class: 'graph-svg',
  });
  svg.appendChild(element('rect', { x: 0, y: 0, width: GRAPH_WIDTH, height: GRAPH_HEIGHT, class: 'graph-black' }));
  const points = scores.map((cp, ply) => `${x(ply).toFixed(1)},${y(cp).toFixed(1)}`);
  svg.appendChild(
    element('polygon', {
      // From edge to edge: the margins continue the first and last scores.
      points:
        `0,${GRAPH_HEIGHT} 0,${y(scores[0]).toFixed(1)} ${points.join(' ')} ` +
        `${GRAPH_WIDTH},${y(scores[scores.length - 1]).toFixed(1)} ${GRAPH_WIDTH},${GRAPH_HEIGHT}`,
      class: 'graph-white',
    }),
  );
  svg.appendChild(element('line', { x1: 0, y1: GRAPH_HEIGHT / 2, x2: GRAPH_WIDTH, y2: GRAPH_HEIGHT / 2, class: 'graph-middle' }));
  svg.appendChild(element('polyline', { points: points.join(' '), class: 'graph-line' }));
  svg.appendChild(element('line', { x1: x(currentPly), y1: 0, x2: x(currentPly), y2: GRAPH_HEIGHT, class: 'graph-current' }));
  // A wide invisible band over each ply: a click anywhere near it jumps there.
  const band = (GRAPH_WIDTH - 2 * GRAPH_MARGIN) / last;
  for (let ply = 0; ply < scores.length; ++ply) {
    const hit = element('rect', { x: x(ply) - band / 2, y: 0, width: band, height: GRAPH_HEIGHT, class: 'graph-hit' });
    hit.dataset.ply = String(ply);
    hit.addEventListener('click', () => onPick(ply));
    svg.appendChild(hit);
  }
  for (const mark of marks) {
    const dot = element('circle', { cx: x(mark.ply), cy: y(scores[mark.ply]), r: 5, class: `graph-mark ${mark.kind}` });
    dot.dataset.ply = String(mark.ply);
    const title = element('title', {});
    title.textContent = `${mark.kind}: lost ${(mark.loss / 100).toFixed(2)}`;
    dot.appendChild(title);
    dot.addEventListener('click', () => onPick(mark.ply));
    svg.appendChild(dot);
  }
  box.appendChild(svg);
}
