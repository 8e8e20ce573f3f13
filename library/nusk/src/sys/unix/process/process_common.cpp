// The command record, its environment block and the translation of the
// stream choices.

#include "nusk/sys/unix/process/process_common.hpp"

#include "nusk/sys/unix/fs/file.hpp"
#include "nusk/sys/unix/fs/open_options.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace nusk::sys::unix::process::process_common {

using namespace vesh::literals;
using vesh::u8;

vesh::fmt::Result ChildStdio::debug(vesh::fmt::Formatter& f) const {
  switch (kind_) {
    case Kind::Inherit:
      return f.write_str("Inherit");
    case Kind::Explicit:
      return f.debug_tuple("Explicit").field(raw_).finish();
    case Kind::Owned:
      return f.debug_tuple("Owned").field(*owned_).finish();
  }
  return vesh::Ok();
}

// Turns one stream choice into the child's end and, for MakePipe alone, the parent's end of a new
// pipe. `readable` is the child's view: true for its stdin, false for its stdout and stderr.
io::Result<std::pair<ChildStdio, vesh::Option<AnonPipe>>> Stdio::to_child_stdio(bool readable) const {
  using Out = std::pair<ChildStdio, vesh::Option<AnonPipe>>;
  switch (kind_) {
    case Kind::Inherit:
      return vesh::Ok(Out(ChildStdio::Inherit(), vesh::None));
    case Kind::Fd:
      // The child's streams are put onto 0, 1 and 2 in turn, so a source in that range could be
      // overwritten before its own turn. If stderr is to be descriptor 1, installing stdout first
      // would replace it; a duplicate avoids that.
      if (fd_->raw() <= 2) return vesh::Ok(Out(ChildStdio::Owned(VORN_TRY(fd_->duplicate())), vesh::None));
      return vesh::Ok(Out(ChildStdio::Explicit(fd_->raw()), vesh::None));
    case Kind::MakePipe: {
      auto [reader, writer] = VORN_TRY(pipe::anon_pipe());
      // The child reads its stdin, so it gets the reading end and the parent keeps the writer; for
      // the output streams it is the other way round.
      if (readable) return vesh::Ok(Out(ChildStdio::Owned(std::move(reader).into_fd()), std::move(writer)));
      return vesh::Ok(Out(ChildStdio::Owned(std::move(writer).into_fd()), std::move(reader)));
    }
    case Kind::Null:
      // Null leaves the switch and has /dev/null opened below, only in the direction the child
      // uses.
      break;
  }
  fs::OpenOptions options;
  options.read(readable);
  options.write(!readable);
  fs::File null = VORN_TRY(fs::File::open_c(ffi::CStr::from_ptr("/dev/null"), options));
  return vesh::Ok(Out(ChildStdio::Owned(std::move(null).into_fd()), vesh::None));
}

vesh::fmt::Result Stdio::debug(vesh::fmt::Formatter& f) const {
  switch (kind_) {
    case Kind::Inherit:
      return f.write_str("Inherit");
    case Kind::Null:
      return f.write_str("Null");
    case Kind::MakePipe:
      return f.write_str("MakePipe");
    case Kind::Fd:
      return f.debug_tuple("Fd").field(*fd_).finish();
  }
  return vesh::Ok();
}

vesh::fmt::Result CommandArgs::debug(vesh::fmt::Formatter& f) const {
  auto list = f.debug_list();
  for (const ffi::CString& a : args_) list.entry(ffi::OsStr::from_bytes(a.as_bytes()));
  return list.finish();
}

namespace {

// The bytes as a C string; bytes holding a NUL become the marker text and
// set `saw_nul`, for the spawn to refuse.
ffi::CString os2c(ffi::OsStr s, bool& saw_nul) {
  if (memchr::memchr(0, s.as_bytes()).is_some()) {
    saw_nul = true;
    // The marker keeps the command complete and printable. The flag is never cleared here, so
    // replacing the bad argument later does not make the command startable again.
    return ffi::CString::from_vec_unchecked(pilv::Vec<u8>::from(vesh::str("<string-with-nul>").as_bytes()));
  }
  return ffi::CString::from_vec_unchecked(pilv::Vec<u8>::from(s.as_bytes()));
}

}  // namespace

