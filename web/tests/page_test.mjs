// SPDX-License-Identifier: MIT
// The page in a real browser (Debian's chromium, headless, driven by
// playwright-core): for each case a file is dropped on the page (or set on
// its file field) with the case's options, and the page's status, its
// warning and failure lines, its report and every download are compared
// with what the native tools print and write for the same command line, run
// in a folder holding the file under the same bare name. The page is served
// on 127.0.0.1 by a small server here, and opened once from file:// too;
// every request the page makes is recorded, and none may leave its own
// files. A screenshot of each case is kept in OUT/screenshots/.
//
//   node page_test.mjs --page PAGE.html --bin NATIVE_BUILD --examples DIR --out OUT
//                      [--bench SHEET.bmp] [--docs-images DIR]
//
// --bench adds the benchmark sheet (its packing must leave the page
// responsive and show progress); --docs-images writes the README's two
// screenshots there.
import {execFileSync, spawnSync} from 'node:child_process';
import {createServer} from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const options = parseArguments(process.argv.slice(2));
const pageFile = path.resolve(options.page);
const pageFolder = path.dirname(pageFile);
const out = path.resolve(options.out);
const screenshots = path.join(out, 'screenshots');
fs.rmSync(out, {recursive: true, force: true});
fs.mkdirSync(screenshots, {recursive: true});

function parseArguments(args) {
    const parsed = {};
    for (let i = 0; i < args.length; i += 2) {
        if (!args[i].startsWith('--') || i + 1 >= args.length) usage();
        parsed[args[i].slice(2).replace(/-./g, s => s[1].toUpperCase())] = args[i + 1];
    }
    if (!parsed.page || !parsed.bin || !parsed.examples || !parsed.out) usage();
    return parsed;
}

function usage() {
    console.error('usage: node page_test.mjs --page PAGE.html --bin NATIVE_BUILD --examples DIR ' +
                  '--out OUT [--bench SHEET.bmp] [--docs-images DIR]');
    process.exit(2);
}

// ---- The sheets -------------------------------------------------------

// Sheets as text, one character a pixel, in the characters of the C++
// tests' sheets (tests/support/sheet_text.h): '.' the separator (magenta),
// '3' to '0' the default key's codes, '-' and '?' colours outside the key
// (blue and red).
const kColours = {
    '.': [0xFF, 0x00, 0xFF], '3': [0x00, 0x00, 0x00], '2': [0x80, 0x80, 0x80],
    '1': [0xC0, 0xC0, 0xC0], '0': [0xFF, 0xFF, 0xFF], '-': [0x00, 0x00, 0xFF],
    '?': [0xFF, 0x00, 0x00],
};

// A BMP of `width` x `height` pixels of `bits` bits with a 40-byte header,
// its pixel data at `dataOffset` (after a palette, if any) and zero.
function bmpFile(width, height, bits, dataOffset) {
    const stride = Math.ceil(width * bits / 32) * 4;
    const file = Buffer.alloc(dataOffset + stride * height);
    file.write('BM', 0, 'latin1');
    file.writeUInt32LE(file.length, 2);
    file.writeUInt32LE(dataOffset, 10);
    file.writeUInt32LE(40, 14);
    file.writeInt32LE(width, 18);
    file.writeInt32LE(height, 22);
    file.writeUInt16LE(1, 26);
    file.writeUInt16LE(bits, 28);
    file.writeUInt32LE(stride * height, 34);
    return file;
}

// A 24-bit BMP of `rows`: bottom-up rows, each padded to 4 bytes.
function bmpOf(rows) {
    const width = rows[0].length;
    const height = rows.length;
    const stride = Math.ceil(width * 3 / 4) * 4;
    const file = bmpFile(width, height, 24, 54);
    rows.forEach((row, y) => {
        const start = 54 + (height - 1 - y) * stride;
        [...row].forEach((c, x) => {
            const [r, g, b] = kColours[c];
            file[start + x * 3] = b;
            file[start + x * 3 + 1] = g;
            file[start + x * 3 + 2] = r;
        });
    });
    return file;
}

