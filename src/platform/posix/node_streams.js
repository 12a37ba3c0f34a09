// SPDX-License-Identifier: MIT
// The standard streams of the tools compiled for node (the web build,
// cmake/CellpackWeb.cmake), run before main. emscripten's raw file system
// (NODERAWFS) calls all three a terminal and gives them no path, so that
// isatty() is always true and fstat() on them fails. Here each is a
// terminal only when node says it is, and fstat() reads it through
// /dev/fd/N: a file, a pipe or a device, as the native tools see it.
// Standard input that is a file is read where the tools seek, as from any
// other file; the others are read and written where they stand, as is any
// other file that is not a regular one (a FIFO, a device), which the raw
// file system would write at an offset and so fail on a pipe.
var Module = typeof Module != 'undefined' ? Module : {};
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  var tty = require('tty');
  var isFile = function(fd) {
    try {
      return require('fs').fstatSync(fd).isFile();
    } catch (e) {
      return false;
    }
  };
  FS.createStandardStreams = function() {
    for (var fd = 0; fd < 3; ++fd) {
      FS.streams[fd] = {
        fd: fd, nfd: fd, position: 0, path: '/dev/fd/' + fd, flags: fd == 0 ? 0 : 577,
        tty: tty.isatty(fd), seekable: fd == 0 && isFile(0)
      };
    }
  };
  var open = FS.open;
  FS.open = function() {
    var stream = open.apply(this, arguments);
    if (stream.nfd !== undefined && !isFile(stream.nfd)) stream.seekable = false;
    return stream;
  };
}]);
