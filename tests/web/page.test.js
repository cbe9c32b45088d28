// The page in a headless Chromium, compared with the native tools of the
// host build: the demo map's first frame, real key presses, held keys and
// mouse drags, Save picture, maps given to the file input or dropped on the
// page (and a damaged one, and one whose default start is solid), views
// carried by the address, the moving sky and water of the feature test map
// at frame k and its Classic frames, and the key help in view.
//
// Environment (ctest sets it): VANTRY_WEB_BUILD (the web build folder, with
// page/), VANTRY_HOST_BUILD (the native build: vantry-render, vantry-mkmap,
// demo/), VANTRY_SOURCE_DIR; puppeteer-core on NODE_PATH.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { holdFrames, launchBrowser, openPage, pageFrame, serveFolders } = require('./browser.js');

const webBuild = process.env.VANTRY_WEB_BUILD;
const hostBuild = process.env.VANTRY_HOST_BUILD;
const sourceDir = process.env.VANTRY_SOURCE_DIR;
const pageDir = path.join(webBuild || '', 'page');
const render = path.join(hostBuild || '', 'tools/render/vantry-render');
const mkmap = path.join(hostBuild || '', 'tools/mkmap/vantry-mkmap');
const demoDir = path.join(hostBuild || '', 'demo');

let work;     // this run's files: the second map, colour files, native frames
let server;
let faultServer;  // the page with the test build's module, whose faces can be made to fault
let browser;

// The frame vantry-render writes as a PNG for a view "position=...&angles=...".
function nativePng(map, view) {
  const [, position, angles] = view.match(/^position=([^&]+)&angles=(.+)$/);
  const out = fs.mkdtempSync(path.join(work, 'png-'));
  const result = run(render, ['--position', position, '--angles', angles, '--out', out, map], { cwd: demoDir });
  assert.equal(result.status, 0, result.output);
  return fs.readFileSync(path.join(out, 'frame-0000.png'));
}

function run(program, args, options = {}) {
  const result = childProcess.spawnSync(program, args, { encoding: 'utf8', ...options });
  return { status: result.status, output: (result.stdout || '') + (result.stderr || '') };
}

// The last frame of a native flight: its palette indices and its RGB.
// size: vantry-render's frame options ([] for the classic frame).
// classic: drawn with --classic.
function nativeFrame({ map, palette, colourMap, position = '500,240,100', angles = '0,0,0', keys = [],
                       frames = 1, start = false, size = [], classic = false }) {
  const args = ['--frames', String(frames), '--palette', palette, '--colormap', colourMap, '--threads', '4',
                ...size, ...(classic ? ['--classic'] : []),
                ...(start ? ['--start'] : ['--position', position, '--angles', angles])];
  if (keys.length) args.push('--keys', keys.map((group) => group.replace(/\\/g, '\\\\').replace(/,/g, '\\,')).join(','));
  const last = {};
  for (const format of ['raw', 'ppm']) {
    const out = fs.mkdtempSync(path.join(work, 'frames-'));
    const result = run(render, [...args, '--format', format, '--out', out, map]);
    assert.equal(result.status, 0, result.output);
    last[format] = fs.readFileSync(path.join(out, `frame-${String(frames - 1).padStart(4, '0')}.${format}`));
  }
  return { indices: last.raw, rgb: last.ppm.subarray(last.ppm.length - last.raw.length * 3) };
}

function differing(a, b) {
  let count = 0;
  for (let i = 0; i < Math.max(a.length, b.length); ++i) count += a[i] !== b[i] ? 1 : 0;
  return count;
}

function assertSameFrame(actual, expected, what) {
  assert.equal(differing(actual.indices, expected.indices), 0, `${what}: palette indices differ`);
  assert.equal(differing(actual.rgb, expected.rgb), 0, `${what}: canvas colours differ`);
}