const examples = path.resolve(options.examples);
const example = name => fs.readFileSync(path.join(examples, name));
const sprites = example('sprites.png');
// The font tests' fonts (tests/fonts/README.md).
const fonts = fileURLToPath(new URL('../../tests/fonts/', import.meta.url));
const font = name => fs.readFileSync(path.join(fonts, name));

// Every case: the file and its name, the options set on the page, the
// command line the page must run (the tool first, without the picture's
// --annotate, which the test adds to every cellpack run), and the exit
// status.
const cases = [
    {title: 'worked example', name: 'worked-example.bmp', bytes: example('worked-example.bmp'),
     command: ['cellpack', 'worked-example.bmp', 'cells.bin'], status: 0},
    {title: 'icons as C with a header', name: 'icons.bmp', bytes: example('icons.bmp'),
     set: {format: 'c'},
     command: ['cellpack', '--format=c', '--name=icons', '--header=icons.h', 'icons.bmp', 'icons.c'],
     status: 0},
    {title: 'icons as C named by the user, no header', name: 'icons.bmp', bytes: example('icons.bmp'),
     set: {format: 'c', cName: 'glyphs', header: false},
     command: ['cellpack', '--format=c', '--name=glyphs', 'icons.bmp', 'glyphs.c'], status: 0},
    {title: 'mistakes', name: 'mistakes.bmp', bytes: example('mistakes.bmp'),
     command: ['cellpack', 'mistakes.bmp', 'cells.bin'], status: 0},
    {title: 'mistakes under --strict', name: 'mistakes.bmp', bytes: example('mistakes.bmp'),
     set: {strict: true}, command: ['cellpack', '--strict', 'mistakes.bmp', 'cells.bin'],
     status: 1},
    {title: 'worked example with --nearest at scale 3', name: 'worked-example.bmp',
     bytes: example('worked-example.bmp'), set: {nearest: true, scale: '3'},
     command: ['cellpack', '--nearest', 'worked-example.bmp', 'cells.bin'], scale: '3', status: 0},
    {title: 'sprites (PNG)', name: 'sprites.png', bytes: sprites,
     command: ['cellpack', 'sprites.png', 'cells.bin'], status: 0},
    // The C++ tests' sheets that each give one warning (tests/cli_test.cpp).
    {title: 'no column marks', name: 'nocols.bmp',
     bytes: bmpOf(['-----.', '.----3', '-----2', '-----1', '.----0']),
     command: ['cellpack', 'nocols.bmp', 'cells.bin'], status: 0},
    {title: 'a short key', name: 'short.bmp', bytes: bmpOf(['.--.', '-..3', '.--2']),
     command: ['cellpack', 'short.bmp', 'cells.bin'], status: 0},
    {title: 'equal code colours', name: 'equal.bmp',
     bytes: bmpOf(['.---.', '-...3', '-...2', '-...2', '.---0']),
     command: ['cellpack', 'equal.bmp', 'cells.bin'], status: 0},
    {title: 'off-key pixels in two cells', name: 'off-key.bmp',
     bytes: bmpOf(['.---.---.', '-?.-.2..3', '-......?2', '-.......1', '.-------0']),
     command: ['cellpack', 'off-key.bmp', 'cells.bin'], status: 0},
    {title: 'a name that starts with a dash', name: '-odd.bmp',
     bytes: bmpOf(['.---.', '-32.3', '-10.2', '-...1', '.---0']),
     command: ['cellpack', '--', '-odd.bmp', 'cells.bin'], status: 0},
    // A packed cell file goes to cellunpack.
    {title: 'a packed file rebuilt', name: 'cells.bin', packedFrom: 'worked-example.bmp',
     command: ['cellunpack', 'cells.bin', 'cells.bmp'], status: 0},
    {title: 'a packed file rebuilt in other colours', name: 'cells.bin',
     packedFrom: 'icons.bmp', set: {colours: '#000000,#FFFFFF,#AAAAAA,#555555,#00FF00'},
     command: ['cellunpack', '--colours=#000000,#FFFFFF,#AAAAAA,#555555,#00FF00', 'cells.bin',
               'cells.bmp'],
     status: 0},
    // Fonts, known by their first bytes: each lacks B, so a missing glyph's
    // warning; the generated sheet and the metrics as extra downloads; and
    // a scalable font without --size is a wrong command line, no download.
    {title: 'a TrueType font at 10 pixels with its sheet and metrics', name: 'tiny.ttf',
     bytes: font('tiny.ttf'), set: {size: '10', codes: '65-67,0x67', sheetOut: true, metrics: true},
     command: ['cellpack', '--size=10', '--codes=65-67,0x67', '--sheet-out=tiny-sheet.png',
               '--metrics=tiny.metrics', 'tiny.ttf', 'cells.bin'],
     status: 0},
    {title: 'a BDF font in two levels, every default code', name: 'tiny.bdf',
     bytes: font('tiny.bdf'), set: {levels: '2'},
     command: ['cellpack', '--levels=2', 'tiny.bdf', 'cells.bin'], status: 0},
    {title: 'a gzip-compressed PCF font as C', name: 'tiny.pcf.gz', bytes: font('tiny.pcf.gz'),
     set: {format: 'c', codes: 'U+0041,U+0042,U+004D', metrics: true},
     command: ['cellpack', '--codes=U+0041,U+0042,U+004D', '--metrics=tiny.pcf.metrics',
               '--format=c', '--name=tiny_pcf', '--header=tiny_pcf.h', 'tiny.pcf.gz',
               'tiny_pcf.c'],
     status: 0},
    {title: 'a scalable font without --size', name: 'tiny.ttf', bytes: font('tiny.ttf'),
     command: ['cellpack', 'tiny.ttf', 'cells.bin'], status: 2},
    // Failures of one line and no download.
    {title: 'not an image', name: 'notes.txt', bytes: Buffer.from('these are not pixels\n'),
     command: ['cellpack', 'notes.txt', 'cells.bin'], status: 1, oneLine: true},
    {title: 'a truncated PNG', name: 'cut.png', bytes: sprites.subarray(0, 200),
     command: ['cellpack', 'cut.png', 'cells.bin'], status: 1, oneLine: true},
];

