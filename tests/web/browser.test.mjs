// The web terminal in a real browser: Debian's Chromium, headless, against the real server
// and door. A new player registers and plays to the first question and the title, and the
// page's cells are the cells the same call shows on a pty; a closed tab hangs the call up.
// Two pages play at once on two nodes; a foreign page's WebSocket is refused; a 10 MB
// message and a flood of tiny ones leave the others served and the server's memory flat.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as web from './harness.mjs';

const chromium = web.findChromium();
const skip = chromium ? false
  : 'chromium is not installed (bash scripts/deps.sh installs it as root); browser tests skipped';
if (skip) console.log(`# ${skip}`);

describe('web terminal', { skip }, () => {
  let browser;
  before(async () => { browser = await web.launchBrowser(chromium); });
  after(async () => { if (browser) await web.closeBrowser(browser); });

  // Side by side, each with a server of its own, in the one browser: each mostly waits on its
  // door's or its server's real pauses.
  describe('side by side', { concurrency: true }, () => {
    test('a new player plays to the first question and the title, cell for cell as on a pty', async () => {
      await web.withServer('', async (server) => {
        const page = await web.openTerminal(browser, server);
        await web.register(page, 'Web Walker');
        await server.waitForLog('call start node 1 "Web Walker" web cp437');
        // The same call on a pty, to the question and to the title, beside the page's.
        const question = web.ptyScreen(server, 1, ['=' + web.kMusicQuestion]);
        const title = web.ptyScreen(server, 1, ['=' + web.kMusicQuestion, 'Y', '=Brawlton']);
        web.assertSameScreen(await web.screenCells(page), await question);

        await web.type(page, 'Y');
        await web.waitForText(page, 'Brawlton');
        await web.sleep(500);
        web.assertSameScreen(await web.screenCells(page), await title);
        // Nothing was asked of any other host, and the page's script ran without an error.
        assert.deepEqual(page.requests.filter((url) => !url.startsWith(server.url)), []);
        assert.deepEqual(page.errors, []);

        // The tab closed in the middle of the call is a hang-up: the door ends its call, the
        // node is free again, and the player comes back to node 1.
        await page.close();
        await server.waitForLog('call end node 1 "Web Walker" exit 0', 15000);
        const drop = fs.readFileSync(path.join(server.nodeFolder, '1/DOOR32.SYS'), 'latin1');
        assert.match(drop, /\r\nWeb Walker\r\nWeb Walker\r\n10\r\n60\r\n1\r\n1\r\n$/);
        assert.equal(fs.readFileSync(path.join(server.dataFolder, 'who.txt'), 'utf8'), '');
        const mark = server.log.length;
        const again = await web.openTerminal(browser, server);
        await web.waitForText(again, 'Your name: ');
        await web.type(again, 'web walker\r');
        await web.waitForText(again, 'Password: ');
        await web.type(again, web.kPassword + '\r');
        await web.waitForText(again, web.kMusicQuestion);
        await server.waitForLog('call start node 1 "Web Walker" web', 5000, mark);
        await again.close();
      });
    });

    test('two pages play at once on two nodes', async () => {
      await web.withServer('nodes = 2', async (server) => {
        const [first, second] = await Promise.all([
          web.openTerminal(browser, server), web.openTerminal(browser, server)]);
        // One after the other: the server checks one login of an address at a time.
        await web.register(first, 'First Tab');
        await web.register(second, 'Second Tab');
        const started = server.log.match(/call start node (\d) "(First|Second) Tab" web/g);
        assert.equal(started.length, 2, server.log);
        assert.deepEqual(started.map((line) => line.match(/node (\d)/)[1]).sort(), ['1', '2']);
        // Each page's keys reach its own door only.
        await web.type(second, 'N');
        await web.waitForText(second, 'Brawlton');
        assert.ok((await web.screenText(first)).join('\n').includes(web.kMusicQuestion));
        await web.type(first, 'Y');
        await web.waitForText(first, 'Brawlton');
        await Promise.all([first.close(), second.close()]);
        await server.waitForLog(/call end node 1 .* exit 0/, 15000);
        await server.waitForLog(/call end node 2 .* exit 0/, 15000);
      });
    });

    test('a WebSocket from a foreign origin is refused; the page keeps to its own', async () => {
      await web.withServer('web_origins = https://board.example', async (server) => {
        const upgrade = (origin) => new Promise((resolve, reject) => {
          const headers = { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
            'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };
          if (origin) headers.Origin = origin;
          const request = http.get({ host: '127.0.0.1', port: server.port, path: '/ws', headers });
          request.on('upgrade', (response, socket) => {
            socket.destroy();
            resolve({ status: response.statusCode, accept: response.headers['sec-websocket-accept'] });
          });
          request.on('response', (response) => { response.resume(); resolve({ status: response.statusCode }); });
          request.on('error', reject);
        });
        const host = `127.0.0.1:${server.port}`;
        const cases = [
          [`http://${host}`, 101], ['https://board.example', 101], ['http://evil.example', 403],
          [`http://${host}.evil.example`, 403], [`http://localhost:${server.port}`, 403], [null, 403],
        ];
        for (const [origin, status] of cases) {
          const answer = await upgrade(origin);
          assert.equal(answer.status, status, `origin ${origin}`);
          if (status === 101) assert.equal(answer.accept, 's3pPLMBiTxaQ9kYGzzhZRbK+xOo=');
        }
        await server.waitForLog('web socket from 127.0.0.1 refused: foreign origin');

        // In the browser: a page of another origin (its own policy set aside) cannot open the
        // game, while one of the server's origin can.
        const page = await browser.newPage();
        await page.setBypassCSP(true);
        await page.goto(`http://localhost:${server.port}/top`);
        const opens = (url) => page.evaluate((target) => new Promise((resolve) => {
          const socket = new WebSocket(target);
          socket.onopen = () => { socket.close(); resolve(true); };
          socket.onerror = () => resolve(false);
        }), url);
        assert.equal(await opens(`ws://127.0.0.1:${server.port}/ws`), false);
        assert.equal(await opens(`ws://localhost:${server.port}/ws`), true);
        await page.close();

        // The page's policy: its own files and its own WebSocket, nothing else.
        const response = await fetch(server.url + '/');
        const policy = response.headers.get('content-security-policy');
        assert.match(policy, /default-src 'none'/);
        assert.match(policy, /script-src 'self'/);
        assert.match(policy, /connect-src 'self'/);
        const terminal = await web.openTerminal(browser, server);
        const violations = [];
        terminal.on('console', (message) => {
          if (/Content.Security.Policy/i.test(message.text())) violations.push(message.text());
        });
        await web.waitForText(terminal, 'Your name: ');
        await web.sleep(300);
        assert.deepEqual(violations, []);
        await terminal.close();
      });
    });

    test('a 10 MB message and a flood of tiny ones leave the others served and the memory flat', async () => {
      await web.withServer('', async (server) => {
        const player = await web.openTerminal(browser, server);
        await web.register(player, 'Steady Player');
        const before = server.memory();
        const attacker = await browser.newPage();
        await attacker.goto(server.url + '/top');
        const url = `ws://127.0.0.1:${server.port}/ws`;
        // One message of 10 MB: the server closes the connection rather than hold it.
        const code = await attacker.evaluate((target) => new Promise((resolve) => {
          const socket = new WebSocket(target);
          socket.onopen = () => socket.send(new Uint8Array(10 * 1024 * 1024).fill(0x41));
          socket.onclose = (event) => resolve(event.code);
        }), url);
        assert.ok(code === 1009 || code === 1006, `closed with ${code}`);
        // 200000 messages of one key each, as fast as the page can send them, while the player
        // goes on playing.
        const flood = attacker.evaluate((target) => new Promise((resolve) => {
          const socket = new WebSocket(target);
          socket.onopen = () => {
            const key = new Uint8Array([0x61]);
            for (let i = 0; i < 200000; ++i) socket.send(key);
            const drained = () => (socket.bufferedAmount === 0 ? resolve(true) : setTimeout(drained, 20));
            drained();
          };
          socket.onclose = () => resolve(false);
        }), url);
        await web.type(player, 'Y');
        await web.waitForText(player, 'Brawlton', 10000);
        assert.equal(await flood, true, 'the flood was cut off');
        const grown = server.memory().peak - before.peak;
        assert.ok(grown < 4096, `the server's peak memory grew by ${grown} KiB`);
        // And a new caller is still served.
        const next = await web.openTerminal(browser, server);
        await web.waitForText(next, 'Your name: ', 5000);
        await Promise.all([player.close(), attacker.close(), next.close()]);
      });
    });

    test('GET /top shows the game folder\'s top-ten list in its colours, markup and all as text', async () => {
      await web.withServer('', async (server) => {
        fs.mkdirSync(server.gameFolder, { recursive: true });
        // The plain list alone: its text, escape sequences left out.
        fs.writeFileSync(path.join(server.gameFolder, 'BRT1.BLT'), Buffer.concat([
          Buffer.from(' 1. Jane <script>window.ran = 1</script> Doe  '),
          Buffer.from([0xb3, 0xdb, 0x20, 0x1b]), Buffer.from('[5m 120\r\n 2. Bo & Co\r\n')]));
        const page = await browser.newPage();
        const response = await page.goto(server.url + '/top');
        assert.match(response.headers()['content-security-policy'], /script-src 'self'/);
        assert.equal(await page.$eval('pre', (pre) => pre.textContent),
          ' 1. Jane <script>window.ran = 1</script> Doe  \u2502\u2588  120\n 2. Bo & Co\n');
        assert.equal(await page.evaluate(() => window.ran), undefined);
        assert.equal(await page.$$eval('script', (scripts) => scripts.length), 0);

        // The coloured list, when there is one: each line in the colours its codes give, the
        // cursor moves as blanks.
        fs.writeFileSync(path.join(server.gameFolder, 'BRT1G.BLT'), Buffer.concat([
          Buffer.from('\x1b[1;37;40m\x1b[3CTop Ten\r\n\x1b[1;31;40m\x1b[2C 1. <img src=x onerror="window.ran=2">'),
          Buffer.from('\x1b[1;31;40m\x1b[2C 500\r\n\x1b[1;36;40m\x1b[2C 2. Bo\x1b[0m\r\n')]));
        await page.goto(server.url + '/top');
        const lines = await page.$$eval('pre span', (spans) => spans.map((span) =>
          [span.textContent, getComputedStyle(span).color]));
        assert.deepEqual(lines, [
          ['   Top Ten', 'rgb(255, 255, 255)'],
          ['   1. <img src=x onerror="window.ran=2">   500', 'rgb(255, 85, 85)'],
          ['   2. Bo', 'rgb(85, 255, 255)'],
        ]);
        assert.equal(await page.$$eval('pre img', (images) => images.length), 0);
        assert.equal(await page.evaluate(() => window.ran), undefined);
        await page.close();
      });
    });

    test('/who names the calls without addresses, /help is the help file, and the pages link', async () => {
      await web.withServer('nodes = 2', async (server) => {
        const player = await web.openTerminal(browser, server);
        await web.register(player, 'Seen Player');
        await server.waitForLog('call start node 1 "Seen Player" web');
        const page = await browser.newPage();
        await page.goto(server.url + '/who');
        const rows = await page.$$eval('tbody tr', (trs) => trs.map((tr) =>
          [...tr.children].map((td) => td.textContent)));
        assert.equal(rows.length, 1);
        const [node, name, wayIn, since, idle] = rows[0];
        assert.deepEqual([node, name, wayIn], ['1', 'Seen Player', 'web']);
        assert.match(since, /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
        assert.match(idle, /^0:\d\d$/);
        assert.doesNotMatch(await page.content(), /127\.0\.0\.1/);

        await page.goto(server.url + '/help');
        const help = await page.$eval('pre', (pre) => pre.textContent);
        const file = fs.readFileSync(path.join(server.gameFolder, 'PLAYER.HLP'), 'latin1');
        assert.equal(help, file.replaceAll('\r\n', '\n'));

        // Each page links to the others, the terminal's page to all four.
        for (const [from, links] of [['/', ['/top', '/league', '/who', '/help']],
          ['/top', ['/', '/league', '/who', '/help']], ['/league', ['/', '/top', '/who', '/help']],
          ['/who', ['/', '/top', '/league', '/help']], ['/help', ['/', '/top', '/league', '/who']]]) {
          const target = from === '/' ? player : page;
          if (from !== '/') await page.goto(server.url + from);
          assert.deepEqual(await target.$$eval('nav a', (as) => as.map((a) => a.getAttribute('href'))),
            links, from);
        }
        await page.close();
        await player.close();
      });
    });

    test('HEAD is answered as GET without the body; every answer keeps the policy; an icon', async () => {
      await web.withServer('', async (server) => {
        for (const target of ['/', '/top', '/who', '/help', '/page.js', '/favicon.ico', '/nothing']) {
          const get = await fetch(server.url + target);
          const body = Buffer.from(await get.arrayBuffer());
          const head = await fetch(server.url + target, { method: 'HEAD' });
          assert.equal(head.status, get.status, target);
          assert.equal(head.headers.get('content-length'), String(body.length), target);
          assert.equal(head.headers.get('content-type'), get.headers.get('content-type'), target);
          assert.equal((await head.arrayBuffer()).byteLength, 0, target);
          for (const answer of [get, head]) {
            assert.match(answer.headers.get('content-security-policy') ?? '', /default-src 'none'/, target);
          }
        }
        assert.equal((await fetch(server.url + '/favicon.ico')).headers.get('content-type'), 'image/svg+xml');
        const post = await fetch(server.url + '/', { method: 'POST', body: 'x' });
        assert.equal(post.status, 405);
        assert.equal(post.headers.get('allow'), 'GET, HEAD');
        assert.match(post.headers.get('content-security-policy'), /default-src 'none'/);
        // A request the server cannot read is answered with the policy too.
        const garbled = await new Promise((resolve) => {
          const socket = net.connect(server.port, '127.0.0.1');
          let answer = '';
          socket.on('data', (chunk) => { answer += chunk.toString('latin1'); });
          socket.on('close', () => resolve(answer));
          socket.on('error', () => {});
          socket.write('GET / HTTP/1.1\r\nHost x\r\n\r\n');
        });
        assert.match(garbled, /^HTTP\/1\.1 400 [^]*\r\nContent-Security-Policy: default-src 'none'/);
        // The page names its icon, and the browser finds it.
        const page = await web.openTerminal(browser, server);
        const icon = await page.$eval('link[rel=icon]', (link) => link.href);
        assert.equal((await fetch(icon)).status, 200);
        await page.close();
      });
    });

    test('silent, oversized and garbled requests are dropped while a page is served', async () => {
      await web.withServer('', async (server) => {
        // Each connection: what it sends, then what it got back when the server closed it.
        const connect = (bytes) => new Promise((resolve) => {
          const socket = net.connect(server.port, '127.0.0.1');
          let answer = '';
          socket.on('data', (chunk) => { answer += chunk.toString('latin1'); });
          socket.on('close', () => resolve(answer));
          socket.on('error', () => {});
          if (bytes) socket.write(bytes);
        });
        const started = Date.now();
        const silent = Array.from({ length: 30 }, () => connect(null));
        const huge = connect('GET / HTTP/1.1\r\nHost: x\r\nX-Long: ' + 'a'.repeat(1024 * 1024));
        const garbled = connect(Buffer.from([0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x0d, 0x0a]));
        const page = await web.openTerminal(browser, server);
        await web.waitForText(page, 'Your name: ', 5000);
        assert.match(await huge, /^HTTP\/1\.1 400 /);
        assert.match(await garbled, /^HTTP\/1\.1 400 /);
        const answers = await Promise.all(silent);
        assert.deepEqual(new Set(answers), new Set(['']));
        const waited = (Date.now() - started) / 1000;
        assert.ok(waited >= 9 && waited < 20, `silent connections closed after ${waited} s`);
        await page.close();
      });
    });
  });

  // What needs the page in front (its animations, its dialogs): one after the other, alone.
  describe('in front', () => {
    test('leaving the page during a call asks first; a stopping server says so; then nothing asks', async () => {
      await web.withServer('', async (server) => {
        const page = await web.openTerminal(browser, server);
        await web.register(page, 'Careful Player');
        const asked = [];
        page.on('dialog', async (dialog) => {
          asked.push(dialog.type());
          // The first time the player stays; the call goes on.
          if (asked.length === 1) await dialog.dismiss(); else await dialog.accept();
        });
        await page.close({ runBeforeUnload: true });
        await web.sleep(500);
        assert.deepEqual(asked, ['beforeunload']);
        assert.equal(page.isClosed(), false);
        await web.type(page, 'N');
        await web.waitForText(page, 'Brawlton');
        // A reload asks too; this time the player leaves, and the call is hung up.
        await page.reload({ waitUntil: 'domcontentloaded' });
        assert.deepEqual(asked, ['beforeunload', 'beforeunload']);
        await server.waitForLog('call end node 1 "Careful Player"', 15000);
        // The fresh page is at the login, not in a call: closing it asks nothing.
        await web.waitForText(page, 'Your name: ');
        await page.evaluate(() => window.brawltonTerminal.focus());
        await web.type(page, 'x');
        // The server stops: the page is told so before its WebSocket is closed.
        await server.stop();
        await page.waitForFunction(() => document.body.classList.contains('ended'), { timeout: 10000 });
        await web.waitForText(page, 'The server is stopping; your wrestler is saved.', 1000);
        await page.close({ runBeforeUnload: true });
        await web.sleep(300);
        assert.equal(asked.length, 2);
      });
    });

    test('blinking text blinks: a cover in its background colour comes and goes', async () => {
      await web.withServer('', async (server) => {
        const page = await web.openTerminal(browser, server);
        await web.waitForText(page, 'Your name: ');
        await page.evaluate(() => new Promise((resolve) => {
          window.brawltonTerminal.write('\x1b[2J\x1b[H\x1b[0;5;31;44mBlinking\x1b[0m steady', resolve);
        }));
        await page.waitForSelector('.blink-cover', { timeout: 5000 });
        const looks = () => page.evaluate(() => [...document.querySelectorAll('.blink-cover')].map(
          (cover) => ({ visible: getComputedStyle(cover).visibility === 'visible',
            colour: getComputedStyle(cover).backgroundColor, width: cover.offsetWidth })));
        const cellWidth = await page.evaluate(() =>
          document.querySelector('.xterm-screen').offsetWidth / window.brawltonTerminal.cols);
        const seen = new Set();
        for (let i = 0; i < 12; ++i) {
          const covers = await looks();
          assert.equal(covers.length, 1);
          assert.equal(covers[0].colour, 'rgb(0, 0, 170)');  // the PC's blue background
          assert.ok(Math.abs(covers[0].width - 8 * cellWidth) < 2, `width ${covers[0].width}`);
          seen.add(covers[0].visible);
          await web.sleep(100);
        }
        assert.deepEqual([...seen].sort(), [false, true]);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    });
  });
});
