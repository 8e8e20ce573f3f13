// Scriptable streams for the I/O algorithm tests.
//
//   FakeReader r{{data("hel"), interrupt(), data("lo"), fail(EIO)}};
//   // read 1: up to 3 bytes of "hel"; read 2: Interrupted; read 3: "lo";
//   // read 4: Os error EIO; then the end of input.
//
//   FakeWriter w{{accept(3), zero()}};   // takes 3 bytes, then reports 0,
//                                        // then takes everything
//
// Both count their calls; the reader notes whether its buffers arrive
// zeroed, and the buffered reader hands out its current chunk from
// fill_buf.
#pragma once

#include "pilv/vec.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "vesh/panicking.hpp"

namespace fake {

using nusk::io::Error;
using nusk::io::ErrorKind;
using vesh::u8;
using vesh::usize;

struct Step {
  enum Kind { Data, Interrupt, Fail, Accept, Zero, Panic } kind;
  std::string bytes;  // Data
  int code = 0;       // Fail: an errno value
  usize count = 0;    // Accept
};

inline Step data(std::string bytes) { return {Step::Data, std::move(bytes)}; }
inline Step interrupt() { return {Step::Interrupt, {}}; }
inline Step fail(int code) { return {Step::Fail, {}, code}; }
inline Step accept(usize n) { return {Step::Accept, {}, 0, n}; }
inline Step zero() { return {Step::Zero, {}}; }
// For writers: the call panics.
inline Step panic_now() { return {Step::Panic, {}}; }

inline std::string text_of(vesh::Slice<const u8> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.as_ptr()), bytes.len());
}

inline nusk::io::Error step_error(const Step& s) {
  if (s.kind == Step::Interrupt) return Error::from_raw_os_error(EINTR);
  return Error::from_raw_os_error(s.code);
}

class FakeReader : public nusk::io::Read<FakeReader> {
 public:
  explicit FakeReader(std::vector<Step> script, bool zeroing = false) : script_(std::move(script)), zeroing_(zeroing) {}

  nusk::io::Result<usize> read(vesh::Slice<u8> buf) {
    ++calls;
    if (buf.len() > largest_buffer) largest_buffer = buf.len();
    bool zeroed = true;
    for (u8 b : buf) zeroed = zeroed && b == 0;
    if (!zeroed) ++unzeroed_buffers;
    if (calls == 1) first_zeroed = zeroed;
    if (next_ == script_.size()) return vesh::Ok(usize{0});
    Step& s = script_[next_];
    if (s.kind != Step::Data) {
      ++next_;
      return vesh::Err(step_error(s));
    }
    usize n = s.bytes.size() < buf.len() ? s.bytes.size() : buf.len();
    for (usize i = 0; i < n; ++i) buf.as_ptr()[i] = static_cast<u8>(s.bytes[i]);
    s.bytes.erase(0, n);
    if (s.bytes.empty()) ++next_;
    return vesh::Ok(n);
  }
  nusk::io::Initializer initializer() const {
    return zeroing_ ? nusk::io::Initializer::zeroing() : nusk::io::Initializer::nop();
  }

  int calls = 0;
  usize largest_buffer = 0;
  // How many buffers arrived with a non-zero byte in them, and whether the
  // first was all zeros.
  int unzeroed_buffers = 0;
  bool first_zeroed = false;

 private:
  std::vector<Step> script_;
  bool zeroing_;
  usize next_ = 0;
};

// fill_buf gives the rest of the current Data step; consume uses it up.
class FakeBufReader : public nusk::io::BufRead<FakeBufReader> {
 public:
  explicit FakeBufReader(std::vector<Step> script) : script_(std::move(script)) {}

