// The 9x9 board: nine rows of nine cell buttons (as screen readers read
// it), placed over nine quadrant boxes that draw the quadrants. Moves are
// coded 9 * quadrant + cell. Arrow keys move the focus over the whole grid, Enter
// or Space plays the focused cell; whether a move is legal is only ever read
// from the engine's state.

const SVG = 'http://www.w3.org/2000/svg';

// X and O differ by shape as well as colour: a cross and a ring.
export function markSvg(player) {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 10 10');
  svg.setAttribute('aria-hidden', 'true');
  svg.classList.add('mark', player === 1 ? 'x' : 'o');
  if (player === 1) {
    svg.innerHTML = '<path d="M2 2L8 8M8 2L2 8"/>';
  } else {
    svg.innerHTML = '<circle cx="5" cy="5" r="3.1"/>';
  }
  return svg;
}

export const playerName = (p) => (p === 1 ? 'X' : 'O');

const rowOf = (m) => 3 * Math.floor(Math.floor(m / 9) / 3) + Math.floor((m % 9) / 3);
const colOf = (m) => 3 * ((Math.floor(m / 9)) % 3) + (m % 9) % 3;
const moveAt = (row, col) => 9 * (3 * Math.floor(row / 3) + Math.floor(col / 3)) + 3 * (row % 3) + (col % 3);

export class Board {
  // onPlay(move) is called for a click or key on any cell; the caller decides.
  constructor(element, onPlay) {
    this.element = element;
    this.cells = [];
    this.quadrants = [];
    this.bigs = [];
    this.focusMove = 40;
    // Board tracks: three cells, a gutter, three cells, a gutter, three cells.
    const track = (i) => i + Math.floor(i / 3) + 1;
    for (let q = 0; q < 9; q++) {
      const box = document.createElement('div');
      box.className = 'quadrant';
      box.dataset.q = String(q);
      const area = `${track(3 * Math.floor(q / 3))} / ${track(3 * (q % 3))} / span 3 / span 3`;
      box.style.gridArea = area;
      const big = document.createElement('div');
      big.className = 'big';
      big.style.gridArea = area;
      element.append(box, big);
      this.quadrants.push(box);
      this.bigs.push(big);
    }
    for (let m = 0; m < 81; m++) this.cells.push(null);
    for (let row = 0; row < 9; row++) {
      const r = document.createElement('div');
      r.className = 'board-row';
      r.setAttribute('role', 'row');
      for (let col = 0; col < 9; col++) {
        const move = moveAt(row, col);
        const cell = document.createElement('button');
        cell.type = 'button';
        cell.className = 'cell';
        cell.id = `cell-${move}`;
        cell.dataset.move = String(move);
        cell.style.gridArea = `${track(row)} / ${track(col)}`;
        cell.setAttribute('role', 'gridcell');
        cell.tabIndex = move === this.focusMove ? 0 : -1;
        cell.addEventListener('click', (e) => {
          this.setFocus(move, false);
          // A pointer leaves the focus off the board, so that the page's
          // keys (arrows step through the game) work after a click.
          if (e.detail > 0) cell.blur();
          onPlay(move);
        });
        r.append(cell);
        this.cells[move] = cell;
      }
      element.append(r);
    }
    element.addEventListener('keydown', (e) => this.onKey(e, onPlay));
    element.addEventListener('focusin', (e) => {
      if (e.target.dataset.move) this.setFocus(Number(e.target.dataset.move), false);
    });
    this.lastArrived = -1;
  }

  setFocus(move, focus = true) {
    this.cells[this.focusMove].tabIndex = -1;
    this.focusMove = move;
    this.cells[move].tabIndex = 0;
    if (focus) this.cells[move].focus();
  }

  onKey(e, onPlay) {
    const steps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    if (steps[e.key]) {
      const [dr, dc] = steps[e.key];
      const row = Math.min(8, Math.max(0, rowOf(this.focusMove) + dr));
      const col = Math.min(8, Math.max(0, colOf(this.focusMove) + dc));
      this.setFocus(moveAt(row, col));
      e.preventDefault();
    } else if (e.key === 'Enter' || e.key === ' ') {
      onPlay(this.focusMove);
      e.preventDefault();
    }
  }

