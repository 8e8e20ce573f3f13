// `UCred`: the credentials of the process at the other end of a
// Unix-domain stream, as the kernel recorded them when it connected.
//
//   nusk::sys::unix::ext::net::UCred c = VORN_TRY(stream.peer_cred());
//   c.uid;  c.gid;  c.pid;     // pid is always present on Linux
//   // Debug "UCred { uid: 1000, gid: 1000, pid: Some(4242) }"
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::ext::net {

struct UCred {
  vesh::u32 uid;
  vesh::u32 gid;
  vesh::Option<vesh::i32> pid;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("UCred").field("uid", uid).field("gid", gid).field("pid", pid).finish();
  }
  friend bool operator==(const UCred&, const UCred&) = default;
};

}  // namespace nusk::sys::unix::ext::net