async function status(page) {
  return page.evaluate(() => ({ text: document.getElementById('status').textContent,
                                kind: document.getElementById('status').className }));
}

async function uploadAndStep(page, files, mapName) {
  await page.evaluate(() => window.vantryPage.pause());
  const input = await page.$('#open');
  await input.uploadFile(...files);
  await page.waitForFunction((name) => (window.vantryPage.mapName() === name && window.vantryPage.running()) ||
    document.getElementById('status').className === 'error', {}, mapName);
  await page.evaluate(() => window.vantryPage.step(1));
}

before(async () => {
  for (const [name, value] of [['VANTRY_WEB_BUILD', webBuild], ['VANTRY_HOST_BUILD', hostBuild],
                               ['VANTRY_SOURCE_DIR', sourceDir]]) {
    assert.ok(value, `${name} is not set`);
  }
  for (const program of [render, mkmap]) {
    assert.ok(fs.existsSync(program), `${program} is missing: the host build must have built the tools`);
  }
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantry-page-test-'));
  // A second map with its own start, and colour files of its own: the
  // demo's palette turned to its negative.
  const made = run(mkmap, [path.join(sourceDir, 'tests/web/two-rooms.layout'), path.join(work, 'two.bsp')]);
  assert.equal(made.status, 0, made.output);
  fs.mkdirSync(path.join(work, 'colours'));
  const palette = Buffer.from(fs.readFileSync(path.join(demoDir, 'palette.lmp')).map((v) => 255 - v));
  fs.writeFileSync(path.join(work, 'colours/palette.lmp'), palette);
  fs.copyFileSync(path.join(demoDir, 'colormap.lmp'), path.join(work, 'colours/colormap.lmp'));
  // A damaged map: the demo map cut short.
  const demo = fs.readFileSync(path.join(demoDir, 'demo.bsp'));
  fs.writeFileSync(path.join(work, 'broken.bsp'), demo.subarray(0, 5000));
  // The demo map with a vertex that is not finite: refused, with its values in the report.
  const infinite = Buffer.from(demo);
  const vertices = infinite.readInt32LE(4 + 8 * 3);
  infinite.writeFloatLE(-Infinity, vertices + 12);
  infinite.writeFloatLE(NaN, vertices + 16);
  fs.writeFileSync(path.join(work, 'infinite.bsp'), infinite);
  // The demo map stamped with another version, and a palette cut short.
  const older = Buffer.from(demo);
  older.writeInt32LE(28, 0);
  fs.writeFileSync(path.join(work, 'v28.bsp'), older);
  fs.mkdirSync(path.join(work, 'short'));
  fs.writeFileSync(path.join(work, 'short/palette.lmp'), Buffer.alloc(100, 7));
  // A small room far from the default start (500, 240, 100).
  fs.writeFileSync(path.join(work, 'small.layout'), 'start 64 64 40\nbox 0 0 0 128 128 96\nlight 64 64 80 300\n');
  const small = run(mkmap, [path.join(work, 'small.layout'), path.join(work, 'small.bsp')]);
  assert.equal(small.status, 0, small.output);
  // The test map with a sky, pools, animated panels and a door.
  fs.copyFileSync(path.join(hostBuild, 'tests/maps/features.bsp'), path.join(work, 'features.bsp'));
  const heavyDir = path.join(hostBuild, 'bench/maps');
  server = await serveFolders([pageDir, work, ...(fs.existsSync(path.join(heavyDir, 'grid.bsp')) ? [heavyDir] : [])]);
  faultServer = await serveFolders([path.join(webBuild, 'page-faults'), pageDir, work]);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  if (faultServer) await faultServer.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

const demoColours = () => ({ palette: path.join(demoDir, 'palette.lmp'), colourMap: path.join(demoDir, 'colormap.lmp') });

test('the page opens the demo map with the native first frame', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(demoDir, 'demo.bsp'), ...demoColours() }),
                  'first frame');
  const layout = await page.evaluate(() => ({
    canvases: document.querySelectorAll('canvas').length,
    fileInput: document.querySelector('canvas ~ input, #open') !== null,
    mapName: document.getElementById('map-name').textContent,
    readout: document.getElementById('readout').textContent,
  }));
  assert.deepEqual(layout, { canvases: 1, fileInput: true, mapName: 'demo.bsp',
                             readout: 'demo.bsp  position 500.0,240.0,100.0  angles 0,0,0' });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('key presses move the camera exactly as the same keys in vantry-render', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  const historyLength = await page.evaluate(() => history.length);
  // Each entry is pressed before one frame: group k waits at frame k's
  // keyboard read. Shift+W, arrows and Control shortcuts reach no key code.
  const presses = [['w', 'w', 'd'], [], ['ArrowUp'], ['Shift+W', 'v'], [], ['3', 'Control+c'],
                   [], ['q', 'q'], [], [], ['a', ' '], ['x', 'c'], [], ['e'], []];
  const groups = presses.map((keys) => keys.map((key) => ({ 'Shift+W': 'W', ArrowUp: '', 'Control+c': '' }[key] ?? key)).join(''));
  for (const keys of presses) {
    for (const key of keys) {
      const [modifier, name] = key.includes('+') ? key.split('+') : [null, key];
      if (modifier) await page.keyboard.down(modifier);
      await page.keyboard.press(name);
      if (modifier) await page.keyboard.up(modifier);
    }
    await page.evaluate(() => window.vantryPage.step(1));
  }
  await page.evaluate(() => window.vantryPage.step(1));
  const expected = nativeFrame({ map: path.join(demoDir, 'demo.bsp'), ...demoColours(), keys: groups,
                                 frames: presses.length + 1 });
  assertSameFrame(await pageFrame(page), expected, `frame ${presses.length}`);
  // The address follows the camera, replaced rather than pushed.
  await page.waitForFunction(() => location.hash === '#' + window.vantryPage.view(), { timeout: 20000 });
  assert.equal(await page.evaluate(() => history.length), historyLength);
  assert.match(await page.evaluate(() => location.search), /^\?map=demo\.bsp$/);

  // Escape stops the viewer; other keys then do nothing.
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.vantryPage.step(1)), false);
  assert.equal(await page.evaluate(() => window.vantryPage.running()), false);
  assert.match((await status(page)).text, /stopped/);
  // Start flies again, from the map's player start.
  await page.click('#start');
  assert.equal(await page.evaluate(() => window.vantryPage.running()), true);
  assert.equal(await page.evaluate(() => window.vantryPage.view()), 'position=500,240,100&angles=0,0,0');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a map given to the file input opens with its own colour files, and Start goes to its start',
     async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  const colours = { palette: path.join(work, 'colours/palette.lmp'), colourMap: path.join(work, 'colours/colormap.lmp') };
  await uploadAndStep(page, [path.join(work, 'two.bsp'), colours.palette, colours.colourMap], 'two.bsp');
  assert.deepEqual(await status(page), { text: '', kind: '' });
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(work, 'two.bsp'), ...colours }), 'two.bsp');

  await page.click('#start');
  await page.evaluate(() => window.vantryPage.step(1));
  assert.equal(await page.evaluate(() => window.vantryPage.view()), 'position=200,300,80&angles=0,0,0');
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(work, 'two.bsp'), ...colours, start: true }),
                  'at the start, as vantry-render --start');
  await page.waitForFunction(() => document.getElementById('readout').textContent ===
    'two.bsp  position 200.0,300.0,80.0  angles 0,0,0', { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a damaged map shows its one-line report, and a second map then opens', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  for (const name of ['broken.bsp', 'infinite.bsp']) {
    const native = run(render, ['--out', path.join(work, 'broken-frames'), name], { cwd: work });
    assert.equal(native.status, 1, native.output);
    const report = native.output.split('\n').filter((line) => line !== '' && !line.includes('*** ERROR ***'));
    assert.equal(report.length, 1, native.output);
    await uploadAndStep(page, [path.join(work, name)], name);
    // The second report replaces the first once the file is read.
    await page.waitForFunction((text) => document.getElementById('status').textContent === text, {}, report[0])
      .catch(() => {});
    assert.deepEqual(await status(page), { text: report[0], kind: 'error' }, name);
    assert.equal(await page.evaluate(() => window.vantryPage.running()), false);
    assert.equal(await page.evaluate(() => document.getElementById('map-name').textContent), '');
  }
  assert.match((await status(page)).text, /^LoadBSPFile: vertex 1 is not finite \(-inf, nan, /);

  // The second map is dropped on the page.
  await page.evaluate(async () => {
    const bytes = await (await fetch('two.bsp')).arrayBuffer();
    const files = new DataTransfer();
    files.items.add(new File([bytes], 'two.bsp'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => window.vantryPage.mapName() === 'two.bsp' && window.vantryPage.running());
  await page.evaluate(() => window.vantryPage.step(1));
  assert.deepEqual(await status(page), { text: '', kind: '' });
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(work, 'two.bsp'), ...demoColours() }),
                  'the map dropped after the damaged one');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('what is given to the file input or dropped is checked before anything opens', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  fs.writeFileSync(path.join(work, 'notes.txt'), 'notes');
  const cases = [
    [[path.join(work, 'notes.txt')], 'Open a .bsp map file (with its palette.lmp and colormap.lmp if it has its own).',
     'error', 'demo.bsp'],
    [[path.join(work, 'two.bsp'), path.join(work, 'v28.bsp')], 'Open one .bsp map at a time.', 'error', 'demo.bsp'],
    [[path.join(work, 'two.bsp'), path.join(work, 'notes.txt')], 'Not used: notes.txt', 'warning', 'two.bsp'],
  ];
  for (const [files, text, kind, mapName] of cases) {
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    for (const how of ['input', 'drop']) {
      if (how === 'input') {
        await (await page.$('#open')).uploadFile(...files);
      } else {
        const dropped = files.map((file) => ({ name: path.basename(file), bytes: [...fs.readFileSync(file)] }));
        await page.evaluate((list) => {
          const transfer = new DataTransfer();
          for (const f of list) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
          document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, dropped);
      }
      await page.waitForFunction((t) => document.getElementById('status').textContent === t, {}, text).catch(() => {});
      assert.deepEqual(await status(page), { text, kind }, `${how}: ${files.map((f) => path.basename(f))}`);
      assert.equal(await page.evaluate(() => window.vantryPage.mapName()), mapName, how);
    }
  }
  // Start with no map on screen.
  await uploadAndStep(page, [path.join(work, 'broken.bsp')], 'broken.bsp');
  await page.click('#start');
  assert.deepEqual(await status(page), { text: 'Open a map first.', kind: 'error' });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a map of another version shows the whole warning, which stays out of the next report; '
     + 'a palette of the wrong size is warned of', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  await uploadAndStep(page, [path.join(work, 'v28.bsp')], 'v28.bsp');
  assert.deepEqual(await status(page), { text: '******* WARNING ******** v28.bsp is version 28, not 29',
                                         kind: 'warning' });
  await uploadAndStep(page, [path.join(work, 'broken.bsp')], 'broken.bsp');
  const report = (await status(page)).text;
  assert.match(report, /^LoadBSPFile: lump \d+ \(\w+\) at \d+, \d+ bytes, runs past the end of the file \(5000 bytes\)$/);
  await uploadAndStep(page, [path.join(work, 'two.bsp'), path.join(work, 'short/palette.lmp')], 'two.bsp');
  assert.deepEqual(await status(page), {
    text: 'palette.lmp is 100 bytes, not 768: the missing bytes are taken as 0', kind: 'warning' });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an address names the map and the view it opens at; a bad value is reported', async () => {
  const page = await openPage(browser, `${server.url}index.html?map=two.bsp#position=700.5,250,90&angles=1000,0,60000`);
  await holdFrames(page);
  assert.deepEqual(await status(page), { text: '', kind: '' });
  assertSameFrame(await pageFrame(page),
                  nativeFrame({ map: path.join(work, 'two.bsp'), ...demoColours(), position: '700.5,250,90',
                                angles: '1000,0,60000' }), 'the address\'s view');
  await page.close();

  const bad = [
    ['?map=demo.bsp#position=1,2', 'position wants X,Y,Z: three numbers of at most 1e9 in size, not \'1,2\''],
    ['?map=demo.bsp#angles=0,0,70000', 'angles wants P,R,Y as whole numbers 0..65535, not \'0,0,70000\''],
    ['?map=demo.bsp#zoom=2', 'unknown part \'zoom=2\' (position=X,Y,Z&angles=P,R,Y)'],
    ['?map=..%2Fdemo.bsp', 'map wants the name of a .bsp file beside the page, not \'../demo.bsp\''],
    ['?map=missing.bsp', 'missing.bsp: not found beside the page (404 Not Found)'],
    // Control characters are shown escaped, long values by their start only.
    ['?map=%00.bsp', 'map wants the name of a .bsp file beside the page, not \'\\x00.bsp\''],
    ['?map=demo.bsp#position=1,2,' + '9'.repeat(3000),
     `position wants X,Y,Z: three numbers of at most 1e9 in size, not '1,2,${'9'.repeat(76)}...'`],
    ['?map=demo.bsp#zoom=%0a' + 'x'.repeat(100),
     `unknown part 'zoom=\\x0a${'x'.repeat(71)}...' (position=X,Y,Z&angles=P,R,Y)`],
    // A megabyte of address is not read at all.
    ['?map=demo.bsp#position=' + '1'.repeat(1 << 20),
     `The address is ${(1 << 20) + 23} characters long, more than the 4096 the page reads: ` +
     `'?map=demo.bsp#position=${'1'.repeat(57)}...'`],
  ];
  for (const [address, message] of bad) {
    const shown = await openPage(browser, `${server.url}index.html${address}`);
    assert.deepEqual(await status(shown), { text: message, kind: 'error' }, address);
    assert.equal(await shown.evaluate(() => window.vantryPage.running()), false, address);
    await shown.close();
  }
});

test('the size in the address and the size choice give vantry-render\'s frames at that size', async () => {
  const demo = { map: path.join(demoDir, 'demo.bsp'), ...demoColours() };
  const page = await openPage(browser, `${server.url}index.html?map=demo.bsp&size=2`);
  await holdFrames(page);
  assert.equal(await page.evaluate(() => document.getElementById('size').value), '2');
  assert.deepEqual(await page.evaluate(() => window.vantryPage.frameSize()), { width: 640, height: 400 });
  assertSameFrame(await pageFrame(page), nativeFrame({ ...demo, size: ['--scale', '2'] }), 'scale 2');
  // Another choice draws the next frame at its size, from the same camera,
  // and the address follows.
  await page.select('#size', '3');
  await page.evaluate(() => window.vantryPage.step(1));
  assertSameFrame(await pageFrame(page), nativeFrame({ ...demo, size: ['--scale', '3'] }), 'scale 3');
  await page.waitForFunction(() => location.search === '?map=demo.bsp&size=3', { timeout: 20000 });
  // Fitting the page: square pixels, the picture's box in the display's pixels.
  await page.select('#size', 'fit');
  await page.evaluate(() => window.vantryPage.step(1));
  const fit = await page.evaluate(() => window.vantryPage.frameSize());
  assert.ok(fit.width > fit.height, `${fit.width} x ${fit.height}`);
  assertSameFrame(await pageFrame(page), nativeFrame({ ...demo, size: ['--size', `${fit.width}x${fit.height}`] }),
                  `fit, ${fit.width} x ${fit.height}`);
  assert.deepEqual(page.errors, []);
  await page.close();

  if (fs.existsSync(path.join(hostBuild, 'bench/maps/grid.bsp'))) {
    const grid = await openPage(browser, `${server.url}index.html?map=grid.bsp&size=4#position=3968,3968,100`);
    await holdFrames(grid);
    assertSameFrame(await pageFrame(grid), nativeFrame({ map: path.join(hostBuild, 'bench/maps/grid.bsp'),
                                                         ...demoColours(), position: '3968,3968,100',
                                                         size: ['--scale', '4'] }), 'the heavy grid at scale 4');
    await grid.close();
  }

  // The sizes vantry-render takes, and no others.
  for (const size of ['13', '0', '02', '10x10', '1920x', '7681x100', '640x4321', '2.5']) {
    const bad = await openPage(browser, `${server.url}index.html?map=demo.bsp&size=${size}`);
    assert.deepEqual(await status(bad), {
      text: `size wants classic, fit, a scale from 1 to 12 or WxH (W 64 to 7680, H 64 to 4320), not '${size}'`,
      kind: 'error' }, size);
    await bad.close();
  }
});

test('the sky and the water move with the frame number as vantry-render\'s frame k, and Classic draws '
     + '--classic\'s frames, carried in the address', async () => {
  const features = { map: path.join(work, 'features.bsp'), ...demoColours() };
  const frameNumber = (page) => page.evaluate(() => window.vantryPage.frameNumber());
  const sky = { position: '384,288,128', angles: '52000,0,0' };
  const page = await openPage(browser, `${server.url}index.html?map=features.bsp#position=${sky.position}&angles=${sky.angles}`);
  await holdFrames(page);
  await page.evaluate(() => window.vantryPage.step(20));
  let k = await frameNumber(page);
  assert.ok(k >= 20, `frame ${k}`);
  assertSameFrame(await pageFrame(page), nativeFrame({ ...features, ...sky, frames: k + 1 }), `the sky at frame ${k}`);
  // Classic from the next frame on, the frame numbers going on; the address follows.
  await page.click('#classic');
  await page.evaluate(() => window.vantryPage.step(1));
  assert.equal(await frameNumber(page), k + 1);
  assertSameFrame(await pageFrame(page), nativeFrame({ ...features, ...sky, classic: true }), 'the sky, classic');
  await page.waitForFunction(() => location.search === '?map=features.bsp&draw=classic', { timeout: 20000 });
  assert.deepEqual(page.errors, []);
  await page.close();

  // Opened classic from the address, under the water; then drawn by default.
  const below = { position: '192,192,-96', angles: '56000,0,0' };
  const water = await openPage(browser,
                               `${server.url}index.html?map=features.bsp&draw=classic#position=${below.position}&angles=${below.angles}`);
  await holdFrames(water);
  assert.equal(await water.evaluate(() => document.getElementById('classic').checked), true);
  await water.evaluate(() => window.vantryPage.step(1));
  assertSameFrame(await pageFrame(water), nativeFrame({ ...features, ...below, classic: true }),
                  'under the water, classic');
  await water.click('#classic');
  await water.evaluate(() => window.vantryPage.step(3));
  k = await frameNumber(water);
  assertSameFrame(await pageFrame(water), nativeFrame({ ...features, ...below, frames: k + 1 }),
                  `under the water at frame ${k}`);
  await water.waitForFunction(() => location.search === '?map=features.bsp', { timeout: 20000 });
  assert.deepEqual(water.errors, []);
  await water.close();

  const bad = await openPage(browser, `${server.url}index.html?map=features.bsp&draw=black`);
  assert.deepEqual(await status(bad), { text: 'draw wants default or classic, not \'black\'', kind: 'error' });
  assert.equal(await bad.evaluate(() => window.vantryPage.running()), false);
  await bad.close();
});

test('a fault in the module ends the map with a one-line report, and the next map opens afresh '
     + 'with the native first frame', async () => {
  const page = await openPage(browser, `${faultServer.url}index.html?map=two.bsp`);
  await holdFrames(page);
  const colours = demoColours();
  const faults = [[1, /^two\.bsp: the viewer stopped on a fault \(memory access out of bounds\); open a map to go on\.$/],
                  [2, /^demo\.bsp: the viewer stopped on a fault \(std::bad_alloc\); open a map to go on\.$/]];
  for (const [kind, report] of faults) {
    assert.equal(await page.evaluate((k) => window.vantryPage.faultInNextFace(k), kind), true);
    assert.equal(await page.evaluate(() => window.vantryPage.step(1)), false);
    const shown = await status(page);
    assert.match(shown.text, report);
    assert.equal(shown.kind, 'error');
    assert.deepEqual(await page.evaluate(() => ({
      running: window.vantryPage.running(),
      mapName: document.getElementById('map-name').textContent,
      readout: document.getElementById('readout').textContent,
    })), { running: false, mapName: '', readout: '' });
    // The next map, in a fresh module.
    await page.evaluate(() => window.vantryPage.ready());
    const next = kind === 1 ? 'demo.bsp' : 'two.bsp';
    const file = kind === 1 ? path.join(demoDir, 'demo.bsp') : path.join(work, 'two.bsp');
    await page.evaluate(() => window.vantryPage.pause());
    await (await page.$('#open')).uploadFile(file);
    await page.waitForFunction((name) => window.vantryPage.mapName() === name && window.vantryPage.running(),
                               {}, next);
    await page.evaluate(() => window.vantryPage.step(1));
    assert.deepEqual(await status(page), { text: '', kind: '' });
    assertSameFrame(await pageFrame(page), nativeFrame({ map: file, ...colours }), `${next} after the fault`);
    // The camera readout is the new map's, from the new module.
    await page.waitForFunction((name) => document.getElementById('readout').textContent.startsWith(name + '  '),
                               { timeout: 20000 }, next);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('dragging on the picture turns it, held arrows move only while held, and the address follows the readout',
     async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  const box = await (await page.$('#view')).boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  // 24 angle units a pixel: 30 right turns 720, 10 down tilts 240.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 15, y + 5);
  await page.mouse.move(x + 30, y + 10);
  await page.mouse.up();
  await page.mouse.move(x + 100, y + 50);  // released: no turn
  await page.evaluate(() => window.vantryPage.step(2));
  assert.equal(await page.evaluate(() => window.vantryPage.view()), 'position=500,240,100&angles=240,0,720');

  await page.keyboard.down('ArrowUp');
  await page.evaluate(() => window.vantryPage.step(3));
  await page.keyboard.up('ArrowUp');
  await page.evaluate(() => window.vantryPage.step(3));
  const view = await page.evaluate(() => window.vantryPage.view());
  assert.match(view, /&angles=240,0,720$/);
  assert.notEqual(view, 'position=500,240,100&angles=240,0,720');
  const [px, py, pz] = view.match(/^position=([^&]+)&/)[1].split(',').map(Number);
  // Three frames of 2 units along the view's forward axis.
  assert.ok(Math.abs(Math.hypot(px - 500, py - 240, pz - 100) - 6) < 1e-3, view);
  const [, position, angles] = view.match(/^position=([^&]+)&angles=(.+)$/);
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(demoDir, 'demo.bsp'), ...demoColours(),
                                                        position, angles }), 'after the drag and the arrows');

  // The readout and the address show the same view, together. The readout
  // follows a few times a second, so wait for it to reach the last frame.
  const expectedReadout = `demo.bsp  position ${[px, py, pz].map((v) => v.toFixed(1)).join(',')}  angles 240,0,720`;
  await page.waitForFunction((text) => document.getElementById('readout').textContent === text,
                             { timeout: 20000 }, expectedReadout);
  const shown = await page.evaluate(() => ({ readout: document.getElementById('readout').textContent,
                                             hash: location.hash, search: location.search }));
  assert.equal(shown.hash, '#' + view);
  assert.equal(shown.search, '?map=demo.bsp');
  assert.equal(shown.readout, expectedReadout);

  // F2: the details under the readout.
  await page.keyboard.press('F2');
  await page.evaluate(() => window.vantryPage.step(1));
  assert.match(await page.evaluate(() => document.getElementById('details-line').textContent),
               /^[\d.]+ frames\/s  speed 0,0,0  turning 0,0,0\nposition .*  angles 240,0,720  leaf \d+  faces [1-9]\d*$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the page\'s own module has no fault hook', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  assert.equal(await page.evaluate(() => window.vantryPage.faultInNextFace(1)), false);
  assert.equal(await page.evaluate(() => window.vantryPage.step(2)), true);
  await page.close();
});

test('Save picture downloads the PNG that vantry-render writes for the view on screen', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const client = await page.createCDPSession();
  await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.keyboard.press('d');
  await page.keyboard.press('w');
  await page.evaluate(() => window.vantryPage.step(9));
  const view = await page.evaluate(() => window.vantryPage.view());
  const expected = nativePng(path.join(demoDir, 'demo.bsp'), view);
  const picture = await page.evaluate(() => window.vantryPage.picture());
  assert.equal(picture.name, `demo_${view.replace('&', '_')}.png`);
  assert.ok(Buffer.from(picture.bytes).equals(expected), 'the picture differs from vantry-render\'s PNG');

  await page.click('#save');
  const file = path.join(downloads, picture.name);
  for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((done) => setTimeout(done, 50));
  assert.ok(fs.existsSync(file), `no download ${picture.name}: ${fs.readdirSync(downloads)}`);
  assert.ok(fs.readFileSync(file).equals(expected), 'the download differs from vantry-render\'s PNG');
  assert.match((await status(page)).text, /^Saved demo_position=/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a map from disk whose default start is solid opens at its player start, and gets no address',
     async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await holdFrames(page);
  await uploadAndStep(page, [path.join(work, 'small.bsp')], 'small.bsp');
  assert.deepEqual(await status(page), {
    text: 'The default start (500, 240, 100) is in solid space or outside the map: opened at the map\'s player start',
    kind: 'warning' });
  assert.equal(await page.evaluate(() => window.vantryPage.view()), 'position=64,64,40&angles=0,0,0');
  assertSameFrame(await pageFrame(page), nativeFrame({ map: path.join(work, 'small.bsp'), ...demoColours(), start: true }),
                  'small.bsp at its start');
  await page.evaluate(() => window.vantryPage.step(2));
  await page.waitForFunction(() => document.getElementById('readout').textContent.startsWith('small.bsp'),
                             { timeout: 20000 });
  assert.deepEqual(await page.evaluate(() => ({ search: location.search, hash: location.hash,
                                                note: document.getElementById('map-note').textContent })),
                   { search: '', hash: '', note: '(a file from this computer: the address cannot open it elsewhere)' });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('at 1280 x 800 the picture and the key help are both in view', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await page.setViewport({ width: 1280, height: 800 });
  const boxes = await page.evaluate(() => ['view', 'help', 'readout'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }));
  for (const b of boxes) {
    assert.ok(b.left >= 0 && b.top >= 0 && b.right <= 1280 && b.bottom <= 800, JSON.stringify(b));
  }
  const [view] = boxes;
  assert.ok(view.right - view.left >= 640, `the picture is only ${view.right - view.left} pixels wide`);
  await page.close();
});
