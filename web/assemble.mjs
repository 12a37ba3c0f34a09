// SPDX-License-Identifier: MIT
// Writes the page as one HTML file: the template with its style, its script
// and the worker's code (the tools' module, then worker.js) in its markers.
//   node assemble.mjs VERSION TEMPLATE STYLE PAGE_SCRIPT MODULE WORKER OUT
import {readFileSync, writeFileSync} from 'node:fs';

const [version, template, style, pageScript, module, worker, out] = process.argv.slice(2);
const read = path => readFileSync(path, 'utf8');

// Inside a <script> element the HTML parser ends the element at "</script"
// and changes its reading at "<!--", in any case; code holding either
// would break the page, so it stops the build instead.
function inlined(name, text) {
    const found = /<\/script|<!--/i.exec(text);
    if (found) {
        throw new Error(`${name} holds "${found[0]}" at offset ${found.index}, ` +
                        'which would end or change its <script> element');
    }
    return text;
}

const parts = {
    '/*@PAGE_STYLE@*/': read(style),
    '/*@WORKER_SCRIPT@*/': inlined(module, read(module)) + '\n' + inlined(worker, read(worker)),
    '/*@PAGE_SCRIPT@*/': inlined(pageScript, read(pageScript)),
};
let page = read(template).replaceAll('@CELLPACK_VERSION@', version);
for (const [marker, text] of Object.entries(parts)) {
    if (!page.includes(marker)) throw new Error(`${template} has no ${marker}`);
    // A function, so that "$&" and the like in the code stay as they are.
    page = page.replace(marker, () => text);
}
writeFileSync(out, page);
