// Runs a WASI program under Node's WASI and records in TRACE, one a line, each write it asks for
// ("write FD BYTES"), each pause ("sleep NANOSECONDS", or "sleep until NANOSECONDS" on its clock)
// and each wait for a descriptor ("poll"), as it asks for them. Its exit status is this process's.
// Usage: node node_wasi.js TRACE PROGRAM.wasm
"use strict";
const { WASI } = require("node:wasi");
const fs = require("node:fs");

const [trace, path] = process.argv.slice(2);
const wasi = new WASI({ version: "preview1", args: [path], returnOnExit: true });
const events = [];
let memory = null;
const view = () => new DataView(memory.buffer);
const imports = {
    ...wasi.wasiImport,
    // fd_write(fd, iovs, iovs_len, nwritten): the bytes of its iovecs, each (buf, buf_len).
    fd_write(fd, iovs, count, written) {
        let bytes = 0;
        for (let i = 0; i < count; i++)
            bytes += view().getUint32(iovs + 8 * i + 4, true);
        events.push(`write ${fd} ${bytes}`);
        return wasi.wasiImport.fd_write(fd, iovs, count, written);
    },
    // poll_oneoff(in, out, count, nevents): each subscription of 48 bytes, a clock's (tag 0) with its
    // timeout at 24 and its flags at 40 (1: the timeout is a time on the clock).
    poll_oneoff(subscriptions, out, count, nevents) {
        for (let i = 0; i < count; i++) {
            const at = subscriptions + 48 * i;
            if (view().getUint8(at + 8) !== 0)
                events.push("poll");
            else
                events.push(`sleep ${view().getUint16(at + 40, true) & 1 ? "until " : ""}${view().getBigUint64(at + 24, true)}`);
        }
        return wasi.wasiImport.poll_oneoff(subscriptions, out, count, nevents);
    },
};
const program = new WebAssembly.Module(fs.readFileSync(path));
const instance = new WebAssembly.Instance(program, { wasi_snapshot_preview1: imports });
memory = instance.exports.memory;
process.exitCode = wasi.start(instance);
fs.writeFileSync(trace, events.map((event) => event + "\n").join(""));
