// Drives the browser game in headless Chromium: serves the built page on loopback, opens
// it with an address, and reports what the page printed. Used by the browser test and by
// the screenshot and timing runs:
//   node web_page.mjs replay SITE RIDE          prints the ride's end (the game's JSON line)
//   node web_page.mjs shot SITE QUERY PNG MS     screenshot MS milliseconds after the first frame
//   node web_page.mjs timing SITE QUERY MS       first-frame time and frames per second over MS
//   node web_page.mjs stored SITE                the stored preferences' folder, stored, then read
//                                               again by a second visit of the same browser profile
//   node web_page.mjs kept SITE                  Level1 won, its tab closed at once, the win found
//                                               by a new tab
//   node web_page.mjs restarted SITE             a stored file found again after Chromium restarts
// Chromium is found on PATH (or $CHROMIUM); the sandbox is turned off only when run as root.
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// A static server for SITE on loopback: on PORT, or a free port when PORT is 0. The
// page's origin holds the port, and the browser keeps stored data per origin: a second
// server on another port is another site to the browser, with nothing stored.
function serve(site, port = 0) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.join(site, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// Headless Chromium on the profile folder userDir, its pages `size` CSS pixels large.
function launch(userDir, timeoutMs, size = { width: 1280, height: 720 }) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-gl=angle', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--window-size=1280,720'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), args, userDataDir: userDir,
    defaultViewport: size, protocolTimeout: timeoutMs });
}

