// Faults players met, each kept mended: a refused cell's frame that stayed,
// keys that stopped stepping after a click, a hint that blocked the move,
// choices that acted before the game started, analyses that went stale,
// messages cut short on a phone, and links the page rewrote without a word.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { serve, launch, openPage, record, waitForPlayer, legalCells, startGame, openSetup, loadRecord } = require('./support');

let server;
let browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); await server.close(); });

const FINISHED = '31 13 30 07 73 32 27 75 50 04 47 72 20 01 10 46 60 42 28 86 61 17 77 78 80 44 11 16 67 18';
const refusedCells = (page) => page.$$eval('#board .cell.refused', (c) => c.map((x) => x.dataset.move));
const plyShown = (page, want) => page.waitForFunction((w) => document.querySelector('#ply').textContent === w, want);
const moveCount = (page) => record(page).then((r) => (r ? r.split(' ').length : 0));

test("a refused cell's frame goes with the next move and with a new game", async () => {
  const page = await openPage(browser.context, server, '?seed=31&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  await page.click('#board .cell[data-move="40"]', { force: true });  // taken
  assert.deepEqual(await refusedCells(page), ['40']);
  // The last move keeps its own frame beside it.
  const last = await page.getAttribute('#board .cell.last', 'data-move');
  assert.notEqual(last, null);
  await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length === 4);
  await waitForPlayer(page);
  assert.deepEqual(await refusedCells(page), [], 'gone after the next move');
  await page.click('#board .cell[data-move="40"]', { force: true });
  assert.deepEqual(await refusedCells(page), ['40']);
  await startGame(page);
  await waitForPlayer(page);
  assert.deepEqual(await refusedCells(page), [], 'gone on the empty board of a new game');
  assert.deepEqual(page.problems, []);
});

test('after a move by click the arrow keys step through the game', async () => {
  const page = await openPage(browser.context, server, '?seed=32&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  await plyShown(page, '2 / 2');
  await page.keyboard.press('ArrowLeft');
  await plyShown(page, '1 / 2');
  await page.keyboard.press('ArrowLeft');
  await plyShown(page, '0 / 2');
  await page.keyboard.press('ArrowRight');
  await plyShown(page, '1 / 2');
  assert.deepEqual(page.problems, []);
});

test('a click on a legal cell while a hint is searched plays the move', async () => {
  const page = await openPage(browser.context, server, '?seed=33&seconds=20');
  await page.click('#new');
  await waitForPlayer(page);
  await page.keyboard.press('h');
  await page.waitForFunction(() => document.querySelector('#hint').disabled && document.body.dataset.busy === 'true');
  await page.click('#board .cell[data-move="40"]');
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record === '44');
  assert.doesNotMatch(await page.textContent('#notice'), /Wait/);
  // The computer answers at its own level; this one need not wait for it.
  assert.equal(await page.textContent('#status'), 'The computer is thinking…');
  await page.click('#move-now');
  await waitForPlayer(page);
  assert.equal(await moveCount(page), 2);
  assert.deepEqual(page.problems, []);
});

test('a side ticked in the dialog without Start changes nothing; Start applies side and level together', async () => {
  const page = await openPage(browser.context, server, '?seed=34&seconds=0.05');
  await page.click('#new');
  await openSetup(page);
  await page.check('input[name="side"][value="2"]');
  await page.selectOption('#level', '10');
  await page.click('#setup-cancel');
  await page.waitForFunction(() => !document.querySelector('#setup').open);
  assert.ok(await page.isChecked('input[name="side"][value="1"]'), 'the dialog shows the game in force again');
  assert.equal(await page.inputValue('#custom-seconds'), '0.05');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  assert.equal(await moveCount(page), 2, 'my X, then the computer at 0.05 s');
  assert.match(await page.textContent('#status'), /Your move \(X\)/);
  await startGame(page, { side: 2 });
  await waitForPlayer(page);
  assert.equal(await moveCount(page), 1, 'now the computer opens');
  assert.match(await page.textContent('#status'), /Your move \(O\)/);
  assert.deepEqual(page.problems, []);
});

