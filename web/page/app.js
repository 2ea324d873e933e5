// The page's controller: keeps what the player sees in step with the engine,
// which runs in a worker (worker.js) and alone knows the rules.
import { Board, playerName } from './board.js';
import { drawChart } from './chart.js';
import { GRADES, gradeMoves, countGrades, nextMistake } from './review.js';

const $ = (id) => document.getElementById(id);

// ---- The worker: requests with promised replies, progress as it comes.
const worker = new Worker('worker.js');
let nextId = 1;
let lastId = 0;  // the id of the request sent last, read right after ask()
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
  lastId = id;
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
// An analysis runs until stopped: an hour is longer than anyone waits.
const ANALYSIS_SECONDS = 3600;

const params = new URLSearchParams(location.search);
const game = {
  side: 1,          // the player's mark; BOTH: two players on this device
  showEval: true,   // the engine's evaluation, marks and hints are shown
  vsComputer: false,  // whether the game on the board was played here against the computer
  seconds: 3,       // the thinking time in force (the last valid one asked for)
  evaluation: 'playout',  // how the computer judges positions in this game
  state: null,      // the engine's state of the whole game
  view: null,       // the state at the ply on show
  viewPly: 0,
  // The search out, if any: { id, kind: 'move' | 'hint' | 'analysis', ply }.
  search: null,
  busy: false,
  analysisOn: false,  // Analyse pressed and not stopped: each position on show is analysed
  filling: false,   // the chart is being filled, position by position
  // A line tried from a reviewed position: { from: the game's ply it leaves,
  // moves: its pairs }; sideAt: how many of them lead to the position on
  // show, or null when the game's own position is on show.
  sideLine: null,
  sideAt: null,
  analyses: new Map(),  // record line of a position -> the engine's analysis of it (a hint's too)
  live: null,       // what the computer's running think has found so far
  arrive: -1,       // the computer's last move, drawn in when first shown
  evals: [],        // per ply: null or { score for X, source } for the chart
  message: '',
  keepHash: false,  // a link the page could not open stays in the address bar
};

const board = new Board($('board'), onCellPlay);

function setStatus(text) { $('status').textContent = text; }
function notify(text) { $('notice').textContent = text; }

// A thinking time in seconds, or null when out of range.
function validSeconds(value) {
  const s = Number(value);
  return value !== '' && Number.isFinite(s) && s >= MIN_SECONDS && s <= MAX_SECONDS ? s : null;
}

// The time the level and custom fields ask for, or null (saying why) when
// it is out of range. The time in force changes only when a game starts.
function chosenSeconds() {
  const custom = $('level').value === 'custom';
  $('custom-label').hidden = !custom;
  const s = custom ? validSeconds($('custom-seconds').value) : Number($('level').value);
  const field = $('custom-seconds');
  if (s === null) {
    field.setAttribute('aria-invalid', 'true');
    $('custom-error').textContent = `Refused: give a time from ${MIN_SECONDS} to ${MAX_SECONDS} seconds. ` +
      `The computer keeps thinking ${game.seconds} s.`;
    return null;
  }
  field.removeAttribute('aria-invalid');
  $('custom-error').textContent = '';
  return s;
}

// Sets the level fields to a time: its option, or custom.
function showLevel(seconds) {
  const option = [...$('level').options].find((o) => o.value !== 'custom' && Number(o.value) === seconds);
  if (option) $('level').value = option.value;
  else { $('level').value = 'custom'; $('custom-seconds').value = String(seconds); }
  chosenSeconds();
}

const inSide = () => game.sideAt !== null;
const atEnd = () => game.viewPly === game.state.length && !inSide();
// Positions are known by the record line that leads to them.
const mainPairs = (ply) => (game.state.record ? game.state.record.split(' ').slice(0, ply) : []);
const keyOf = (ply) => mainPairs(ply).join(' ');
const sideKey = (i) => [...mainPairs(game.sideLine.from), ...game.sideLine.moves.slice(0, i)].join(' ');
const viewKey = () => (inSide() ? sideKey(game.sideAt) : keyOf(game.viewPly));
// The number of moves before the position on show.
const viewMoves = () => (inSide() ? game.sideLine.from + game.sideAt : game.viewPly);
// The side value of a game two people play on one device.
const BOTH = 3;
const twoPlayers = () => game.side === BOTH;
// The computer's mark; none (0) in a game of two players.
const computerSide = () => (twoPlayers() ? 0 : 3 - game.side);
const isPlayersTurn = (state) => twoPlayers() || state.toMove === game.side;
const playerOfPly = (i) => (i % 2 === 0 ? 1 : 2);
const pct = (x) => `${Math.round(x * 100)}%`;
const pair = (m) => `${Math.floor(m / 9)}${m % 9}`;
const computerThinking = () => game.search !== null && game.search.kind === 'move';

