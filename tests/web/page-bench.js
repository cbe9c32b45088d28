// node page-bench.js FOLDER MAP FRAMES KEYS RUNS [SIZE]: the page's frame
// rate with pacing off. Serves FOLDER (the page, MAP and its palette.lmp and
// colormap.lmp), opens ?map=MAP&size=SIZE (default classic) in headless
// Chromium RUNS times, and on each
// runs FRAMES frames back to back with the key groups KEYS (comma-separated,
// group k waiting at frame k's keyboard read, as vantry-render --keys takes
// them, without escapes). The clock runs from the first frame's end to the
// last's, as vantry-bench's does. Prints {"fps": [...], "median": N}.
'use strict';

const { launchBrowser, openPage, serveFolders } = require('./browser.js');

async function main() {
  const [folder, map, framesText, keys, runsText, size = 'classic'] = process.argv.slice(2);
  const frames = Number(framesText);
  const runs = Number(runsText);
  if (!folder || !map || !(frames >= 2) || keys === undefined || !(runs >= 1)) {
    console.error('usage: node page-bench.js FOLDER MAP FRAMES KEYS RUNS [SIZE]');
    process.exit(2);
  }
  const server = await serveFolders([folder]);
  const browser = await launchBrowser();
  const rates = [];
  try {
    for (let run = 0; run < runs; ++run) {
      const page = await openPage(browser, `${server.url}index.html?map=${encodeURIComponent(map)}&size=${size}`);
      const rate = await page.evaluate((count, groups) => {
        const viewer = window.vantryPage;
        viewer.pause();
        let start = 0;
        for (let frame = 0; frame < count; ++frame) {
          viewer.queueKeys(groups[frame] || '');
          if (!viewer.step(1)) return -1;
          if (frame === 0) start = performance.now();
        }
        return (count - 1) / ((performance.now() - start) / 1000);
      }, frames, keys.split(','));
      if (rate < 0) throw new Error(`${map}: the viewer stopped during the flight`);
      rates.push(rate);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
  const sorted = [...rates].sort((a, b) => a - b);
  console.log(JSON.stringify({ fps: rates.map((r) => Math.round(r)), median: Math.round(sorted[(sorted.length - 1) >> 1]) }));
}

main().catch((error) => {
  console.error(`page-bench: ${error.message}`);
  process.exit(1);
});
