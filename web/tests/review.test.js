// Reviewing games: copying the move list, loading a record line (and being
// told which pair of a bad one is wrong), stepping through the moves.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { serve, launch, openPage, record, status, waitForPlayer, legalCells, loadRecord } = require('./support');

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.replace(/\/$/, '') });
});
after(async () => { await browser.close(); await server.close(); });

// A finished game that X wins, in 23 moves, and one of 30 moves.
const FINISHED = '31 13 30 07 73 32 27 75 50 04 47 72 20 01 10 46 60 42 28 86 61 17 77 78 80 44 11 16 67 18';
const WON_BY_X = '03 37 73 33 32 26 65 50 06 60 00 36 64 43 31 15 54 40 30 57 75 56 63';

const load = loadRecord;

test('the moves are copied as a record line that loads the same game', async () => {
  const page = await openPage(browser.context, server, '?seed=8&seconds=0.05');
  await page.click('#new');
  for (let i = 0; i < 3; i++) {
    await waitForPlayer(page);
    const before = (await record(page)).length;
    await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
    await page.waitForFunction((n) => document.querySelector('#moves').dataset.record.length > n, before);
  }
  await waitForPlayer(page);
  const line = await record(page);
  assert.match(line, /^[0-8]{2}( [0-8]{2}){5}$/);
  await page.click('#copy');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(copied, line);

  const fresh = await openPage(browser.context, server, '?seconds=0.05');
  assert.equal(await load(fresh, copied), 'Loaded 6 moves.');
  assert.equal(await record(fresh), line);
  assert.match(await status(fresh), /Your move \(X\)/);  // X is to move in the loaded game
  assert.deepEqual([...page.problems, ...fresh.problems], []);
});

test('a record line loads however its pairs are spaced, and a finished game can be stepped through', async () => {
  const page = await openPage(browser.context, server);
  assert.equal(await load(page, WON_BY_X.replace(/ /g, '').replace(/^(..)/, '$1\t  ')), 'Loaded 23 moves.');
  assert.equal(await record(page), WON_BY_X);
  assert.match(await status(page), /^X wins\.$/);
  assert.ok(await page.$$eval('#board .quadrant.won-x', (q) => q.length) >= 3);
  assert.equal(await legalCells(page).then((c) => c.length), 0);

  const marks = () => page.$$eval('#board .cell .mark', (m) => m.length);
  await page.click('#first');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '0 / 23');
  assert.equal(await marks(), 0);
  for (let i = 1; i <= 3; i++) {
    await page.click('#forward');
    await page.waitForFunction((n) => document.querySelector('#ply').textContent === `${n} / 23`, i);
  }
  assert.equal(await marks(), 3);
  assert.equal(await page.getAttribute('#board .cell.last', 'data-move'), String(9 * 7 + 3));
  await page.click('#back');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 23');
  assert.equal(await marks(), 2);
  await page.click('#last');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '23 / 23');
  assert.equal(await marks(), 23);
  assert.deepEqual(page.problems, []);
});

test('a bad record line is refused with a message naming the bad pair, and the game stays', async () => {
  const page = await openPage(browser.context, server);
  await load(page, '40 04');
  const cases = [
    ['40 49 51', /move 2 "49".*digits 0-8/],
    ['40 0x', /move 2 "0x".*digits 0-8/],
    ['40 04 4', /move 3 "4".*cell digit is missing/],
    ['40 41 14', /move 2 "41".*not a legal move/],   // 40 sends O to quadrant 0
    [`${WON_BY_X} 22`, /move 24 "22".*already over/],
  ];
  for (const [line, message] of cases) {
    assert.match(await load(page, line), message, line);
    assert.match(await page.textContent('#load-message'), /^Not loaded/);
    assert.equal(await record(page), '40 04', 'the game on the board is kept');
  }
  assert.deepEqual(page.problems, []);
});

test('a loaded finished game names its winner by mark, shows a banner and the winning line', async () => {
  const fresh = await openPage(browser.context, server);
  const asO = await openPage(browser.context, server, '?seconds=0.05');
  await load(asO, '40 04 41');  // O to move: I play O
  assert.ok(await asO.isChecked('input[name="side"][value="2"]'));
  for (const page of [fresh, asO]) {
    assert.equal(await load(page, FINISHED), 'Loaded 30 moves.');
    const banner = await page.textContent('#banner');
    assert.match(banner, /^[XO] wins\.$/, 'neither "You win" nor "The computer wins"');
    assert.ok(await page.isVisible('#banner'));
    const winner = banner[0] === 'X' ? 'won-x' : 'won-o';
    const line = await page.$$eval('#board .quadrant.line', (qs) => qs.map((q) => q.className));
    assert.equal(line.length, 3);
    for (const q of line) assert.match(q, new RegExp(winner));
    // The last move won its quadrant; it keeps its outline at full strength.
    const last = await page.$eval('#board .cell.last', (c) => ({
      opacity: getComputedStyle(c).opacity, shadow: getComputedStyle(c).boxShadow, won: /won/.test(document.querySelector(`#board .quadrant[data-q="${Math.floor(c.dataset.move / 9)}"]`).className) }));
    assert.ok(last.won && last.opacity === '1' && last.shadow !== 'none', JSON.stringify(last));
  }
  assert.deepEqual([...fresh.problems, ...asO.problems], []);
});