// How many of the last moves a take-back undoes: the player's last move and
// what followed it; 0 when there is none.
function takeBackCount() {
  const s = game.state;
  if (twoPlayers()) return s.length > 0 ? 1 : 0;
  let keep = s.length;
  while (keep > 0 && playerOfPly(keep - 1) !== game.side) keep--;
  return keep === 0 ? 0 : s.length - keep + 1;
}

function describe(state) {
  if (state.winner !== 0) return result(state);
  const where = state.next >= 0 ? `in quadrant ${state.next}` : 'in any open quadrant';
  if (twoPlayers()) return `${playerName(state.toMove)} to move, ${where}.`;
  return state.toMove === game.side ? `Your move (${playerName(game.side)}), ${where}.` : `The computer's move, ${where}.`;
}

// The result in words: the winner by mark, and by person for a game played here.
function result(state) {
  if (state.winner === -1) return 'A tie.';
  const name = `${playerName(state.winner)} wins`;
  if (!game.vsComputer || twoPlayers()) return `${name}.`;
  return state.winner === game.side ? `${name}: you win!` : `${name}: the computer wins.`;
}

function render() {
  const s = game.state;
  const view = game.view || s;
  const live = atEnd();
  const thinking = computerThinking();
  const canPlay = live && !thinking && s.winner === 0 && isPlayersTurn(s);
  const arrive = live && s.last === game.arrive ? game.arrive : -1;
  const marks = thinking || !game.showEval ? null : game.analyses.get(viewKey()) || null;
  // Away from the game's last move, a move played tries a side line.
  const canTry = !live && !thinking && view.winner === 0;
  board.render(view, { legal: canPlay || canTry, marks, arrive });
  $('board').classList.toggle('review', !live);
  if (thinking) setStatus('The computer is thinking…');
  else if (live) setStatus([game.message, describe(s)].filter(Boolean).join(' '));
  else if (inSide()) {
    const now = view.winner === -1 ? 'a tie.' : view.winner ? `${playerName(view.winner)} wins.` : `${playerName(view.toMove)} to move.`;
    setStatus(`Side line, move ${viewMoves()}: ${now}`);
  }
  else setStatus(`Move ${game.viewPly} of ${s.length}. Play here to try a side line; End plays on.`);
  const over = live && s.winner !== 0;
  $('banner').hidden = !over;
  $('status').hidden = over;
  if (over) {
    $('banner').textContent = s.winner === -1 ? 'A tie: nobody wins.' : result(s);
    $('banner').dataset.winner = String(s.winner);
  }
  renderMoves();
  renderSideLine();
  $('ply').textContent = inSide() ? `${game.sideLine.from} +${game.sideAt}` : `${game.viewPly} / ${s.length}`;
  $('first').disabled = $('back').disabled = viewMoves() === 0;
  $('forward').disabled = live || (inSide() && game.sideAt === game.sideLine.moves.length);
  $('last').disabled = live;
  const searching = game.search !== null;
  const hinting = searching && game.search.kind === 'hint';
  $('undo').disabled = thinking || !live || takeBackCount() === 0;
  $('undo').title = !live ? 'Step to the last move to take back' : 'Take back your last move (U)';
  $('hint').hidden = thinking;
  $('move-now').hidden = !thinking;
  $('hint').disabled = !canPlay || hinting || game.analysisOn || game.filling || !game.showEval;
  $('analyse').disabled = thinking || game.filling || (!game.analysisOn && view.winner !== 0) || !game.showEval;
  $('analyse').textContent = game.analysisOn ? 'Stop' : 'Analyse';
  $('analyse').setAttribute('aria-pressed', String(game.analysisOn));
  $('fill-chart').textContent = game.filling ? 'Stop' : 'Analyse every move';
  $('fill-chart').disabled = thinking || game.analysisOn || !game.showEval;
  $('load').disabled = thinking;
  document.querySelector('.thinking').dataset.idle = String(!searching);
  if (!searching) $('progress').value = 0;
  drawChart($('chart'), game.evals, s.length, game.viewPly, (ply) => viewPly(ply));
  renderEval();
  renderReview();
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
      // The visible words begin the name read out ("1. 40, X in quadrant 4 cell 0").
      b.textContent = i === 0 ? 'start' : `${i}. ${p}`;
      const more = document.createElement('span');
      more.className = 'sr';
      more.textContent = i === 0 ? ' of the game' : `, ${playerName(playerOfPly(i - 1))} in quadrant ${p[0]} cell ${p[1]}`;
      b.append(more);
      b.addEventListener('click', () => viewPly(i));
      li.append(b);
      return li;
    });
    list.replaceChildren(...items);
    list.dataset.shown = s.record;
  }
  const grades = gameGrades();
  for (const b of list.querySelectorAll('button')) {
    const ply = Number(b.dataset.ply);
    const g = grades[ply];
    if (ply > 0 && (b.dataset.grade || '') !== (g ? g.grade : '')) {
      const old = b.querySelector('.grade');
      if (old) old.remove();
      if (g) {
        b.dataset.grade = g.grade;
        b.dataset.loss = String(g.loss);
        const mark = document.createElement('span');
        mark.className = 'grade';
        mark.textContent = g.symbol;
        const words = document.createElement('span');
        words.className = 'sr';
        words.textContent = `, ${g.grade}`;
        mark.append(words);
        b.append(mark);
      } else {
        delete b.dataset.grade;
        delete b.dataset.loss;
      }
    }
    const current = ply === game.viewPly && !inSide();
    b.classList.toggle('current', current);
    if (current) b.setAttribute('aria-current', 'step');
    else b.removeAttribute('aria-current');
  }
  // The move on show stays in sight inside the list's own box (scrolling the
  // list, never the page).
  const current = list.querySelector('button.current');
  if (current) {
    const box = list.getBoundingClientRect();
    const at = current.getBoundingClientRect();
    if (at.top < box.top || at.bottom > box.bottom) list.scrollTop += at.top - box.top - box.height / 2;
    if (at.left < box.left || at.right > box.right) list.scrollLeft += at.left - box.left - box.width / 2;
  }
}

