// The outlook over a game, drawn as an SVG line: at each position the
// engine judged, its expected score for X (a win 1, a draw 1/2). A click on
// the chart asks for the move nearest to it.

const SVG = 'http://www.w3.org/2000/svg';
const W = 320;
const H = 150;
const PAD = { left: 34, right: 8, top: 8, bottom: 30 };

function el(name, attrs, text) {
  const node = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
  if (text !== undefined) node.textContent = text;
  return node;
}

// evals: per ply (the position after that many moves), null or { score,
// source: 'move' | 'analysis' }; length: the game's moves; viewPly: the
// position on show; onPick(ply) is called for a click.
export function drawChart(container, evals, length, viewPly, onPick) {
  const points = [];
  for (let p = 0; p <= length; p++) if (evals[p]) points.push([p, evals[p]]);
  const plies = Math.max(length, 10);
  const x = (ply) => PAD.left + (ply / plies) * (W - PAD.left - PAD.right);
  const y = (r) => PAD.top + (1 - r) * (H - PAD.top - PAD.bottom);

  const svg = el('svg', { viewBox: `0 0 ${W} ${H}`, role: 'img', class: 'chart' });
  const summary = points.length
    ? `Expected score for X at ${points.length} positions: ` +
      points.map(([p, e]) => `move ${p} ${Math.round(e.score * 100)}%`).join(', ')
    : 'No position judged yet';
  svg.append(el('title', {}, summary));
  for (const r of [0, 0.5, 1]) {
    svg.append(el('line', { x1: PAD.left, x2: W - PAD.right, y1: y(r), y2: y(r), class: r === 0.5 ? 'axis mid' : 'axis' }));
    svg.append(el('text', { x: PAD.left - 4, y: y(r) + 4, 'text-anchor': 'end' }, `${r * 100}%`));
  }
  // Move numbers: every fifth or tenth, by the game's length.
  const every = plies > 40 ? 10 : 5;
  for (let p = 0; p <= plies; p += every) {
    svg.append(el('line', { x1: x(p), x2: x(p), y1: H - PAD.bottom, y2: H - PAD.bottom + 3, class: 'axis' }));
    svg.append(el('text', { x: x(p), y: H - PAD.bottom + 13, 'text-anchor': 'middle', class: 'tick' }, String(p)));
  }
  svg.append(el('text', { x: W - PAD.right, y: H - 3, 'text-anchor': 'end' }, 'move'));
  if (viewPly < length) {
    svg.append(el('line', { x1: x(viewPly), x2: x(viewPly), y1: PAD.top, y2: H - PAD.bottom, class: 'now' }));
  }
  if (points.length) {
    svg.append(el('polyline', { points: points.map(([p, e]) => `${x(p)},${y(e.score)}`).join(' '), class: 'rate' }));
    for (const [p, e] of points) {
      if (e.source === 'move') svg.append(el('circle', { cx: x(p), cy: y(e.score), r: 2.5, class: 'rate move', 'data-ply': p }));
      else {
        const [cx, cy] = [x(p), y(e.score)];
        svg.append(el('path', { d: `M${cx} ${cy - 3.2}L${cx + 3.2} ${cy}L${cx} ${cy + 3.2}L${cx - 3.2} ${cy}Z`, class: 'rate analysis', 'data-ply': p }));
      }
    }
  }
  svg.addEventListener('click', (e) => {
    const box = svg.getBoundingClientRect();
    const at = ((e.clientX - box.left) / box.width) * W;
    const ply = Math.round(((at - PAD.left) / (W - PAD.left - PAD.right)) * plies);
    onPick(Math.max(0, Math.min(length, ply)));
  });
  container.replaceChildren(svg);
}