// A new tab of `browser` at the page's address with `query`; what the page prints is
// collected in `lines`.
async function visit(browser, server, query) {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/?${query}`);
  return { page, lines };
}

async function open(site, query, timeoutMs, keptUserDir) {
  const server = await serve(path.resolve(site));
  const userDir = keptUserDir || fs.mkdtempSync('/tmp/stuntline-chromium-');
  const browser = await launch(userDir, timeoutMs);
  const { page, lines } = await visit(browser, server, query);
  const close = async () => {
    await browser.close();
    server.close();
    if (!keptUserDir) fs.rmSync(userDir, { recursive: true, force: true });
  };
  return { page, lines, close };
}

async function waitFor(pred, timeoutMs, what, lines = []) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const v = await pred();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('timed out waiting for ' + what + '; the page printed:\n' + lines.join('\n'));
}

const [mode, site, ...rest] = process.argv.slice(2);
const timeoutMs = Number(process.env.STUNTLINE_WEB_TIMEOUT_MS || 240000);
if (mode === 'replay') {
  const { page, lines, close } = await open(site, 'benchmark&replay=' + encodeURIComponent(rest[0]), timeoutMs);
  try {
    const line = await waitFor(() => lines.find((l) => l.startsWith('{"level"')) ||
      lines.find((l) => l.startsWith('page error') || l.startsWith('stuntline:')), timeoutMs, 'the ride\'s end', lines);
    console.log(line);
  } finally {
    await close();
  }
} else if (mode === 'shot' || mode === 'timing') {
  const [query, ...more] = rest;
  const { page, lines, close } = await open(site, query, timeoutMs);
  try {
    await waitFor(() => page.evaluate(() => window.stuntlineFirstFrameMs), 60000, 'the first frame');
    const firstFrame = await page.evaluate(() => window.stuntlineFirstFrameMs);
    if (mode === 'shot') {
      await new Promise((r) => setTimeout(r, Number(more[1] || 0)));
      await page.screenshot({ path: more[0] });
      console.log(JSON.stringify({ firstFrameMs: Math.round(firstFrame), screenshot: more[0] }));
    } else {
      const ms = Number(more[0] || 10000);
      const fps = await page.evaluate((ms) => new Promise((resolve) => {
        let n = 0;
        const t0 = performance.now();
        const tick = () => { n++; if (performance.now() - t0 < ms) requestAnimationFrame(tick); else resolve(n * 1000 / (performance.now() - t0)); };
        requestAnimationFrame(tick);
      }), ms);
      console.log(JSON.stringify({ firstFrameMs: Math.round(firstFrame), framesPerSecond: Number(fps.toFixed(1)) }));
    }
    if (process.env.STUNTLINE_WEB_VERBOSE) console.error(lines.join('\n'));
    const problems = lines.filter((l) => l.startsWith('page error'));
    if (problems.length) console.error(problems.join('\n'));
  } finally {
    await close();
  }
} else if (mode === 'stored') {
  // Two visits of one browser profile (the page loaded, then loaded again).
  const data = '/home/web_user/.local/share/stuntline';
  const visits = [];
  const { page, lines, close } = await open(site, '', timeoutMs);
  try {
    for (let visit = 0; visit < 2; visit++) {
      if (visit > 0) await page.reload();
      await waitFor(() => page.evaluate(() => window.stuntlineFirstFrameMs), 60000, 'the first frame');
      visits.push(await page.evaluate((d) => FS.readdir(d).filter((n) => n[0] !== '.'), data));
      // A file of the first visit's own: found by the second only if the folder was kept.
      if (visit === 0) {
        await page.evaluate((d) => { FS.writeFile(d + '/first-visit', 'kept'); window.stuntlineStoredAt = 0; }, data);
        await waitFor(() => page.evaluate(() => window.stuntlineStoredAt), 10000, 'a stored sync');
      }
    }
    if (process.env.STUNTLINE_WEB_VERBOSE) console.error(lines.filter((l) => /stor|prefer/.test(l)).join('\n'));
  } finally {
    await close();
  }
  console.log(JSON.stringify({ firstVisitFound: visits[0], secondVisitFound: visits[1] }));
} else if (mode === 'kept') {
  // A win, its tab closed at once, the page opened again in a new tab of the same browser:
  // the win is in the stored preferences. The first tab plays Level1 to its finish with a
  // drive script; it is closed as soon as the game says the win is kept for good (or,
  // with STUNTLINE_WEB_CLOSE_AT=banked, as soon as it says the win is banked). The second
  // runs a drive script that expects the win's records, and finds its best runs' files.
  const kept = 'level end: the banked win is kept in the browser\'s storage';
  const closeAt = process.env.STUNTLINE_WEB_CLOSE_AT === 'banked' ? 'level end: banked score' : kept;
  const server = await serve(path.resolve(site));
  const userDir = fs.mkdtempSync('/tmp/stuntline-chromium-');
  // A small page: the drive script waits for the level in real seconds, and Chromium's
  // software renderer draws a small canvas soonest on a busy machine.
  const browser = await launch(userDir, timeoutMs, { width: 480, height: 270 });
  const out = {};
  try {
    const first = await visit(browser, server, 'drive=drive/level1_finish.drive');
    const banked = await waitFor(() => first.lines.find((l) => l.startsWith('level end: banked score')) ||
      first.lines.find((l) => l.startsWith('page error')), timeoutMs, 'the banked win', first.lines);
    out.banked = banked;
    await waitFor(() => first.lines.find((l) => l.startsWith(closeAt)), timeoutMs, closeAt, first.lines);
    await first.page.close({ runBeforeUnload: false });
    out.closedAt = closeAt;
    const second = await visit(browser, server, 'drive=web-drive/level1_win_kept.drive&headless');
    const end = await waitFor(() => second.lines.find((l) => l.startsWith('stuntline: the drive script ended')),
      timeoutMs, 'the second visit\'s script', second.lines);
    out.secondVisit = end;
    out.failures = second.lines.filter((l) => /expect|fail/i.test(l));
    // The win's best runs, kept beside the stored preferences.
    out.rides = await second.page.evaluate(() => {
      const rides = '/home/web_user/.local/share/stuntline/rides';
      return FS.analyzePath(rides).exists ? FS.readdir(rides).filter((n) => n[0] !== '.') : [];
    });
    out.ok = end.endsWith('status 0') && out.rides.length > 0;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDir, { recursive: true, force: true });
  }
  console.log(JSON.stringify(out));
  process.exit(out.ok ? 0 : 1);
} else if (mode === 'restarted') {
  // A file stored by one browser run, looked for by a second run of Chromium on the same
  // profile folder: served on the same port both times (the same site), or with
  // STUNTLINE_WEB_NEW_PORT=1 on a new one each time.
  const data = '/home/web_user/.local/share/stuntline';
  const userDir = fs.mkdtempSync('/tmp/stuntline-chromium-');
  let port = 0;
  const found = [];
  try {
    for (let run = 0; run < 2; run++) {
      const server = await serve(path.resolve(site), process.env.STUNTLINE_WEB_NEW_PORT ? 0 : port);
      port = server.address().port;
      const browser = await launch(userDir, timeoutMs);
      try {
        const { page } = await visit(browser, server, '');
        await waitFor(() => page.evaluate(() => window.stuntlineFirstFrameMs), 60000, 'the first frame');
        found.push({ port, files: await page.evaluate((d) => FS.readdir(d).filter((n) => n[0] !== '.'), data) });
        if (run === 0) {
          const ticket = await page.evaluate((d) => {
            FS.writeFile(d + '/first-run', 'kept');
            return window.stuntlineStorage.request();
          }, data);
          await waitFor(() => page.evaluate((t) => window.stuntlineStorage.saved >= t, ticket), 10000, 'the save');
        }
      } finally {
        await browser.close();
        server.close();
      }
    }
  } finally {
    fs.rmSync(userDir, { recursive: true, force: true });
  }
  const kept = found[1].files.includes('first-run');
  console.log(JSON.stringify({ firstRun: found[0], secondRun: found[1], kept }));
  process.exit(kept ? 0 : 1);
} else {
  console.error('usage: node web_page.mjs replay|shot|timing|stored|kept|restarted SITE ...');
  process.exit(2);
}
