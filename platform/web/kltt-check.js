// Checks the class files of a backup with the tutor's own program, in a
// worker of its own, so that a damaged file stops this copy of the program
// and not the tutor on the page. The page sends {program, files: {made name:
// name here}, entries: [{name, bytes}]}; the worker answers {code, message}:
// code 0 when the tutor reads every file as sound, otherwise the tutor's
// file-error stop and its line.
'use strict';

const lines = [];
let entries = null;

function check() {
  const FS = Module.FS;
  FS.mkdir('/check');
  for (const e of entries) FS.writeFile('/check/' + e.name, e.bytes);
  let code;
  try {
    code = Module.callMain(['--check', '/check']);
  } catch (e) {
    code = e && e.name === 'ExitStatus' ? e.status : -1;
    if (code === -1) lines.push(String(e));
  }
  postMessage({code, message: lines.filter((l) => l.trim()).join('\n')});
}

self.onmessage = (event) => {
  const {program, files} = event.data;
  entries = event.data.entries;
  self.Module = {
    noInitialRun: true,
    locateFile: (name) => files[name] || name,
    print: () => {},
    printErr: (text) => lines.push(text.replace(/^kltt: /, '')),
    onAbort: (what) => postMessage({code: -1, message: String(what)}),
    onRuntimeInitialized: check,
  };
  importScripts(program);
};