// X's expected score after ply moves as the engine judged it (the result
// itself at a finished game's end), or null.
function scoreAt(ply) {
  const s = game.state;
  if (ply === s.length && s.winner !== 0) return s.winner === 1 ? 1 : s.winner === 2 ? 0 : 0.5;
  return game.evals[ply] ? game.evals[ply].score : null;
}

const gameGrades = () => gradeMoves(game.state.length, scoreAt);

// The counts of the review per side, once any move is graded.
function renderReview() {
  const grades = gameGrades();
  $('next-mistake').disabled = nextMistake(grades, game.viewPly) < 0;
  if (!grades.some(Boolean)) { $('review').textContent = 'Analyse every move to grade the game.'; return; }
  const counts = countGrades(grades);
  const plural = (n, word) => (n === 1 ? `1 ${word}` : `${n} ${word.replace(/y$/, 'ie')}s`);
  $('review').textContent = [1, 2].map((side) => `${playerName(side)}: ` +
    GRADES.filter((g) => g.symbol).map((g) => plural(counts[side][g.name], g.name)).join(', ')).join('. ') + '.';
}

// The evaluation bar: the engine's win, draw and loss shares for the player
// to move in the position on show, as analysed there (or as the computer's
// running think finds them); the best line under it.
function renderEval() {
  const thinking = computerThinking() && game.live;
  const data = thinking ? game.live : game.analyses.get(viewKey());
  const ply = thinking ? game.state.length : viewMoves();
  const where = inSide() && !thinking ? `side line, move ${ply}` : `move ${ply}`;
  const bar = $('evalbar');
  const has = game.showEval && data && data.visits > 0;
  const [win, draw, loss] = has ? data.outcome : [0, 0, 0];
  bar.querySelector('.win').style.width = pct(win);
  bar.querySelector('.draw').style.width = pct(draw);
  bar.querySelector('.loss').style.width = pct(loss);
  bar.dataset.toMove = has ? String(data.toMove) : '';
  const who = has ? playerName(data.toMove) : '';
  const view = game.view || game.state;
  $('eval-text').textContent = has
    ? `${who} to move (${where}): win ${pct(win)}, draw ${pct(draw)}, loss ${pct(loss)}`
    : !game.showEval ? 'The engine\'s evaluation is hidden in this game.'
    : view.winner !== 0 ? `Move ${ply}: the game is over.` : `Move ${ply}: not analysed yet.`;
  const best = $('analysis-moves');
  if (!has || thinking) { best.replaceChildren(); return; }
  const line = data.line && data.line.length ? data.line : data.moves.slice(0, 1).map(([m]) => m);
  const strong = document.createElement('b');
  strong.textContent = line.map(pair).join(' ');
  best.replaceChildren('Best line ', strong,
    `. Marks: ${who}'s expected score after each move (win 100%, draw 50%).`);
  // Away from the game's last move the line can be played out as a side line.
  if (!atEnd()) {
    const play = document.createElement('button');
    play.type = 'button';
    play.id = 'play-best';
    play.textContent = 'Play the line';
    play.addEventListener('click', () => playLine(line));
    best.append(' ', play);
  }
}

