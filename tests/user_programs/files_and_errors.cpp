// Files, paths and buffered reading with errors as values: a start-up body
// that returns a Result, VORN_TRY (nested too), Option and Result chains,
// durations and clocks, and a sort of records that hold Results.
#include "nusk/prelude.hpp"

using namespace nusk::literals;

namespace {

// The Result is stored as it is, so a failed job sits in the vector beside the successful ones and
// can be sorted and printed with them.
struct Outcome {
  nusk::u64 job;
  nusk::Result<nusk::u64, nusk::String> steps;
};

// A read of 0 ends the loop. One string serves for all lines and is emptied after each; an error
// from opening or reading leaves through VORN_TRY.
nusk::Result<nusk::usize, nusk::io::Error> count_lines(const nusk::path::Path& path) {
  nusk::io::BufReader<nusk::fs::File> in(VORN_TRY(nusk::fs::File::open(path)));
  nusk::usize lines = 0;
  nusk::String line;
  while (VORN_TRY(in.read_line(line)) != 0) {
    ++lines;
    line.clear();
  }
  return nusk::Ok(lines);
}

// Builds the value digit by digit: "12" gives 1, then 1 * 10 + 2 = 12. The first character that is
// no decimal digit ends it with an error naming that character. Empty text gives 0, not an error.
nusk::Result<nusk::u64, nusk::String> parse(nusk::str text) {
  nusk::u64 value = 0;
  for (char32_t c : text.chars()) {
    nusk::Option<nusk::u32> digit = nusk::char_::to_digit(c, 10);
    if (digit.is_none()) return nusk::Err(nusk::format("not a digit: {:?}"_f, c));
    value = value * 10 + *digit;
  }
  return nusk::Ok(value);
}

// The limit itself is accepted: 1000000 gives 2000000, and 1000001 is an error.
nusk::Result<nusk::u64, nusk::String> doubled(nusk::u64 value) {
  if (value > 1'000'000) return nusk::Err(nusk::String("too large"));
  return nusk::Ok(value * 2);
}

// Only b is doubled: "4" and "5" give 4 + 10 = 14.
nusk::Result<nusk::u64, nusk::String> sum_of(nusk::str a, nusk::str b) {
  return nusk::Ok(VORN_TRY(parse(a)) + VORN_TRY(doubled(VORN_TRY(parse(b)))));
}

}  // namespace

int main(int argc, char** argv) {
  // The return type is spelled out because the body returns both errors, through VORN_TRY, and
  // nusk::Ok(), which must become one type.
  return nusk::rt::start(argc, argv, [argc]() -> nusk::Result<void, nusk::io::Error> {
    nusk::path::PathBuf dir("/tmp");
    nusk::path::PathBuf file = dir.join("nusk-user-program.txt");
    VORN_TRY(nusk::fs::write(file, "one\ntwo\n"));
    nusk::usize lines = VORN_TRY(count_lines(file));
    nusk::String text = VORN_TRY(nusk::fs::read_to_string(file));
    nusk::fs::Metadata meta = VORN_TRY(nusk::fs::metadata(file));
    nusk::Option<nusk::str> stem = file.file_stem().and_then([](nusk::ffi::OsStr s) { return s.to_str(); });

    nusk::Vec<Outcome> outcomes;
    outcomes.push(Outcome{3, parse("12")});
    outcomes.push(Outcome{1, parse("x")});
    outcomes.push(Outcome{2, sum_of("4", "5")});
    outcomes.sort_unstable_by_key([](const Outcome& o) { return o.job; });
    // The comparison answers whether a goes before b, putting successes first. Job 1 holds the
    // error from parse("x"), so it ends up behind jobs 2 and 3.
    outcomes.sort_by([](const Outcome& a, const Outcome& b) { return a.steps.is_ok() && !b.steps.is_ok(); });
    for (const Outcome& o : outcomes) {
      if (o.steps.is_ok())
        nusk::println("job {}: {}"_f, o.job, *o.steps);
      else
        nusk::println("job {}: {}"_f, o.job, o.steps.as_ref().unwrap_err());
    }

    nusk::time::Duration d = nusk::time::Duration::from_millis(1500);
    int times = argc;
    nusk::usize parts = static_cast<nusk::usize>(argc) + 1;
    // With argc 1, times is 1 and parts is 2: 1500 + 750 + 3000 gives 5250 ms. Tripled below that
    // is 15750 ms, and half of it 7875 ms.
    d = d * times + d / parts + 2u * d;
    d *= nusk::u64{3};
    nusk::Option<nusk::time::Duration> half = d.checked_div(2);
    nusk::time::SystemTime now = nusk::time::SystemTime::now();
    auto since = now.duration_since(nusk::time::UNIX_EPOCH);
    nusk::println("{} lines, {} bytes, {} long, {:?} {:?} {:.1?} {}"_f, lines, text.len(), meta.len(), stem, half, d,
                  since.is_ok());

    // unwrap_err needs the open to fail, so no file of this name may exist in the directory.
    nusk::io::Error missing = nusk::fs::File::open(dir.join("nusk-no-such-file")).unwrap_err();
    nusk::eprintln("{} ({:?})"_f, missing, missing.kind());
    return nusk::Ok();
  });
}
