// vantry-gallery's site in a headless Chromium: a gallery of the demo map,
// the shared maps, a refused map and a map whose entity text holds markup.
// Every map has its card, opened from disk; the refused map's card shows its
// report; the markup shows as text; each thumbnail is vantry-render's frame
// of its view; each Fly link opens the bundled page at that same frame. A
// gallery at --scale 2 and one at an odd --size: the same at that size.
//
// Environment (ctest sets it): VANTRY_WEB_BUILD (with page/),
// VANTRY_HOST_BUILD (the native build: vantry-gallery and the programs it
// runs, demo/), VANTRY_SOURCE_DIR; puppeteer-core on NODE_PATH.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { after, before, test } = require('node:test');
const { holdFrames, launchBrowser, openPage, pageFrame, serveFolders } = require('./browser.js');

const webBuild = process.env.VANTRY_WEB_BUILD;
const hostBuild = process.env.VANTRY_HOST_BUILD;
const sourceDir = process.env.VANTRY_SOURCE_DIR;
const gallery = path.join(hostBuild || '', 'tools/gallery/vantry-gallery');
const render = path.join(hostBuild || '', 'tools/render/vantry-render');
const demoDir = path.join(hostBuild || '', 'demo');
const sharedMaps = path.join(sourceDir || '', '../shared/maps');

// The markup in the entity text, and what a reader must see of it: the
// control byte and the byte that is not UTF-8 shown as U+FFFD.
const markupMessage = Buffer.from("<img src=x onerror='window.pwned=1'><b id='injected'>bold</b> &amp; \x01 caf\xc3\xa9 \xff end", 'latin1');
const markupShown = "<img src=x onerror='window.pwned=1'><b id='injected'>bold</b> &amp; \ufffd caf\u00e9 \ufffd end";

let work;
let site;
let manifest;
let server;
let browser;

function run(program, args) {
  const result = childProcess.spawnSync(program, args, { encoding: 'utf8' });
  return { status: result.status, output: (result.stdout || '') + (result.stderr || '') };
}

// The map with its entity lump replaced: the new text goes at the end of
// the file and the header points at it.
function withEntities(map, text) {
  const pad = Buffer.alloc((4 - map.length % 4) % 4);
  const entities = Buffer.concat([text, Buffer.from([0])]);
  const out = Buffer.concat([map, pad, entities]);
  out.writeInt32LE(map.length + pad.length, 4);
  out.writeInt32LE(entities.length, 8);
  return out;
}

// An 8-bit indexed PNG's indices and palette.
function decodePng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0, palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepEqual([body[8], body[9], body[12]], [8, 3, 0], `${file}: not 8-bit indexed, not interlaced`);
    } else if (type === 'PLTE') {
      palette = Buffer.from(body);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(data));
  const indices = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const raw = rows[y * (width + 1) + 1 + x];
      const a = x > 0 ? indices[y * width + x - 1] : 0;
      const b = y > 0 ? indices[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      indices[y * width + x] = (raw + predicted) & 255;
    }
  }
  return { width, height, indices, palette };
}

// vantry-render's frame k of a view of a gallery's map, its palette
// indices, with the frame options given.
function renderedFrame(mapFile, colours, view, k = 0, options = []) {
  const out = fs.mkdtempSync(path.join(work, 'frames-'));
  const native = run(render, ['--format', 'raw', '--out', out, ...options, '--palette', path.join(colours, 'palette.lmp'),
                              '--colormap', path.join(colours, 'colormap.lmp'), '--position', view.position,
                              '--angles', view.angles, '--frames', String(k + 1), mapFile]);
  assert.equal(native.status, 0, native.output);
  return fs.readFileSync(path.join(out, `frame-${String(k).padStart(4, '0')}.raw`));
}

// The frame a Fly link's page must show once held: the view's picture, or,
// when the page drew a few frames before it was held, vantry-render's frame
// of the number it reached (the sky, water and texture sequences move).
async function heldPageFrame(page, png, frameAt) {
  const k = await page.evaluate(() => window.vantryPage.frameNumber());
  return { k, expected: k === 0 ? png : { ...png, indices: frameAt(k) } };
}

function rgbOf(png) {
  const rgb = Buffer.alloc(png.indices.length * 3);
  png.indices.forEach((index, i) => png.palette.copy(rgb, i * 3, index * 3, index * 3 + 3));
  return rgb;
}