// ---- The native tools -------------------------------------------------

const nativeRuns = path.join(out, 'native');

// Runs `command` in a fresh folder holding only the file, as a user would
// in the file's folder; answers its status, lines and written files.
function runNative(label, name, bytes, command) {
    const folder = path.join(nativeRuns, label);
    fs.mkdirSync(folder, {recursive: true});
    fs.writeFileSync(path.join(folder, name), bytes);
    const [tool, ...args] = command;
    const run = spawnSync(path.join(path.resolve(options.bin), tool), args,
                          {cwd: folder, maxBuffer: 1 << 30});
    const files = {};
    for (const file of fs.readdirSync(folder).sort()) {
        if (file !== name) files[file] = fs.readFileSync(path.join(folder, file));
    }
    return {status: run.status, out: lines(run.stdout), err: lines(run.stderr), files};
}

function lines(buffer) {
    const text = buffer.toString('utf8');
    return text === '' ? [] : text.replace(/\n$/, '').split('\n');
}

for (const c of cases) {
    if (c.packedFrom) {
        const folder = path.join(nativeRuns, 'packed-' + c.packedFrom);
        fs.mkdirSync(folder, {recursive: true});
        fs.copyFileSync(path.join(examples, c.packedFrom), path.join(folder, c.packedFrom));
        execFileSync(path.join(path.resolve(options.bin), 'cellpack'),
                     ['-q', c.packedFrom, 'cells.bin'], {cwd: folder, stdio: 'ignore'});
        c.bytes = fs.readFileSync(path.join(folder, 'cells.bin'));
    }
}

