// The network layer: addresses and their text forms, TCP and UDP sockets,
// and name resolution through the C library.
//
//   #include "nusk/net.hpp"
//   using namespace nusk::net;
//   TcpListener server = VORN_TRY(TcpListener::bind("127.0.0.1:0"));
//   TcpStream client = VORN_TRY(TcpStream::connect(VORN_TRY(server.local_addr())));
//   auto [conn, peer] = VORN_TRY(server.accept());
//   VORN_TRY(client.write_all("hi"));
//
// Unix-domain sockets are in nusk/os/unix/net.hpp.
#pragma once

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ip_addr.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "nusk/net/ipv6_multicast_scope.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/net/socket_addr_v4.hpp"
#include "nusk/net/socket_addr_v6.hpp"
#include "nusk/net/tcp_listener.hpp"
#include "nusk/net/tcp_stream.hpp"
#include "nusk/net/to_socket_addrs.hpp"
#include "nusk/net/udp_socket.hpp"