test('each analysed position keeps its own analysis while stepping, also after the whole game is analysed', async () => {
  const page = await openPage(browser.context, server, '?seed=35&seconds=0.05');
  await loadRecord(page, FINISHED.slice(0, 35));  // 12 moves
  await page.click('#moves button[data-ply="3"]');
  await plyShown(page, '3 / 12');
  await page.click('#analyse');
  await page.waitForFunction(() => /^O to move \(move 3\)/.test(document.querySelector('#eval-text').textContent)
    && document.querySelectorAll('#board .cell .hint').length > 0);
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Analyse' && document.body.dataset.busy === 'false');
  const kept = await page.textContent('#eval-text');
  await page.click('#back');
  await plyShown(page, '2 / 12');
  assert.equal(await page.textContent('#eval-text'), 'Move 2: not analysed yet.');
  assert.equal(await page.$$eval('#board .cell .hint', (h) => h.length), 0);
  assert.equal(await page.textContent('#analysis-moves'), '');
  await page.click('#forward');
  await plyShown(page, '3 / 12');
  assert.equal(await page.textContent('#eval-text'), kept);
  assert.ok(await page.$$eval('#board .cell .hint', (h) => h.length) > 0);

  await page.click('#fill-chart');
  await page.waitForFunction(() => document.querySelector('#fill-chart').textContent === 'Analyse every move'
    && document.body.dataset.busy === 'false' && document.querySelectorAll('#chart path.analysis').length === 13);
  for (const ply of [5, 3, 12]) {
    await page.click(`#moves button[data-ply="${ply}"]`);
    await plyShown(page, `${ply} / 12`);
    assert.match(await page.textContent('#eval-text'), new RegExp(`^[XO] to move \\(move ${ply}\\): win`));
    assert.ok(await page.$$eval('#board .cell .hint', (h) => h.length) > 0, `marks at move ${ply}`);
  }
  assert.deepEqual(page.problems, []);
});

test('on a phone the refusal while reviewing, the status after a hint and the best line are read whole', async () => {
  const page = await openPage(browser.context, server, '?seed=36&seconds=0.2');
  await page.setViewportSize({ width: 375, height: 740 });
  const whole = (sel) => page.$eval(sel, (e) => {
    const clip = (x) => x.scrollHeight <= x.clientHeight + 1 && x.scrollWidth <= x.clientWidth + 1;
    return clip(e) && clip(e.parentElement) && e.getBoundingClientRect().right <= innerWidth;
  });
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  await page.click('#hint');
  await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('#board .cell .hint'));
  assert.ok(await whole('#status'), await page.textContent('#status'));
  assert.match(await page.textContent('#analysis-moves'), /^Best line \d\d/);
  assert.ok(await whole('#analysis-moves'), await page.textContent('#analysis-moves'));
  await page.click('#first');
  await plyShown(page, '0 / 2');
  assert.match(await page.textContent('#status'), /^Move 0 of 2\. Play here to try a side line; End plays on\.$/);
  assert.ok(await whole('#status'), await page.textContent('#status'));
  await page.click('#forward');
  await plyShown(page, '1 / 2');
  await page.click('#board .cell[data-move="40"]', { force: true });
  assert.match(await page.textContent('#notice'), /^Quadrant 4 cell 4 is taken\.$/);
  assert.ok(await whole('#notice'), await page.textContent('#notice'));
  assert.deepEqual(page.problems, []);
});