// ---- The server and the browser ---------------------------------------

// Serves the page's folder and nothing else, and records every request.
const served = [];
const server = createServer((request, response) => {
    served.push(request.url);
    const wanted = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(pageFolder, wanted === '/' ? 'index.html' : wanted);
    if (!file.startsWith(pageFolder + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    const type = file.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type}).end(fs.readFileSync(file));
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const httpPage = `${origin}/${path.basename(pageFile)}`;
const filePage = pathToFileURL(pageFile).href;

const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Root has no user namespace sandbox in a container.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
const context = await browser.newContext({acceptDownloads: true, viewport: {width: 1100, height: 900}});
const requests = [];
context.on('request', request => requests.push(request.url()));
const consoleErrors = [];

let failures = 0;
function check(condition, title, what) {
    if (condition) return true;
    failures++;
    console.log(`FAIL ${title}: ${what}`);
    return false;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function openPage(url) {
    const page = await context.newPage();
    page.on('console', message => {
        if (message.type() === 'error') consoleErrors.push(`${url}: ${message.text()}`);
    });
    page.on('pageerror', error => consoleErrors.push(`${url}: ${error.message}`));
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    return page;
}

async function setOptions(page, set = {}) {
    if (set.format) await page.selectOption('#format', set.format);
    if (set.cName !== undefined) await page.fill('#c-name', set.cName);
    if (set.header === false) await page.uncheck('#c-header-on');
    if (set.strict) await page.check('#strict');
    if (set.nearest) await page.check('#nearest');
    // The scale is the picture's, which a build without PNG does not draw.
    if (set.scale && hasPng) await page.fill('#scale', set.scale);
    if (set.colours) await page.fill('#colours', set.colours);
    if (set.size) await page.fill('#size', set.size);
    if (set.codes) await page.fill('#codes', set.codes);
    if (set.levels) await page.selectOption('#levels', set.levels);
    if (set.sheetOut) await page.check('#sheet-out');
    if (set.metrics) await page.check('#metrics');
}

// Drops the file on the page as a user's drag from the desktop does.
async function dropFile(page, name, bytes) {
    const dataTransfer = await page.evaluateHandle(({name, base64}) => {
        const data = Uint8Array.from(atob(base64), c => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], name));
        return transfer;
    }, {name, base64: Buffer.from(bytes).toString('base64')});
    await page.dispatchEvent('#drop-zone', 'drop', {dataTransfer});
}

async function waitForResult(page, timeout = 60000) {
    await page.waitForFunction(() => document.body.dataset.result === 'done', null, {timeout});
    return page.evaluate(() => ({
        exit: document.getElementById('status').dataset.exit,
        status: document.getElementById('status').textContent,
        command: document.getElementById('command-line').textContent,
        messages: [...document.querySelectorAll('#messages li')].map(item => item.textContent),
        report: document.getElementById('report').textContent,
        downloads: [...document.querySelectorAll('#downloads a')].map(a => a.download),
        pictureShown: !document.getElementById('picture-block').hidden,
        pictureWidth: document.getElementById('picture').naturalWidth,
    }));
}

async function download(page, name) {
    const [file] = await Promise.all([page.waitForEvent('download'),
                                      page.click(`#downloads a[download="${name}"]`)]);
    return fs.readFileSync(await file.path());
}

const hasPng = await (async () => {
    const page = await openPage(httpPage);
    const answer = await page.evaluate(() => !document.querySelector('.png-only').hidden);
    // Every control has a label that a screen reader reads, and Tab reaches it.
    const unlabelled = await page.evaluate(() =>
        [...document.querySelectorAll('input, select, button, textarea')]
            .filter(control => !(control.labels && control.labels.length > 0) &&
                               !control.getAttribute('aria-label') &&
                               !(control.tagName === 'BUTTON' && control.textContent.trim()) ||
                               control.tabIndex < 0)
            .map(control => control.id || control.outerHTML));
    check(unlabelled.length === 0, 'controls',
          `without a label or out of reach of Tab: ${unlabelled.join(', ')}`);
    await page.close();
    return answer;
})();
// The page is built with PNG (.ci/web-libraries): every case reads or
// writes one, and every cellpack run draws the annotated picture.
check(hasPng, 'the build', 'the page reads BMP only: it was built without PNG support');

// One case: the page's result against the native run of the same command.
async function runCase(c, url, label) {
    const title = `${c.title}${url === filePage ? ' (from file://)' : ''}`;
    const page = await openPage(url);
    await setOptions(page, c.set);
    await dropFile(page, c.name, c.bytes);
    const shown = await waitForResult(page);
    // Wait for the picture to be decoded before it is looked at.
    if (shown.pictureShown) {
        await page.waitForFunction(() => document.getElementById('picture').complete);
        shown.pictureWidth = await page.evaluate(() => document.getElementById('picture').naturalWidth);
    }
    await page.screenshot({path: path.join(screenshots, `${label}.png`), fullPage: true});

    const [tool, ...args] = c.command;
    // The picture's name and scale as the page gives them in a PNG build.
    const picture = tool === 'cellpack' && hasPng
        ? [`--annotate=${c.name.replace(/\.[^.]*$/, '')}-annotated.png`,
           ...(c.scale ? [`--scale=${c.scale}`] : [])]
        : [];
    const positional = args.findIndex(arg => arg === '--' || !arg.startsWith('-'));
    const command = [tool, ...args.slice(0, positional), ...picture, ...args.slice(positional)];
    const native = runNative(label, c.name, c.bytes, command);

    let ok = check(shown.command === command.join(' '), title,
                   `ran "${shown.command}", not "${command.join(' ')}"`);
    ok = check(native.status === c.status, title,
               `the native tool exits ${native.status}, the table says ${c.status}`) && ok;
    ok = check(shown.exit === String(native.status), title,
               `exit status ${shown.exit} (${shown.status}), the native tool's is ${native.status}`) && ok;
    ok = check(same(shown.messages, native.err), title,
               `warning lines ${JSON.stringify(shown.messages)}, the native tool's ${JSON.stringify(native.err)}`) && ok;
    const nativeReport = native.out.length ? native.out.join('\n') + '\n' : '';
    ok = check(shown.report === nativeReport, title,
               'the report differs from the native tool\'s') && ok;
    ok = check(same(shown.downloads, Object.keys(native.files)), title,
               `downloads ${JSON.stringify(shown.downloads)}, the native tool writes ${JSON.stringify(Object.keys(native.files))}`) && ok;
    for (const name of shown.downloads) {
        if (!(name in native.files)) continue;
        const bytes = await download(page, name);
        ok = check(bytes.equals(native.files[name]), title,
                   `${name} (${bytes.length} bytes) is not the native tool's (${native.files[name].length} bytes)`) && ok;
    }
    if (c.oneLine) {
        ok = check(shown.messages.length === 1 && shown.downloads.length === 0, title,
                   `${shown.messages.length} lines and ${shown.downloads.length} downloads, not one line and none`) && ok;
    } else if (c.status === 0) {
        ok = check(shown.pictureShown && shown.pictureWidth > 0, title, 'no picture is shown') && ok;
    }
    if (ok) console.log(`ok   ${title}`);
    await page.close();
}

const slug = title => title.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '').toLowerCase();
for (const c of cases) await runCase(c, httpPage, slug(c.title));
// From disk, as a user opens the downloaded page.
await runCase(cases[0], filePage, 'file-' + slug(cases[0].title));
await runCase(cases[1], filePage, 'file-' + slug(cases[1].title));

