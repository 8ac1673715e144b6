// Drives the browser game in headless Chromium: serves the built page on loopback, opens
// it with an address, and reports what the page printed. Used by the browser test and by
// the screenshot and timing runs:
//   node web_page.mjs replay SITE RIDE          prints the ride's end (the game's JSON line)
//   node web_page.mjs shot SITE QUERY PNG MS     screenshot MS milliseconds after the first frame
//   node web_page.mjs timing SITE QUERY MS       first-frame time and frames per second over MS
//   node web_page.mjs stored SITE                the stored preferences' folder, stored, then read
//                                               again by a second visit of the same browser profile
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

// A static server for SITE on a free loopback port.
function serve(site) {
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
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function open(site, query, timeoutMs, keptUserDir) {
  const server = await serve(path.resolve(site));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-gl=angle', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--window-size=1280,720'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const userDir = keptUserDir || fs.mkdtempSync('/tmp/stuntline-chromium-');
  const browser = await puppeteer.launch({ executablePath: findChromium(), args, userDataDir: userDir,
    defaultViewport: { width: 1280, height: 720 }, protocolTimeout: timeoutMs });
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  const { port } = server.address();
  await page.goto(`http://127.0.0.1:${port}/?${query}`);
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
} else {
  console.error('usage: node web_page.mjs replay|shot|timing|stored SITE ...');
  process.exit(2);
}
