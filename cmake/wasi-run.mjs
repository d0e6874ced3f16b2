// Runs a WASI program under node's node:wasi, with the file system from the
// root readable so that it can open its data files:
//   node wasi-run.mjs PROGRAM.wasm [ARGS...]
// The exit status is the program's.
import { readFile } from 'node:fs/promises';
import { argv, exit } from 'node:process';
import { WASI } from 'node:wasi';

const wasi = new WASI({ version: 'preview1', args: argv.slice(2), env: {}, preopens: { '/': '/' }, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(argv[2]));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
exit(wasi.start(instance));
