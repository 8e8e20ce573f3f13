// Loads the Unicode Character Database from its npm package (a .tgz) without
// touching the source tree: the archive is unpacked into a fresh temporary
// directory that is removed again once the modules are imported.
//
//   import { openUcd } from './ucd.mjs';
//   const ucd = await openUcd('/path/to/unicode-13.0.0.tgz');
//   const alpha = await ucd.set('Binary_Property/Alphabetic');   // Uint8Array(0x110000)
//   ucd.close();

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const CODE_POINTS = 0x110000;

export async function openUcd(tgz) {
  const dir = mkdtempSync(join(tmpdir(), 'ucd-'));
  execFileSync('tar', ['xzf', tgz, '-C', dir]);
  const root = join(dir, 'package');
  const load = async (path) => (await import(pathToFileURL(join(root, path)).href)).default;

  return {
    // A membership array over all code points for a property's ranges.
    async set(property) {
      const member = new Uint8Array(CODE_POINTS);
      for (const r of await load(`${property}/ranges.mjs`)) member.fill(1, r.begin, r.end);
      return member;
    },
    // A Map from code point to its mapping (a code point or an array of them).
    async mapping(property) {
      return load(`${property}/code-points.mjs`);
    },
    close() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The union of several membership arrays.
export function union(...sets) {
  const out = new Uint8Array(CODE_POINTS);
  for (const s of sets) for (let i = 0; i < CODE_POINTS; ++i) out[i] |= s[i];
  return out;
}

// Maximal ranges [start, end) of members.
export function ranges(member) {
  const out = [];
  for (let i = 0; i < member.length; ) {
    if (!member[i]) {
      ++i;
      continue;
    }
    const start = i;
    while (i < member.length && member[i]) ++i;
    out.push([start, i]);
  }
  return out;
}

// The character properties the library's tables hold, as membership arrays.
export async function properties(ucd) {
  const p = {};
  for (const name of ['Alphabetic', 'Case_Ignorable', 'Cased', 'Grapheme_Extend', 'Lowercase', 'Uppercase', 'White_Space']) {
    p[name] = await ucd.set(`Binary_Property/${name}`);
  }
  p.N = union(
    await ucd.set('General_Category/Decimal_Number'),
    await ucd.set('General_Category/Letter_Number'),
    await ucd.set('General_Category/Other_Number'),
  );
  p.Cc = await ucd.set('General_Category/Control');
  // Debug output escapes what a reader cannot see: controls, formats,
  // surrogates, private use, unassigned code points and every separator but
  // the plain space.
  const hidden = union(
    p.Cc,
    await ucd.set('General_Category/Format'),
    await ucd.set('General_Category/Surrogate'),
    await ucd.set('General_Category/Private_Use'),
    await ucd.set('General_Category/Unassigned'),
    await ucd.set('General_Category/Line_Separator'),
    await ucd.set('General_Category/Paragraph_Separator'),
    await ucd.set('General_Category/Space_Separator'),
  );
  hidden[0x20] = 0;
  p.Printable = hidden.map((h) => 1 - h);
  return p;
}

// The unconditional full case mappings: the special casing (without
// language or context conditions) where it exists, else the simple mapping.
// Returns a sorted array of [key, [chars...]] for keys that do not map to
// themselves.
export async function caseTable(ucd, which) {
  const simple = await ucd.mapping(`Simple_Case_Mapping/${which}`);
  const special = await ucd.mapping(`Special_Casing/${which}`);
  const all = new Map();
  for (const [k, v] of simple) all.set(k, [v]);
  for (const [k, v] of special) all.set(k, Array.isArray(v) ? v : [v]);
  return [...all]
    .filter(([k, v]) => !(v.length === 1 && v[0] === k))
    .sort((a, b) => a[0] - b[0]);
}