// Plays moves one after another from the position on show, as clicks would.
async function playLine(moves) {
  for (const m of moves) {
    if (!game.view.legal.includes(m)) break;
    await tryMove(m);
  }
}

function show(state) {
  game.state = state;
  game.view = state;
  game.viewPly = state.length;
  game.sideAt = null;
  game.evals.length = Math.min(game.evals.length, state.length + 1);
  render();
}

// Puts a position on show (the engine's state of it), and its analysis
// under way when analysis is on.
function showView(state) {
  game.view = state;
  notify('');
  render();
  if (game.analysisOn) analyseOnShow();
}

// Shows the game's position after ply moves (leaving any side line on show).
async function viewPly(ply) {
  const target = Math.max(0, Math.min(ply, game.state.length));
  const { state } = await ask('state', { ply: target });
  game.viewPly = target;
  game.sideAt = null;
  showView(state);
}

// Shows the side line's position after its first i moves; none of them is
// the game's own position at the line's start.
async function viewSide(i) {
  if (i <= 0) { await viewPly(game.sideLine.from); return; }
  const target = Math.min(i, game.sideLine.moves.length);
  const { state } = await ask('lineState', { line: sideKey(target) });
  game.sideAt = target;
  showView(state);
}

// Plays move in the position on show away from the game's last move: the
// game's own next move steps along it, the side line's own next move along
// the side line; any other starts (or cuts and extends) the side line.
async function tryMove(move) {
  const p = pair(move);
  if (!inSide()) {
    if (mainPairs(game.viewPly + 1)[game.viewPly] === p) { await viewPly(game.viewPly + 1); return; }
    game.sideLine = { from: game.viewPly, moves: [p] };
    await viewSide(1);
    return;
  }
  const line = game.sideLine;
  if (line.moves[game.sideAt] !== p) line.moves = [...line.moves.slice(0, game.sideAt), p];
  await viewSide(game.sideAt + 1);
}

const step = (by) => (inSide() ? viewSide(game.sideAt + by) : viewPly(game.viewPly + by));

// The side line under the move list: its moves, the way back to the game,
// and copies of it as a record line or a link.
function renderSideLine() {
  const box = $('side-line');
  const line = game.sideLine;
  box.hidden = line === null;
  if (!line) return;
  $('side-from').textContent = `Side line from move ${line.from}`;
  const list = $('side-moves');
  const key = line.moves.join(' ');
  if (list.dataset.shown !== `${line.from}:${key}`) {
    list.replaceChildren(...line.moves.map((p, i) => {
      const li = document.createElement('li');
      const b = document.createElement('button');
      b.type = 'button';
      b.dataset.at = String(i + 1);
      b.classList.add(playerOfPly(line.from + i) === 1 ? 'by-x' : 'by-o');
      b.textContent = `${line.from + i + 1}. ${p}`;
      b.addEventListener('click', () => viewSide(i + 1));
      li.append(b);
      return li;
    }));
    list.dataset.shown = `${line.from}:${key}`;
  }
  for (const b of list.querySelectorAll('button')) {
    const current = inSide() && Number(b.dataset.at) === game.sideAt;
    b.classList.toggle('current', current);
    if (current) b.setAttribute('aria-current', 'step');
    else b.removeAttribute('aria-current');
  }
}

// The side line's whole record line, from the game's start.
const sideRecord = () => sideKey(game.sideLine.moves.length);

