// Runs a WASI program under Node's WASI, as a user's runtime would: its standard streams are this
// process's, its arguments follow it, and its exit status is this process's. With --trace FILE, it
// also records in FILE, one a line, each write the program asks for ("write FD BYTES") and each
// pause ("sleep NANOSECONDS", or "sleep until NANOSECONDS" on its clock), as it asks for them; and
// "poll" for a wait on a descriptor.
// Usage: node node_wasi.js [--trace FILE] PROGRAM.wasm [ARGUMENT...]
"use strict";
const { WASI } = require("node:wasi");
const fs = require("node:fs");

const args = process.argv.slice(2);
const trace = args[0] === "--trace" ? args.splice(0, 2)[1] : null;
const wasi = new WASI({ version: "preview1", args, env: process.env, returnOnExit: true });
const imports = { ...wasi.wasiImport };
const events = [];
let memory = null;
if (trace !== null) {
    const view = () => new DataView(memory.buffer);
    // fd_write(fd, iovs, iovs_len, nwritten): the bytes of its iovecs, each (buf, buf_len).
    imports.fd_write = (fd, iovs, count, written) => {
        let bytes = 0;
        for (let i = 0; i < count; i++)
            bytes += view().getUint32(iovs + 8 * i + 4, true);
        events.push(`write ${fd} ${bytes}`);
        return wasi.wasiImport.fd_write(fd, iovs, count, written);
    };
    // poll_oneoff(in, out, count, nevents): each subscription of 48 bytes, a clock's (tag 0) with its
    // timeout at 24 and its flags at 40 (1: the timeout is a time on the clock).
    imports.poll_oneoff = (subscriptions, out, count, nevents) => {
        for (let i = 0; i < count; i++) {
            const at = subscriptions + 48 * i;
            if (view().getUint8(at + 8) !== 0)
                events.push("poll");
            else
                events.push(`sleep ${view().getUint16(at + 40, true) & 1 ? "until " : ""}${view().getBigUint64(at + 24, true)}`);
        }
        return wasi.wasiImport.poll_oneoff(subscriptions, out, count, nevents);
    };
}
const program = new WebAssembly.Module(fs.readFileSync(args[0]));
const instance = new WebAssembly.Instance(program, { wasi_snapshot_preview1: imports });
memory = instance.exports.memory;
const status = wasi.start(instance);
if (trace !== null)
    fs.writeFileSync(trace, events.map((event) => event + "\n").join(""));
process.exitCode = status;
