// The page's controller: keeps what the player sees in step with the engine,
// which runs in a worker (worker.js) and alone knows the rules.
import { Board, playerName } from './board.js';
import { drawChart } from './chart.js';

const $ = (id) => document.getElementById(id);

// ---- The worker: requests with promised replies, progress as it comes.
const worker = new Worker('worker.js');
let nextId = 1;
const waiting = new Map();
worker.onmessage = ({ data }) => {
  if (data.id === undefined) { showProgress(data.progress); return; }
  const resolve = waiting.get(data.id);
  waiting.delete(data.id);
  markBusy();
  if (resolve) resolve(data);
};
// body[data-busy] says whether a request is out, so that whoever drives the
// page (a test) can wait for it to settle.
function markBusy() { document.body.dataset.busy = String(waiting.size > 0); }
worker.onerror = (e) => { setStatus(`The engine failed: ${e.message}`); };
function ask(type, fields = {}) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    markBusy();
    worker.postMessage({ type, id, ...fields });
  });
}

// ---- What the page shows.
const MIN_SECONDS = 0.05;
const MAX_SECONDS = 60;
// Thinking time per position when the chart is filled by analysis.
const FILL_SECONDS = 0.1;

const params = new URLSearchParams(location.search);
const game = {
  side: 1,          // the player's mark
  vsComputer: false,  // whether the game on the board was played here against the computer
  seconds: 3,       // the thinking time in force (the last valid one asked for)
  state: null,      // the engine's state of the whole game
  view: null,       // the state at the ply on show
  viewPly: 0,
  thinking: false,  // the computer's move or a hint is being searched
  busy: false,
  hint: null,
  analysing: null,  // the ply being analysed, or null
  filling: false,   // the chart is being filled, position by position
  analysis: null,   // { ply, data }: the last analysis shown on the board
  evals: [],        // per ply: null or { score for X, source } for the chart
  message: '',
};

const board = new Board($('board'), onCellPlay);

function setStatus(text) { $('status').textContent = text; }
function notify(text) { $('notice').textContent = text; }

// A thinking time in seconds, or null when out of range.
function validSeconds(value) {
  const s = Number(value);
  return value !== '' && Number.isFinite(s) && s >= MIN_SECONDS && s <= MAX_SECONDS ? s : null;
}

// Takes the time the level and custom field ask for when it is valid; else
// says why not and keeps the time in force. Returns whether it was taken.
function takeLevel() {
  const custom = $('level').value === 'custom';
  $('custom-label').hidden = !custom;
  const s = custom ? validSeconds($('custom-seconds').value) : Number($('level').value);
  const field = $('custom-seconds');
  if (s === null) {
    field.setAttribute('aria-invalid', 'true');
    $('custom-error').textContent = `Refused: give a time from ${MIN_SECONDS} to ${MAX_SECONDS} seconds. ` +
      `The computer keeps thinking ${game.seconds} s.`;
    return false;
  }
  field.removeAttribute('aria-invalid');
  $('custom-error').textContent = '';
  game.seconds = s;
  return true;
}

const atEnd = () => game.viewPly === game.state.length;
const computerSide = () => 3 - game.side;
const playerOfPly = (i) => (i % 2 === 0 ? 1 : 2);
const pct = (x) => `${Math.round(x * 100)}%`;
const pair = (m) => `${Math.floor(m / 9)}${m % 9}`;

// How many of the last moves a take-back undoes: the player's last move and
// what followed it; 0 when there is none.
function takeBackCount() {
  const s = game.state;
  let keep = s.length;
  while (keep > 0 && playerOfPly(keep - 1) !== game.side) keep--;
  return keep === 0 ? 0 : s.length - keep + 1;
}

function describe(state) {
  if (state.winner !== 0) return result(state);
  const where = state.next >= 0 ? `in quadrant ${state.next}` : 'in any open quadrant';
  return state.toMove === game.side ? `Your move (${playerName(game.side)}), ${where}.` : `The computer's move, ${where}.`;
}

// The result in words: the winner by mark, and by person for a game played here.
function result(state) {
  if (state.winner === -1) return 'A tie.';
  const name = `${playerName(state.winner)} wins`;
  if (!game.vsComputer) return `${name}.`;
  return state.winner === game.side ? `${name}: you win!` : `${name}: the computer wins.`;
}