// ---- The benchmark sheet ----------------------------------------------

// Packed in the page, the large sheet must show progress while the page
// stays responsive: the longest gap between two animation frames on the
// page's thread is measured through the run.
if (options.bench) {
    const title = 'the benchmark sheet';
    const bench = path.resolve(options.bench);
    const page = await openPage(httpPage);
    await page.evaluate(() => {
        window.longestFrameGap = 0;
        let last = performance.now();
        const tick = now => {
            window.longestFrameGap = Math.max(window.longestFrameGap, now - last);
            last = now;
            if (document.body.dataset.result !== 'done') requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        window.progressSeen = false;
        const progress = document.getElementById('progress');
        new MutationObserver(() => {
            if (!progress.hidden) window.progressSeen = true;
        }).observe(progress, {attributes: true});
    });
    const started = Date.now();
    await page.setInputFiles('#file', bench);
    const shown = await waitForResult(page, 600000);
    const progressShown = await page.evaluate(() => window.progressSeen);
    const seconds = (Date.now() - started) / 1000;
    const gap = await page.evaluate(() => window.longestFrameGap);
    await page.screenshot({path: path.join(screenshots, 'benchmark-sheet.png')});
    const name = path.basename(bench);
    const command = ['cellpack', ...(hasPng ? [`--annotate=${name.replace(/\.[^.]*$/, '')}-annotated.png`] : []),
                     name, 'cells.bin'];
    const native = runNative('benchmark', name, fs.readFileSync(bench), command);
    // The run itself, from the file read to the result, as the status says
    // it: a run longer than a moment (the page waits 0.3 s) shows progress.
    const run = Number(/\(([0-9.]+) s\)$/.exec(shown.status)[1]);
    let ok = check(progressShown || run < 0.5, title, `no progress was shown in a run of ${run} s`);
    ok = check(shown.exit === String(native.status), title, `exit status ${shown.exit}`) && ok;
    ok = check(same(shown.messages, native.err), title, 'the warning lines differ') && ok;
    ok = check((await download(page, 'cells.bin')).equals(native.files['cells.bin']), title,
               'cells.bin differs from the native tool\'s') && ok;
    // A frame every half second at the least: the page never froze.
    ok = check(gap < 500, title, `the page did not draw for ${gap.toFixed(0)} ms during the run`) && ok;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${title}: ${seconds.toFixed(1)} s in the page (the run ` +
                `${run} s, progress ${progressShown ? '' : 'not '}shown), ` +
                `longest frame gap ${gap.toFixed(0)} ms`);
    await page.close();
}

// ---- Progress -------------------------------------------------------

// A run that takes more than a moment shows that it is working. The
// worker's answer is held back 1.5 s here (a slower machine, a larger
// sheet), so the page must show progress, and take it away with the result.
{
    const title = 'a slow run shows progress';
    const page = await context.newPage();
    await page.addInitScript(() => {
        const NativeWorker = window.Worker;
        window.Worker = class extends NativeWorker {
            set onmessage(handler) {
                super.onmessage = event => {
                    if (event.data.type === 'done') setTimeout(() => handler(event), 1500);
                    else handler(event);
                };
            }
        };
    });
    await page.goto(httpPage);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    await dropFile(page, 'worked-example.bmp', example('worked-example.bmp'));
    let ok = true;
    try {
        await page.waitForSelector('#progress:not([hidden])', {timeout: 1400});
    } catch {
        ok = check(false, title, 'no progress was shown within 1.4 s');
    }
    const text = await page.textContent('#progress-text');
    ok = check(/^cellpack is working: [0-9.]+ s/.test(text), title, `the progress reads "${text}"`) && ok;
    await page.screenshot({path: path.join(screenshots, 'slow-run.png')});
    const shown = await waitForResult(page);
    ok = check(shown.exit === '0' && await page.isHidden('#progress'), title,
               'the progress stays after the result') && ok;
    if (ok) console.log(`ok   ${title}`);
    await page.close();
}

// ---- Memory that runs out --------------------------------------------

// A browser that grants the module 256 MB (chromium's V8 told so), and a
// 16 MB one-bit BMP whose pixel grid needs 512 MB: the page shows the
// tool's own line and exit status, as the native tool gives them under a
// 256 MB address space limit, and offers no download.
{
    const title = 'memory that runs out';
    const huge = bmpFile(8192, 16384, 1, 62);
    huge.writeUInt32LE(2, 46);
    huge.writeUInt32LE(0xFF00FF, 54);
    const small = await chromium.launch({
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: ['--js-flags=--wasm-max-mem-pages=4096',
               ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    });
    const page = await (await small.newContext()).newPage();
    await page.goto(httpPage);
    await page.waitForFunction(() => document.body.dataset.ready === 'true');
    await dropFile(page, 'huge.bmp', huge);
    const shown = await waitForResult(page);
    await page.screenshot({path: path.join(screenshots, 'out-of-memory.png'), fullPage: true});
    const folder = path.join(nativeRuns, 'out-of-memory');
    fs.mkdirSync(folder, {recursive: true});
    fs.writeFileSync(path.join(folder, 'huge.bmp'), huge);
    const native = spawnSync('sh', ['-c', 'ulimit -v 262144 && exec "$0" "$@"',
                                    path.join(path.resolve(options.bin), 'cellpack'),
                                    ...shown.command.split(' ').slice(1)], {cwd: folder});
    let ok = check(native.status === 1 && same(lines(native.stderr), ['cellpack: out of memory']),
                   title, `the native tool exits ${native.status}: ${native.stderr}`);
    ok = check(shown.exit === '1' && same(shown.messages, lines(native.stderr)) &&
               shown.downloads.length === 0, title,
               `exit status ${shown.exit} (${shown.status}), lines ${JSON.stringify(shown.messages)}, ` +
               `downloads ${JSON.stringify(shown.downloads)}`) && ok;
    if (ok) console.log(`ok   ${title}`);
    await small.close();
}

// ---- The README's screenshots -----------------------------------------

if (options.docsImages) {
    const folder = path.resolve(options.docsImages);
    fs.mkdirSync(folder, {recursive: true});
    const shots = [['worked-example.bmp', 'page-worked-example.png', {}],
                   ['mistakes.bmp', 'page-mistakes.png', {}]];
    for (const [name, image, set] of shots) {
        const page = await context.newPage();
        await page.setViewportSize({width: 800, height: 600});
        await page.goto(httpPage);
        await page.waitForFunction(() => document.body.dataset.ready === 'true');
        await setOptions(page, set);
        await dropFile(page, name, example(name));
        await waitForResult(page);
        await page.waitForFunction(() => document.getElementById('picture').complete);
        // The result from its status down to the picture; the report below
        // it is left out, to keep the image small.
        const top = await page.locator('#result').boundingBox();
        const bottom = await page.locator('#picture-block').boundingBox();
        await page.screenshot({path: path.join(folder, image), fullPage: true,
                               clip: {x: top.x, y: top.y, width: top.width,
                                      height: bottom.y + bottom.height - top.y}});
        await page.close();
    }
}

// ---- What the page loaded ---------------------------------------------

// Only the page itself, from the server or from disk; the worker, the
// pictures and the downloads are Blob URLs, the icon a data URL.
const foreign = requests.filter(url => !(url === httpPage || url === filePage ||
                                         url.startsWith('blob:') || url.startsWith('data:')));
check(foreign.length === 0, 'requests', `the page asked for ${JSON.stringify([...new Set(foreign)])}`);
check(served.every(url => url === '/' + path.basename(pageFile)), 'requests',
      `the server was asked for ${JSON.stringify([...new Set(served)])}`);
check(consoleErrors.length === 0, 'console', consoleErrors.join('; '));

await browser.close();
server.close();
console.log(`${failures === 0 ? 'passed' : `${failures} failed`}; screenshots in ${screenshots}`);
process.exit(failures === 0 ? 0 : 1);
