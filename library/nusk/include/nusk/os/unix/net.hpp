// Unix-domain sockets: streams, listeners, datagrams, their addresses and
// the peer credentials of a stream.
//
//   #include "nusk/os/unix/net.hpp"
//   using namespace nusk::os::unix::net;
//   UnixListener server = VORN_TRY(UnixListener::bind(dir.join("app.sock")));
//   UnixStream client = VORN_TRY(UnixStream::connect(dir.join("app.sock")));
//   auto [conn, peer] = VORN_TRY(server.accept());
//   VORN_TRY(client.write_all("hi"));
//
// The types live in nusk::sys::unix::ext::net (nusk/sys/unix/ext/net/);
// this is the name programs use.
#pragma once

#include "nusk/sys/unix/ext/net/socket_addr.hpp"
#include "nusk/sys/unix/ext/net/ucred.hpp"
#include "nusk/sys/unix/ext/net/unix_datagram.hpp"
#include "nusk/sys/unix/ext/net/unix_listener.hpp"
#include "nusk/sys/unix/ext/net/unix_stream.hpp"

namespace nusk::os::unix::net {

using sys::unix::ext::net::Incoming;
using sys::unix::ext::net::SocketAddr;
using sys::unix::ext::net::UCred;
using sys::unix::ext::net::UnixDatagram;
using sys::unix::ext::net::UnixListener;
using sys::unix::ext::net::UnixStream;

}  // namespace nusk::os::unix::net
