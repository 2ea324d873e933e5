// Analysing positions: the engine's top moves on the board with their
// shares and values, the evaluation bar while it thinks, the chart filled
// for a loaded game, and the dark scheme.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { serve, launch, openPage, record, outputDir, loadRecord, legalCells } = require('./support');

let server;
let browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser.close(); await server.close(); });

const FINISHED = '31 13 30 07 73 32 27 75 50 04 47 72 20 01 10 46 60 42 28 86 61 17 77 78 80 44 11 16 67 18';

async function loadLine(page, line) {
  assert.match(await loadRecord(page, line), /^Loaded/);
}

test('analysis of a reviewed position: top moves with shares and values, a live evaluation bar, the game kept', async () => {
  const page = await openPage(browser.context, server, '?seed=21&seconds=1');
  await loadLine(page, FINISHED);
  await page.click('#moves button[data-ply="3"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 30');
  const legal = [0];  // after 31 13 30, O must play in quadrant 0
  await page.keyboard.press('a');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Stop');
  // The bar follows the search: its figures change while it runs, which is
  // until it is stopped.
  const seen = new Set();
  while (seen.size < 3) {
    seen.add(await page.textContent('#eval-text'));
    await page.waitForTimeout(100);
  }
  assert.equal(await page.textContent('#analyse'), 'Stop');
  await page.keyboard.press('a');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Analyse' && document.body.dataset.busy === 'false');
  const live = [...seen].filter((t) => /^O to move \(move 3\): win \d+%, draw \d+%, loss \d+%$/.test(t));
  assert.ok(live.length >= 2, `figures during the search: ${[...seen].join(' | ')}`);
  const final = (await page.textContent('#eval-text')).match(/win (\d+)%, draw (\d+)%, loss (\d+)%/).slice(1).map(Number);
  assert.ok(Math.abs(final.reduce((a, b) => a + b) - 100) <= 2, String(final));
  const marked = await page.$$eval('#board .cell', (cells) => cells.filter((c) => c.querySelector('.hint')).map((c) => ({
    move: Number(c.dataset.move), share: Number(c.dataset.share), score: Number(c.dataset.score),
    shown: c.querySelector('.hint').textContent, rank: c.querySelector('.rank').textContent, label: c.textContent })));
  assert.equal(marked.length, 3);
  for (const m of marked) {
    assert.equal(Math.floor(m.move / 9), legal[0], 'a move O may play');
    assert.ok(m.share > 0 && m.share <= 1 && m.score >= 0 && m.score <= 1);
    assert.equal(m.shown, `${Math.round(m.score * 100)}%`, 'the score is written on the cell');
    assert.match(m.label, new RegExp(`choice ${m.rank} of the engine, \\d+% of the search, O scores ${m.shown}`));
  }
  assert.deepEqual(marked.map((m) => m.rank).sort(), ['1', '2', '3']);
  // The best line starts with the most searched move, and the board's
  // figures are explained beside it.
  const best = marked.find((m) => m.rank === '1');
  const text = await page.textContent('#analysis-moves');
  assert.match(text, new RegExp(`^Best line ${Math.floor(best.move / 9)}${best.move % 9}( \\d\\d)*\\. Marks: O's expected score after each move \\(win 100%, draw 50%\\)\\.( Play the line)?$`));
  assert.equal(await record(page), FINISHED, 'the game is unchanged');
  assert.equal(await page.textContent('#ply'), '3 / 30');
  assert.equal(await page.$$eval('#chart path.analysis', (p) => p.length), 1);
  assert.deepEqual(page.problems, []);
});