// Sets up what the other methods keep: argv_ has one entry more than args_, entry i points at the
// text of args_[i], and the last entry is null. program_ is a separate copy, so set_arg_0 changes
// the name the child sees but not the program that is run.
Command::Command(ffi::OsStr program) {
  program_ = os2c(program, saw_nul_);
  args_.push(program_.clone());
  argv_.reserve_exact(2);
  argv_.push(args_[0].as_ptr());
  argv_.push(nullptr);
}

void Command::arg(ffi::OsStr arg) {
  ffi::CString s = os2c(arg, saw_nul_);
  // The new pointer takes the place of the terminating null.
  argv_.as_mut_ptr()[argv_.len() - 1] = s.as_ptr();
  argv_.push(nullptr);
  args_.push(std::move(s));
}

void Command::set_arg_0(ffi::OsStr arg) {
  args_.as_mut_ptr()[0] = os2c(arg, saw_nul_);
  // The assignment above drops the old string, so the old pointer must be replaced at once.
  argv_.as_mut_ptr()[0] = args_[0].as_ptr();
}

void Command::cwd(ffi::OsStr dir) { cwd_ = os2c(dir, saw_nul_); }

// None means that the environment was not changed and the child gets this process's own. Otherwise
// each variable becomes one "name=value" string, built in the name's own buffer.
vesh::Option<CStringArray> Command::capture_env() {
  vesh::Option<sys_common::process::EnvMap> vars = env_.capture_if_changed();
  if (vars.is_none()) return vesh::None;
  CStringArray block = CStringArray::with_capacity(vars->len());
  auto entries = std::move(*vars).into_iter();
  while (auto entry = entries.next()) {
    pilv::Vec<u8> bytes = std::move(entry->first).into_vec();
    ffi::OsStr value = entry->second.as_os_str();
    // "=", the value and, once made a C string, the NUL.
    bytes.reserve_exact(value.len() + 2);
    bytes.push('=');
    bytes.extend_from_slice(value.as_bytes());
    if (memchr::memchr(0, bytes.as_slice()).is_some()) {
      // The entry is left out, but the flag stops the start. That is why spawn and exec look at
      // saw_nul only after calling this method.
      saw_nul_ = true;
      continue;
    }
    block.push(ffi::CString::from_vec_unchecked(std::move(bytes)));
  }
  return block;
}

io::Result<std::pair<StdioPipes, ChildPipes>> Command::setup_io(Stdio default_, bool needs_stdin) const {
  const Stdio null = Stdio::Null();
  // A stream set on the command wins over the default. With nothing set and needs_stdin false,
  // stdin is the null device, while stdout and stderr still take the default.
  const Stdio& in = stdin_.is_some() ? *stdin_ : needs_stdin ? default_ : null;
  const Stdio& out = stdout_.is_some() ? *stdout_ : default_;
  const Stdio& err = stderr_.is_some() ? *stderr_ : default_;
  // A failure returns before the later streams are made; what the earlier
  // ones made is closed as it goes out of scope.
  auto [their_stdin, our_stdin] = VORN_TRY(in.to_child_stdio(true));
  auto [their_stdout, our_stdout] = VORN_TRY(out.to_child_stdio(false));
  auto [their_stderr, our_stderr] = VORN_TRY(err.to_child_stdio(false));
  return vesh::Ok(std::pair<StdioPipes, ChildPipes>(
      StdioPipes{std::move(our_stdin), std::move(our_stdout), std::move(our_stderr)},
      ChildPipes{std::move(their_stdin), std::move(their_stdout), std::move(their_stderr)}));
}

vesh::fmt::Result Command::debug(vesh::fmt::Formatter& f) const {
  // The program is shown only when set_arg_0 made the first argument differ: running /bin/sh as
  // "sh" prints ["/bin/sh"] "sh", followed by the other arguments.
  if (program_ != args_[0]) VORN_TRY(vesh::fmt::write(f, "[{:?}] "_f, program_));
  VORN_TRY(vesh::fmt::write(f, "{:?}"_f, args_[0]));
  for (usize i = 1; i < args_.len(); ++i) VORN_TRY(vesh::fmt::write(f, " {:?}"_f, args_[i]));
  return vesh::Ok();
}

}  // namespace nusk::sys::unix::process::process_common