test('small things: the progress bar empties, old messages go, a hint clears a refusal', async () => {
  const page = await openPage(browser.context, server, '?seed=37&seconds=0.2');
  await loadRecord(page, '40 04');
  assert.equal(await page.textContent('#notice'), 'Loaded 2 moves.');
  await page.click('#analyse');
  await page.waitForFunction(() => /iterations/.test(document.querySelector('#iterations').textContent)
    && document.querySelector('.thinking').dataset.idle === 'false');
  await page.click('#analyse');
  await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('#analyse').textContent === 'Analyse');
  assert.equal(await page.$eval('#progress', (p) => p.value), 0);
  assert.equal(await page.getAttribute('.thinking', 'data-idle'), 'true');
  // A refusal, then a hint: the hint's answer replaces it.
  await page.click('#board .cell[data-move="0"]', { force: true });
  assert.match(await page.textContent('#notice'), /must play in quadrant 4/);
  await page.click('#hint');
  assert.equal(await page.textContent('#notice'), '');
  await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('#board .cell .hint'));
  assert.equal(await page.$eval('#progress', (p) => p.value), 0);
  // A new game started from far down the page brings the board back to view.
  await page.setViewportSize({ width: 375, height: 740 });
  await page.evaluate(() => { window.scrollTo(0, document.body.scrollHeight); document.querySelector('#open-new').click(); });
  await page.evaluate(() => document.querySelector('#new').click());
  await waitForPlayer(page);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.equal(await page.textContent('#load-message'), '', 'no "Loaded 2 moves." after a new game');
  assert.equal(await page.textContent('#notice'), '');
  assert.deepEqual(page.problems, []);
});

test('a link the page cannot follow says so and stays in the address bar', async () => {
  const bad = await openPage(browser.context, server, '#moves=4049&side=X');
  assert.match(await bad.textContent('#notice'), /^Not loaded: move 2 "49"/);
  assert.equal(await bad.evaluate(() => location.hash), '#moves=4049&side=X');
  assert.equal(await record(bad), '');

  const at = await openPage(browser.context, server, '#moves=400441&side=O&level=0.05&at=abc');
  assert.equal(await record(at), '40 04 41');
  assert.equal(await at.textContent('#ply'), '3 / 3', 'the last move, not the first');
  assert.match(await at.textContent('#notice'), /move "abc" is not a move number: showing the last move/);
  assert.match(await at.evaluate(() => location.hash), /at=abc/);
  // The player's next act writes the game's own link.
  await at.keyboard.press('Home');
  await plyShown(at, '0 / 3');
  await at.keyboard.press('End');
  await plyShown(at, '3 / 3');
  await at.click(`#board .cell[data-move="${(await legalCells(at))[0]}"]`);
  await waitForPlayer(at);
  assert.match(await at.evaluate(() => location.hash), /^#moves=400441\d\d\d\d&side=O&level=0.05$/);

  const level = await openPage(browser.context, server, '#moves=40&level=0');
  assert.match(await level.textContent('#notice'), /thinking time "0"/);
  assert.equal(await level.evaluate(() => location.hash), '#moves=40&level=0');
  assert.deepEqual([...bad.problems, ...at.problems, ...level.problems], []);
});

test('screen readers meet the board as nine rows of nine cells', async () => {
  const page = await openPage(browser.context, server, '?seed=38&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  const cdp = await browser.context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const grid = nodes.find((n) => n.role && n.role.value === 'grid');
  assert.ok(grid, 'a grid');
  const rows = (grid.childIds || []).map((id) => byId.get(id)).filter((n) => n.role && n.role.value === 'row');
  assert.equal(rows.length, 9);
  const names = rows.map((r) => (r.childIds || []).map((id) => byId.get(id))
    .filter((n) => n.role && n.role.value === 'gridcell').map((n) => n.name.value));
  for (const cells of names) assert.equal(cells.length, 9);
  // Row 4, the middle row, crosses quadrants 3, 4 and 5; its fifth cell is
  // the centre of the centre, X's first move.
  assert.match(names[4][4], /^quadrant 4 cell 4: X\b/);
  assert.match(names[0][3], /^quadrant 1 cell 0: /);
  assert.deepEqual(page.problems, []);
});