function render() {
  const s = game.state;
  const view = game.view || s;
  const live = atEnd();
  const canPlay = live && !game.thinking && s.winner === 0 && s.toMove === game.side;
  const analysis = game.analysis && game.analysis.ply === game.viewPly ? game.analysis.data : null;
  board.render(view, { legal: canPlay, hint: live ? game.hint : null, analysis });
  $('board').classList.toggle('review', !live);
  // While the computer thinks, the status says so until it is done.
  if (!game.thinking) {
    setStatus(live ? [game.message, describe(s)].filter(Boolean).join(' ')
      : `Move ${game.viewPly} of ${s.length}. Step forward to the last move to play on.`);
  }
  const over = live && s.winner !== 0;
  $('banner').hidden = !over;
  $('status').hidden = over;
  if (over) {
    $('banner').textContent = s.winner === -1 ? 'A tie: nobody wins.' : result(s);
    $('banner').dataset.winner = String(s.winner);
  }
  renderMoves();
  $('ply').textContent = `${game.viewPly} / ${s.length}`;
  $('first').disabled = $('back').disabled = game.viewPly === 0;
  $('forward').disabled = $('last').disabled = live;
  const searching = game.thinking || game.analysing !== null;
  $('undo').disabled = game.thinking || !live || takeBackCount() === 0;
  $('undo').title = !live ? 'Step to the last move to take back' : 'Take back your last move (U)';
  $('hint').disabled = !canPlay || game.analysing !== null;
  $('analyse').disabled = game.thinking || game.filling || (game.analysing === null && view.winner !== 0);
  $('analyse').textContent = game.analysing !== null && !game.filling ? 'Stop' : 'Analyse';
  $('fill-chart').textContent = game.filling ? 'Stop' : 'Analyse every move';
  $('fill-chart').disabled = game.thinking || (game.analysing !== null && !game.filling);
  $('load').disabled = game.thinking;
  drawChart($('chart'), game.evals, s.length, game.viewPly, (ply) => viewPly(ply));
  renderEval();
  updateLink();
}

// The move list: one button per move (and the start), the one on show marked.
function renderMoves() {
  const list = $('moves');
  const s = game.state;
  const pairs = s.record ? s.record.split(' ') : [];
  list.dataset.record = s.record;
  if (list.children.length !== pairs.length + 1 || list.dataset.shown !== s.record) {
    const items = ['start', ...pairs].map((p, i) => {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.ply = String(i);
      if (i > 0) b.classList.add(playerOfPly(i - 1) === 1 ? 'by-x' : 'by-o');
      b.textContent = i === 0 ? 'start' : `${i}. ${p}`;
      b.setAttribute('aria-label', i === 0 ? 'start of the game'
        : `move ${i}, ${playerName(playerOfPly(i - 1))} in quadrant ${p[0]} cell ${p[1]}`);
      b.addEventListener('click', () => viewPly(i));
      li.append(b);
      return li;
    });
    list.replaceChildren(...items);
    list.dataset.shown = s.record;
  }
  for (const b of list.querySelectorAll('button')) {
    const current = Number(b.dataset.ply) === game.viewPly;
    b.classList.toggle('current', current);
    if (current) b.setAttribute('aria-current', 'step');
    else b.removeAttribute('aria-current');
  }
  const current = list.querySelector('button.current');
  if (current && list.scrollHeight > list.clientHeight) {
    const top = current.offsetTop - list.offsetTop;
    if (top < list.scrollTop || top > list.scrollTop + list.clientHeight - current.offsetHeight) {
      list.scrollTop = top - list.clientHeight / 2;
    }
  }
}

