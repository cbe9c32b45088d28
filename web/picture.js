// The page's pictures: a frame of palette indices as an indexed PNG, built
// as libpng builds vantry-render's (IHDR, PLTE, the zlib stream of the
// unfiltered rows at the default level in IDAT chunks of 8192 bytes, IEND),
// so that the same frame gives the same bytes. pako (Debian's node-pako) is
// the zlib port that compresses exactly as zlib does.
'use strict';

var vantryPicture = (function () {
  var IdatBytes = 8192;
  var crcTable = null;

  function crc32(bytes, start, end, crc) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    for (var i = start; i < end; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return crc;
  }

  function chunk(parts, type, data) {
    var out = new Uint8Array(12 + data.length);
    var view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (var i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, (crc32(out, 4, 8 + data.length, 0xffffffff) ^ 0xffffffff) >>> 0);
    parts.push(out);
  }

  // indices: width x height bytes, row 0 first; palette: 768 bytes RGB.
  function indexedPng(width, height, indices, palette) {
    var parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10])];
    var header = new Uint8Array(13);
    var view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits, palette, deflate, no filter method, no interlace
    chunk(parts, 'IHDR', header);
    chunk(parts, 'PLTE', palette);
    var rows = new Uint8Array((width + 1) * height);  // filter type 0 before each row
    for (var y = 0; y < height; ++y) rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    var stream = pako.deflate(rows, { level: 6, windowBits: 15, memLevel: 8, strategy: 0 });
    for (var at = 0; at < stream.length; at += IdatBytes) {
      chunk(parts, 'IDAT', stream.subarray(at, Math.min(stream.length, at + IdatBytes)));
    }
    chunk(parts, 'IEND', new Uint8Array(0));
    var length = parts.reduce(function (sum, part) { return sum + part.length; }, 0);
    var png = new Uint8Array(length);
    for (var i = 0, offset = 0; i < parts.length; offset += parts[i].length, ++i) png.set(parts[i], offset);
    return png;
  }

  return { indexedPng: indexedPng };
})();
