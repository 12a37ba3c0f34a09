// SPDX-License-Identifier: MIT
// The page: picks the tool by the file's first bytes, turns the options
// into the tool's command line, runs it in the worker and shows what it
// printed and wrote.
'use strict';

const $ = id => document.getElementById(id);

// What each exit status means, in the words of the tools' --help.
const kStatusWords = {
    cellpack: {
        0: 'Done (exit status 0): the output was written.',
        1: 'Failed (exit status 1): the sheet could not be read or packed, an output could not ' +
            'be written, or (with --strict) a warning was given.',
        2: 'Wrong command line (exit status 2).',
    },
    cellunpack: {
        0: 'Done (exit status 0): the sheet was written.',
        1: 'Failed (exit status 1): the file could not be read or is not a packed cell file, ' +
            'or the sheet could not be written.',
        2: 'Wrong command line (exit status 2).',
    },
};
// How long a run may take before the page shows that it is working, in ms.
const kProgressAfter = 300;

const state = {
    file: null,       // {name, bytes: ArrayBuffer, packed: boolean, font: boolean}
    hasPng: false,    // whether this build reads and writes PNG (from --version)
    worker: null,
    ready: false,     // whether the worker has answered the probe
    runWhenReady: false,
    defaultName: '',  // the C name made from the last file's name
    runId: 0,
    urls: [],         // Blob URLs of the last result, revoked on the next
    started: 0,
    progressTimer: 0,
};

function startWorker() {
    const source = $('worker-source').textContent;
    const url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    worker.onmessage = event => onWorkerMessage(event.data);
    worker.onerror = event => {
        event.preventDefault();
        showStopped(event.message || 'the worker could not start');
    };
    return worker;
}

// A packed cell file starts with its format number, 2; a BMP starts with
// "BM" and a PNG with 0x89 "PNG", so one byte tells them apart. Anything
// else goes to cellpack, which says what it is not.
function isPackedFile(bytes) {
    return bytes.byteLength > 0 && new Uint8Array(bytes, 0, 1)[0] === 2;
}

// The first bytes by which cellpack knows a font (src/decode/sheet_formats.cpp):
// TrueType (version 1.0 or Apple's 'true'), OpenType, a collection, BDF,
// PCF, and gzip, as Debian compresses its PCF fonts. A font's own options
// go on its command line; cellpack tells what the file turns out to be.
const kFontStarts = ['\x00\x01\x00\x00', 'true', 'OTTO', 'ttcf', 'STARTFONT', '\x01fcp', '\x1F\x8B'];

function isFont(bytes) {
    const start = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 9));
    return kFontStarts.some(magic => magic.length <= start.length &&
                            [...magic].every((c, i) => start[i] === c.charCodeAt(0)));
}

function stem(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? name.slice(0, dot) : name;
}

// A C identifier made from the file's name, as a default for --name.
function identifierFrom(name) {
    let id = stem(name).replace(/[^A-Za-z0-9_]/g, '_');
    if (!/^[A-Za-z_]/.test(id)) id = '_' + id;
    return id;
}

// A path as the command line must be given it: one that starts with '-'
// would be read as an option.
function pathArguments(paths) {
    return paths.some(path => path.startsWith('-')) ? ['--', ...paths] : paths;
}

// The tool and the arguments for the current file and options, and the
// name of the picture among the outputs.
function commandFor(file) {
    if (file.packed) {
        const args = [];
        const colours = $('colours').value.trim();
        if (colours !== '') args.push('--colours=' + colours);
        const extension = state.hasPng && $('sheet-format').value === 'png' ? '.png' : '.bmp';
        let sheet = stem(file.name) + extension;
        if (sheet === file.name) sheet = stem(file.name) + '-sheet' + extension;
        return {tool: 'cellunpack', args: [...args, ...pathArguments([file.name, sheet])],
                picture: sheet};
    }
    const args = [];
    let out = 'cells.bin';
    if (file.font) {
        const size = $('size').value.trim();
        if (size !== '') args.push('--size=' + size);
        const codes = $('codes').value.trim();
        if (codes !== '') args.push('--codes=' + codes);
        if ($('levels').value !== '4') args.push('--levels=' + $('levels').value);
        if ($('sheet-out').checked)
            args.push('--sheet-out=' + stem(file.name) + '-sheet' + (state.hasPng ? '.png' : '.bmp'));
        if ($('metrics').checked) args.push('--metrics=' + stem(file.name) + '.metrics');
    }
    if ($('format').value === 'c') {
        const name = $('c-name').value.trim() || identifierFrom(file.name);
        const header = $('c-header').value.trim() || name + '.h';
        args.push('--format=c', '--name=' + name);
        if ($('c-header-on').checked) args.push('--header=' + header);
        out = name + '.c';
    }
    if ($('strict').checked) args.push('--strict');
    if ($('nearest').checked) args.push('--nearest');
    let picture = null;
    if (state.hasPng) {
        picture = stem(file.name) + '-annotated.png';
        args.push('--annotate=' + picture);
        const scale = $('scale').value.trim();
        if (scale !== '') args.push('--scale=' + scale);
    }
    return {tool: 'cellpack', args: [...args, ...pathArguments([file.name, out])], picture};
}