// ---- Searching.
// Progress bar over the thinking time, the iterations so far and the tree's
// memory; the running search's findings update the bar and the board. Late
// progress of a search the page has left is dropped.
function showProgress(p) {
  const search = game.search;
  if (!search || p.searchId !== search.id) return;
  const prog = $('progress');
  if (search.kind === 'analysis' && p.seconds >= ANALYSIS_SECONDS) prog.removeAttribute('value');
  else prog.value = p.seconds > 0 ? Math.min(1, p.elapsed / p.seconds) : 1;
  $('iterations').textContent = `${p.iterations.toLocaleString('en')} iterations, tree ${megabytes(p.treeBytes)} MB`;
  $('iterations').dataset.elapsed = String(p.elapsed);
  if (!p.analysis) return;
  if (search.kind === 'move') { game.live = p.analysis; renderEval(); return; }
  game.analyses.set(search.key, p.analysis);
  if (search.kind === 'analysis' && search.key === viewKey()) render();
  else if (search.key === viewKey()) renderEval();
}

function showFinished(progress) {
  $('iterations').textContent = progress.winAtOnce ? 'A winning move: no search needed.'
    : `${progress.iterations.toLocaleString('en')} iterations, tree ${megabytes(progress.treeBytes)} MB`;
}

// Megabytes to read at a glance: a decimal below ten.
const megabytes = (b) => (b < 1e7 ? (b / 1e6).toFixed(1) : String(Math.round(b / 1e6)));

// X's expected score from win, draw and loss shares of player.
const scoreForX = (player, [win, draw, loss]) => (player === 1 ? win + draw / 2 : loss + draw / 2);

// Sends a search request and records it as the one out; resolves to the
// reply, or null when another request has taken the worker meanwhile.
async function searchFor(kind, key, type, fields) {
  const promise = ask(type, { evaluation: game.evaluation, ...fields });
  const search = { id: lastId, kind, key };
  game.search = search;
  render();
  const reply = await promise;
  if (game.search !== search) return null;
  game.search = null;
  return reply.cancelled ? null : reply;
}

async function computerMove() {
  const s = game.state;
  if (s.winner !== 0 || s.toMove !== computerSide()) return;
  game.message = '';
  game.live = null;
  game.analysisOn = false;
  const reply = await searchFor('move', keyOf(s.length), 'think', { seconds: game.seconds, purpose: 'move' });
  if (!reply) { render(); return; }
  showFinished(reply.progress);
  if (reply.progress.poolFull) game.message = 'The computer stopped early: its search memory was full.';
  const mover = computerSide();
  const judged = reply.progress.winAtOnce ? [1, 0, 0] : reply.analysis.root;
  if (reply.progress.winAtOnce || judged.some((v) => v > 0)) {
    game.evals[reply.state.length] = { score: scoreForX(mover, judged), source: 'move' };
  }
  game.arrive = reply.state.last;
  show(reply.state);
  moveSound(true);
}

// Analyses the position after ply moves for seconds; resolves to the
// analysis, or null when stopped or superseded. Whatever it found, finished
// or not, is kept for that position and put on the chart.
async function analyseAt(key, seconds) {
  const reply = await searchFor('analysis', key, 'analyse', { line: key, seconds });
  if (reply) game.analyses.set(key, reply.analysis);
  const a = game.analyses.get(key);
  // A position of the game itself goes on the chart.
  const ply = key ? key.split(' ').length : 0;
  if (a && a.visits > 0 && keyOf(ply) === key) game.evals[ply] = { score: scoreForX(a.toMove, a.outcome), source: 'analysis' };
  render();
  return reply ? a : null;
}

// While analysis is on, the position on show is analysed until stopped or
// until another is shown (whose analysis then starts).
function analyseOnShow() {
  const view = game.view || game.state;
  if (view.winner !== 0) {
    if (game.search && game.search.kind === 'analysis') ask('cancel');
    game.search = null;
    render();
    return;
  }
  analyseAt(viewKey(), ANALYSIS_SECONDS);
}

async function analyse() {
  notify('');
  if (game.analysisOn) {
    game.analysisOn = false;
    const search = game.search;
    game.search = null;
    if (search) await ask('cancel');
    render();
    return;
  }
  game.analysisOn = true;
  analyseOnShow();
}

// Fills the chart: a short analysis of every unfinished position of the game.
async function fillChart() {
  if (game.filling) { game.filling = false; game.search = null; await ask('cancel'); render(); return; }
  game.filling = true;
  for (let p = 0; p <= game.state.length && game.filling; p++) {
    const { state } = p === game.state.length ? { state: game.state } : await ask('state', { ply: p });
    if (state.winner !== 0) continue;
    if (await analyseAt(keyOf(p), FILL_SECONDS) === null) break;
  }
  game.filling = false;
  render();
}