  // Marks a cell that refused a click or key until the next drawing of the
  // board (a move, a step, a new game) or the next refusal.
  flash(move) {
    this.clearRefused();
    const cell = this.cells[move];
    void cell.offsetWidth;  // restarts the animation
    cell.classList.add('refused');
  }

  clearRefused() {
    for (const c of this.element.querySelectorAll('.cell.refused')) c.classList.remove('refused');
  }

  // Draws the engine's state. legal: whether the player may click now (the
  // legal cells are tinted then, and show the mark of ghost, the player to
  // move, under a pointer); marks: the engine's analysis of this position
  // (uttt_analysis, or a hint's) or null: its moves are marked with the
  // score of the player to move after them and their rank; arrive: the
  // move whose mark draws itself in (the computer's), or -1.
  render(state, { legal, marks, arrive = -1 }) {
    this.clearRefused();
    const legalSet = new Set(legal ? state.legal : []);
    const marked = new Map((marks ? marks.moves : []).map(([m, share, win, draw], i) =>
      [m, { share, score: win + draw / 2, rank: i + 1 }]));
    const line = new Set(state.line || []);
    this.element.classList.toggle('over', state.winner !== 0);
    for (let q = 0; q < 9; q++) {
      const quad = this.quadrants[q];
      const owner = state.quadrants[q];
      quad.classList.toggle('forced', state.next === q);
      quad.classList.toggle('won-x', owner === 1);
      quad.classList.toggle('won-o', owner === 2);
      quad.classList.toggle('full', owner === -1);
      quad.classList.toggle('line', line.has(q));
      this.bigs[q].replaceChildren(...(owner > 0 ? [markSvg(owner)] : []));
    }
    const pct = (x) => `${Math.round(x * 100)}%`;
    const mover = playerName(state.toMove);
    // The cell's name is its text: hidden words around the visible figures,
    // so that what is read includes what is seen.
    const words = (text) => {
      const span = document.createElement('span');
      span.className = 'sr';
      span.textContent = text;
      return span;
    };
    for (let m = 0; m < 81; m++) {
      const cell = this.cells[m];
      const mark = Number(state.cells[m]);
      const isLegal = legalSet.has(m);
      const owner = state.quadrants[Math.floor(m / 9)];
      cell.classList.toggle('legal', isLegal);
      cell.classList.toggle('last', state.last === m);
      cell.classList.toggle('decided', owner > 0);
      cell.classList.toggle('filled', owner === -1);
      cell.setAttribute('aria-disabled', isLegal ? 'false' : 'true');
      const q = Math.floor(m / 9);
      const what = mark ? playerName(mark) : isLegal ? 'empty, playable' : 'empty';
      const last = state.last === m ? ', last move' : '';
      const content = [words(`quadrant ${q} cell ${m % 9}: ${what}${last}`)];
      if (mark) {
        const svg = markSvg(mark);
        // Drawn in once: a later drawing of the same position shows it still.
        if (m === arrive && this.lastArrived !== m) svg.classList.add('arrive');
        content.push(svg);
      } else if (isLegal) {
        const ghost = markSvg(state.toMove);
        ghost.classList.replace('mark', 'ghost');  // a preview, not a mark on the board
        content.push(ghost);
      }
      const found = marked.get(m);
      if (found) {
        const rank = document.createElement('span');
        rank.className = 'rank';
        rank.textContent = String(found.rank);
        const badge = document.createElement('span');
        badge.className = 'hint';
        badge.textContent = pct(found.score);
        content.push(words(', choice '), rank, words(` of the engine, ${pct(found.share)} of the search, ${mover} scores `), badge);
        cell.dataset.share = String(found.share);
        cell.dataset.score = String(found.score);
      } else {
        delete cell.dataset.share;
        delete cell.dataset.score;
      }
      cell.replaceChildren(...content);
    }
    this.lastArrived = arrive;
  }
}
