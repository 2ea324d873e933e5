// Playing against the computer by pointer: whole games for each side, clicks
// the rules refuse, taking back and asking for a hint.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { serve, launch, openPage, record, status, waitForPlayer, legalCells, playToEnd, outputDir, startGame, openSetup } = require('./support');

let server;
let browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); await server.close(); });

const pairs = (line) => (line ? line.split(' ') : []);

test('a whole game as X, by clicks, ends with a result and a screenshot', async () => {
  const page = await openPage(browser.context, server, '?seed=1&seconds=0.05');
  await page.click('#new');
  const moves = await playToEnd(page, 7);
  assert.ok(moves >= 9, `at least nine moves of mine, played ${moves}`);
  assert.match(await status(page), /You win|computer wins|A tie/);
  assert.equal(await legalCells(page).then((c) => c.length), 0, 'nothing is playable once the game is over');
  const line = await record(page);
  assert.match(line, /^([0-8]{2} )*[0-8]{2}$/);
  // The computer judged each of its moves: one point per move in the chart.
  const points = await page.$$eval('#chart circle', (c) => c.length);
  assert.equal(points, Math.floor(pairs(line).length / 2));
  // A game-winning reply is played without a search, and the page says so.
  assert.doesNotMatch(await page.textContent('#iterations'), /^0 iterations/);
  fs.mkdirSync(outputDir, { recursive: true });
  await page.screenshot({ path: path.join(outputDir, 'finished-game.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
});

test('a whole game as O: the computer opens, then answers each click', async () => {
  const page = await openPage(browser.context, server, '?seed=2&seconds=0.05');
  await page.check('input[name="side"][value="2"]');
  await page.click('#new');
  await waitForPlayer(page);
  assert.equal(pairs(await record(page)).length, 1, 'the computer moved first');
  const moves = await playToEnd(page, 11);
  assert.ok(moves >= 9);
  assert.match(await status(page), /You win|computer wins|A tie/);
  assert.deepEqual(page.problems, []);
});

test('a click on a cell the rules refuse changes nothing but says why', async () => {
  const page = await openPage(browser.context, server, '?seed=3&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');  // centre of the centre
  await waitForPlayer(page);
  const line = await record(page);
  const legal = new Set(await legalCells(page));
  const state = await page.evaluate(() => document.querySelector('#status').textContent);
  const forced = Number(/quadrant (\d)/.exec(state)[1]);
  const refused = [0, 40, 80, 8, 72].filter((m) => !legal.has(m));
  assert.ok(refused.length > 0);
  const notice = () => page.textContent('#notice');
  // The cells say they are disabled; a click reaches them anyway.
  await page.click('#board .cell[data-move="40"]', { force: true });
  assert.match(await notice(), /Quadrant 4 cell 4 is taken/);
  const elsewhere = refused.find((m) => m !== 40 && Math.floor(m / 9) !== forced);
  await page.click(`#board .cell[data-move="${elsewhere}"]`, { force: true });
  assert.match(await notice(), new RegExp(`must play in quadrant ${forced}`));
  assert.ok(await page.$eval(`#board .cell[data-move="${elsewhere}"]`, (c) => c.classList.contains('refused')));
  // Keyboard too: Enter on a refused cell.
  await page.evaluate(() => { document.querySelector('#notice').textContent = ''; });
  await page.focus(`#board .cell[data-move="${refused[0]}"]`);
  await page.keyboard.press('Enter');
  assert.notEqual(await notice(), '');
  await page.waitForTimeout(200);
  assert.equal(await record(page), line);
  assert.deepEqual(page.problems, []);
});

test('moves by keyboard alone: arrows to a cell, Enter to play it', async () => {
  const page = await openPage(browser.context, server, '?seed=4&seconds=0.05');
  await page.click('#new');
  await page.focus('#board .cell[data-move="40"]');
  await page.keyboard.press('ArrowLeft');   // row 4, column 3: quadrant 4, cell 3
  await page.keyboard.press('ArrowLeft');   // column 2: quadrant 3, cell 5
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await waitForPlayer(page);
  assert.equal(pairs(await record(page))[0], '43');
});

test('take back undoes my move and the reply, and I can play again', async () => {
  const page = await openPage(browser.context, server, '?seed=5&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  const afterFirst = await record(page);
  const legal = await legalCells(page);
  await page.click(`#board .cell[data-move="${legal[0]}"]`);
  await page.waitForFunction((n) => document.querySelector('#moves').dataset.record.length > n, afterFirst.length);
  await waitForPlayer(page);
  assert.equal(pairs(await record(page)).length, 4);
  await page.click('#undo');
  await page.waitForFunction((l) => document.querySelector('#moves').dataset.record === l, afterFirst);
  assert.deepEqual(await legalCells(page), legal, 'the same choice as before');
  await page.click('#undo');
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record === '');
  await page.click('#board .cell[data-move="0"]');
  await waitForPlayer(page);
  assert.equal(pairs(await record(page))[0], '00');
  assert.deepEqual(page.problems, []);
});

test('a hint marks the top moves on legal cells by their share of visits', async () => {
  const page = await openPage(browser.context, server, '?seed=6&seconds=0.2');
  await page.click('#new');
  await page.click('#hint');
  await page.waitForSelector('#board .cell .hint');
  const hints = await page.$$eval('#board .cell', (cells) => cells
    .filter((c) => c.querySelector('.hint'))
    .map((c) => ({ legal: c.classList.contains('legal'), share: Number(c.dataset.share) })));
  assert.ok(hints.length >= 1 && hints.length <= 3);
  for (const h of hints) assert.ok(h.legal && h.share > 0 && h.share <= 1);
  assert.equal(await record(page), '', 'a hint plays nothing');
  assert.deepEqual(page.problems, []);
});

test('a search that fills its memory frees the least searched part and thinks its whole time', async () => {
  // 20,000 nodes fill in a fraction of a second: a 2 s search must trim its tree several times.
  const page = await openPage(browser.context, server, '?seed=9&seconds=2&pool=20000');
  assert.match(await page.textContent('#memory-note'), /256 MB.*0\.02 million positions/s);
  await page.check('input[name="side"][value="2"]');
  const started = Date.now();
  await page.click('#new');
  await waitForPlayer(page);
  assert.ok(Date.now() - started >= 1900, 'thought its whole time');
  assert.doesNotMatch(await status(page), /stopped early/);
  // The tree's own memory: within the pool's 20,000 nodes of 24 bytes.
  assert.match(await page.textContent('#iterations'), /[1-9][\d,]* iterations, tree 0\.[1-5] MB/);
  assert.equal(pairs(await record(page)).length, 1);
  assert.deepEqual(page.problems, []);
});

test("the tree's memory is this search's, not what earlier searches took", async () => {
  const page = await openPage(browser.context, server, '?seed=13&seconds=1');
  await page.check('input[name="side"][value="2"]');
  await page.click('#new');
  await waitForPlayer(page);
  const big = Number(/tree ([\d.]+) MB/.exec(await page.textContent('#iterations'))[1]);
  assert.ok(big >= 3, `a 1 s search grows a tree of some MB, read ${big}`);
  await startGame(page, { side: 2, level: '0.2' });
  await waitForPlayer(page);
  const small = Number(/tree ([\d.]+) MB/.exec(await page.textContent('#iterations'))[1]);
  assert.ok(small < big / 2, `after a new game a 0.2 s search reads ${small} MB, the 1 s one ${big} MB`);
  assert.deepEqual(page.problems, []);
});

test('a thinking time out of range is refused, visibly, and the time in force stays', async () => {
  const page = await openPage(browser.context, server, '?seed=14&seconds=0.05');
  for (const bad of ['0', '-3', '0.01', '61', '']) {
    await page.fill('#custom-seconds', bad);
    assert.match(await page.textContent('#custom-error'), /Refused: give a time from 0.05 to 60 seconds.*keeps thinking 0.05 s/, bad);
    assert.equal(await page.getAttribute('#custom-seconds', 'aria-invalid'), 'true');
    await page.click('#new');
    assert.match(await page.textContent('#custom-error'), /Not started/);
    assert.ok(await page.isVisible('#setup'), 'the dialog stays open');
  }
  await page.fill('#custom-seconds', '0.1');
  assert.equal(await page.textContent('#custom-error'), '');
  await page.click('#new');
  await waitForPlayer(page);
  assert.equal(await page.textContent('#notice'), '');
  assert.deepEqual(page.problems, []);
});

test("take back: nothing to take back after the computer's opening, and not while reviewing", async () => {
  const page = await openPage(browser.context, server, '?seed=15&seconds=0.05');
  await page.check('input[name="side"][value="2"]');
  await page.click('#new');
  await waitForPlayer(page);
  assert.equal(pairs(await record(page)).length, 1);
  assert.ok(await page.isDisabled('#undo'), 'no move of mine yet');
  await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length >= 3);
  await waitForPlayer(page);
  assert.ok(await page.isEnabled('#undo'));
  await page.click('#first');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '0 / 3');
  assert.ok(await page.isDisabled('#undo'), 'reviewing: step to the last move to take back');
  await page.keyboard.press('u');
  await page.waitForTimeout(100);
  assert.equal(pairs(await record(page)).length, 3);
  await page.click('#last');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 3');
  await page.click('#undo');
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length === 1);
  assert.deepEqual(page.problems, []);
});

