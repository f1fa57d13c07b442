// The web terminal: an 80x25 xterm.js terminal in the PC's 16 colours (bold is the bright
// foreground, blinking text blinks, backgrounds stay dark), joined to the server by one
// WebSocket that carries the call in binary messages: what the server sends is UTF-8 for the
// screen, and every key the terminal makes goes back as it is typed. The server turns those
// keys into a PC terminal's. The font grows with the window; the cells stay 80x25.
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

  // The largest font at which 80x25 cells fit the window above the line below it.
  function fit() {
    const reach = document.getElementById('reach');
    const width = window.innerWidth - 16;
    const height = window.innerHeight - reach.offsetHeight - 24;
    const size = Math.max(8, Math.floor(Math.min(width / (kColumns * 0.6), height / (kRows * 1.17))));
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
  }
  window.addEventListener('resize', fit);
  fit();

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

  // The way in by telnet and SSH names the host this page came from.
  for (const host of document.querySelectorAll('.host')) host.textContent = location.hostname;
  terminal.focus();
})();
