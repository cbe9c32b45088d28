// The page around the viewer: opens the demo map (or the map, size and view
// the address names), maps the user opens or drops, the Start button, the
// size choice, the camera readout, and the address that follows the camera
// and the size. The viewer itself, its
// display and its keys are the module's (vantry.js, vantry.wasm).
'use strict';

(function () {
  var canvas = document.getElementById('view');
  var mapNameText = document.getElementById('map-name');
  var readout = document.getElementById('readout');
  var status = document.getElementById('status');
  var fileInput = document.getElementById('open');
  var startButton = document.getElementById('start');
  var sizeChoice = document.getElementById('size');
  var screenBox = document.getElementById('screen');

  var module = null;
  var printed = [];      // lines the module printed during the current call
  var demoColours = null; // the palette.lmp and colormap.lmp beside the page
  var session = null;    // {dir, name}: the map on screen, kept for Start after a quit
  var sessionCount = 0;
  var addressDue = 0;    // when the address may next be rewritten
  var addressTimer = 0;
  var size = 'classic';  // the size choice: classic, 2, 3, 4 or fit
  var fitted = null;     // the frame fit drew last: {width, height}
  var ErrorBanner = '************ ERROR ************';

  function show(text, kind) {
    status.textContent = text;
    status.className = kind || '';
  }

  function focusView() {
    canvas.focus({ preventScroll: true });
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

  // --- the address: ?map=NAME.bsp&size=SIZE#position=X,Y,Z&angles=P,R,Y ---

  // A file of the page's own folder: no folder part, not hidden.
  var MapNamePattern = /^[^\/\\.][^\/\\]*\.bsp$/i;
  var SizeChoices = ['classic', '2', '3', '4', 'fit'];

  // --- the frame's size ---

  // The frame that fits the picture's box at square pixels: its size in the
  // display's own pixels, within the limits the viewer takes.
  function fitSize() {
    var ratio = window.devicePixelRatio || 1;
    var clamp = function (value, low, high) { return Math.max(low, Math.min(high, Math.round(value))); };
    return { width: clamp(screenBox.clientWidth * ratio, 64, 7680),
             height: clamp(screenBox.clientHeight * ratio, 64, 4320) };
  }

  // vantry_open's and vantry_resize's scale, width and height for the choice.
  function frameArguments() {
    if (size !== 'fit') return [size === 'classic' ? 1 : Number(size), 0, 0];
    fitted = fitSize();
    return [0, fitted.width, fitted.height];
  }

  function resizeFrame() {
    if (!session || !module.ccall('vantry_running', 'number', [], [])) return;
    var outcome = module.ccall('vantry_resize', 'number', ['number', 'number', 'number'], frameArguments());
    if (outcome !== 0) show(module.UTF8ToString(module.ccall('vantry_message', 'number', [], [])), 'error');
  }

  function viewText() {
    return module.UTF8ToString(module.ccall('vantry_view', 'number', [], []));
  }

  function writeAddress() {
    addressTimer = 0;
    if (!session || !module.ccall('vantry_running', 'number', [], [])) return;
    addressDue = performance.now() + 500;
    var address = '?map=' + encodeURIComponent(session.name) + (size === 'classic' ? '' : '&size=' + size) +
                  '#' + viewText();
    // Replaced, not pushed: flying must not fill the history.
    if (location.search + location.hash !== address) history.replaceState(null, '', address);
  }

  function addressLater() {
    if (addressTimer) return;
    addressTimer = setTimeout(writeAddress, Math.max(0, addressDue - performance.now()));
  }

  // --- running the viewer ---

  function frame() {
    var outcome = module.ccall('vantry_frame', 'number', [], []);
    if (outcome === 0) return true;
    if (outcome === 1) {
      show('The viewer stopped (Escape or Q). Press Start or open a map to fly again.');
    } else {
      refused();
    }
    return false;
  }

  function refused() {
    module.webDisplay.stop();
    var report = takePrinted();
    show(report || 'The map was refused.', 'error');
    mapNameText.textContent = '';
    readout.textContent = '';
    session = null;
    clearView();
  }

  // Opens the files of a session folder: 0 opened, 2 refused, 3 bad view.
  function open(next, view) {
    printed = [];
    // From the map's own folder, as vantry runs beside its files: reports
    // name the file as the user knows it.
    module.FS.chdir(next.dir);
    var outcome = module.ccall('vantry_open', 'number',
      ['string', 'string', 'string', 'string', 'string', 'number', 'number', 'number'],
      [next.name, 'palette.lmp', 'colormap.lmp', next.name, view].concat(frameArguments()));
    var message = module.UTF8ToString(module.ccall('vantry_message', 'number', [], []));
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
    var notes = [takePrinted(), message].filter(function (text) { return text !== ''; });
    show(notes.join(' '), notes.length ? 'warning' : '');
    module.webDisplay.run(frame);
    addressLater();
    focusView();
    return outcome;
  }

  // A fresh folder in the module's file system holding the map and its
  // colour files under the names the viewer opens.
  function newSession(name, map, palette, colourMap) {
    var dir = '/maps/' + (++sessionCount);
    module.FS.mkdirTree(dir);
    module.FS.writeFile(dir + '/' + name, map);
    module.FS.writeFile(dir + '/palette.lmp', palette);
    module.FS.writeFile(dir + '/colormap.lmp', colourMap);
    return { dir: dir, name: name };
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
        throw new Error(name + (response.status === 404 ? ': not found beside the page' : ': cannot be fetched') + why);
      }
      return response.arrayBuffer();
    }, function (error) {
      throw new Error(name + ': cannot be fetched (' + error.message + ')');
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
                        colourMap ? read(colourMap) : demoColours.colourMap])
      .then(function (bytes) {
        var outcome = open(newSession(maps[0].name, bytes[0], bytes[1], bytes[2]), '');
        if (outcome === 0 && others.length) {
          show('Not used: ' + others.map(function (f) { return f.name; }).join(', '), 'warning');
        }
      })
      .catch(function (error) { show(maps[0].name + ': cannot be read (' + error.message + ')', 'error'); });
  }

  fileInput.addEventListener('change', function () {
    if (!module) {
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
    if (module && event.dataTransfer.files.length) openFiles(event.dataTransfer.files);
  });

  sizeChoice.addEventListener('change', function () {
    size = sizeChoice.value;
    if (module) resizeFrame();
    addressLater();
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
    if (!session) {
      show('Open a map first.', 'error');
      return;
    }
    if (!module.ccall('vantry_running', 'number', [], []) && open(session, '') !== 0) return;
    var moved = module.ccall('vantry_start', 'number', [], []);
    var message = module.UTF8ToString(module.ccall('vantry_message', 'number', [], []));
    show(message, moved === 0 ? (message ? 'warning' : '') : 'error');
    addressLater();
  });

  // --- start-up: the map and view of the address, else the demo map ---

  function startPage() {
    var query = new URLSearchParams(location.search);
    var name = query.has('map') ? query.get('map') : 'demo.bsp';
    if (query.has('size')) {
      if (SizeChoices.indexOf(query.get('size')) < 0) {
        show('size wants classic, 2, 3, 4 or fit, not \'' + query.get('size') + '\'', 'error');
        return;
      }
      size = query.get('size');
    }
    sizeChoice.value = size;
    var view;
    try {
      view = decodeURIComponent(location.hash.replace(/^#/, ''));
    } catch (e) {
      show('The address\'s view is not readable: ' + location.hash, 'error');
      return;
    }
    if (!MapNamePattern.test(name)) {
      show('map wants the name of a .bsp file beside the page, not \'' + name + '\'', 'error');
      return;
    }
    Promise.all([fetchBytes('palette.lmp'), fetchBytes('colormap.lmp')])
      .then(function (colours) {
        demoColours = { palette: colours[0], colourMap: colours[1] };
        return fetchBytes(name);
      })
      .then(function (map) {
        open(newSession(name, map, demoColours.palette, demoColours.colourMap), view);
      })
      .catch(function (error) { show(error.message, 'error'); });
  }

  createVantry({
    canvas: canvas,
    print: function (line) { printed.push(line); },
    printErr: function (line) { printed.push(line); },
    onCaption: function (text) {
      readout.textContent = text;
      addressLater();
    }
  }).then(function (instance) {
    module = instance;
    window.vantryPage = testingHooks();
    startPage();
  });

  // For the page's tests and measurements: hold the animation frames and
  // run frames one at a time, and read what the viewer showed.
  function testingHooks() {
    var display = module.webDisplay;
    return {
      pause: display.pause,
      resume: display.resume,
      step: function (count) { return display.step(count); },
      running: function () { return module.ccall('vantry_running', 'number', [], []) === 1; },
      queueKeys: function (text) {
        for (var i = 0; i < text.length; ++i) display.keys.push(text.charCodeAt(i));
      },
      // The last frame's palette indices, row by row.
      indices: function () {
        var pointer = module.ccall('vantry_video', 'number', [], []);
        var width = module.ccall('vantry_frame_width', 'number', [], []);
        var height = module.ccall('vantry_frame_height', 'number', [], []);
        var pitch = module.ccall('vantry_frame_pitch', 'number', [], []);
        var out = new Array(width * height);
        for (var y = 0; y < height; ++y) {
          for (var x = 0; x < width; ++x) out[y * width + x] = module.HEAPU8[pointer + y * pitch + x];
        }
        return out;
      },
      view: viewText,
      mapName: function () { return session ? session.name : ''; },
      // The size of the last frame shown.
      frameSize: function () {
        return { width: module.ccall('vantry_frame_width', 'number', [], []),
                 height: module.ccall('vantry_frame_height', 'number', [], []) };
      }
    };
  }
})();
