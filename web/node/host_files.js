// The Node command's files are the host's (NODERAWFS). Two of its calls are set right before main
// runs: standard input, output and error are terminals only where they are (the progress display
// and the stub's progress bar are left out in a pipe or a file, as natively), and a file's times
// reach Node in the seconds it counts in, not in milliseconds.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  var fs = require('fs');
  for (var fd = 0; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
  FS.utime = function (path, atime, mtime) {
    try {
      fs.utimesSync(path, atime / 1000, mtime / 1000);
    } catch (e) {
      if (e.code) throw new FS.ErrnoError(ERRNO_CODES[e.code]);
      throw e;
    }
  };
};