test('on a phone: the board and its controls fill the first screen, and nothing moves while the computer thinks', async () => {
  const page = await openPage(browser.context, server, '?seed=10&seconds=1');
  await page.setViewportSize({ width: 375, height: 740 });
  const box = (sel) => page.$eval(sel, (e) => { const r = e.getBoundingClientRect(); return { x: r.x + scrollX, y: r.y + scrollY, w: r.width, h: r.height }; });
  // The settings come first, in a sheet along the bottom of the screen.
  const sheet = await box('#setup');
  assert.ok(Math.abs(sheet.y + sheet.h - 740) < 2 && sheet.w >= 374, `sheet ${JSON.stringify(sheet)}`);
  await page.tap('#new');
  await page.waitForFunction(() => !document.querySelector('#setup').open);
  const fit = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, width: innerWidth }));
  assert.ok(fit.scroll <= fit.width, 'no sideways scrolling');
  const b = await box('#board');
  assert.ok(Math.abs(b.w - b.h) < 2 && b.w > 340, `board ${b.w} x ${b.h}`);
  for (const sel of ['#status', '#evalbar', '#undo', '#hint', '#analyse', '#first', '#back', '#forward', '#last', '#moves']) {
    const c = await box(sel);
    assert.ok(c.y >= 0 && c.y + c.h <= 740, `${sel} from ${c.y} to ${c.y + c.h}, within the first screen`);
  }
  // A long message is cut to its box instead of pushing the board down.
  await page.evaluate(() => { document.querySelector('#status').textContent = 'a long message '.repeat(40); });
  assert.equal((await box('#board')).y, b.y);
  const where = async () => JSON.stringify(await Promise.all(['#board', '#undo', '#analyse', '#evalbar', '#open-new'].map(box)));
  const still = await where();
  await page.tap('#board .cell[data-move="40"]');
  await page.waitForFunction(() => /thinking/.test(document.querySelector('#status').textContent));
  await page.waitForFunction(() => /iterations/.test(document.querySelector('#iterations').textContent));
  assert.equal(await where(), still, 'nothing moved while the computer thinks');
  await waitForPlayer(page);
  assert.equal(await where(), still, 'nor after');
  assert.equal(pairs(await record(page)).length, 2);
  assert.deepEqual(page.problems, []);
});

