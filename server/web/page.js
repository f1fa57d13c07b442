// The web terminal: an 80x25 xterm.js terminal in the PC's 16 colours (bold is the bright
// foreground, blinking text blinks, backgrounds stay dark), joined to the server by one
// WebSocket that carries the call in binary messages: what the server sends is UTF-8 for the
// screen, and every key the terminal makes goes back as it is typed. The server turns those
// keys into a PC terminal's. The font follows what is visible of the window; the cells stay
// 80x25. A tap on the terminal brings up the on-screen keyboard; leaving the page while the
// call is on asks first.
'use strict';
(() => {
  const kColumns = 80;
  const kRows = 25;
  // The PC's 16 colours in ANSI order.
  const palette = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
  };
  const ansiColours = [palette.black, palette.red, palette.green, palette.yellow,
    palette.blue, palette.magenta, palette.cyan, palette.white];

  const terminal = new Terminal({
    cols: kColumns,
    rows: kRows,
    scrollback: 0,
    theme: palette,
    fontFamily: "'DejaVu Sans Mono', 'Liberation Mono', 'Cascadia Mono', Consolas, " +
      "'Lucida Console', 'Courier New', monospace",
    fontWeight: 'normal',
    fontWeightBold: 'normal',
    drawBoldTextInBrightColors: true,
    minimumContrastRatio: 1,
    customGlyphs: true,
    cursorBlink: true,
    allowProposedApi: true,  // decorations, which show blink
  });
  const holder = document.getElementById('terminal');
  terminal.open(holder);
  window.brawltonTerminal = terminal;

  // The page on every screen: the stage covers the visual viewport (what is on the screen
  // after an on-screen keyboard or a rotation took its share; the whole window while the
  // player zooms in), and the font is the largest at which all 80x25 cells fit it above the
  // links. The line about telnet and SSH stays only where it costs the terminal nothing.
  const stage = document.getElementById('stage');
  const reach = document.getElementById('reach');
  const ways = document.getElementById('ways');
  const kMargin = 4;
  function visibleBox() {
    const view = window.visualViewport;
    if (view && view.scale <= 1.01) {
      return { left: view.offsetLeft, top: view.offsetTop, width: view.width, height: view.height };
    }
    return { left: 0, top: 0, width: document.documentElement.clientWidth, height: window.innerHeight };
  }
  function screenBox() {
    return holder.querySelector('.xterm-screen').getBoundingClientRect();
  }
  // The font at which the cells fill `width` x `height`, from the cells' size at the font now.
  function fontFor(width, height) {
    const now = screenBox();
    const size = terminal.options.fontSize;
    return Math.min(width / (now.width / size), height / (now.height / size));
  }
  function setFont(size) {
    const rounded = Math.floor(size * 4) / 4;
    if (terminal.options.fontSize !== rounded) terminal.options.fontSize = rounded;
  }
  function fit() {
    const box = visibleBox();
    Object.assign(stage.style, { left: `${box.left}px`, top: `${box.top}px`,
      width: `${box.width}px`, height: `${box.height}px` });
    const width = box.width - 2 * kMargin;
    ways.hidden = false;
    const withWays = box.height - reach.offsetHeight - 2 * kMargin;
    ways.hidden = true;
    const withoutWays = box.height - reach.offsetHeight - 2 * kMargin;
    ways.hidden = fontFor(width, withWays) < fontFor(width, Infinity);
    setFont(fontFor(width, ways.hidden ? withoutWays : withWays));
    // The cells' sizes are rounded to the screen's pixels: a little less until they fit.
    for (let i = 0; i < 8; ++i) {
      const cells = screenBox();
      const room = ways.hidden ? withoutWays : withWays;
      if (cells.width <= width + 0.5 && cells.height <= room + 0.5) break;
      setFont(terminal.options.fontSize - 0.25);
    }
  }
  let fitPending = false;
  function fitSoon() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fit();
    });
  }
  window.addEventListener('resize', fitSoon);
  window.addEventListener('orientationchange', fitSoon);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fitSoon);
    window.visualViewport.addEventListener('scroll', fitSoon);
  }
  fit();
  if (document.fonts) document.fonts.ready.then(fit);

  // Blink: the renderer draws blinking text steadily, so each run of blinking cells gets a
  // cover in its background colour, shown every other half second.
  let covers = [];
  let coverPending = false;
  function coverBlinking() {
    coverPending = false;
    for (const marker of covers) marker.dispose();
    covers = [];
    const buffer = terminal.buffer.active;
    const cell = buffer.getNullCell();
    for (let y = 0; y < terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      if (!line) continue;
      for (let x = 0; x < terminal.cols;) {
        if (!line.getCell(x, cell) || !cell.isBlink()) {
          ++x;
          continue;
        }
        const start = x;
        const background = cell.isBgDefault() ? palette.background : ansiColours[cell.getBgColor() % 8];
        while (x < terminal.cols && line.getCell(x, cell) && cell.isBlink()) ++x;
        const marker = terminal.registerMarker(buffer.viewportY + y - buffer.baseY - buffer.cursorY);
        if (!marker) continue;
        const decoration = terminal.registerDecoration({ marker, x: start, width: x - start, layer: 'top' });
        if (decoration) {
          decoration.onRender((element) => {
            element.classList.add('blink-cover');
            element.style.backgroundColor = background;
          });
        }
        covers.push(marker);
      }
    }
  }
  terminal.onWriteParsed(() => {
    if (!coverPending) {
      coverPending = true;
      requestAnimationFrame(coverBlinking);
    }
  });
  setInterval(() => holder.classList.toggle('blink-off'), 500);

  // The call.
  const socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws');
  socket.binaryType = 'arraybuffer';
  const encoder = new TextEncoder();
  // ANSI music (ESC [ M, the notes, SO) is for a PC's speaker: it is left out of the screen.
  const kMostMusic = 4096;
  let music = null;
  let held = '';  // the start of an ESC [ M that the next message may finish
  function withoutMusic(received) {
    const text = held + received;
    held = '';
    let shown = '';
    for (let i = 0; i < text.length; ++i) {
      if (music === null && text[i] === '\x1b' && text.length - i < 3 &&
          '\x1b[M'.startsWith(text.slice(i))) {
        held = text.slice(i);
        break;
      }
      if (music !== null) {
        if (text[i] === '\x0e' || music.length >= kMostMusic) music = null;
        else music += text[i];
      } else if (text.startsWith('\x1b[M', i)) {
        music = '';
        i += 2;
      } else {
        shown += text[i];
      }
    }
    return shown;
  }
  const decoder = new TextDecoder();
  socket.onmessage = (event) => terminal.write(withoutMusic(decoder.decode(event.data, { stream: true })));
  socket.onclose = () => {
    terminal.write('\x1b[0m\r\n\r\n\x1b[1;37mThe call has ended.\x1b[0m Reload the page to call again.');
    document.body.classList.add('ended');
  };
  terminal.onData((keys) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(keys));
  });
  terminal.onBinary((keys) => {
    if (socket.readyState === WebSocket.OPEN) {
      socket.send(Uint8Array.from(keys, (c) => c.charCodeAt(0) & 0xff));
    }
  });

  // A reload or a closed tab would hang the call up: the browser asks first.
  window.addEventListener('beforeunload', (event) => {
    if (socket.readyState !== WebSocket.OPEN) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // A tap (or click) anywhere on the terminal gives it the keys, which on a phone brings up
  // the on-screen keyboard: the focus has to come from the tap itself.
  holder.addEventListener('click', () => terminal.focus());
  holder.addEventListener('touchend', () => terminal.focus());

  // The way in by telnet and SSH names the host this page came from.
  for (const host of document.querySelectorAll('.host')) host.textContent = location.hostname;
  terminal.focus();
})();
