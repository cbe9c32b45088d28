// The web display's frame pacing (platform/web_display.js) on simulated
// displays: one frame per animation frame, never more than 70 a second.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { test } = require('node:test');

const source = fs.readFileSync(path.join(__dirname, '../../platform/web_display.js'), 'utf8');

// The display's JavaScript with a display refreshing `hz` times a second.
function simulated() {
  const waiting = [];
  const context = { Module: {}, requestAnimationFrame: (callback) => waiting.push(callback) };
  vm.runInNewContext(source, context);
  return {
    display: context.Module.webDisplay,
    // Runs the animation frames of `seconds` seconds; returns how many there were.
    refresh(hz, seconds, start = 0) {
      let count = 0;
      for (let t = start; t < start + seconds * 1000; t += 1000 / hz, ++count) {
        for (const callback of waiting.splice(0)) callback(t);
      }
      return count;
    },
  };
}

test('frames follow the animation frames up to 70 a second', () => {
  for (const [hz, expected] of [[30, 30], [60, 60], [70, 70], [75, 70], [144, 70], [240, 70]]) {
    const { display, refresh } = simulated();
    let frames = 0;
    display.run(() => { ++frames; return true; });
    refresh(hz, 10);
    assert.ok(Math.abs(frames / 10 - expected) <= 0.5, `${hz} Hz: ${frames / 10} frames a second, not ${expected}`);
  }
});

test('a step returning false ends the frames; run again, a single chain goes on', () => {
  const { display, refresh } = simulated();
  let frames = 0;
  display.run(() => ++frames < 5);
  refresh(60, 1);
  assert.equal(frames, 5);
  assert.equal(display.running(), false);
  // Started twice and stopped and started within one animation frame:
  // still one frame per animation frame.
  display.run(() => { ++frames; return true; });
  display.stop();
  display.run(() => { ++frames; return true; });
  display.run(() => { ++frames; return true; });
  refresh(60, 1, 1000);
  assert.equal(frames, 5 + 60);
});

test('paused, frames run only when stepped', () => {
  const { display, refresh } = simulated();
  let frames = 0;
  display.run(() => { ++frames; return true; });
  display.pause();
  refresh(60, 1);
  assert.equal(frames, 0);
  assert.equal(display.step(3), true);
  assert.equal(frames, 3);
  display.resume();
  refresh(60, 1, 1000);
  assert.equal(frames, 63);
});
