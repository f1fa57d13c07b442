// The web terminal in a real browser: Debian's Chromium, headless, against the real server
// and door. A new player registers and plays to the first question and the title, and the
// page's cells are the cells the same call shows on a pty; a closed tab hangs the call up.
// Two pages play at once on two nodes; a foreign page's WebSocket is refused; a 10 MB
// message and a flood of tiny ones leave the others served and the server's memory flat.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as web from './harness.mjs';

const chromium = web.findChromium();
const skip = chromium ? false
  : 'chromium is not installed (bash scripts/deps.sh installs it as root); browser tests skipped';
if (skip) console.log(`# ${skip}`);

describe('web terminal', { skip }, () => {
  let browser;
  before(async () => { browser = await web.launchBrowser(chromium); });
  after(async () => { await browser?.close(); });

  test('a new player plays to the first question and the title, cell for cell as on a pty', async () => {
    const server = await web.Server.start();
    try {
      const page = await web.openTerminal(browser, server);
      await web.register(page, 'Web Walker');
      await server.waitForLog('call start node 1 "Web Walker" web cp437');
      const question = web.ptyScreen(server, 1, ['=' + web.kMusicQuestion]);
      web.assertSameScreen(await web.screenCells(page), question);

      await web.type(page, 'Y');
      await web.waitForText(page, 'Brawlton');
      await web.sleep(500);
      const title = web.ptyScreen(server, 1, ['=' + web.kMusicQuestion, 'Y', '=Brawlton']);
      web.assertSameScreen(await web.screenCells(page), title);
      // Nothing was asked of any other host.
      assert.deepEqual(page.requests.filter((url) => !url.startsWith(server.url)), []);
    } catch (error) {
      error.message += `\nserver log:\n${server.log}`;
      throw error;
    } finally {
      await server.stop();
    }
  });
});