test('the computer can be guided by its value network as well as playouts', async () => {
  const page = await openPage(browser.context, server, '?seed=12&seconds=0.1');
  await page.selectOption('#evaluation', 'network');
  await page.check('input[name="side"][value="2"]');
  await page.click('#new');
  await waitForPlayer(page);
  await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length >= 3);
  await waitForPlayer(page);
  assert.match(await page.textContent('#iterations'), /[1-9][\d,]* iterations/);
  assert.deepEqual(page.problems, []);
});

test('two players on one device: each click plays for the side to move, take back undoes one move, the evaluation hidden or shown', async () => {
  const page = await openPage(browser.context, server, '?seed=16&seconds=0.05');
  await page.check('input[name="side"][value="3"]');
  await page.uncheck('#show-eval');
  await page.click('#new');
  for (const [move, want] of [[40, '44'], [36, '44 40'], [0, '44 40 00']]) {
    await page.click(`#board .cell[data-move="${move}"]`);
    await page.waitForFunction((w) => document.querySelector('#moves').dataset.record === w && document.body.dataset.busy === 'false', want);
  }
  await page.waitForTimeout(200);
  assert.equal(await record(page), '44 40 00', 'no computer move in between');
  assert.match(await status(page), /^O to move, in quadrant 0\.$/);
  assert.equal(await page.textContent('#eval-text'), 'The engine\'s evaluation is hidden in this game.');
  assert.ok(await page.isDisabled('#hint') && await page.isDisabled('#analyse'));
  await page.click('#undo');
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record === '44 40');
  assert.match(await status(page), /^X to move, in quadrant 0\.$/);
  // The link keeps the two players; opened again, nobody is the computer.
  const link = await page.evaluate(() => location.hash);
  assert.match(link, /side=both/);
  const again = await openPage(browser.context, server, link);
  assert.equal(await record(again), '44 40');
  await again.click(`#board .cell[data-move="${(await legalCells(again))[0]}"]`);
  await again.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length === 3);
  assert.match(await status(again), /^O to move/);
  // With the evaluation shown, analysis is there for both.
  await openSetup(page);
  assert.ok(await page.isChecked('input[name="side"][value="3"]') && !await page.isChecked('#show-eval'), 'the dialog shows the game in force');
  await page.check('#show-eval');
  await page.click('#new');
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record === '' && document.body.dataset.busy === 'false');
  assert.ok(await page.isEnabled('#analyse') && await page.isEnabled('#hint'));
  assert.equal(await page.textContent('#eval-text'), 'Move 0: not analysed yet.');
  assert.deepEqual([...page.problems, ...again.problems], []);
});

test('sound is off until turned on, then each move sounds, and the choice is remembered', async () => {
  const page = await openPage(browser.context, server, '?seed=17&seconds=0.05');
  assert.equal(await page.isChecked('#sound'), false);
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  assert.equal(await page.evaluate(() => document.body.dataset.sounds), undefined, 'silent by default');
  await page.check('#sound');
  await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
  await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length === 4);
  await waitForPlayer(page);
  assert.equal(await page.evaluate(() => document.body.dataset.sounds), '2', 'my move and the reply');
  const again = await openPage(browser.context, server, '?seed=17&seconds=0.05');
  assert.equal(await again.isChecked('#sound'), true);
  await again.click('#setup-cancel');
  await again.uncheck('#sound');
  assert.deepEqual([...page.problems, ...again.problems], []);
});