before(async () => {
  for (const [name, value] of [['VANTRY_WEB_BUILD', webBuild], ['VANTRY_HOST_BUILD', hostBuild],
                               ['VANTRY_SOURCE_DIR', sourceDir]]) {
    assert.ok(value, `${name} is not set`);
  }
  assert.ok(fs.existsSync(gallery), `${gallery} is missing: the host build must have built the tools`);
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantry-gallery-test-'));
  const maps = path.join(work, 'maps');
  fs.mkdirSync(maps);
  const demo = fs.readFileSync(path.join(demoDir, 'demo.bsp'));
  fs.writeFileSync(path.join(maps, 'demo.bsp'), demo);
  fs.writeFileSync(path.join(maps, 'broken.bsp'), demo.subarray(0, 5000));
  const entities = Buffer.concat([
    Buffer.from('{\n"classname" "worldspawn"\n"message" "'), markupMessage,
    Buffer.from('"\n}\n{\n"classname" "info_player_start"\n"origin" "500 240 100"\n"angle" "90"\n}\n'
                + '{\n"classname" "<script>window.pwned=2</script>"\n}\n')]);
  fs.writeFileSync(path.join(maps, 'odd name <&>.bsp'), withEntities(demo, entities));
  if (fs.existsSync(sharedMaps)) {
    // With the shared maps' own colour files beside them.
    fs.mkdirSync(path.join(maps, 'shared'));
    for (const name of fs.readdirSync(sharedMaps).filter((n) => /\.(bsp|lmp)$/.test(n))) {
      fs.copyFileSync(path.join(sharedMaps, name), path.join(maps, 'shared', name));
    }
  } else {
    console.log(`# ${sharedMaps} is not there: the gallery has no shared maps`);
  }
  site = path.join(work, 'site');
  const made = run(gallery, ['--page', path.join(webBuild, 'page'), '--palette', path.join(demoDir, 'palette.lmp'),
                             '--colormap', path.join(demoDir, 'colormap.lmp'), maps, site]);
  assert.equal(made.status, 0, made.output);
  manifest = JSON.parse(fs.readFileSync(path.join(site, 'gallery.json'), 'latin1'));
  server = await serveFolders([site]);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

async function openFromDisk(file) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  await page.goto(`file://${file}`);
  await page.waitForFunction(() => !document.getElementById('filter') || !document.getElementById('filter').disabled);
  return page;
}

test('every map has its card, opened from disk; the refused map shows its report; markup stays text', async () => {
  const names = manifest.maps.map((m) => m.name);
  assert.ok(names.includes('demo.bsp') && names.includes('broken.bsp') && names.includes('odd name <&>.bsp'), names.join());
  const page = await openFromDisk(path.join(site, 'index.html'));
  const cards = await page.evaluate(() => Array.from(document.querySelectorAll('#cards > article')).map((card) => ({
    id: card.id,
    title: card.querySelector('h2').textContent,
    report: card.querySelector('.report') ? card.querySelector('.report').textContent : null,
    thumbnail: card.querySelector('img') ? card.querySelector('img').getAttribute('src') : null,
  })));
  assert.deepEqual(cards.map((c) => c.id), manifest.maps.map((m) => m.id));
  for (const [i, m] of manifest.maps.entries()) {
    if (m.valid) {
      assert.equal(cards[i].thumbnail, m.views[0].image, m.name);
      assert.equal(cards[i].report, null, m.name);
    } else {
      assert.equal(cards[i].thumbnail, null, m.name);
      assert.equal(cards[i].report, m.report, m.name);
      assert.match(m.report, /^LoadBSPFile: lump \d+ \(\w+\) at \d+, \d+ bytes, runs past the end of the file/);
    }
  }
  const markup = cards[manifest.maps.findIndex((m) => m.name === 'odd name <&>.bsp')];
  assert.equal(markup.title, markupShown);
  const injected = await page.evaluate(() => ({
    element: document.getElementById('injected') !== null,
    made: document.querySelectorAll('#cards b, #cards script, img[src="x"]').length,
    ran: window.pwned !== undefined,
    classes: Array.from(document.querySelectorAll('dd')).some((dd) => dd.textContent.includes('<script>window.pwned=2</script>')),
  }));
  assert.deepEqual(injected, { element: false, made: 0, ran: false, classes: true });

  // The filter box: the words typed against file names and titles.
  await page.type('#filter', 'ODD name');
  const shown = await page.evaluate(() => Array.from(document.querySelectorAll('#cards > article'))
    .filter((card) => !card.hidden).map((card) => card.id));
  assert.deepEqual(shown, [markup.id]);
  assert.deepEqual(page.errors, []);
  await page.close();

  // Each map's page: its pictures load from disk, its markup is text.
  for (const m of manifest.maps) {
    const mapPage = await openFromDisk(path.join(site, m.page));
    const facts = await mapPage.evaluate(() => ({
      title: document.querySelector('h1').textContent,
      images: Array.from(document.images).map((image) => [image.getAttribute('src'), image.naturalWidth]),
      injected: document.getElementById('injected') !== null || window.pwned !== undefined,
    }));
    assert.equal(facts.injected, false, m.name);
    if (m.name === 'odd name <&>.bsp') assert.equal(facts.title, markupShown);
    for (const [src, width] of facts.images) assert.ok(width > 0, `${m.name}: ${src} did not load`);
    const drawn = m.views.filter((v) => v.image).length + (m.tour ? 1 : 0) + (m.plan ? 1 : 0);
    assert.equal(facts.images.length, drawn, m.name);
    assert.deepEqual(mapPage.errors, [], m.name);
    await mapPage.close();
  }
});

test('each thumbnail is vantry-render\'s frame, and each Fly link opens the page at that frame', async () => {
  let links = 0;
  for (const m of manifest.maps.filter((entry) => entry.valid)) {
    const colours = path.join(site, 'fly', m.colours);
    const frameAt = (view) => (k) => renderedFrame(path.join(site, m.map), colours, view, k);
    for (const view of m.views) {
      const png = decodePng(path.join(site, view.image));
      assert.deepEqual([png.width, png.height], [320, 200]);
      if (view === m.views[0]) assert.ok(png.indices.equals(frameAt(view)(0)), `${m.name}: thumbnail`);
      const page = await openPage(browser, server.url + view.fly);
      await holdFrames(page);
      const shown = await pageFrame(page);
      const { k, expected } = await heldPageFrame(page, png, frameAt(view));
      assert.ok(shown.indices.equals(expected.indices), `${m.name} ${view.label} ${view.position}: the page's frame ${k}`);
      assert.ok(shown.rgb.equals(rgbOf(expected)), `${m.name} ${view.label}: the page's colours`);
      const status = await page.evaluate(() => document.getElementById('status').textContent);
      assert.equal(status, '', `${m.name} ${view.label}`);
      assert.deepEqual(page.errors, []);
      await page.close();
      ++links;
    }
  }
  assert.ok(links >= 8, `only ${links} Fly links`);
});

test('at another size, each view is vantry-render\'s frame at that size, and each Fly link opens the page at it',
  async () => {
    const cases = [{ options: ['--scale', '2'], frame: { width: 640, height: 400, scale: 2 }, size: '2' },
                   { options: ['--size', '333x207'], frame: { width: 333, height: 207, scale: null }, size: '333x207' }];
    for (const c of cases) {
      const sized = path.join(work, `site-${c.size}`);
      const made = run(gallery, [...c.options, '--page', path.join(webBuild, 'page'), '--palette',
                                 path.join(demoDir, 'palette.lmp'), '--colormap', path.join(demoDir, 'colormap.lmp'),
                                 path.join(demoDir, 'demo.bsp'), sized]);
      assert.equal(made.status, 0, made.output);
      const sizedManifest = JSON.parse(fs.readFileSync(path.join(sized, 'gallery.json'), 'latin1'));
      assert.deepEqual(sizedManifest.frame, c.frame);
      const [m] = sizedManifest.maps;
      assert.deepEqual(m.frame, c.frame);
      assert.equal(m.views.length, 4);
      // Closed even when an assertion fails: an open page would keep the
      // server waiting on its connection.
      const sizedServer = await serveFolders([sized]);
      let page = null;
      try {
        const colours = path.join(sized, 'fly', m.colours);
        for (const view of m.views) {
          const png = decodePng(path.join(sized, view.image));
          assert.deepEqual([png.width, png.height], [c.frame.width, c.frame.height]);
          const frameAt = (k) => renderedFrame(path.join(sized, m.map), colours, view, k, c.options);
          assert.ok(png.indices.equals(frameAt(0)), `${c.size} ${view.label}`);
          assert.ok(view.fly.includes(`&size=${c.size}#`), view.fly);
          page = await openPage(browser, sizedServer.url + view.fly);
          await holdFrames(page);
          assert.deepEqual(await page.evaluate(() => [window.vantryPage.frameSize(),
                                                      document.getElementById('size').value]),
                           [{ width: c.frame.width, height: c.frame.height }, c.size]);
          const shown = await pageFrame(page);
          const { k, expected } = await heldPageFrame(page, png, frameAt);
          assert.ok(shown.indices.equals(expected.indices), `${c.size} ${view.label}: the page's frame ${k}`);
          assert.ok(shown.rgb.equals(rgbOf(expected)), `${c.size} ${view.label}: the page's colours`);
          assert.equal(await page.evaluate(() => document.getElementById('status').textContent), '');
          assert.deepEqual(page.errors, []);
          await page.close();
          page = null;
        }
      } finally {
        if (page) await page.close();
        await sizedServer.close();
      }
    }
  });
