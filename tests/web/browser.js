// What the page's tests, the gallery's test and the web benchmark share: a
// static file server on 127.0.0.1 for a folder, Debian's Chromium started
// headless through puppeteer-core (no browser of its own is downloaded), and
// the frame a page shows.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves the files of each folder in turn (the first that has the name), on
// a free port; resolves to {url, close}.
function serveFolders(folders) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '');
    const file = name.includes('..') ? null
      : folders.map((folder) => path.join(folder, name || 'index.html')).find((candidate) => {
        try { return fs.statSync(candidate).isFile(); } catch { return false; }
      });
    if (!file) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// The Chromium to drive: $CHROMIUM, else chromium or chromium-browser on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = childProcess.spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM');
}

// Headless, offline, with a fresh profile; the sandbox is left on except as
// root, where Chromium refuses to start with it.
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantry-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page of the browser that fails loudly on script errors, at the given
// address, once the viewer has opened its map (or given up).
async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(url);
  await page.waitForFunction(() => window.vantryPage &&
    (window.vantryPage.running() || document.getElementById('status').textContent !== ''));
  return page;
}

// Holds the page's animation frames once the first frame is on the canvas.
async function holdFrames(page) {
  await page.waitForFunction(() => document.getElementById('readout').textContent !== '');
  await page.evaluate(() => window.vantryPage.pause());
}

// What the page shows now: the presented indices and the canvas's RGB.
async function pageFrame(page) {
  const shown = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let rgb = '';
    for (let i = 0; i < rgba.length; i += 4) rgb += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return { indices: window.vantryPage.indices(), rgb: btoa(rgb) };
  });
  return { indices: Buffer.from(shown.indices), rgb: Buffer.from(shown.rgb, 'base64') };
}

module.exports = { serveFolders, launchBrowser, openPage, holdFrames, pageFrame };