// Both tools' options stay in view, so that they can be set before a file
// is chosen; the one in use is marked.
function showOptionsFor(file) {
    $('pack-options').classList.toggle('in-use', !file.packed);
    $('font-options').classList.toggle('in-use', file.font);
    $('unpack-options').classList.toggle('in-use', file.packed);
    $('file-kind').textContent = file.name + ': ' +
        (file.packed ? 'a packed cell file, rebuilt into a sheet by cellunpack'
         : file.font ? 'a font, drawn as a sheet and packed by cellpack'
                     : 'a cell sheet, packed by cellpack');
}

function showFormat() {
    const c = $('format').value === 'c';
    for (const row of document.querySelectorAll('.c-only')) row.hidden = !c;
}

function showHeaderName() {
    $('c-header').disabled = !$('c-header-on').checked;
}

async function takeFile(file) {
    const bytes = await file.arrayBuffer();
    const packed = isPackedFile(bytes);
    state.file = {name: file.name, bytes, packed, font: !packed && isFont(bytes)};
    if (!state.file.packed) {
        // The C names follow the file's, unless the user chose others.
        const id = identifierFrom(file.name);
        if ($('c-name').value === '' || $('c-name').value === state.defaultName) {
            $('c-name').value = id;
        }
        if ($('c-header').value === '' || $('c-header').value === state.defaultName + '.h') {
            $('c-header').value = id + '.h';
        }
        state.defaultName = id;
    }
    showOptionsFor(state.file);
    $('run').disabled = false;
    run();
}

function run() {
    if (!state.file) return;
    // The command depends on what the build reads, which the probe tells.
    if (!state.ready) {
        state.runWhenReady = true;
        return;
    }
    const command = commandFor(state.file);
    const id = ++state.runId;
    // The page keeps its own copy of the file for the next run.
    const input = {name: state.file.name, bytes: state.file.bytes.slice(0)};
    state.command = command;
    state.started = performance.now();
    clearResult();
    $('status').textContent = 'Running ' + command.tool + '…';
    $('status').removeAttribute('data-exit');
    $('command-line').textContent = [command.tool, ...command.args].join(' ');
    $('command').hidden = false;
    $('run').disabled = true;
    clearTimeout(state.progressTimer);
    state.progressTimer = setTimeout(() => {
        if (id === state.runId) showProgress(0, '');
    }, kProgressAfter);
    state.worker.postMessage({id, tool: command.tool, args: command.args, input}, [input.bytes]);
}

function showProgress(lines, last) {
    $('progress').hidden = false;
    const seconds = ((performance.now() - state.started) / 1000).toFixed(1);
    $('progress-text').textContent = state.command.tool + ' is working: ' + seconds + ' s, ' +
        lines.toLocaleString('en') + ' lines printed' + (last ? ', the last: ' + last : '');
}

function finishRun() {
    clearTimeout(state.progressTimer);
    $('progress').hidden = true;
    $('run').disabled = false;
}

function onWorkerMessage(message) {
    if (message.type === 'ready') {
        state.hasPng = message.hasPng;
        for (const row of document.querySelectorAll('.png-only')) row.hidden = !state.hasPng;
        state.ready = true;
        document.body.dataset.ready = 'true';
        if (state.runWhenReady) {
            state.runWhenReady = false;
            run();
        }
        return;
    }
    if (message.id !== state.runId) return;
    if (message.type === 'progress') {
        showProgress(message.lines, message.last);
    } else if (message.type === 'done') {
        finishRun();
        showResult(message);
    } else if (message.type === 'stopped') {
        finishRun();
        showStopped(message.message);
    }
}

function clearResult() {
    for (const url of state.urls) URL.revokeObjectURL(url);
    state.urls = [];
    for (const block of ['messages-block', 'downloads-block', 'picture-block', 'report-block'])
        $(block).hidden = true;
    $('messages').replaceChildren();
    $('downloads').replaceChildren();
    $('report').textContent = '';
    $('picture').removeAttribute('src');
    document.body.dataset.result = 'running';
}

