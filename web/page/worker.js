// SPDX-License-Identifier: MIT
// The page's worker. It follows the tools' module (createCellpackModule) in
// one script. Each run is a fresh instance of the module, so no state and
// no grown memory carries over from one run to the next: the input is
// written into the instance's memory file system, in /work, under the name
// it has on the user's disk, the tool runs there as from a shell in the
// file's folder, and every other file it leaves in /work is an output.
'use strict';

const kFolder = '/work';
// The least time between two progress messages to the page, in ms.
const kProgressEvery = 150;

async function runTool({tool, args, input}) {
    const out = [];
    const err = [];
    let lastProgress = 0;
    const progress = line => {
        const now = Date.now();
        if (now - lastProgress < kProgressEvery) return;
        lastProgress = now;
        postMessage({type: 'progress', lines: out.length + err.length, last: line});
    };
    const module = await createCellpackModule({
        noInitialRun: true,
        print: line => {
            out.push(line);
            progress(line);
        },
        printErr: line => {
            err.push(line);
            progress(line);
        },
    });
    const {FS} = module;
    FS.mkdir(kFolder);
    FS.chdir(kFolder);
    if (input) FS.writeFile(input.name, new Uint8Array(input.bytes));
    const status = module.callMain([tool, ...args]);
    const outputs = [];
    for (const name of FS.readdir(kFolder).sort()) {
        if (name === '.' || name === '..' || (input && name === input.name)) continue;
        const path = kFolder + '/' + name;
        if (!FS.isFile(FS.stat(path).mode)) continue;
        outputs.push({name, bytes: FS.readFile(path).buffer});
    }
    return {status, out, err, outputs};
}

// Whether this build reads PNG, from the second line of --version
// ("image formats: BMP, PNG"): without it there is no annotated picture.
async function probe() {
    const {out} = await runTool({tool: 'cellpack', args: ['--version'], input: null});
    postMessage({type: 'ready', hasPng: out.some(line => /^image formats:.*\bPNG\b/.test(line))});
}

onmessage = async event => {
    const {id} = event.data;
    if (event.data.probe) {
        await probe();
        return;
    }
    try {
        const result = await runTool(event.data);
        postMessage({type: 'done', id, ...result}, result.outputs.map(output => output.bytes));
    } catch (error) {
        // The module stopped the run (a fault of its own; memory that runs
        // out is the tool's "out of memory" line and exit status 1): the
        // page says so instead of waiting for ever.
        postMessage({type: 'stopped', id, message: String(error && error.message || error)});
    }
};
