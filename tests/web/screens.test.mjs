// The web pages on every screen: Chromium headless, its device emulation (viewport, pixel
// ratio, touch) at the sizes of a phone upright and on its side, a tablet and desktops.
// The whole 80x25 terminal and every one of its rows lie inside the visible part of the
// window, nothing scrolls sideways, and the text stays readable; so it stays after a
// rotation, a resize and an on-screen keyboard (a shorter window, and a visual viewport
// shorter than the window). A tap on the terminal gives it the keys. The pages of text read
// on a phone. Every screen is kept as a picture in BRAWLTON_ARTEFACTS.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './harness.mjs';

const chromium = web.findChromium();
const skip = chromium ? false
  : 'chromium is not installed (bash scripts/deps.sh installs it as root); browser tests skipped';
if (skip) console.log(`# ${skip}`);

const artefacts = process.env.BRAWLTON_ARTEFACTS;
if (artefacts) fs.mkdirSync(artefacts, { recursive: true });
async function keep(page, name) {
  if (artefacts) await page.screenshot({ path: path.join(artefacts, `${name}.png`) });
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const screens = [
  { name: 'phone-portrait', ...phone, smallestFont: 7 },
  { name: 'phone-landscape', ...phone, width: 844, height: 390, isLandscape: true, smallestFont: 7 },
  { name: 'tablet', width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    smallestFont: 12 },
  { name: 'desktop', width: 1366, height: 768, deviceScaleFactor: 1, smallestFont: 14 },
  { name: 'desktop-large', width: 1920, height: 1080, deviceScaleFactor: 1, smallestFont: 20 },
  { name: 'small-phone', width: 320, height: 568, deviceScaleFactor: 2, isMobile: true,
    hasTouch: true, smallestFont: 6 },
];

// Where the terminal and its rows are, what is visible, what could scroll.
function layout(page) {
  return page.evaluate(() => {
    const view = window.visualViewport;
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const rows = [...document.querySelectorAll('.xterm-rows > div')];
    return {
      visible: { left: view.offsetLeft, top: view.offsetTop,
        right: view.offsetLeft + view.width, bottom: view.offsetTop + view.height },
      screen: box(document.querySelector('.xterm-screen')),
      rows: rows.map(box),
      links: [...document.querySelectorAll('nav a')].map((a) => ({ href: a.getAttribute('href'), ...box(a) })),
      font: parseFloat(getComputedStyle(rows[0]).fontSize),
      sideways: document.scrollingElement.scrollWidth - document.scrollingElement.clientWidth,
      fontSize: window.brawltonTerminal.options.fontSize,
    };
  });
}

function assertInside(seen, name, smallestFont) {
  const inside = (r, what) => {
    const v = seen.visible;
    assert.ok(r.left >= v.left - 0.5 && r.top >= v.top - 0.5 && r.right <= v.right + 0.5 &&
      r.bottom <= v.bottom + 0.5, `${name}: ${what} ${JSON.stringify(r)} is outside ${JSON.stringify(v)}`);
  };
  inside(seen.screen, 'the terminal');
  assert.equal(seen.rows.length, 25, `${name}: rows`);
  seen.rows.forEach((row, y) => inside(row, `row ${y + 1}`));
  assert.deepEqual(seen.links.map((link) => link.href), ['/top', '/league', '/who', '/help'], name);
  seen.links.forEach((link) => inside(link, `the link ${link.href}`));
  assert.ok(seen.sideways <= 0, `${name}: the page scrolls ${seen.sideways} px sideways`);
  assert.ok(seen.font >= smallestFont, `${name}: the font is ${seen.font} px`);
}

async function openAt(browser, server, screen) {
  const page = await browser.newPage();
  await page.emulate({ viewport: screen, userAgent: await browser.userAgent() });
  await page.goto(server.url + '/');
  await web.waitForText(page, 'Your name: ');
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  return page;
}

// Waits until the page has fitted itself again (two frames after the change).
const settle = (page) => page.evaluate(() => new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

describe('web pages on every screen', { skip }, () => {
  let browser;
  before(async () => { browser = await web.launchBrowser(chromium); });
  after(async () => { if (browser) await web.closeBrowser(browser); });

  test('the whole terminal is on the screen at every size, and it grows with the room', async (t) => {
    await web.withServer('ssh = 127.0.0.1:0', async (server) => {
      const fonts = {};
      for (const screen of screens) {
        const page = await openAt(browser, server, screen);
        const seen = await layout(page);
        assertInside(seen, screen.name, screen.smallestFont);
        fonts[screen.name] = seen.font;
        await keep(page, `terminal-${screen.name}`);
        await page.close();
      }
      t.diagnostic(`font sizes (CSS px): ${JSON.stringify(fonts)}`);
      // The room is used: a wider phone screen, a tablet and a desktop get larger text.
      assert.ok(fonts['small-phone'] < fonts['phone-portrait'], JSON.stringify(fonts));
      assert.ok(fonts['phone-portrait'] < fonts['tablet'], JSON.stringify(fonts));
      assert.ok(fonts['desktop'] < fonts['desktop-large'], JSON.stringify(fonts));
    });
  });

  test('rotation, a resize and the on-screen keyboard keep it on the screen', async () => {
    await web.withServer('', async (server) => {
      const page = await openAt(browser, server, screens[0]);
      const steps = [
        ['turned on its side', { ...phone, width: 844, height: 390, isLandscape: true }],
        ['upright again', phone],
        ['keyboard open, upright', { ...phone, height: 844 - 336 }],
        ['keyboard open, on its side', { ...phone, width: 844, height: 390 - 190, isLandscape: true }],
        ['a window of another size', { ...phone, width: 500, height: 700 }],
      ];
      for (const [name, viewport] of steps) {
        await page.setViewport(viewport);
        await settle(page);
        assertInside(await layout(page), name, name.startsWith('keyboard open, on') ? 3 : 5);
        await keep(page, `terminal-${name.replaceAll(/[ ,]+/g, '-')}`);
      }

      await page.close();
    });
  });

  // A keyboard that covers part of the window without resizing it, as on the phones that
  // shrink only the visual viewport: the page follows the visual viewport, which here is the
  // browser's own until the keyboard "opens" over the lower part of the screen.
  test('a keyboard over the window moves the terminal into what is left', async () => {
    await web.withServer('', async (server) => {
      const page = await browser.newPage();
      await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
      await page.evaluateOnNewDocument(() => {
        const real = window.visualViewport;
        const view = new EventTarget();
        window.keyboard = { cover: 0, scrolled: 0 };
        Object.defineProperties(view, {
          offsetLeft: { get: () => real.offsetLeft },
          offsetTop: { get: () => window.keyboard.scrolled },
          width: { get: () => real.width },
          height: { get: () => real.height - window.keyboard.cover },
          scale: { get: () => real.scale },
        });
        Object.defineProperty(window, 'visualViewport', { value: view, configurable: true });
      });
      await page.goto(server.url + '/');
      await web.waitForText(page, 'Your name: ');
      const open = await page.evaluate(async () => {
        Object.assign(window.keyboard, { cover: 420, scrolled: 60 });
        window.visualViewport.dispatchEvent(new Event('resize'));
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const r = document.querySelector('.xterm-screen').getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      // Visible: from 60 to 60 + 844 - 420 = 484, the whole width.
      assert.ok(open.top >= 60 && open.bottom <= 484 && open.left >= 0 && open.right <= 390,
        `beside the keyboard: ${JSON.stringify(open)}`);
      await keep(page, 'terminal-beside-a-keyboard-over-the-window');
      await page.close();
    });
  });

  test('a tap on the terminal gives it the keys', async () => {
    await web.withServer('', async (server) => {
      const page = await openAt(browser, server, screens[0]);
      await page.evaluate(() => document.activeElement.blur());
      const focused = () => page.evaluate(() =>
        document.activeElement?.classList.contains('xterm-helper-textarea') ?? false);
      assert.equal(await focused(), false);
      const screen = await page.$eval('.xterm-screen', (element) => {
        const r = element.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.touchscreen.tap(screen.x, screen.y);
      await page.waitForFunction(() =>
        document.activeElement?.classList.contains('xterm-helper-textarea'), { timeout: 2000 });
      // And what is typed then is the caller's.
      await page.keyboard.type('new');
      await page.keyboard.press('Enter');
      await web.waitForText(page, 'Choose your name');
      await page.close();
    });
  });

  test('the top ten, who is on and the help read on a phone', async () => {
    await web.withServer('', async (server) => {
      fs.mkdirSync(server.gameFolder, { recursive: true });
      const player = await openAt(browser, server, screens[0]);
      await web.register(player, 'Pocket Player');
      fs.writeFileSync(path.join(server.gameFolder, 'BRT1G.BLT'), Buffer.concat([
        Buffer.from('\x1b[1;37;40m\x1b[28CBrawlton Top Ten Scores\r\n'),
        Buffer.from('\x1b[1;33;40m'), Buffer.alloc(79, 0xcd), Buffer.from('\r\n'),
        Buffer.from('\x1b[1;31;40m\x1b[11C 1. Pocket Player\x1b[1;31;40m\x1b[33C 500\r\n'),
        Buffer.from('\x1b[1;33;40m'), Buffer.alloc(79, 0xcd), Buffer.from('\r\n')]));
      for (const [pathName, wanted] of [['/top', ' 1. Pocket Player'], ['/who', 'Pocket Player'],
        ['/help', 'Instructions for Wrestlers']]) {
        const page = await browser.newPage();
        await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
        await page.goto(server.url + pathName);
        const seen = await page.evaluate(() => {
          const outside = [];
          let smallest = Infinity;
          const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (!node.textContent.trim()) continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            for (const r of range.getClientRects()) {
              if (r.left < -0.5 || r.right > window.innerWidth + 0.5) outside.push(node.textContent.slice(0, 40));
            }
            smallest = Math.min(smallest, parseFloat(getComputedStyle(node.parentElement).fontSize));
          }
          return { outside, smallest, text: document.body.innerText,
            sideways: document.scrollingElement.scrollWidth - document.scrollingElement.clientWidth };
        });
        assert.ok(seen.text.includes(wanted), `${pathName}: ${seen.text}`);
        assert.deepEqual(seen.outside, [], `${pathName}: text outside the screen`);
        assert.ok(seen.sideways <= 0, `${pathName}: scrolls ${seen.sideways} px sideways`);
        assert.ok(seen.smallest >= 7, `${pathName}: text of ${seen.smallest} px`);
        await keep(page, `phone${pathName.replace('/', '-')}`);
        await page.close();
      }
      await player.close();
    });
  });
});
