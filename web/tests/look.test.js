// How the page looks and reads: everything for play on one screen at a
// laptop's size and a phone's, in the light and the dark scheme; axe-core's
// accessibility checks (contrast, names, labels) in each; the marks' own
// contrast; the computer's move drawn in unless motion is reduced. Each
// state is saved as a screenshot in output/ to be looked at.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { serve, launch, openPage, waitForPlayer, legalCells, outputDir, loadRecord } = require('./support');

let server;
let browser;
before(async () => { server = await serve(); browser = await launch(); fs.mkdirSync(outputDir, { recursive: true }); });
after(async () => { await browser.close(); await server.close(); });

const SIZES = { laptop: { width: 1280, height: 800 }, phone: { width: 375, height: 740 } };
const SCHEMES = ['light', 'dark'];
// What a player needs while playing, without scrolling.
const ON_SCREEN = ['#board', '#status', '#moves', '#undo', '#analyse', '#evalbar', '#first', '#back', '#forward', '#last'];
const FINISHED = '31 13 30 07 73 32 27 75 50 04 47 72 20 01 10 46 60 42 28 86 61 17 77 78 80 44 11 16 67 18';
const WON_BY_X = '03 37 73 33 32 26 65 50 06 60 00 36 64 43 31 15 54 40 30 57 75 56 63';

// axe-core's WCAG A and AA rules on the page as it stands; the violations
// as "rule: target" lines.
async function axeViolations(page) {
  if (!await page.evaluate(() => typeof window.axe !== 'undefined')) {
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  }
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
  }));
  return result.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')} ${n.failureSummary || ''}`));
}

// The elements not wholly on the first screen. A click scrolls its target
// into view, so the page is measured from its top: the question is whether
// the layout fits one screen, not where the last click left the view.
function offScreen(page, sels) {
  return page.evaluate((list) => {
    window.scrollTo(0, 0);
    return list.filter((sel) => {
      const r = document.querySelector(sel).getBoundingClientRect();
      return r.width === 0 || r.top < 0 || r.left < 0 || r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5;
    });
  }, sels);
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(outputDir, `${name}.png`) });
}

for (const [size, viewport] of Object.entries(SIZES)) {
  for (const scheme of SCHEMES) {
    test(`${size}, ${scheme}: the dialog, a game, a hint and a finished game pass axe, on one screen`, async () => {
      const page = await openPage(browser.context, server, '?seed=41&seconds=0.1');
      await page.setViewportSize(viewport);
      await page.emulateMedia({ colorScheme: scheme });
      assert.ok(await page.isVisible('#setup'), 'a new player chooses first');
      assert.equal(await page.$$eval('#moves li', (l) => l.length), 1, 'and nothing has been played');
      await shot(page, `${size}-${scheme}-choose`);
      assert.deepEqual(await axeViolations(page), []);
      await page.click('#new');
      await waitForPlayer(page);
      await shot(page, `${size}-${scheme}-empty`);
      for (let i = 0; i < 3; i++) {
        await page.click(`#board .cell[data-move="${(await legalCells(page))[0]}"]`);
        await waitForPlayer(page);
      }
      // A refusal and a hint's marks: every text on the board and beside it.
      await page.click('#board .cell[data-move="40"]', { force: true });
      await page.click('#hint');
      await page.waitForFunction(() => document.body.dataset.busy === 'false' && document.querySelector('#board .cell .hint'));
      await page.click('#board .cell[data-move="40"]', { force: true });
      assert.deepEqual(await offScreen(page, [...ON_SCREEN, '#hint', '#notice']), []);
      await shot(page, `${size}-${scheme}-hint`);
      assert.deepEqual(await axeViolations(page), []);
      // Each winner's banner.
      for (const [line, name] of [[FINISHED, 'finished'], [WON_BY_X, 'won-by-x']]) {
        await loadRecord(page, line);
        await page.waitForFunction(() => !document.querySelector('#setup').open);
        await shot(page, `${size}-${scheme}-${name}`);
        assert.deepEqual(await axeViolations(page), [], name);
      }
      assert.deepEqual(page.problems, []);
    });
  }
}