// The computer plays its best move so far instead of thinking on.
async function moveNow() {
  if (computerThinking()) await ask('moveNow');
}

function showNextMistake() {
  const ply = nextMistake(gameGrades(), game.viewPly);
  if (ply >= 0) viewPly(ply);
}

// ---- Playing.
// Why a cell refused a click, in the player's words, from the engine's state.
function refusal(move) {
  const live = atEnd();
  const s = live ? game.state : game.view;
  if (computerThinking()) return 'Wait: it is the computer\'s move.';
  if (s.winner !== 0) {
    return live ? 'The game is over: start a new game to play again.' : 'This position is decided: step back, or End to play on.';
  }
  if (live && !isPlayersTurn(s)) return 'Wait: it is the computer\'s move.';
  const q = Math.floor(move / 9);
  if (s.cells[move] !== '0') return `Quadrant ${q} cell ${move % 9} is taken.`;
  if (s.quadrants[q] !== 0) return `Quadrant ${q} is already decided.`;
  if (s.next >= 0) return `You must play in quadrant ${s.next} (framed).`;
  return 'That move is not allowed.';
}

async function onCellPlay(move) {
  const s = game.state;
  if (!s || game.busy) return;
  const live = atEnd();
  const playable = live ? isPlayersTurn(s) && s.legal.includes(move) : game.view.legal.includes(move);
  if (computerThinking() || !playable) {
    notify(refusal(move));
    board.flash(move);
    return;
  }
  if (!live) {
    game.busy = true;  // one move at a time into a side line too
    await tryMove(move);
    game.busy = false;
    return;
  }
  // A hint or an analysis still running gives way to the move (the worker
  // stops any search for it).
  game.search = null;
  game.analysisOn = false;
  game.busy = true;  // one move per turn, however fast the clicks come
  const reply = await ask('play', { move });
  game.busy = false;
  if (!reply.ok) return;
  notify('');
  game.message = '';
  game.vsComputer = true;
  game.keepHash = false;
  show(reply.state);
  moveSound(false);
  await computerMove();
}

// Starts the game the new-game dialog describes; a time out of range keeps
// the dialog open, saying why.
async function newGame() {
  const seconds = chosenSeconds();
  if (seconds === null) {
    $('custom-error').textContent = `Not started: give a time from ${MIN_SECONDS} to ${MAX_SECONDS} seconds.`;
    $('custom-seconds').focus();
    return;
  }
  game.seconds = seconds;
  game.side = Number(new FormData($('new-game')).get('side'));
  game.showEval = $('show-eval').checked;
  game.evaluation = $('evaluation').value;
  closeSetup();
  game.message = '';
  game.search = null;
  game.analysisOn = false;
  game.vsComputer = true;
  game.keepHash = false;
  game.analyses.clear();
  game.sideLine = null;
  game.evals = [];
  game.arrive = -1;
  notify('');
  $('load-message').textContent = '';
  $('iterations').textContent = '';
  window.scrollTo(0, 0);
  const { state } = await ask('newGame');
  show(state);
  await computerMove();
}

// Undoes the player's last move with the computer's reply to it.
async function takeBack() {
  const count = takeBackCount();
  if (count === 0 || !atEnd() || computerThinking()) return;
  game.search = null;
  game.analysisOn = false;
  const { state } = await ask('undo', { count });
  game.message = '';
  game.keepHash = false;
  notify('');
  show(state);
}

async function hint() {
  notify('');
  const key = keyOf(game.state.length);
  const reply = await searchFor('hint', key, 'think', { seconds: game.seconds, purpose: 'hint' });
  if (!reply) { render(); return; }
  showFinished(reply.progress);
  game.analyses.set(key, reply.analysis);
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
  closeSetup();
  // Play on as the side to move from the loaded position, unless told.
  // (A link's own refusals keep the address bar as it was: keepHash.)
  game.side = side || (twoPlayers() || reply.state.winner !== 0 ? game.side : reply.state.toMove);
  document.querySelector(`input[name="side"][value="${game.side}"]`).checked = true;
  game.vsComputer = false;
  game.search = null;
  game.analysisOn = false;
  game.message = '';
  game.analyses.clear();
  game.sideLine = null;
  game.evals = [];
  game.arrive = -1;
  notify(`Loaded ${reply.state.length} moves.`);
  show(reply.state);
  if (at !== undefined && at < reply.state.length) await viewPly(at);
  return '';
}

