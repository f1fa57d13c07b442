// The browser tests' harness: the real brawlton-server in a fresh folder of its own (the web
// listener and telnet on free loopback ports, the real door behind them), Debian's Chromium
// headless through puppeteer-core, and the page's terminal read cell by cell through
// xterm.js's buffer API. Keys are typed as a person types them, into the page. Every wait is
// bounded.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const env = process.env;
export const kSourceDir = env.BRAWLTON_SOURCE_DIR ?? path.resolve(import.meta.dirname, '../..');
export const kPassword = 'ring-side-42';

// Chromium: BRAWLTON_CHROMIUM, else the first of Debian's names on PATH; null when none.
export function findChromium() {
  if (env.BRAWLTON_CHROMIUM) return env.BRAWLTON_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (env.PATH ?? '').split(':')) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

// Servers still running when the tests end, or are stopped by a signal, end with them.
const running = new Set();
process.on('exit', () => { for (const child of running) child.kill('SIGKILL'); });
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(1));

export class Server {
  // `settings`: lines added to the configuration.
  static async start(settings = '') {
    const server = new Server();
    server.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brawlton-web-'));
    server.gameFolder = path.join(server.folder, 'game');
    server.dataFolder = path.join(server.folder, 'data');
    server.nodeFolder = path.join(server.folder, 'nodes');
    const config = path.join(server.folder, 'server.cfg');
    fs.writeFileSync(config, [
      'telnet = 127.0.0.1:0', 'web = 127.0.0.1:0',
      `game_folder = ${server.gameFolder}`, `data_folder = ${server.dataFolder}`,
      `node_folder = ${server.nodeFolder}`,
      `door_program = ${env.BRAWLTON_BINARY}`, `bundled_data = ${kSourceDir}/data`,
      // Every page comes from the loopback: generous limits of one address.
      'max_logins_per_address = 1000', 'max_calls_per_address = 999',
      'registrations_per_hour = 10000',
      settings, ''].join('\n'));
    server.log = '';
    server.process = spawn(env.BRAWLTON_SERVER, ['--config', config],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    server.process.stderr.on('data', (chunk) => { server.log += chunk.toString(); });
    running.add(server.process);
    server.exited = new Promise((resolve) => server.process.on('exit', () => {
      running.delete(server.process);
      resolve();
    }));
    const listening = await server.waitForLog(/listening for web on 127\.0\.0\.1:(\d+)/);
    server.port = Number(listening[1]);
    server.url = `http://127.0.0.1:${server.port}`;
    return server;
  }

  // The first match of `pattern` in the log after `from` characters of it.
  async waitForLog(pattern, timeoutMs = 10000, from = 0) {
    const regex = typeof pattern === 'string'
      ? new RegExp(pattern.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')) : pattern;
    const end = Date.now() + timeoutMs;
    for (;;) {
      const found = this.log.slice(from).match(regex);
      if (found) return found;
      if (Date.now() > end) throw new Error(`no log line ${regex} in:\n${this.log}`);
      await sleep(50);
    }
  }

  // The server's resident and peak memory in KiB.
  memory() {
    const status = fs.readFileSync(`/proc/${this.process.pid}/status`, 'utf8');
    const field = (name) => Number(status.match(new RegExp(`${name}:\\s+(\\d+)`))[1]);
    return { rss: field('VmRSS'), peak: field('VmHWM') };
  }

  async stop() {
    if (this.process.exitCode === null) this.process.kill('SIGTERM');
    await this.exited;
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

// Runs `body` with a server of its own, stopped afterwards; a failure names the server's log.
export async function withServer(settings, body) {
  const server = await Server.start(settings);
  try {
    await body(server);
  } catch (error) {
    error.message += `\nserver log:\n${server.log}`;
    throw error;
  } finally {
    await server.stop();
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Chromium headless with the flags of a quiet, offline browser and a fresh profile of its
// own, removed by closeBrowser(); without its sandbox only as root, where it cannot have one.
export async function launchBrowser(chromium) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brawlton-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  browser.profile = profile;
  return browser;
}

export async function closeBrowser(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

// A page of the browser at the server's terminal, its requests and script errors recorded.
export async function openTerminal(browser, server) {
  const page = await browser.newPage();
  page.requests = [];
  page.errors = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewport({ width: 1024, height: 720 });
  await page.goto(server.url + '/');
  await page.waitForFunction(() => window.brawltonTerminal !== undefined, { timeout: 10000 });
  return page;
}

// The terminal's rows as text.
export function screenText(page) {
  return page.evaluate(() => {
    const buffer = window.brawltonTerminal.buffer.active;
    const rows = [];
    for (let y = 0; y < window.brawltonTerminal.rows; ++y) {
      rows.push(buffer.getLine(buffer.viewportY + y).translateToString(false));
    }
    return rows;
  });
}

// Every cell: its character, PC colours (foreground 0-15, bright when bold; background 0-7)
// and blink, in the form pty_screen prints.
export function screenCells(page) {
  return page.evaluate(() => {
    const kAnsiToPc = [0, 4, 2, 6, 1, 5, 3, 7];
    const terminal = window.brawltonTerminal;
    const buffer = terminal.buffer.active;
    const cell = buffer.getNullCell();
    const rows = [];
    for (let y = 0; y < terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const row = { text: '', fg: [], bg: [], blink: [] };
      for (let x = 0; x < terminal.cols; ++x) {
        line.getCell(x, cell);
        row.text += cell.getChars() || ' ';
        const fg = cell.isFgDefault() ? 7 : cell.getFgColor();
        row.fg.push(cell.isFgDefault() ? 7 + (cell.isBold() ? 8 : 0)
          : kAnsiToPc[fg % 8] + (fg >= 8 || cell.isBold() ? 8 : 0));
        row.bg.push(cell.isBgDefault() ? 0 : kAnsiToPc[cell.getBgColor() % 8]);
        row.blink.push(cell.isBlink() ? 1 : 0);
      }
      rows.push(row);
    }
    return { rows };
  });
}

export async function waitForText(page, text, timeoutMs = 20000) {
  try {
    await page.waitForFunction((wanted) => {
      const terminal = window.brawltonTerminal;
      const buffer = terminal.buffer.active;
      for (let y = 0; y < terminal.rows; ++y) {
        if (buffer.getLine(buffer.viewportY + y).translateToString().includes(wanted)) return true;
      }
      return false;
    }, { timeout: timeoutMs, polling: 50 }, text);
  } catch (error) {
    throw new Error(`"${text}" did not come:\n${(await screenText(page)).join('\n')}`);
  }
}

// Keys typed into the page; "\r" is the Enter key.
export async function type(page, keys) {
  for (const part of keys.split(/(\r)/)) {
    if (part === '\r') await page.keyboard.press('Enter');
    else if (part) await page.keyboard.type(part);
  }
}

// A new player through the login screen, up to the door's first question.
export const kMusicQuestion = 'Does your communications program have music capabilities? ';
export async function register(page, name) {
  await waitForText(page, 'Your name: ');
  await type(page, 'new\r');
  await waitForText(page, 'Choose your name');
  await type(page, name + '\r');
  await waitForText(page, 'Choose a password');
  await type(page, kPassword + '\r');
  await waitForText(page, 'once more');
  await type(page, kPassword + '\r');
  // The page shows the game's CP437 itself: no box question.
  await waitForText(page, kMusicQuestion);
}

// The same call on a pty: the door run by pty_screen in a fresh game folder with the drop
// file the server wrote for the browser's call, following `steps`. It runs beside the page's
// event loop (the tests of a file run side by side), within a minute.
export async function ptyScreen(server, node, steps) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brawlton-pty-'));
  try {
    fs.copyFileSync(path.join(kSourceDir, 'data/PLAYER.HLP'), path.join(folder, 'PLAYER.HLP'));
    fs.copyFileSync(path.join(server.nodeFolder, `${node}/DOOR32.SYS`),
      path.join(folder, 'DOOR32.SYS'));
    fs.writeFileSync(path.join(folder, 'brawlton.cfg'),
      `${folder}/DOOR32.SYS\r\nBrawlton Server\r\nThe\r\nSysop\r\n`);
    const run = await new Promise((resolve) => {
      const child = spawn(env.BRAWLTON_PTY_SCREEN, [folder, '25', ...steps],
        { stdio: ['ignore', 'pipe', 'pipe'], timeout: 60000 });
      let stdout = '';
      let stderr = '';
      child.stdout.setEncoding('utf8').on('data', (chunk) => { stdout += chunk; });
      child.stderr.setEncoding('utf8').on('data', (chunk) => { stderr += chunk; });
      child.on('error', (error) => resolve({ status: null, stdout, stderr: String(error) }));
      child.on('close', (status) => resolve({ status, stdout, stderr }));
    });
    if (run.status !== 0) throw new Error(`pty_screen failed: ${run.stderr}`);
    return JSON.parse(run.stdout);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The page's cells against the pty's, row by row, the first difference named. A blank
// cell shows its background only, so its foreground and blink do not count.
export function assertSameScreen(page, pty) {
  const show = (screen) => screen.rows.map((row) => row.text).join('\n');
  const seen = (row, field) => (field === 'text' || field === 'bg' ? row[field]
    : row[field].map((value, x) => ([...row.text][x] === ' ' ? '-' : value)));
  for (let y = 0; y < pty.rows.length; ++y) {
    for (const field of ['text', 'fg', 'bg', 'blink']) {
      const a = JSON.stringify(seen(page.rows[y], field));
      const b = JSON.stringify(seen(pty.rows[y], field));
      if (a !== b) {
        throw new Error(`row ${y + 1} ${field} differs:\n page ${a}\n pty  ${b}\n` +
          `page:\n${show(page)}\npty:\n${show(pty)}`);
      }
    }
  }
}