// The evaluation bar: the engine's win, draw and loss shares for the player
// to move in the position analysed (or searched) last.
function renderEval(data = game.analysis && game.analysis.data) {
  const bar = $('evalbar');
  const has = data && data.visits > 0;
  const [win, draw, loss] = has ? data.outcome : [0, 0, 0];
  bar.querySelector('.win').style.width = pct(win);
  bar.querySelector('.draw').style.width = pct(draw);
  bar.querySelector('.loss').style.width = pct(loss);
  bar.dataset.toMove = has ? String(data.toMove) : '';
  const who = has ? playerName(data.toMove) : '';
  $('eval-text').textContent = has
    ? `${who} to move${game.analysis && game.analysis.ply !== undefined ? ` (move ${game.analysis.ply})` : ''}: ` +
      `win ${pct(win)}, draw ${pct(draw)}, loss ${pct(loss)}`
    : 'No analysis yet.';
  $('analysis-moves').textContent = has && game.analysis && game.analysis.ply === game.viewPly
    ? `Best: ${data.moves.map(([m, share, w, d]) => `${pair(m)} (${pct(share)} of the search, ${who} scores ${pct(w + d / 2)})`).join(' · ')}`
    : '';
}

function show(state) {
  game.state = state;
  game.view = state;
  game.viewPly = state.length;
  game.evals.length = Math.min(game.evals.length, state.length + 1);
  render();
}

async function viewPly(ply) {
  const target = Math.max(0, Math.min(ply, game.state.length));
  const { state } = await ask('state', { ply: target });
  game.viewPly = target;
  game.view = state;
  render();
}

// ---- Searching.
// Progress bar over the thinking time, the iterations so far and the tree's
// memory; the analysis so far updates the bar and the board.
function showProgress(p) {
  $('progress').value = p.seconds > 0 ? Math.min(1, p.elapsed / p.seconds) : 1;
  $('iterations').textContent = p.winAtOnce ? 'A winning move: no search needed.'
    : `${p.iterations.toLocaleString('en')} iterations, tree ${megabytes(p.treeBytes)} MB`;
  if (p.analysis) {
    const ply = game.analysing !== null ? game.analysing : game.state.length;
    game.analysis = { ply, data: p.analysis };
    if (game.analysing !== null && ply === game.viewPly) render();
    else renderEval();
  }
}

// Megabytes to read at a glance: a decimal below ten.
const megabytes = (b) => (b < 1e7 ? (b / 1e6).toFixed(1) : String(Math.round(b / 1e6)));

// X's expected score from win, draw and loss shares of player.
const scoreForX = (player, [win, draw, loss]) => (player === 1 ? win + draw / 2 : loss + draw / 2);

async function computerMove() {
  const s = game.state;
  if (s.winner !== 0 || s.toMove !== computerSide()) return;
  game.thinking = true;
  game.hint = null;
  game.message = '';
  $('progress').value = 0;
  setStatus('The computer is thinking…');
  render();
  const reply = await ask('think', { seconds: game.seconds, purpose: 'move', evaluation: $('evaluation').value });
  game.thinking = false;
  if (reply.cancelled) return;
  showProgress({ ...reply.progress, seconds: 0, analysis: null });
  if (reply.progress.poolFull) game.message = 'The computer stopped early: the memory for its search was used up.';
  const mover = computerSide();
  const judged = reply.progress.winAtOnce ? [1, 0, 0] : reply.analysis.root;
  if (reply.progress.winAtOnce || judged.some((v) => v > 0)) {
    game.evals[reply.state.length] = { score: scoreForX(mover, judged), source: 'move' };
  }
  show(reply.state);
}

// Analyses the position after ply moves for seconds; resolves to the
// analysis, or null when cancelled.
async function analyseAt(ply, seconds) {
  game.analysing = ply;
  render();
  const reply = await ask('analyse', { ply, seconds, evaluation: $('evaluation').value });
  game.analysing = null;
  if (reply.cancelled) { render(); return null; }
  game.analysis = { ply, data: reply.analysis };
  const a = reply.analysis;
  if (a.visits > 0) game.evals[ply] = { score: scoreForX(a.toMove, a.outcome), source: 'analysis' };
  render();
  return a;
}

async function analyse() {
  if (game.analysing !== null) { await ask('cancel'); return; }
  notify('');
  await analyseAt(game.viewPly, game.seconds);
}

// Fills the chart: a short analysis of every unfinished position of the game.
async function fillChart() {
  if (game.filling) { game.filling = false; await ask('cancel'); return; }
  game.filling = true;
  for (let p = 0; p <= game.state.length && game.filling; p++) {
    const { state } = p === game.state.length ? { state: game.state } : await ask('state', { ply: p });
    if (state.winner !== 0) continue;
    if (await analyseAt(p, FILL_SECONDS) === null) break;
  }
  game.filling = false;
  render();
}