// ---- Sound, off unless the player turns it on (remembered on this device):
// a short tone per move, lower for the computer's. body[data-sounds] counts
// the tones played, for the tests.
let audio = null;
function moveSound(byComputer) {
  if (!$('sound').checked) return;
  audio = audio || new AudioContext();
  const tone = audio.createOscillator();
  const gain = audio.createGain();
  tone.frequency.value = byComputer ? 440 : 660;
  gain.gain.setValueAtTime(0.12, audio.currentTime);
  gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.08);
  tone.connect(gain).connect(audio.destination);
  tone.start();
  tone.stop(audio.currentTime + 0.08);
  document.body.dataset.sounds = String(Number(document.body.dataset.sounds || 0) + 1);
}

function loadSoundChoice() {
  try { $('sound').checked = localStorage.getItem('uttt-sound') === 'on'; } catch { /* storage refused: stays off */ }
}

function saveSoundChoice() {
  try { localStorage.setItem('uttt-sound', $('sound').checked ? 'on' : 'off'); } catch { /* not remembered */ }
}

// ---- The new-game dialog: what it shows is the game in force until Start.
function openSetup() {
  document.querySelector(`input[name="side"][value="${game.side}"]`).checked = true;
  $('show-eval').checked = game.showEval;
  $('evaluation').value = game.evaluation;
  showLevel(game.seconds);
  if (!$('setup').open) $('setup').showModal();
}

function closeSetup() {
  if ($('setup').open) $('setup').close();
}

// Choices made in the dialog but not started are dropped.
function onSetupClosed() {
  document.querySelector(`input[name="side"][value="${game.side}"]`).checked = true;
  $('show-eval').checked = game.showEval;
  $('evaluation').value = game.evaluation;
  showLevel(game.seconds);
}

// ---- Links: the fragment carries the moves, the player's side, the
// thinking time and the move on show ("#moves=4004&side=O&level=3&at=1").
function linkFragment(record = game.state.record, at = atEnd() || inSide() ? undefined : game.viewPly) {
  const f = new URLSearchParams();
  if (record) f.set('moves', record.replace(/ /g, ''));
  f.set('side', twoPlayers() ? 'both' : playerName(game.side));
  f.set('level', String(game.seconds));
  if (at !== undefined) f.set('at', String(at));
  return `#${f.toString()}`;
}

// The page's address for a game's record line, at a move or at its end.
const linkTo = (record, at) => `${location.origin}${location.pathname}${location.search}${linkFragment(record, at)}`;

function updateLink() {
  if (game.keepHash) return;
  const hash = linkFragment();
  if (location.hash !== hash) history.replaceState(null, '', hash);
}

// A link the page cannot open (all or part of it) is named on the page, and
// left in the address bar for the player to see.
function refuseLink(message) {
  $('load-message').textContent = message;
  notify(message);
  game.keepHash = true;
}