  nusk::io::Result<vesh::Slice<const u8>> fill_buf() {
    ++fills;
    if (next_ == script_.size()) return vesh::Ok(vesh::Slice<const u8>());
    const Step& s = script_[next_];
    if (s.kind != Step::Data) {
      ++next_;
      return vesh::Err(step_error(s));
    }
    return vesh::Ok(vesh::Slice<const u8>(reinterpret_cast<const u8*>(s.bytes.data()) + offset_, s.bytes.size() - offset_));
  }
  void consume(usize amt) {
    if (amt == 0) return;
    offset_ += amt;
    if (offset_ == script_[next_].bytes.size()) {
      ++next_;
      offset_ = 0;
    }
  }
  nusk::io::Result<usize> read(vesh::Slice<u8> buf) {
    vesh::Slice<const u8> have = VORN_TRY(fill_buf());
    usize n = have.len() < buf.len() ? have.len() : buf.len();
    for (usize i = 0; i < n; ++i) buf.as_ptr()[i] = have.as_ptr()[i];
    consume(n);
    return vesh::Ok(n);
  }

  int fills = 0;

 private:
  std::vector<Step> script_;
  usize next_ = 0;
  usize offset_ = 0;
};

// Each write call takes the next step; past the script it takes everything.
// With `vectored`, write_vectored takes from several buffers in one call.
class FakeWriter : public nusk::io::Write<FakeWriter> {
 public:
  explicit FakeWriter(std::vector<Step> script = {}, bool vectored = false)
      : script_(std::move(script)), vectored_(vectored) {}

  nusk::io::Result<usize> write(vesh::Slice<const u8> buf) {
    ++calls;
    offered.push_back(text_of(buf));
    usize n = VORN_TRY(allowance(buf.len()));
    text.append(reinterpret_cast<const char*>(buf.as_ptr()), n);
    return vesh::Ok(n);
  }
  nusk::io::Result<usize> write_vectored(vesh::Slice<const nusk::io::IoSlice> bufs) {
    if (!vectored_) return nusk::io::detail::default_write_vectored(*this, bufs);
    ++calls;
    usize total = 0;
    std::string all;
    for (const auto& b : bufs) {
      total += b.len();
      all += text_of(b.as_slice());
    }
    offered.push_back(all);
    usize n = VORN_TRY(allowance(total));
    usize left = n;
    for (const auto& b : bufs) {
      usize take = b.len() < left ? b.len() : left;
      text.append(reinterpret_cast<const char*>(b.as_slice().as_ptr()), take);
      left -= take;
    }
    return vesh::Ok(n);
  }
  bool is_write_vectored() const { return vectored_; }
  nusk::io::Result<void> flush() {
    ++flushes;
    return vesh::Ok();
  }

  std::string text;
  int calls = 0;
  int flushes = 0;
  // What each write call was given, the buffers of a vectored call joined.
  std::vector<std::string> offered;

 private:
  nusk::io::Result<usize> allowance(usize want) {
    if (next_ == script_.size()) return vesh::Ok(want);
    const Step& s = script_[next_++];
    switch (s.kind) {
      case Step::Accept:
        return vesh::Ok(s.count < want ? s.count : want);
      case Step::Zero:
        return vesh::Ok(usize{0});
      case Step::Panic:
        vesh::panicking::panic("writer panicked");
      default:
        return vesh::Err(step_error(s));
    }
  }

  std::vector<Step> script_;
  bool vectored_;
  usize next_ = 0;
};

inline vesh::Slice<const u8> bytes_of(const std::string& s) {
  return vesh::Slice<const u8>(reinterpret_cast<const u8*>(s.data()), s.size());
}

// A byte vector holding the text of `s`.
inline pilv::Vec<u8> vec_of(const std::string& s) {
  pilv::Vec<u8> v;
  v.extend_from_slice(bytes_of(s));
  return v;
}

// The message of a Custom error, or "" for the other forms.
inline std::string message_of(const nusk::io::Error& e) {
  auto inner = e.get_ref();
  if (inner.is_none()) return "";
  vesh::str d = inner->description();
  return std::string(d.data(), d.len());
}

}  // namespace fake