// ---- Playing.
// Why a cell refused a click, in the player's words, from the engine's state.
function refusal(move) {
  const s = game.state;
  if (!atEnd()) return `You are looking at move ${game.viewPly} of ${s.length}: press End or » to play on.`;
  if (s.winner !== 0) return 'The game is over: start a new game to play again.';
  if (game.thinking || s.toMove !== game.side) return 'Wait: it is the computer\'s move.';
  const q = Math.floor(move / 9);
  if (s.cells[move] !== '0') return `Quadrant ${q} cell ${move % 9} is taken.`;
  if (s.quadrants[q] !== 0) return `Quadrant ${q} is already decided.`;
  if (s.next >= 0) return `You must play in quadrant ${s.next} (outlined).`;
  return 'That move is not allowed.';
}

async function onCellPlay(move) {
  const s = game.state;
  if (!s || game.busy) return;
  if (game.thinking || !atEnd() || s.toMove !== game.side || !s.legal.includes(move)) {
    notify(refusal(move));
    board.flash(move);
    return;
  }
  game.busy = true;  // one move per turn, however fast the clicks come
  const reply = await ask('play', { move });
  game.busy = false;
  if (!reply.ok) return;
  notify('');
  game.hint = null;
  game.message = '';
  game.vsComputer = true;
  show(reply.state);
  await computerMove();
}

async function newGame() {
  if (!takeLevel()) {
    notify('Not started: the thinking time is out of range.');
    $('custom-seconds').focus();
    return;
  }
  game.side = Number(new FormData($('new-game')).get('side'));
  game.hint = null;
  game.message = '';
  game.thinking = false;
  game.vsComputer = true;
  game.analysis = null;
  game.evals = [];
  notify('');
  $('progress').value = 0;
  $('iterations').textContent = '';
  const { state } = await ask('newGame');
  show(state);
  await computerMove();
}

// Undoes the player's last move with the computer's reply to it.
async function takeBack() {
  const count = takeBackCount();
  if (count === 0 || !atEnd() || game.thinking) return;
  const { state } = await ask('undo', { count });
  game.hint = null;
  game.message = '';
  notify('');
  show(state);
}

async function hint() {
  game.thinking = true;
  render();
  setStatus('Looking for a hint…');
  const reply = await ask('think', { seconds: game.seconds, purpose: 'hint', evaluation: $('evaluation').value });
  game.thinking = false;
  if (reply.cancelled) return;
  showProgress({ ...reply.progress, seconds: 0, analysis: null });
  game.hint = reply.top;
  game.analysis = { ply: game.state.length, data: reply.analysis };
  game.message = 'Hint: the computer\'s favourite moves, by share of its search.';
  render();
}

async function copyText(text, done) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    $('load-line').value = text;
    $('load-line').select();
    document.execCommand('copy');
  }
  notify(done);
}

// Loads a record line as the game on the board; returns the error or ''.
async function load(line, { side, at } = {}) {
  if (!line.trim()) {
    $('load-message').textContent = 'Not loaded: the line has no moves (New game starts an empty board).';
    return 'empty';
  }
  const reply = await ask('load', { line });
  if (reply.error) {
    $('load-message').textContent = `Not loaded: ${reply.error}.`;
    return reply.error;
  }
  $('load-message').textContent = `Loaded ${reply.state.length} moves.`;
  // Play on as the side to move from the loaded position, unless told.
  game.side = side || (reply.state.winner === 0 ? reply.state.toMove : game.side);
  document.querySelector(`input[name="side"][value="${game.side}"]`).checked = true;
  game.vsComputer = false;
  game.hint = null;
  game.message = '';
  game.analysis = null;
  game.evals = [];
  notify('');
  show(reply.state);
  if (at !== undefined && at < reply.state.length) await viewPly(at);
  return '';
}

// ---- Links: the fragment carries the moves, the player's side, the
// thinking time and the move on show ("#moves=4004&side=O&level=3&at=1").
function linkFragment() {
  const f = new URLSearchParams();
  if (game.state.record) f.set('moves', game.state.record.replace(/ /g, ''));
  f.set('side', playerName(game.side));
  f.set('level', String(game.seconds));
  if (!atEnd()) f.set('at', String(game.viewPly));
  return `#${f.toString()}`;
}