test('at 1280x800 everything for play stays on screen while the computer thinks', async () => {
  const page = await openPage(browser.context, server, '?seed=42&seconds=30');
  await page.setViewportSize(SIZES.laptop);
  await page.check('input[name="side"][value="2"]');
  await page.click('#new');
  await page.waitForFunction(() => /iterations/.test(document.querySelector('#iterations').textContent));
  assert.equal(await page.textContent('#status'), 'The computer is thinking…');
  assert.deepEqual(await offScreen(page, [...ON_SCREEN, '#move-now', '#progress']), []);
  assert.match(await page.textContent('#eval-text'), /^X to move \(move 0\): win \d+%/, "the bar follows the computer's search");
  await shot(page, 'laptop-light-thinking');
  await page.click('#move-now');
  await waitForPlayer(page);
  assert.match(await page.textContent('#moves li:last-child button'), new RegExp(`^1\\. ${await page.getAttribute('#moves', 'data-record')}, X in quadrant`));
  assert.deepEqual(page.problems, []);
});

// WCAG's contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test('X and O marks, the last-move frame and the forced frame stand 3:1 against the cells in both schemes', async () => {
  const page = await openPage(browser.context, server, '?seed=43&seconds=0.05');
  await page.click('#new');
  await page.click('#board .cell[data-move="40"]');
  await waitForPlayer(page);
  for (const scheme of SCHEMES) {
    await page.emulateMedia({ colorScheme: scheme });
    const colours = await page.evaluate(() => {
      const style = (sel, prop) => getComputedStyle(document.querySelector(sel))[prop];
      return {
        x: style('#board .cell .mark.x', 'stroke'),
        o: style('#board .cell .mark.o', 'stroke'),
        frame: style('#board .cell.last', 'boxShadow').match(/rgb\([^)]*\)/)[0],
        forced: style('#board .quadrant.forced', 'outlineColor'),
        cell: style('#board .cell:not(.legal)', 'backgroundColor'),
        playable: style('#board .cell.legal', 'backgroundColor'),
        grid: style('#board', 'backgroundColor'),
      };
    });
    for (const mark of ['x', 'o', 'frame']) {
      for (const under of ['cell', 'playable']) {
        const ratio = contrast(colours[mark], colours[under]);
        assert.ok(ratio >= 3, `${scheme}: ${mark} ${colours[mark]} on ${under} ${colours[under]}: ${ratio.toFixed(2)}`);
      }
    }
    const framed = contrast(colours.forced, colours.grid);
    assert.ok(framed >= 3, `${scheme}: the forced quadrant's frame on the grid: ${framed.toFixed(2)}`);
  }
  assert.deepEqual(page.problems, []);
});

test("the computer's move is drawn in, and not when the player asks for reduced motion", async () => {
  for (const reducedMotion of ['no-preference', 'reduce']) {
    const page = await openPage(browser.context, server, '?seed=44&seconds=0.05');
    await page.emulateMedia({ reducedMotion });
    await page.click('#new');
    await page.click('#board .cell[data-move="40"]');
    await page.waitForFunction(() => document.querySelector('#moves').dataset.record.split(' ').length === 2);
    const animation = await page.$eval('#board .cell.last .mark', (m) => ({
      arrives: m.classList.contains('arrive'), name: getComputedStyle(m).animationName }));
    assert.ok(animation.arrives, 'the computer\'s mark is the one marked to arrive');
    assert.equal(animation.name, reducedMotion === 'reduce' ? 'none' : 'pop');
    // My own move appears at once.
    assert.equal(await page.$eval('#board .cell[data-move="40"] .mark', (m) => m.classList.contains('arrive')), false);
    assert.deepEqual(page.problems, []);
    await page.close();
  }
});

test('the page brings its own typeface, from its own folder', async () => {
  const page = await openPage(browser.context, server, '?seed=45');
  await page.evaluate(() => document.fonts.ready);
  const fonts = await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family));
  assert.ok(fonts.some((f) => /Inter/.test(f)), `loaded: ${fonts.join(', ')}`);
  assert.match(await page.evaluate(() => getComputedStyle(document.body).fontFamily), /^"?Inter"?,/);
  assert.deepEqual(page.problems, []);
});
