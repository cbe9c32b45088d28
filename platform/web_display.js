// The browser half of the web display (web_display.cpp): the canvas, the
// keyboard, held keys and mouse drags, and the animation frames. Linked
// into the module with --pre-js; the page passes its canvas as
// Module.canvas.
Module['webDisplay'] = (function () {
  var MinimumFrameMs = 1000 / 70;  // the VGA display's 70 frames a second
  var keys = [];
  var listening = false;
  var context = null;
  var image = null;
  var frames = { step: null, running: false, paused: false, due: 0, generation: 0 };
  var CaptionIntervalMs = 100;
  var caption = { text: '', timer: 0, due: 0 };
  // Held controls, as platform.h numbers them: the arrows, Page Up / Down
  // and Shift (see HeldControl).
  var HeldBits = { ArrowUp: 1, ArrowDown: 2, ArrowLeft: 4, ArrowRight: 8, PageUp: 16, PageDown: 32, Shift: 64 };
  var held = 0;
  var drag = { on: false, x: 0, y: 0, lastX: 0, lastY: 0 };
  var statusWanted = false;

  // Key codes as the window takes them: printable characters as typed
  // (layout and case respected), and Escape. Shortcuts with Control, Alt
  // or Meta stay the browser's; AltGr characters are typed text.
  function keyCode(event) {
    if (event.key === 'Escape') return 27;
    if (event.isComposing || typeof event.key !== 'string' || event.key.length !== 1) return -1;
    var altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.metaKey || event.altKey) && !altGraph) return -1;
    var code = event.key.charCodeAt(0);
    return code >= 0x20 && code < 0x7f ? code : -1;
  }

  function typedIntoAField(event) {
    var target = event.target;
    var tag = target && target.tagName;
    return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || (target && target.isContentEditable);
  }

  function onKeyDown(event) {
    if (typedIntoAField(event)) return;
    var bit = HeldBits[event.key] || 0;
    if (bit) {
      held |= bit;
      if (event.key !== 'Shift') event.preventDefault();  // arrows and pages would scroll
      return;
    }
    var code = keyCode(event);
    if (code < 0) return;
    keys.push(code);
    event.preventDefault();  // space would scroll the page
  }

  function onKeyUp(event) {
    held &= ~(HeldBits[event.key] || 0);
  }

  // Dragging with the left button from the canvas turns the view, measured
  // in the page's pixels; a drag goes on outside the canvas until release.
  function onMouseDown(event) {
    if (event.button !== 0 || event.target !== Module['canvas']) return;
    drag.on = true;
    drag.lastX = event.clientX;
    drag.lastY = event.clientY;
    event.preventDefault();  // no text selection
  }

  function onMouseMove(event) {
    if (!drag.on) return;
    if ((event.buttons & 1) === 0) {
      drag.on = false;
      return;
    }
    drag.x += event.clientX - drag.lastX;
    drag.y += event.clientY - drag.lastY;
    drag.lastX = event.clientX;
    drag.lastY = event.clientY;
  }

  function onMouseUp(event) {
    if (event.button === 0) drag.on = false;
  }

  // Keys released while the page is not in front send no event here.
  function letGo() {
    held = 0;
    drag.on = false;
  }

  var listeners = [['keydown', onKeyDown], ['keyup', onKeyUp], ['mousedown', onMouseDown],
                   ['mousemove', onMouseMove], ['mouseup', onMouseUp]];

  // One chain of animation frames at a time: starting a new one ends the
  // chain already waiting for its next callback.
  function startFrames() {
    var generation = ++frames.generation;
    frames.due = 0;
    function tick(now) {
      if (generation !== frames.generation || !frames.running || frames.paused) return;
      // At most one frame per animation frame, and no more than 70 a second
      // on average: each frame is due a 70th of a second after the last was
      // due (1 ms early counts as on time, for the display's jitter).
      if (now >= frames.due - 1) {
        frames.due = now - frames.due > MinimumFrameMs ? now + MinimumFrameMs : frames.due + MinimumFrameMs;
        if (!runStep()) return;
      }
      requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
  }

  function runStep() {
    if (frames.step()) return true;
    frames.running = false;
    return false;
  }

  return {
    keys: keys,
    setMode: function (graphics) {
      if (graphics && !listening && typeof document !== 'undefined') {
        listeners.forEach(function (l) { document.addEventListener(l[0], l[1]); });
        window.addEventListener('blur', letGo);
        listening = true;
      } else if (!graphics && listening) {
        listeners.forEach(function (l) { document.removeEventListener(l[0], l[1]); });
        window.removeEventListener('blur', letGo);
        listening = false;
      }
      keys.length = 0;
      letGo();
      drag.x = drag.y = 0;
    },
    // The canvas takes the frame's size; the page shows it at the frame's
    // proportions (4:3 for the classic frame and its scales).
    draw: function (pointer, width, height, aspectWidth, aspectHeight) {
      var canvas = Module['canvas'];
      if (!canvas) return;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        context = null;
      }
      var aspect = aspectWidth + ' / ' + aspectHeight;
      if (canvas.style.aspectRatio !== aspect) {
        canvas.style.aspectRatio = aspect;
        canvas.style.setProperty('--aspect', String(aspectWidth / aspectHeight));
      }
      if (!context) context = canvas.getContext('2d', { alpha: false });
      // The picture straight from the module's memory; a new view when the
      // memory has grown (its buffer is then another) or the frame moved.
      if (!image || image.data.buffer !== HEAPU8.buffer || image.pointer !== pointer ||
          image.width !== width || image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4), width, height);
        image.pointer = pointer;
      }
      context.putImageData(image, 0, 0);
    },
    // The page's line follows the readout a few times a second, and always
    // ends on the latest, even when no frame follows.
    caption: function (text) {
      caption.text = text;
      if (caption.timer) return;
      caption.timer = setTimeout(function () {
        caption.timer = 0;
        caption.due = performance.now() + CaptionIntervalMs;
        if (Module['onCaption']) Module['onCaption'](caption.text);
      }, Math.max(0, caption.due - performance.now()));
    },
    held: function () {
      return held;
    },
    takeDrag: function (axis) {
      var value = axis === 0 ? drag.x : drag.y;
      if (axis === 0) drag.x = 0; else drag.y = 0;
      return value | 0;
    },
    // The page shows the viewer's status line (its readout's details).
    showStatus: function (on) {
      statusWanted = !!on;
    },
    wantsStatus: function () {
      return statusWanted;
    },
    statusLine: function (text) {
      if (Module['onStatusLine']) Module['onStatusLine'](text);
    },
    notice: function (text) {
      if (Module['onNotice']) Module['onNotice'](text);
    },
    // Runs step once per animation frame until it returns false (a quit
    // key, a refusal) or stop() is called.
    run: function (step) {
      frames.step = step;
      frames.running = true;
      if (!frames.paused) startFrames();
    },
    stop: function () {
      frames.running = false;
    },
    running: function () {
      return frames.running;
    },
    // For tests and measurements: hold the animation frames, run frames
    // directly, let them go again.
    pause: function () {
      frames.paused = true;
    },
    step: function (count) {
      for (var i = 0; i < count && frames.running; ++i) runStep();
      return frames.running;
    },
    resume: function () {
      if (!frames.paused) return;
      frames.paused = false;
      if (frames.running) startFrames();
    }
  };
})();
