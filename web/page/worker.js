// The engine's thread. Every request from the page carries an id and gets one
// reply with that id; a search also sends progress messages while it runs.
// A search runs in slices so that messages (a new game, a cancel) are read
// between them.
'use strict';
importScripts('engine.js');

const SLICE_SECONDS = 0.05;
const MOVE = 0;
const HINT = 1;

let engine = null;
const ready = createEngine().then((m) => { engine = m; });

const call = (name, ret, types = [], args = []) => engine.ccall(name, ret, types, args);
const state = (ply = -1) => JSON.parse(call('uttt_state', 'string', ['number'], [ply]));
// What the running (or last) search found at its root: the top three moves.
const analysis = () => JSON.parse(call('uttt_analysis', 'string', ['number'], [3]));

// Zero-delay turns of the event loop (timers would be clamped to 4 ms).
const channel = new MessageChannel();
const pending = [];
channel.port1.onmessage = () => pending.shift()();
const yieldThen = (fn) => { pending.push(fn); channel.port2.postMessage(0); };

// The running search: its request, how it reports when done, and its last
// progress.
let search = null;

function cancelSearch() {
  if (!search) return;
  call('uttt_cancel_search', null);
  const { id } = search;
  search = null;
  postMessage({ id, cancelled: true });
}

// Runs slices of the search begun by begin() for request id until it is
// done, then calls finish with the last progress. Progress messages name
// their search (so that the page can tell a late one of a search it has
// left) and carry its findings so far unless quiet (the speed bench).
function runSearch(id, seconds, begin, finish, quiet = false) {
  begin();
  search = { id, finish, progress: null };
  const step = () => {
    if (!search || search.id !== id) return;  // cancelled meanwhile
    const progress = JSON.parse(call('uttt_search_slice', 'string', ['number'], [SLICE_SECONDS]));
    if (!progress.done) {
      search.progress = progress;
      postMessage({ progress: { ...progress, seconds, searchId: id, analysis: quiet ? null : analysis() } });
      yieldThen(step);
      return;
    }
    search = null;
    finish(progress);
  };
  yieldThen(step);
}

const handlers = {
  init(msg) {
    if (msg.seed !== undefined) call('uttt_seed', null, ['number'], [msg.seed >>> 0]);
    const poolNodes = call('uttt_pool_nodes', 'number', ['number'], [msg.poolNodes || 0]);
    return { poolNodes, state: state() };
  },
  newGame() { call('uttt_new_game', null); return { state: state() }; },
  play(msg) {
    const ok = call('uttt_play', 'number', ['number'], [msg.move]) === 1;
    return { ok, state: state() };
  },
  undo(msg) { call('uttt_undo', null, ['number'], [msg.count]); return { state: state() }; },
  load(msg) {
    const error = call('uttt_load', 'string', ['string'], [msg.line]);
    return { error, state: state() };
  },
  state(msg) { return { state: state(msg.ply) }; },
  // The state at the end of any line of moves (a side line); the game stays.
  lineState(msg) { return { state: JSON.parse(call('uttt_line_state', 'string', ['string'], [msg.line])) }; },
  think(msg) {
    const purpose = msg.purpose === 'hint' ? HINT : MOVE;
    call('uttt_set_evaluation', null, ['number'], [msg.evaluation === 'network' ? 1 : 0]);
    const begin = () => call('uttt_begin_search', null, ['number', 'number'], [msg.seconds, purpose]);
    runSearch(msg.id, msg.seconds, begin, (progress) => {
      const reply = { id: msg.id, progress, analysis: analysis(), state: state() };
      if (purpose === HINT) reply.top = JSON.parse(call('uttt_top_moves', 'string', ['number'], [3]));
      postMessage(reply);
    });
    return undefined;  // the reply comes when the search is done
  },
  // A search of the position at the end of a line of moves (the game's
  // first moves, or a side line); the game stays.
  analyse(msg) {
    call('uttt_set_evaluation', null, ['number'], [msg.evaluation === 'network' ? 1 : 0]);
    const begin = () => call('uttt_begin_analysis_line', 'string', ['string', 'number'], [msg.line, msg.seconds]);
    runSearch(msg.id, msg.seconds, begin, (progress) => {
      postMessage({ id: msg.id, progress, analysis: analysis() });
    });
    return undefined;
  },
  cancel() { cancelSearch(); return {}; },
  // Ends the computer's think at once: it plays its best move so far and the
  // think's request is answered as if its time had run out.
  moveNow() {
    if (!search || call('uttt_move_now', 'number') !== 1) return { ok: false };
    const { finish, progress } = search;
    search = null;
    finish({ ...(progress || { iterations: 0, poolFull: false, poolBytes: 0, treeBytes: 0 }), done: true, winAtOnce: false });
    return { ok: true };
  },
  // Iterations of a search of each position (record lines), run as a hint is.
  bench(msg) {
    const results = [];
    const next = (i) => {
      if (i === msg.records.length) { postMessage({ id: msg.id, results }); return; }
      call('uttt_seed', null, ['number'], [1]);
      call('uttt_set_evaluation', null, ['number'], [0]);
      call('uttt_load', 'string', ['string'], [msg.records[i]]);
      const begin = () => call('uttt_begin_search', null, ['number', 'number'], [msg.seconds, HINT]);
      runSearch(msg.id, msg.seconds, begin, (p) => {
        results.push({ record: msg.records[i], iterations: p.iterations, elapsed: p.elapsed });
        next(i + 1);
      }, true);
    };
    next(0);
    return undefined;
  },
};

onmessage = async (event) => {
  await ready;
  const msg = event.data;
  if (!['cancel', 'state', 'lineState', 'moveNow'].includes(msg.type)) cancelSearch();
  const reply = handlers[msg.type](msg);
  if (reply !== undefined) postMessage({ id: msg.id, ...reply });
};
