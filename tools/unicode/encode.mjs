// Encoders from membership arrays to the compact table layouts the library's
// lookups read. Each returns plain arrays; emit.mjs turns them into C++.

import { ranges } from './ucd.mjs';

const MAX_PLUS_ONE = 0x110000;

// Skip search: the lengths of alternating stretches (outside, inside, ...)
// as bytes, cut into runs wherever a stretch does not fit a byte. Such a
// stretch ends its run: the run header records the code point where the
// stretch ends (a prefix sum) and the stretch keeps a placeholder byte of 0
// so that the parity of every offset index still tells inside from outside.
// A final stretch that reaches past the last code point guarantees that
// every search ends inside the header table.
export function skipSearch(member) {
  const lengths = [];
  let at = 0;
  for (const [start, end] of ranges(member)) {
    lengths.push(start - at, end - start);
    at = end;
  }
  lengths.push(MAX_PLUS_ONE);

  const runs = [];
  const offsets = [];
  let sum = 0;
  let runStart = 0;
  for (const len of lengths) {
    sum += len;
    if (len <= 0xff) {
      offsets.push(len);
    } else {
      if (sum >= 1 << 21 || runStart >= 1 << 11) throw new Error('skip search header overflow');
      runs.push(((runStart << 21) | sum) >>> 0);
      offsets.push(0);
      runStart = offsets.length;
    }
  }
  if (runStart !== offsets.length) throw new Error('last stretch must close a run');
  return { runs, offsets };
}

const MASK64 = (1n << 64n) - 1n;
const rotl = (w, r) => ((w << BigInt(r)) | (w >> BigInt(64 - r))) & MASK64;
const inv = (w) => ~w & MASK64;

// How `word` derives from `canonical`, as the transform byte the lookup
// decodes (bit 6: invert first; bit 7: shift right, else rotate left; low 6
// bits: the amount), or -1 when it does not. Plain rotation is preferred,
// then inversion, then both, then a shift, then an inverted shift.
function transform(canonical, word) {
  for (let r = 1; r < 64; ++r) if (rotl(canonical, r) === word) return r;
  if (inv(canonical) === word) return 1 << 6;
  for (let r = 1; r < 64; ++r) if (rotl(inv(canonical), r) === word) return (1 << 6) | r;
  for (let s = 1; s < 64; ++s) if (canonical >> BigInt(s) === word) return (1 << 7) | s;
  for (let s = 1; s < 64; ++s) if (inv(canonical) >> BigInt(s) === word) return (1 << 7) | (1 << 6) | s;
  return -1;
}

// Bitset search with chunks of 16 words (1024 code points): distinct 64-bit
// words are stored once; words that are a rotation, inversion or shift of
// another are stored as (canonical index, transform) pairs.
export function bitset(member) {
  const CHUNK = 16;
  let last = 0;
  for (let i = 0; i < member.length; ++i) if (member[i]) last = i;
  // Words up to the last member, and at least two zero words after it so the
  // padding of the final chunk always has a zero word to point at.
  const count = Math.floor((last + 1) / 64) + 3;
  const words = new Array(count).fill(0n);
  for (let i = 0; i <= last; ++i) if (member[i]) words[i >> 6] |= 1n << BigInt(i & 63);
  while (words.length % CHUNK !== 0) words.push(0n);
  if (words[words.length - 1] !== 0n) throw new Error('no zero padding');

  const unique = [...new Set(words)].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));

  // Zero is canonical word 0: most words are zero and should not need a
  // transform to decode. Then greedily make canonical the word that derives
  // the most still unplaced words (the larger word on a tie), until no word
  // derives another; what is left is stored as is.
  const canonical = [0n];
  const mapping = [];
  const index = new Map([[0n, 0]]);
  const derived = new Map();
  let open = unique.filter((w) => w !== 0n);
  // Zero itself derives the all-ones word and the low masks (inverted, then
  // shifted).
  for (const w of open) {
    if (transform(0n, w) >= 0) {
      derived.set(w, mapping.length);
      mapping.push([0, transform(0n, w)]);
    }
  }
  open = open.filter((w) => !derived.has(w));
  for (;;) {
    let best = null;
    let bestFrom = [];
    for (const c of open) {
      const from = open.filter((w) => w !== c && transform(c, w) >= 0);
      if (from.length > 0 && from.length >= bestFrom.length) {
        best = c;
        bestFrom = from;
      }
    }
    if (best === null) break;
    const ci = canonical.length;
    canonical.push(best);
    index.set(best, ci);
    for (const w of bestFrom) {
      derived.set(w, mapping.length);
      mapping.push([ci, transform(best, w)]);
    }
    open = open.filter((w) => w !== best && !derived.has(w));
  }
  for (const w of open) {
    index.set(w, canonical.length);
    canonical.push(w);
  }
  for (const [w, m] of derived) index.set(w, canonical.length + m);
  if (index.size !== unique.length || index.size > 256) throw new Error('bitset word indices');

  const chunkKeys = new Map();
  const chunks = [];
  const chunkMap = [];
  const wordIdx = words.map((w) => index.get(w));
  // Chunks are numbered in order of first use.
  for (let i = 0; i < wordIdx.length; i += CHUNK) {
    const chunk = wordIdx.slice(i, i + CHUNK);
    const key = chunk.join(',');
    if (!chunkKeys.has(key)) {
      chunkKeys.set(key, chunks.length);
      chunks.push(chunk);
    }
    chunkMap.push(chunkKeys.get(key));
  }
  return { chunkMap, chunks, canonical, mapping };
}

// The printable test: non-printable code points of one plane (low 16 bits)
// as singletons (stretches of one or two) grouped by high byte, and longer
// stretches as alternating printable / non-printable lengths.
export function printablePlane(printable, plane) {
  const base = plane << 16;
  const hidden = new Uint8Array(0x10000);
  for (let i = 0; i < 0x10000; ++i) hidden[i] = 1 - printable[base + i];
  const singletons = [];
  const stretches = [];
  for (const [start, end] of ranges(hidden)) {
    if (end - start <= 2) for (let c = start; c < end; ++c) singletons.push(c);
    else stretches.push([start, end]);
  }
  const uppers = [];
  const lowers = [];
  for (const c of singletons) {
    const hi = c >> 8;
    if (uppers.length && uppers[uppers.length - 1][0] === hi) uppers[uppers.length - 1][1]++;
    else uppers.push([hi, 1]);
    lowers.push(c & 0xff);
  }
  const runs = [];
  const put = (len) => {
    if (len >= 0x8000) throw new Error('printable stretch too long');
    if (len > 0x7f) runs.push(0x80 | (len >> 8), len & 0xff);
    else runs.push(len);
  };
  let at = 0;
  for (const [start, end] of stretches) {
    put(start - at);
    put(end - start);
    at = end;
  }
  return { uppers, lowers, runs };
}