test('the chart fills for a loaded game on request, with move numbers, and a click jumps to a move', async () => {
  const page = await openPage(browser.context, server, '?seed=22&seconds=0.05');
  await loadLine(page, FINISHED.slice(0, 29));
  assert.equal(await page.$$eval('#chart path.analysis', (p) => p.length), 0);
  await page.click('#fill-chart');
  await page.waitForFunction(() => document.querySelector('#fill-chart').textContent === 'Analyse every move'
    && document.body.dataset.busy === 'false' && document.querySelectorAll('#chart path.analysis').length > 0);
  assert.equal(await page.$$eval('#chart path.analysis', (p) => p.length), 11, 'every position from the start to move 10');
  const ticks = await page.$$eval('#chart text.tick', (t) => t.map((x) => x.textContent));
  assert.deepEqual(ticks, ['0', '5', '10']);
  assert.match(await page.textContent('.legend'), /computer.*analysed/s);
  // A click on the point of move 5 shows move 5.
  const point = await page.$eval('#chart path.analysis[data-ply="5"]', (p) => { const r = p.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
  await page.mouse.click(point[0], point[1]);
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '5 / 10');
  assert.deepEqual(page.problems, []);
});

test('in the dark scheme: a finished game with its banner and an analysis, as a screenshot', async () => {
  const page = await openPage(browser.context, server, '?seed=23&seconds=0.3');
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.notEqual(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(250, 250, 247)');
  await loadLine(page, FINISHED);
  await page.click('#fill-chart');
  await page.waitForFunction(() => document.querySelector('#fill-chart').textContent === 'Analyse every move' && document.body.dataset.busy === 'false');
  await page.click('#moves button[data-ply="26"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '26 / 30');
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelectorAll('#board .cell .hint').length > 0);
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Analyse' && document.body.dataset.busy === 'false');
  fs.mkdirSync(outputDir, { recursive: true });
  await page.screenshot({ path: path.join(outputDir, 'dark-analysis.png'), fullPage: true });
  await page.keyboard.press('End');
  await page.waitForFunction(() => !document.querySelector('#banner').hidden);
  await page.screenshot({ path: path.join(outputDir, 'dark-finished.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
});

test('analysis runs until stopped, follows the position on show, and its best line is a legal continuation', async () => {
  const page = await openPage(browser.context, server, '?seed=24&seconds=0.05');
  await loadLine(page, FINISHED.slice(0, 17));  // 6 moves
  await page.click('#moves button[data-ply="3"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 6');
  await page.click('#analyse');
  // Far past the level's 0.05 s, and still going.
  await page.waitForFunction(() => Number(document.querySelector('#iterations').dataset.elapsed) >= 1);
  assert.equal(await page.textContent('#analyse'), 'Stop');
  assert.equal(await page.getAttribute('#analyse', 'aria-pressed'), 'true');
  const line = /^Best line ((?:\d\d ?)+)\./.exec(await page.textContent('#analysis-moves'))[1].trim();
  assert.ok(line.split(' ').length >= 2, `a line of play, not one move: ${line}`);
  const prefix = FINISHED.slice(0, 8);
  const other = await openPage(browser.context, server, '?seconds=0.05');
  assert.equal(await loadRecord(other, `${prefix} ${line}`), `Loaded ${3 + line.split(' ').length} moves.`);
  // Stepping moves the analysis to the position on show; the one left is kept.
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => /^X to move \(move 4\): win/.test(document.querySelector('#eval-text').textContent));
  assert.equal(await page.textContent('#analyse'), 'Stop');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 6');
  assert.match(await page.textContent('#eval-text'), /^O to move \(move 3\): win/);
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Analyse' && document.body.dataset.busy === 'false');
  assert.equal(await page.$$eval('#chart path.analysis', (p) => p.length), 2, 'moves 3 and 4 on the chart');
  // The best line found at move 3 played out: along the game while it
  // agrees, then as a side line.
  const moves = /^Best line ((?:\d\d ?)+)\./.exec(await page.textContent('#analysis-moves'))[1].trim().split(' ');
  await page.click('#play-best');
  const game = FINISHED.slice(0, 17).split(' ').slice(3);
  let same = 0;
  while (same < moves.length && moves[same] === game[same]) same++;
  if (same < moves.length) {
    await page.waitForFunction((n) => document.querySelectorAll('#side-moves button').length === n, moves.length - same);
    assert.deepEqual(await page.$$eval('#side-moves button', (b) => b.map((x) => x.textContent.split(' ')[1])), moves.slice(same));
    assert.equal(await page.textContent('#side-from'), `Side line from move ${3 + same}`);
  }
  assert.deepEqual([...page.problems, ...other.problems], []);
});

test('a side line from a reviewed position: played into, stepped, analysed on its own, copied, and left for the game', async () => {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url.replace(/\/$/, '') });
  const page = await openPage(browser.context, server, '?seed=26&seconds=0.05');
  await loadLine(page, FINISHED.slice(0, 17));  // 31 13 30 07 73 32
  await page.click('#moves button[data-ply="2"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 6');
  // The game's own next move only steps along the game.
  await page.click('#board .cell[data-move="27"]');  // "30"
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '3 / 6');
  assert.equal(await page.isVisible('#side-line'), false);
  await page.click('#back');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 6');
  // Another move starts a side line, for whichever side is to move.
  const first = (await legalCells(page)).find((m) => m !== 27);
  await page.click(`#board .cell[data-move="${first}"]`);
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 +1');
  const second = (await legalCells(page))[0];
  await page.click(`#board .cell[data-move="${second}"]`);
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 +2');
  const pair = (m) => `${Math.floor(m / 9)}${m % 9}`;
  const line = `31 13 ${pair(first)} ${pair(second)}`;
  assert.equal(await record(page), FINISHED.slice(0, 17), 'the game is unchanged');
  assert.equal(await page.textContent('#side-from'), 'Side line from move 2');
  assert.deepEqual(await page.$$eval('#side-moves button', (b) => b.map((x) => x.textContent)), [`3. ${pair(first)}`, `4. ${pair(second)}`]);
  assert.match(await page.textContent('#status'), /^Side line, move 4: [XO] to move\.$/);
  assert.equal(await page.$$eval('#board .cell .mark', (m) => m.length), 4);
  // Analysed on its own: the figures belong to the side line's position.
  await page.click('#analyse');
  await page.waitForFunction(() => /^[XO] to move \(side line, move 4\): win/.test(document.querySelector('#eval-text').textContent));
  await page.click('#analyse');
  await page.waitForFunction(() => document.querySelector('#analyse').textContent === 'Analyse' && document.body.dataset.busy === 'false');
  assert.equal(await page.$$eval('#chart path.analysis', (p) => p.length), 0, 'not a position of the game: not on its chart');
  // Stepping back within the line, then out of it to the game's position.
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 +1');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 6');
  assert.match(await page.textContent('#eval-text'), /^Move 2: not analysed yet\.$/);
  await page.click('#side-moves button[data-at="2"]');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 +2');
  assert.match(await page.textContent('#eval-text'), /\(side line, move 4\)/, 'its analysis kept');
  // Copies: the record line, and a link that opens it as a game.
  await page.click('#side-copy');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), line);
  await page.click('#side-link');
  const link = await page.evaluate(() => navigator.clipboard.readText());
  const opened = await openPage(browser.context, server, link.slice(server.url.length));
  assert.equal(await record(opened), line);
  await page.click('#side-back');
  await page.waitForFunction(() => document.querySelector('#ply').textContent === '2 / 6');
  assert.equal(await page.getAttribute('#moves button.current', 'data-ply'), '2');
  assert.deepEqual([...page.problems, ...opened.problems], []);
});