function blobUrl(bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    state.urls.push(url);
    return url;
}

function mediaType(name) {
    if (/\.png$/i.test(name)) return 'image/png';
    if (/\.bmp$/i.test(name)) return 'image/bmp';
    if (/\.[ch]$/i.test(name)) return 'text/plain';
    return 'application/octet-stream';
}

function showResult({status, out, err, outputs}) {
    const tool = state.command.tool;
    const words = kStatusWords[tool][status] || 'Exit status ' + status + '.';
    const seconds = ((performance.now() - state.started) / 1000).toFixed(2);
    const warnings = err.filter(line => line.startsWith(tool + ': warning: ')).length;
    $('status').textContent = words + (warnings > 0 ? ' ' + warnings + ' warning' +
        (warnings > 1 ? 's' : '') + ', below.' : '') + ' (' + seconds + ' s)';
    $('status').dataset.exit = String(status);

    if (err.length > 0) {
        for (const line of err) {
            const item = document.createElement('li');
            item.textContent = line;
            $('messages').append(item);
        }
        $('messages-block').hidden = false;
    }

    for (const output of outputs) {
        const link = document.createElement('a');
        link.href = blobUrl(output.bytes, mediaType(output.name));
        link.download = output.name;
        link.textContent = output.name;
        const item = document.createElement('li');
        item.append(link, ' (' + output.bytes.byteLength.toLocaleString('en') + ' bytes)');
        $('downloads').append(item);
    }
    $('downloads-block').hidden = outputs.length === 0;

    // The annotated picture, or the rebuilt sheet; a build without PNG
    // draws no picture, and the sheet itself is shown as the browser reads it.
    const drawn = outputs.find(output => output.name === state.command.picture);
    if (drawn) {
        showPicture(blobUrl(drawn.bytes, mediaType(drawn.name)),
                    tool === 'cellpack' ? (state.file.font ? 'The sheet drawn from the font, ' +
                                           'as cellpack read it (--annotate)'
                                           : 'The sheet as cellpack read it (--annotate)')
                                        : 'The rebuilt sheet',
                    'The picture of ' + state.file.name);
    } else if (tool === 'cellpack' && !state.hasPng && status !== 2 && !state.file.font) {
        showPicture(blobUrl(state.file.bytes, mediaType(state.file.name)),
                    'The sheet (this build draws no annotated picture: it has no PNG support)',
                    state.file.name);
    }

    if (out.length > 0) {
        $('report').textContent = out.join('\n') + '\n';
        $('report-block').hidden = false;
    }
    document.body.dataset.result = 'done';
}

function showPicture(url, heading, alt) {
    $('picture-heading').textContent = heading;
    $('picture').alt = alt;
    $('picture').src = url;
    $('picture-block').hidden = false;
    applyZoom();
}

function applyZoom() {
    const zoom = $('zoom').value;
    const picture = $('picture');
    $('picture-frame').classList.toggle('fit', zoom === 'fit');
    if (zoom === 'fit' || !picture.naturalWidth) {
        picture.style.width = '';
    } else {
        picture.style.width = picture.naturalWidth * Number(zoom) + 'px';
    }
}

function showStopped(message) {
    finishRun();
    $('status').textContent = 'The run stopped: ' + message;
    $('status').dataset.exit = 'crashed';
    document.body.dataset.result = 'done';
    // A fresh worker for the next run.
    state.worker.terminate();
    state.worker = startWorker();
    state.worker.postMessage({id: 0, probe: true});
}

function setUp() {
    state.worker = startWorker();
    // The first message asks the module what this build reads.
    state.worker.postMessage({id: 0, probe: true});
    $('file').addEventListener('change', () => {
        if ($('file').files.length > 0) takeFile($('file').files[0]);
    });
    $('run').addEventListener('click', run);
    $('format').addEventListener('change', showFormat);
    $('c-header-on').addEventListener('change', showHeaderName);
    $('zoom').addEventListener('change', applyZoom);
    $('picture').addEventListener('load', applyZoom);
    // A file dropped anywhere on the page.
    let depth = 0;
    document.addEventListener('dragenter', event => {
        event.preventDefault();
        if (++depth === 1) document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => {
        if (--depth <= 0) {
            depth = 0;
            document.body.classList.remove('dragging');
        }
    });
    document.addEventListener('dragover', event => event.preventDefault());
    document.addEventListener('drop', event => {
        event.preventDefault();
        depth = 0;
        document.body.classList.remove('dragging');
        const files = event.dataTransfer && event.dataTransfer.files;
        if (files && files.length > 0) takeFile(files[0]);
    });
    showFormat();
}

setUp();
