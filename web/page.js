// The page around the viewer: opens the demo map (or the map, size, way of
// drawing and view the address names), maps the user opens or drops, the
// Start and Save picture buttons, the size choice, the classic choice, the
// camera readout and its details, and the address that follows the camera,
// the size and the way of drawing. The viewer itself, its display, its keys, held keys
// and drags are the module's (vantry.js, vantry.wasm). A fault in
// the module (a trap, an exception) ends the map on screen with a one-line
// report; the next map opens in a fresh module.
'use strict';

(function () {
  var canvas = document.getElementById('view');
  var mapNameText = document.getElementById('map-name');
  var readout = document.getElementById('readout');
  var status = document.getElementById('status');
  var fileInput = document.getElementById('open');
  var startButton = document.getElementById('start');
  var saveButton = document.getElementById('save');
  var sizeChoice = document.getElementById('size');
  var classicBox = document.getElementById('classic');
  var screenBox = document.getElementById('screen');
  var detailsBox = document.getElementById('details');
  var detailsLine = document.getElementById('details-line');
  var mapNote = document.getElementById('map-note');

  var module = null;     // null while a module is being made, or after a fault
  var ready = null;      // resolves once a fresh module can be used
  var started = false;   // the first module is there
  var printed = [];      // lines the module printed during the current call
  var demoColours = null; // the palette.lmp and colormap.lmp beside the page
  var session = null;    // {dir, name, local}: the map on screen, kept for Start after a quit
  var sessionCount = 0;
  var rate = { since: 0, frames: 0, value: 0 };  // frames shown per second
  var size = 'classic';  // the size choice: classic, a scale 2 to 12, WxH or fit
  var classic = false;   // drawn as --classic draws: the world alone
  var fitted = null;     // the frame fit drew last: {width, height}
  var ErrorBanner = '************ ERROR ************';
  var Faulted = -1;      // what call() gives when the module faulted
  // The address is read only up to this length: a few KB hold any map name
  // and view, and the module is never handed a megabyte.
  var AddressLimit = 4096;
  var ShownLimit = 80;

  function show(text, kind) {
    status.textContent = text;
    status.className = kind || '';
  }

  // The start of a value as a report quotes it, as the module's reports do:
  // bytes of its UTF-8 outside printable ASCII as \xHH, at most ShownLimit
  // characters, "..." after a cut.
  function shown(value) {
    var bytes = new TextEncoder().encode(String(value));
    var text = '';
    for (var i = 0; i < bytes.length; ++i) {
      if (text.length >= ShownLimit) return text + '...';
      var b = bytes[i];
      text += b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '\\x' + (b < 16 ? '0' : '') + b.toString(16);
    }
    return text;
  }

  function focusView() {
    canvas.focus({ preventScroll: true });
  }

  // --- calls into the module ---

  // A trap or an exception escaping the module ends the map (fault) and
  // gives Faulted.
  function call(name, argTypes, args) {
    if (!module) return Faulted;
    try {
      return module.ccall(name, 'number', argTypes || [], args || []);
    } catch (error) {
      fault(error);
      return Faulted;
    }
  }

  function callText(name) {
    var pointer = call(name);
    return pointer === Faulted ? '' : module.UTF8ToString(pointer);
  }

  function viewerRunning() {
    return call('vantry_running') === 1;
  }

  // The module's report, on one line: the error banner dropped. Its
  // terminal holds a line until the line ends, and the version warning ends
  // without one: what was printed is taken as it stands, not left to run
  // into the next map's report.
  function takePrinted() {
    [1, 2].forEach(function (fd) {
      var stream = module.FS.getStream(fd);
      if (stream && stream.tty) stream.tty.ops.flush(stream.tty);
    });
    var lines = printed.filter(function (line) {
      return line.trim() !== '' && line.trim() !== ErrorBanner;
    });
    printed = [];
    return lines.join(' ');
  }

  function clearView() {
    var context = canvas.getContext('2d', { alpha: false });
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }

  // --- the address: ?map=NAME.bsp&size=SIZE&draw=classic#position=X,Y,Z&angles=P,R,Y ---

  // A file of the page's own folder: no folder part, not hidden, no control
  // characters.
  var MapNamePattern = /^[^\/\\.\x00-\x1f\x7f][^\/\\\x00-\x1f\x7f]*\.bsp$/i;
  var DrawChoices = ['default', 'classic'];

  // --- the frame's size ---

  // An address's size as the choice takes it ('1' is 'classic'), or null:
  // classic, fit, a scale 1 to 12, or WxH with W 64 to 7680 and H 64 to 4320.
  function sizeChoiceOf(text) {
    if (text === 'classic' || text === 'fit') return text;
    var scale = /^([1-9]|1[0-2])$/.exec(text);
    if (scale) return scale[1] === '1' ? 'classic' : scale[1];
    var wh = /^([1-9][0-9]{1,3})x([1-9][0-9]{1,3})$/.exec(text);
    if (!wh) return null;
    var width = Number(wh[1]), height = Number(wh[2]);
    return width >= 64 && width <= 7680 && height >= 64 && height <= 4320 ? text : null;
  }

  // The size choice offers the address's size when it is not one of its own.
  function offerSize(choice) {
    for (var i = 0; i < sizeChoice.options.length; ++i) {
      if (sizeChoice.options[i].value === choice) return;
    }
    var option = document.createElement('option');
    option.value = choice;
    option.textContent = choice.indexOf('x') < 0
      ? 'x' + choice + ', ' + 320 * Number(choice) + ' x ' + 200 * Number(choice)
      : choice.replace('x', ' x ');
    sizeChoice.insertBefore(option, sizeChoice.querySelector('option[value="fit"]'));
  }

  // The frame that fits the picture's box at square pixels: its size in the
  // display's own pixels, within the limits the viewer takes.
  function fitSize() {
    var ratio = window.devicePixelRatio || 1;
    var clamp = function (value, low, high) { return Math.max(low, Math.min(high, Math.round(value))); };
    return { width: clamp(screenBox.clientWidth * ratio, 64, 7680),
             height: clamp(screenBox.clientHeight * ratio, 64, 4320) };
  }

  // vantry_open's and vantry_resize's scale, width, height and classic for
  // the choices.
  function frameArguments() {
    var drawn = classic ? 1 : 0;
    var wh = /^(\d+)x(\d+)$/.exec(size);
    if (wh) return [0, Number(wh[1]), Number(wh[2]), drawn];
    if (size !== 'fit') return [size === 'classic' ? 1 : Number(size), 0, 0, drawn];
    fitted = fitSize();
    return [0, fitted.width, fitted.height, drawn];
  }

  function resizeFrame() {
    if (!session || !viewerRunning()) return;
    var outcome = call('vantry_resize', ['number', 'number', 'number', 'number'], frameArguments());
    if (outcome !== 0 && outcome !== Faulted) show(callText('vantry_message'), 'error');
  }

  // The last frame's palette indices, row by row, and its size.
  function shownFrame() {
    var pointer = call('vantry_video');
    var width = call('vantry_frame_width');
    var height = call('vantry_frame_height');
    var pitch = call('vantry_frame_pitch');
    if (pointer === Faulted || !module) return null;
    var indices = new Uint8Array(width * height);
    for (var y = 0; y < height; ++y) indices.set(module.HEAPU8.subarray(pointer + y * pitch, pointer + y * pitch + width), y * width);
    return { width: width, height: height, indices: indices };
  }

  // Written whenever the readout is, with the same view. A map from the
  // user's disk has no address that could open it elsewhere: the page's own.
  function writeAddress() {
    if (!session || !viewerRunning()) return;
    var address = session.local ? '' : '?map=' + encodeURIComponent(session.name) +
                  (size === 'classic' ? '' : '&size=' + size) + (classic ? '&draw=classic' : '') + '#' +
                  callText('vantry_view');
    // Replaced, not pushed: flying must not fill the history.
    if (location.search + location.hash !== address) history.replaceState(null, '', address || location.pathname);
  }

  // --- pictures and details ---

  function makePicture() {
    var frame = shownFrame();
    var palette = call('vantry_palette');
    var name = callText('vantry_picture_name');
    if (!module || !frame) return null;
    return {
      name: name,
      bytes: vantryPicture.indexedPng(frame.width, frame.height, frame.indices,
                                      module.HEAPU8.slice(palette, palette + 768))
    };
  }

  function savePicture() {
    if (!session || !viewerRunning()) {
      show('Open a map first: there is no picture to save.', 'error');
      return;
    }
    var picture = makePicture();
    if (!picture) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([picture.bytes], { type: 'image/png' }));
    link.download = picture.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    show('Saved ' + picture.name + ' (vantry-render --format png gives the same file for that view).');
  }

  function showDetails(on) {
    detailsBox.checked = on;
    detailsLine.hidden = !on;
    if (module) module.webDisplay.showStatus(on);
  }

  function countFrame() {
    var now = performance.now();
    ++rate.frames;
    if (!rate.since) rate.since = now;
    if (now - rate.since >= 500) {
      rate.value = rate.frames * 1000 / (now - rate.since);
      rate.since = now;
      rate.frames = 0;
    }
  }

  // --- running the viewer ---

  function frame() {
    countFrame();
    var outcome = call('vantry_frame');
    if (outcome === 0) return true;
    if (outcome === 1) {
      show('The viewer stopped (Escape or Q). Press Start or open a map to fly again.');
    } else if (outcome === 4) {
      fault(null);
    } else if (outcome !== Faulted) {
      refused();
    }
    return false;
  }

  // The map is no longer on screen; report says why.
  function endMap(report) {
    show(report, 'error');
    mapNameText.textContent = '';
    mapNote.textContent = '';
    readout.textContent = '';
    detailsLine.textContent = '';
    session = null;
    clearView();
  }

  function refused() {
    module.webDisplay.stop();
    endMap(takePrinted() || 'The map was refused.');
  }

  // The module trapped (error, as the browser gives it) or reported an
  // exception (error null: its message says which). Whatever it holds may
  // be damaged, so nothing of it is used again: the map ends with a report,
  // and a fresh module takes the next map.
  function fault(error) {
    var broken = module;
    if (!broken) return;
    module = null;
    var why;
    try {
      why = error ? 'the viewer stopped on a fault (' + shown(String(error.message || error).split('\n')[0]) + ')'
                  : broken.UTF8ToString(broken.ccall('vantry_message', 'number', [], []));
    } catch (e) {
      why = 'the viewer stopped on a fault';
    }
    try {
      broken.webDisplay.stop();
      broken.webDisplay.setMode(false);  // its keyboard listener goes with it
    } catch (e) { /* plain script of the module's display; nothing more to undo */ }
    printed = [];
    endMap((session ? session.name : 'The map') + ': ' + why + '; open a map to go on.');
    ready = startModule();
  }

  // Opens the files of a session folder: 0 opened, 2 refused, 3 bad view,
  // 4 or Faulted after a fault.
  function open(next, view) {
    printed = [];
    // From the map's own folder, as vantry runs beside its files: reports
    // name the file as the user knows it.
    module.FS.chdir(next.dir);
    var previous = session;
    session = next;  // the map a fault would end
    var outcome = call('vantry_open', ['string', 'string', 'string', 'string', 'string', 'number', 'number',
                                       'number', 'number', 'number'],
                       [next.name, 'palette.lmp', 'colormap.lmp', next.name, view, next.local ? 1 : 0]
                         .concat(frameArguments()));
    if (outcome === Faulted) return outcome;
    if (outcome === 4) {
      fault(null);
      return outcome;
    }
    session = previous;
    var message = callText('vantry_message');
    if (outcome === 3) {
      if (!session || session.dir !== next.dir) removeSession(next);
      if (session) module.FS.chdir(session.dir);
      show(message, 'error');
      return outcome;
    }
    if (session && session.dir !== next.dir) removeSession(session);
    if (outcome === 2) {
      removeSession(next);
      refused();
      return outcome;
    }
    session = next;
    mapNameText.textContent = next.name;
    mapNote.textContent = next.local ? '(a file from this computer: the address cannot open it elsewhere)' : '';
    var notes = [takePrinted(), message].filter(function (text) { return text !== ''; });
    show(notes.join(' '), notes.length ? 'warning' : '');
    module.webDisplay.run(frame);
    writeAddress();
    focusView();
    return outcome;
  }

  // A fresh folder in the module's file system holding the map and its
  // colour files under the names the viewer opens.
  function newSession(name, map, palette, colourMap, local) {
    var dir = '/maps/' + (++sessionCount);
    module.FS.mkdirTree(dir);
    module.FS.writeFile(dir + '/' + name, map);
    module.FS.writeFile(dir + '/palette.lmp', palette);
    module.FS.writeFile(dir + '/colormap.lmp', colourMap);
    return { dir: dir, name: name, local: local };
  }

  function removeSession(old) {
    [old.name, 'palette.lmp', 'colormap.lmp'].forEach(function (file) {
      try { module.FS.unlink(old.dir + '/' + file); } catch (e) { /* already gone */ }
    });
    try { module.FS.rmdir(old.dir); } catch (e) { /* not empty or gone */ }
  }

  function fetchBytes(name) {
    return fetch(encodeURIComponent(name)).then(function (response) {
      if (!response.ok) {
        var why = ' (' + response.status + ' ' + response.statusText + ')';
        throw new Error(shown(name) + (response.status === 404 ? ': not found beside the page' : ': cannot be fetched') +
                        why);
      }
      return response.arrayBuffer();
    }, function (error) {
      throw new Error(shown(name) + ': cannot be fetched (' + error.message + ')');
    }).then(function (buffer) { return new Uint8Array(buffer); });
  }

  // --- maps from the user's disk ---

  function openFiles(fileList) {
    var files = Array.prototype.slice.call(fileList);
    var maps = files.filter(function (f) { return /\.bsp$/i.test(f.name); });
    var named = function (wanted) {
      return files.filter(function (f) { return f.name.toLowerCase() === wanted; })[0];
    };
    var others = files.filter(function (f) {
      return maps.indexOf(f) < 0 && f !== named('palette.lmp') && f !== named('colormap.lmp');
    });
    if (maps.length !== 1) {
      show(maps.length === 0 ? 'Open a .bsp map file (with its palette.lmp and colormap.lmp if it has its own).'
                             : 'Open one .bsp map at a time.', 'error');
      return Promise.resolve();
    }
    var read = function (file) {
      return file.arrayBuffer().then(function (buffer) { return new Uint8Array(buffer); });
    };
    var palette = named('palette.lmp');
    var colourMap = named('colormap.lmp');
    if ((!palette || !colourMap) && !demoColours) {
      show('This page\'s folder has no palette.lmp and colormap.lmp: open them with the map.', 'error');
      return Promise.resolve();
    }
    return Promise.all([read(maps[0]), palette ? read(palette) : demoColours.palette,
                        colourMap ? read(colourMap) : demoColours.colourMap, ready])
      .then(function (bytes) {
        var outcome = open(newSession(maps[0].name, bytes[0], bytes[1], bytes[2], true), '');
        if (outcome === 0 && others.length) {
          show('Not used: ' + others.map(function (f) { return shown(f.name); }).join(', '), 'warning');
        }
      })
      .catch(function (error) { show(shown(maps[0].name) + ': cannot be read (' + error.message + ')', 'error'); });
  }

  fileInput.addEventListener('change', function () {
    if (!started) {
      show('The viewer is still loading; open the map again in a moment.', 'error');
    } else if (fileInput.files.length) {
      openFiles(fileInput.files).then(focusView);
    }
    fileInput.value = '';
  });

  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    if (started && event.dataTransfer.files.length) openFiles(event.dataTransfer.files);
  });

  sizeChoice.addEventListener('change', function () {
    size = sizeChoice.value;
    if (module) resizeFrame();
    if (module) writeAddress();
    focusView();
  });

  classicBox.addEventListener('change', function () {
    classic = classicBox.checked;
    if (module) resizeFrame();
    if (module) writeAddress();
    focusView();
  });

  // A frame that fits the page follows the page's size.
  var resizeTimer = 0;
  window.addEventListener('resize', function () {
    if (size !== 'fit' || !module) return;
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      var now = fitSize();
      if (!fitted || now.width !== fitted.width || now.height !== fitted.height) resizeFrame();
    }, 150);
  });

  startButton.addEventListener('click', function () {
    focusView();
    if (!session || !module) {
      show('Open a map first.', 'error');
      return;
    }
    if (!viewerRunning() && (!module || open(session, '') !== 0)) return;
    var moved = call('vantry_start');
    if (moved === Faulted) return;
    var message = callText('vantry_message');
    show(message, moved === 0 ? (message ? 'warning' : '') : 'error');
    writeAddress();
  });

  saveButton.addEventListener('click', function () {
    if (module) savePicture();
  });

  detailsBox.addEventListener('change', function () {
    if (module) showDetails(detailsBox.checked);
    focusView();
  });

  // F12 saves the picture and F2 shows the details, as in the window.
  document.addEventListener('keydown', function (event) {
    if (!module || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === 'F12') {
      event.preventDefault();
      savePicture();
    } else if (event.key === 'F2') {
      event.preventDefault();
      showDetails(!detailsBox.checked);
    }
  });

  // --- start-up: the map and view of the address, else the demo map ---

  function startPage() {
    var address = location.search + location.hash;
    if (address.length > AddressLimit) {
      show('The address is ' + address.length + ' characters long, more than the ' + AddressLimit +
           ' the page reads: \'' + shown(address) + '\'', 'error');
      return;
    }
    var query = new URLSearchParams(location.search);
    var name = query.has('map') ? query.get('map') : 'demo.bsp';
    if (query.has('size')) {
      var choice = sizeChoiceOf(query.get('size'));
      if (!choice) {
        show('size wants classic, fit, a scale from 1 to 12 or WxH (W 64 to 7680, H 64 to 4320), not \'' +
             shown(query.get('size')) + '\'', 'error');
        return;
      }
      size = choice;
      offerSize(size);
    }
    sizeChoice.value = size;
    if (query.has('draw')) {
      if (DrawChoices.indexOf(query.get('draw')) < 0) {
        show('draw wants default or classic, not \'' + shown(query.get('draw')) + '\'', 'error');
        return;
      }
      classic = query.get('draw') === 'classic';
    }
    classicBox.checked = classic;
    var view;
    try {
      view = decodeURIComponent(location.hash.replace(/^#/, ''));
    } catch (e) {
      show('The address\'s view is not readable: \'' + shown(location.hash) + '\'', 'error');
      return;
    }
    if (!MapNamePattern.test(name)) {
      show('map wants the name of a .bsp file beside the page, not \'' + shown(name) + '\'', 'error');
      return;
    }
    Promise.all([fetchBytes('palette.lmp'), fetchBytes('colormap.lmp')])
      .then(function (colours) {
        demoColours = { palette: colours[0], colourMap: colours[1] };
        return fetchBytes(name);
      })
      .then(function (map) {
        open(newSession(name, map, demoColours.palette, demoColours.colourMap, false), view);
      })
      .catch(function (error) { show(error.message, 'error'); });
  }

  // A module of its own for each start: its printing and its caption reach
  // the page only while it is the module in use.
  function startModule() {
    var instance = null;
    return createVantry({
      canvas: canvas,
      print: function (line) { printed.push(line); },
      printErr: function (line) { printed.push(line); },
      onCaption: function (text) {
        if (!instance || instance !== module) return;
        readout.textContent = text;
        writeAddress();
      },
      onStatusLine: function (text) {
        if (!instance || instance !== module) return;
        detailsLine.textContent = rate.value.toFixed(1) + ' frames/s  ' + text;
      },
      onNotice: function (text) {
        if (!instance || instance !== module) return;
        show(text);
      }
    }).then(function (made) {
      instance = made;
      module = made;
      // A fresh module shows the details as the box says.
      if (detailsBox.checked) showDetails(true);
      return made;
    });
  }

  ready = startModule();
  ready.then(function () {
    started = true;
    window.vantryPage = testingHooks();
    startPage();
  });

  // For the page's tests and measurements: hold the animation frames and
  // run frames one at a time, and read what the viewer showed. Each reads
  // the module in use at the time of the call.
  function testingHooks() {
    var display = function () { return module ? module.webDisplay : null; };
    return {
      pause: function () { if (display()) display().pause(); },
      resume: function () { if (display()) display().resume(); },
      step: function (count) { return display() ? display().step(count) : false; },
      running: function () { return !!module && viewerRunning(); },
      queueKeys: function (text) {
        for (var i = 0; i < text.length && display(); ++i) display().keys.push(text.charCodeAt(i));
      },
      // The last frame's palette indices, row by row.
      // The last frame's palette indices, row by row.
      indices: function () {
        var frame = shownFrame();
        return frame ? Array.from(frame.indices) : [];
      },
      // The size of the last frame shown.
      frameSize: function () {
        var frame = shownFrame();
        return frame ? { width: frame.width, height: frame.height } : null;
      },
      view: function () { return callText('vantry_view'); },
      // The number of the frame drawn last (0 for a map's first).
      frameNumber: function () { return call('vantry_frame_number'); },
      mapName: function () { return session ? session.name : ''; },
      picture: function () {
        var picture = makePicture();
        return picture ? { name: picture.name, bytes: Array.from(picture.bytes) } : null;
      },
      // Resolves once a module can take a map (after a fault, a fresh one).
      ready: function () { return ready.then(function () { return true; }); },
      // Only in the module that the page's tests build: the next face drawn
      // faults (1 a trap, 2 an exception). The page's own module has no such
      // entry, and then this does nothing.
      faultInNextFace: function (kind) {
        if (!module || typeof module._vantry_fault_in_next_face !== 'function') return false;
        module._vantry_fault_in_next_face(kind);
        return true;
      }
    };
  }
})();
