// Writes the expected character data for unicode_exhaustive_test straight
// from the Unicode Character Database package, independently of the table
// generator, so that the test also catches faults of the generator.
//
//   node expected.mjs <unicode-13.0.0.tgz> <output file>
//
// Output (little-endian): for each code point 0..0x10FFFF a u16 of property
// bits (see BIT below); then for the lowercase and the uppercase mapping a u32
// count followed by that many records of four u32: key and three characters
// (0 where unused). Keys that map to themselves are left out.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [tgz, out] = process.argv.slice(2);
const N = 0x110000;
const BIT = {
  alphabetic: 0, case_ignorable: 1, cased: 2, cc: 3, grapheme_extend: 4,
  lowercase: 5, n: 6, uppercase: 7, white_space: 8, printable: 9,
};

const dir = mkdtempSync(join(tmpdir(), 'ucd-expected-'));
try {
  execFileSync('tar', ['xzf', tgz, '-C', dir]);
  const load = async (path) => (await import(pathToFileURL(join(dir, 'package', path)).href)).default;
  const bits = new Uint16Array(N);
  const mark = async (path, bit, value = true) => {
    for (const r of await load(`${path}/ranges.mjs`))
      for (let c = r.begin; c < r.end; ++c) bits[c] = value ? bits[c] | (1 << bit) : bits[c] & ~(1 << bit);
  };

  await mark('Binary_Property/Alphabetic', BIT.alphabetic);
  await mark('Binary_Property/Case_Ignorable', BIT.case_ignorable);
  await mark('Binary_Property/Cased', BIT.cased);
  await mark('General_Category/Control', BIT.cc);
  await mark('Binary_Property/Grapheme_Extend', BIT.grapheme_extend);
  await mark('Binary_Property/Lowercase', BIT.lowercase);
  for (const gc of ['Decimal_Number', 'Letter_Number', 'Other_Number']) await mark(`General_Category/${gc}`, BIT.n);
  await mark('Binary_Property/Uppercase', BIT.uppercase);
  await mark('Binary_Property/White_Space', BIT.white_space);
  for (let c = 0; c < N; ++c) bits[c] |= 1 << BIT.printable;
  for (const gc of ['Control', 'Format', 'Surrogate', 'Private_Use', 'Unassigned', 'Line_Separator',
                    'Paragraph_Separator', 'Space_Separator']) {
    await mark(`General_Category/${gc}`, BIT.printable, false);
  }
  bits[0x20] |= 1 << BIT.printable;

  const mapping = async (which) => {
    const m = new Map();
    for (const [k, v] of await load(`Simple_Case_Mapping/${which}/code-points.mjs`)) m.set(k, [v]);
    // Special casing without a condition replaces the simple mapping.
    for (const [k, v] of await load(`Special_Casing/${which}/code-points.mjs`)) m.set(k, [].concat(v));
    const rows = [...m].filter(([k, v]) => v.length !== 1 || v[0] !== k).sort((a, b) => a[0] - b[0]);
    const buf = new Uint32Array(1 + rows.length * 4);
    buf[0] = rows.length;
    rows.forEach(([k, v], i) => buf.set([k, v[0] ?? 0, v[1] ?? 0, v[2] ?? 0], 1 + i * 4));
    return Buffer.from(buf.buffer);
  };
  writeFileSync(out, Buffer.concat([Buffer.from(bits.buffer), await mapping('Lowercase'), await mapping('Uppercase')]));
} finally {
  rmSync(dir, { recursive: true, force: true });
}