test('an empty line is refused and the game stays; the move list and the keys step through it', async () => {
  const page = await openPage(browser.context, server);
  await load(page, FINISHED);
  assert.match(await load(page, '   '), /^Not loaded: the line has no moves/);
  assert.equal(await record(page), FINISHED);
  await page.click('#setup-cancel');
  const ply = () => page.textContent('#ply');
  await page.click('#moves button[data-ply="3"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 30');
  assert.equal(await page.getAttribute('#moves button.current', 'data-ply'), '3');
  assert.equal(await page.getAttribute('#moves button[data-ply="3"]', 'aria-current'), 'step');
  assert.equal(await page.getAttribute('#board .cell.last', 'data-move'), String(9 * 3 + 0));
  await page.focus('#first');
  for (const [key, want] of [['ArrowRight', '4 / 30'], ['ArrowLeft', '3 / 30'], ['End', '30 / 30'], ['Home', '0 / 30']]) {
    await page.keyboard.press(key);
    await page.waitForFunction((w) => document.querySelector('#ply').textContent === w, want);
  }
  assert.equal(await ply(), '0 / 30');
  assert.match(await page.textContent('.keys'), /Home.*End/s);
  assert.match(await page.textContent('.numbering'), /quadrant 4 \(the centre\), cell 0/);
  assert.deepEqual(page.problems, []);
});

test('a link carries the game, the side, the level and the move on show; a bad one is refused', async () => {
  const page = await openPage(browser.context, server, '?seconds=0.05');
  await load(page, '40 04 41 14 42');
  await page.click('#moves button[data-ply="2"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 5');
  const link = await page.evaluate(() => location.href);
  assert.match(link, /#moves=4004411442&side=O&level=0.05&at=2$/);

  const opened = await openPage(browser.context, server, link.slice(server.url.length));
  assert.equal(await record(opened), '40 04 41 14 42');
  assert.equal(await opened.textContent('#ply'), '2 / 5');
  assert.ok(await opened.isChecked('input[name="side"][value="2"]'));
  assert.equal(await opened.inputValue('#custom-seconds'), '0.05');

  for (const bad of ['4049', '40 41 14']) {
    const pasted = await openPage(browser.context, server);
    const message = await load(pasted, bad);
    const linked = await openPage(browser.context, server, `#moves=${encodeURIComponent(bad)}`);
    assert.match(message, /^Not loaded: move 2/);
    assert.equal(await linked.textContent('#load-message'), message);
    assert.equal(await record(linked), '');
    assert.deepEqual([...pasted.problems, ...linked.problems], []);
  }
  assert.deepEqual([...page.problems, ...opened.problems], []);
});

test('after every move is analysed, each is graded by the score it lost, counted per side, and N finds the mistakes', async () => {
  const page = await openPage(browser.context, server, '?seed=25&seconds=0.05');
  await load(page, FINISHED);
  assert.match(await page.textContent('#review'), /^Analyse every move/);
  await page.click('#fill-chart');
  await page.waitForFunction(() => document.querySelector('#fill-chart').textContent === 'Analyse every move'
    && document.body.dataset.busy === 'false');
  const moves = await page.$$eval('#moves button[data-ply]:not([data-ply="0"])', (bs) => bs.map((b) => ({
    ply: Number(b.dataset.ply), grade: b.dataset.grade, loss: Number(b.dataset.loss),
    symbol: b.querySelector('.grade') ? b.querySelector('.grade').textContent.replace(/, \w+$/, '') : null })));
  assert.equal(moves.length, 30);
  const bounds = { best: [0, 0.02], good: [0.02, 0.05], inaccuracy: [0.05, 0.1], mistake: [0.1, 0.2], blunder: [0.2, 1] };
  const symbols = { best: '', good: '', inaccuracy: '?!', mistake: '?', blunder: '??' };
  for (const m of moves) {
    assert.ok(m.grade in bounds, `move ${m.ply} graded (the last one by the result)`);
    const [lo, hi] = bounds[m.grade];
    assert.ok(m.loss >= lo && (m.loss < hi || m.grade === 'blunder'), `move ${m.ply}: ${m.grade} for a loss of ${m.loss}`);
    assert.equal(m.symbol, symbols[m.grade]);
  }
  // The counts per side are those of the marks.
  const count = (side, grade) => moves.filter((m) => m.ply % 2 === (side === 'X' ? 1 : 0) && m.grade === grade).length;
  const text = await page.textContent('#review');
  for (const side of ['X', 'O']) {
    const [, inacc, mist, blund] = new RegExp(`${side}: (\\d+) inaccurac(?:y|ies), (\\d+) mistakes?, (\\d+) blunders?`).exec(text);
    assert.deepEqual([inacc, mist, blund].map(Number), [count(side, 'inaccuracy'), count(side, 'mistake'), count(side, 'blunder')], text);
  }
  // N steps from mistake to mistake.
  const bad = moves.filter((m) => m.grade === 'mistake' || m.grade === 'blunder').map((m) => m.ply);
  await page.keyboard.press('Home');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '0 / 30');
  for (const ply of bad.slice(0, 3)) {
    await page.keyboard.press('n');
    await page.waitForFunction((w) => document.querySelector('#ply').textContent === w, `${ply} / 30`);
  }
  assert.deepEqual(page.problems, []);
});