function updateLink() {
  const hash = linkFragment();
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

// Opens the game a fragment describes; a bad one is refused as a bad record
// line is, and leaves the game as it was.
async function openFragment(hash) {
  const f = new URLSearchParams(hash.replace(/^#/, ''));
  if (![...f.keys()].length) return;
  const sideName = f.get('side');
  if (sideName !== null && sideName !== 'X' && sideName !== 'O') {
    $('load-message').textContent = `Not loaded: the link's side "${sideName}" is not X or O.`;
    return;
  }
  if (f.has('level')) {
    const level = f.get('level');
    const option = [...$('level').options].find((o) => o.value === level);
    if (option) $('level').value = level;
    else { $('level').value = 'custom'; $('custom-seconds').value = level; }
    takeLevel();
  }
  const side = sideName === null ? undefined : sideName === 'X' ? 1 : 2;
  const at = f.has('at') ? Math.max(0, Math.floor(Number(f.get('at')) || 0)) : undefined;
  const line = f.get('moves') || '';
  if (!line) {
    if (side) { game.side = side; document.querySelector(`input[name="side"][value="${side}"]`).checked = true; }
    render();
    await computerMove();
    return;
  }
  if (await load(line, { side, at }) === '' && atEnd()) await computerMove();
}

// ---- Keys: stepping, taking back, hint and analysis, away from the board's
// own arrows and from the form fields.
function onKey(e) {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || !game.state) return;
  const t = e.target;
  if (t.closest && (t.closest('input, select, textarea') || (t.closest('#board') && e.key.startsWith('Arrow')))) return;
  const actions = {
    ArrowLeft: () => viewPly(game.viewPly - 1),
    ArrowRight: () => viewPly(game.viewPly + 1),
    Home: () => viewPly(0),
    End: () => viewPly(game.state.length),
    u: () => !$('undo').disabled && takeBack(),
    h: () => !$('hint').disabled && hint(),
    a: () => !$('analyse').disabled && analyse(),
  };
  const act = actions[e.key.length === 1 ? e.key.toLowerCase() : e.key];
  if (!act) return;
  e.preventDefault();
  act();
}

// ---- Wiring.
$('new-game').addEventListener('submit', (e) => { e.preventDefault(); newGame(); });
$('level').addEventListener('change', () => { if (takeLevel()) render(); });
$('custom-seconds').addEventListener('input', () => { if (takeLevel()) render(); });
$('undo').addEventListener('click', takeBack);
$('hint').addEventListener('click', hint);
$('analyse').addEventListener('click', analyse);
$('fill-chart').addEventListener('click', fillChart);
$('copy').addEventListener('click', () => copyText(game.state.record, 'Moves copied.'));
$('copy-link').addEventListener('click', () => copyText(location.href, 'Link copied.'));
$('load-form').addEventListener('submit', (e) => { e.preventDefault(); load($('load-line').value); });
$('first').addEventListener('click', () => viewPly(0));
$('back').addEventListener('click', () => viewPly(game.viewPly - 1));
$('forward').addEventListener('click', () => viewPly(game.viewPly + 1));
$('last').addEventListener('click', () => viewPly(game.state.length));
document.addEventListener('keydown', onKey);
window.addEventListener('hashchange', () => openFragment(location.hash));

// Tests and curious players: ?seed=N repeats the engine's random choices,
// ?seconds=S sets a custom thinking time, ?pool=N a smaller search tree.
(async () => {
  const seed = params.has('seed') ? Number(params.get('seed')) : undefined;
  const { state, poolNodes } = await ask('init', { seed, poolNodes: Number(params.get('pool')) || 0 });
  if (params.has('seconds')) {
    $('level').value = 'custom';
    $('custom-seconds').value = params.get('seconds');
  }
  takeLevel();
  $('pool-size').textContent = `${(poolNodes / 1e6).toLocaleString('en')} million positions`;
  const hash = location.hash;
  show(state);
  await openFragment(hash);
  document.body.dataset.ready = 'true';
})();

// For the browser tests: the engine's speed on given positions.
window.benchEngine = (records, secs) => ask('bench', { records, seconds: secs });