// Opens the game a fragment describes; a bad one is refused as a bad record
// line is, and leaves the game as it was. Resolves to whether it opened one.
async function openFragment(hash) {
  const f = new URLSearchParams(hash.replace(/^#/, ''));
  if (![...f.keys()].length) return false;
  game.keepHash = true;
  const sideName = f.get('side');
  if (sideName !== null && !['X', 'O', 'both'].includes(sideName)) {
    refuseLink(`Not loaded: the link's side "${sideName}" is not X, O or both.`);
    return false;
  }
  if (f.has('level')) {
    const seconds = validSeconds(f.get('level'));
    if (seconds === null) {
      refuseLink(`Not loaded: the link's thinking time "${f.get('level')}" is not from ${MIN_SECONDS} to ${MAX_SECONDS} seconds.`);
      return false;
    }
    game.seconds = seconds;
    showLevel(seconds);
  }
  const side = sideName === null ? undefined : { X: 1, O: 2, both: BOTH }[sideName];
  const atText = f.get('at');
  const badAt = atText !== null && !/^\d+$/.test(atText);
  const at = atText !== null && !badAt ? Number(atText) : undefined;
  const line = f.get('moves') || '';
  if (!line) {
    if (side) { game.side = side; document.querySelector(`input[name="side"][value="${side}"]`).checked = true; }
    game.keepHash = false;
    game.vsComputer = true;
    render();
    await computerMove();
    return true;
  }
  const error = await load(line, { side, at });
  if (error !== '') { refuseLink($('load-message').textContent); return false; }
  if (badAt) refuseLink(`The link's move "${atText}" is not a move number: showing the last move.`);
  else if (at !== undefined && at > game.state.length) {
    refuseLink(`The link's move ${at} is past the game's ${game.state.length} moves: showing the last move.`);
  } else {
    game.keepHash = false;
    updateLink();
  }
  if (atEnd()) { game.vsComputer = true; await computerMove(); }
  return true;
}

// ---- Keys: stepping, taking back, hint and analysis, away from the board's
// own arrows and from the form fields.
function onKey(e) {
  if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || !game.state || $('setup').open) return;
  const t = e.target;
  if (t.closest && (t.closest('input, select, textarea') || (t.closest('#board') && e.key.startsWith('Arrow')))) return;
  const actions = {
    ArrowLeft: () => step(-1),
    ArrowRight: () => !$('forward').disabled && step(1),
    Home: () => viewPly(0),
    End: () => viewPly(game.state.length),
    u: () => !$('undo').disabled && takeBack(),
    h: () => !$('hint').disabled && !$('hint').hidden && hint(),
    a: () => !$('analyse').disabled && analyse(),
    m: () => moveNow(),
    n: () => showNextMistake(),
  };
  const act = actions[e.key.length === 1 ? e.key.toLowerCase() : e.key];
  if (!act) return;
  e.preventDefault();
  act();
}

// ---- Wiring.
$('new-game').addEventListener('submit', (e) => { e.preventDefault(); newGame(); });
$('level').addEventListener('change', chosenSeconds);
$('custom-seconds').addEventListener('input', chosenSeconds);
$('open-new').addEventListener('click', openSetup);
$('setup-cancel').addEventListener('click', closeSetup);
$('setup').addEventListener('close', onSetupClosed);
$('undo').addEventListener('click', takeBack);
$('hint').addEventListener('click', hint);
$('move-now').addEventListener('click', moveNow);
$('analyse').addEventListener('click', analyse);
$('fill-chart').addEventListener('click', fillChart);
$('next-mistake').addEventListener('click', showNextMistake);
$('sound').addEventListener('change', saveSoundChoice);
loadSoundChoice();
$('copy').addEventListener('click', () => copyText(game.state.record, 'Moves copied.'));
$('copy-link').addEventListener('click', () => copyText(location.href, 'Link copied.'));
$('load-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  if (await load($('load-line').value) === '') { game.keepHash = false; updateLink(); }
});
$('first').addEventListener('click', () => viewPly(0));
$('back').addEventListener('click', () => step(-1));
$('forward').addEventListener('click', () => step(1));
$('side-back').addEventListener('click', () => viewPly(game.sideLine.from));
$('side-copy').addEventListener('click', () => copyText(sideRecord(), 'Side line copied.'));
$('side-link').addEventListener('click', () => copyText(linkTo(sideRecord(), undefined), 'Link to the side line copied.'));
$('last').addEventListener('click', () => viewPly(game.state.length));
document.addEventListener('keydown', onKey);
window.addEventListener('hashchange', () => openFragment(location.hash));

// Tests and curious players: ?seed=N repeats the engine's random choices,
// ?seconds=S sets a custom thinking time, ?pool=N a smaller search tree.
(async () => {
  const seed = params.has('seed') ? Number(params.get('seed')) : undefined;
  const { state, poolNodes } = await ask('init', { seed, poolNodes: Number(params.get('pool')) || 0 });
  if (params.has('seconds')) {
    const s = validSeconds(params.get('seconds'));
    if (s !== null) game.seconds = s;
  }
  showLevel(game.seconds);
  $('pool-size').textContent = `${(poolNodes / 1e6).toLocaleString('en')} million positions`;
  const hash = location.hash;
  // Nothing is written to the address bar before a game is chosen or opened.
  game.keepHash = true;
  show(state);
  // A new player chooses a side and a level before the first move; a link
  // opens its game at once.
  if (!await openFragment(hash)) {
    setStatus('Choose your side and the computer\'s level.');
    openSetup();
  }
  document.body.dataset.ready = 'true';
})();

// For the browser tests: the engine's speed on given positions.
window.benchEngine = (records, secs) => ask('bench', { records, seconds: secs });
