// Frames whose exception tables the compiler writes, for the personality
// routine to read: the build compiles this file to assembly and names
// vorn_eh_personality in place of the C++ personality, as if the frames had
// been compiled for Vorn.
//
// Nothing here may instantiate a template or an inline function of a
// header: such a copy is shared with the rest of the program, which would
// then unwind through it with the wrong personality.

extern "C" void frames_record(int event);

namespace {

struct Guard {
  int id;
  ~Guard() { frames_record(id); }
};

}  // namespace

// Several call sites: one before any cleanup (a record without landing pad),
// two nested cleanups, calls after them.
extern "C" void frames_cleanups(void (*fn)(void*), void* data) {
  frames_record(1);
  Guard outer{10};
  frames_record(2);
  {
    Guard inner{11};
    fn(data);
    frames_record(3);
  }
  frames_record(4);
}

// A catching record (catch-all, with a type table) whose handler rethrows.
extern "C" void frames_rethrow(void (*fn)(void*), void* data) {
  try {
    fn(data);
  } catch (...) {
    frames_record(20);
    throw;
  }
}

// A frame without cleanups at the call, between frames that have them.
extern "C" void frames_plain(void (*fn)(void*), void* data) {
  frames_record(30);
  fn(data);
  frames_record(31);
}
