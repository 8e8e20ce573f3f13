// Address text and socket round trips of the library beside the C library
// and raw C sockets, on the same inputs in one run.
//
// parse_v4, parse_v6: 10^6 random address texts (IPv6 ones as inet_ntop
// writes random addresses with runs of zero segments, some with an IPv4
// ending) read by Ipv4Addr/Ipv6Addr::from_str beside inet_pton.
// format_v4, format_v6: the same 10^6 addresses written by the "{}" format
// into a stack buffer beside inet_ntop into one.
// tcp_ping_pong, unix_ping_pong: 10^5 round trips of a 16-byte message
// between a client and an echo thread over 127.0.0.1 (TCP_NODELAY on both
// ends) or a Unix stream pair: TcpStream/UnixStream read and write_all on
// both ends beside recv/send loops on raw descriptors.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "nusk/net.hpp"
#include "nusk/os/unix/net.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;

namespace {

constexpr std::size_t ADDRESSES = 1000000;
constexpr int ROUND_TRIPS = 100000;
// Both ends read and write exactly this many bytes per turn. The client and the echo thread have
// to agree on it, or one would wait for bytes the other never sends.
constexpr std::size_t MESSAGE = 16;

// Texts one after the other in one block, each ended by a NUL for
// inet_pton, as they would come from a file: the cases measure reading
// them, not reaching them.
struct Texts {
  std::string block;
  std::vector<std::size_t> starts;
  std::vector<std::size_t> lengths;

  void add(const char* text) {
    // The offset has to be taken before the append, while block.size() is still the position where
    // this text will begin.
    starts.push_back(block.size());
    lengths.push_back(std::strlen(text));
    block += text;
    block += '\0';
  }
  // The pointer holds only until the next add, and i must be below the number of texts added.
  const char* c_str(std::size_t i) const { return block.data() + starts[i]; }
  // The length leaves out the NUL, so the parser sees the address text alone.
  vesh::str str(std::size_t i) const { return vesh::str(c_str(i), lengths[i]); }
};

// The binary addresses and their texts share an index: v4_text entry i is the text of v4[i], and
// likewise for v6.
struct Inputs {
  std::vector<in_addr> v4;
  std::vector<in6_addr> v6;
  Texts v4_text;
  Texts v6_text;

  Inputs() {
    // A fixed seed gives every contender, and every run, the same addresses.
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < ADDRESSES; ++i) {
      in_addr a;
      a.s_addr = static_cast<uint32_t>(rng());
      v4.push_back(a);
      in6_addr b{};
      // One address in eight on average gets shape 0, the IPv4-mapped form: five zero segments,
      // then ffff, then two segments drawn as usual, which inet_ntop writes like ::ffff:1.2.3.4.
      unsigned shape = rng() % 8;
      for (int s = 0; s < 8; ++s) {
        // About a third of the segments are zero outright, which makes runs for "::" to shorten.
        // The rest are shifted right by 0 to 15 bits so that their hex texts differ in length:
        // 0xabcd shifted by 8 is 0xab, two digits instead of four.
        uint16_t seg = rng() % 3 == 0 ? 0 : static_cast<uint16_t>(rng() >> (rng() % 16));
        if (shape == 0 && s < 5) seg = 0;
        if (shape == 0 && s == 5) seg = 0xffff;
        // Segments are stored high byte first, in network order: 0x1234 as segment 1 puts 0x12 in
        // byte 2 and 0x34 in byte 3.
        b.s6_addr[2 * s] = static_cast<uint8_t>(seg >> 8);
        b.s6_addr[2 * s + 1] = static_cast<uint8_t>(seg);
      }
      v6.push_back(b);
      // Sized for the longer IPv6 text, so it serves both calls. Reusing it is fine because add
      // copies the text out before the next inet_ntop overwrites it.
      char buf[INET6_ADDRSTRLEN];
      v4_text.add(inet_ntop(AF_INET, &a, buf, sizeof buf));
      v6_text.add(inet_ntop(AF_INET6, &b, buf, sizeof buf));
    }
  }
};

const Inputs& inputs() {
  // Built on the first call and then shared by all the address cases. They call inputs() ahead of
  // their timed loop, so generating the addresses is not measured.
  static const Inputs made;
  return made;
}

// A sink that writes into a fixed buffer, as inet_ntop does.
struct BufferSink {
  // Moves forward past each piece written, so a format that arrives in several pieces comes out
  // joined, and at the end it marks the end of the text. No NUL is added. The sink knows no
  // capacity, so the caller's buffer must hold the whole text.
  char* at;
  vesh::fmt::Result write_str(vesh::str s) {
    std::memcpy(at, s.as_ptr(), s.len());
    at += s.len();
    return vesh::Ok();
  }
};

template <class Body>
void per_address(benchmark::State& state, Body body) {
  // One benchmark iteration is a full pass over the addresses, so the reported time is for 10^6
  // calls; the item count below gives the rate per address.
  for (auto _ : state)
    for (std::size_t i = 0; i < ADDRESSES; ++i) body(i);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ADDRESSES));
}

void parse_v4_nusk(benchmark::State& state) {
  const auto& texts = inputs().v4_text;
  per_address(state, [&](std::size_t i) {
    auto r = Ipv4Addr::from_str(texts.str(i));
    // Keeps the compiler from dropping a parse whose result nothing else reads.
    benchmark::DoNotOptimize(r);
  });
}
void parse_v4_inet_pton(benchmark::State& state) {
  const auto& texts = inputs().v4_text;
  per_address(state, [&](std::size_t i) {
    in_addr a;
    benchmark::DoNotOptimize(inet_pton(AF_INET, texts.c_str(i), &a));
    benchmark::DoNotOptimize(a);
  });
}
void parse_v6_nusk(benchmark::State& state) {
  const auto& texts = inputs().v6_text;
  per_address(state, [&](std::size_t i) {
    auto r = Ipv6Addr::from_str(texts.str(i));
    benchmark::DoNotOptimize(r);
  });
}
void parse_v6_inet_pton(benchmark::State& state) {
  const auto& texts = inputs().v6_text;
  per_address(state, [&](std::size_t i) {
    in6_addr a;
    benchmark::DoNotOptimize(inet_pton(AF_INET6, texts.c_str(i), &a));
    benchmark::DoNotOptimize(a);
  });
}

void format_v4_nusk(benchmark::State& state) {
  const auto& addrs = inputs().v4;
  per_address(state, [&](std::size_t i) {
    char buf[INET_ADDRSTRLEN];
    // The sink starts at the front of buf; building the address object from the raw in_addr is
    // part of the timed work.
    BufferSink sink{buf};
    (void)vesh::fmt::write(sink, "{}"_f, Ipv4Addr(addrs[i]));
    benchmark::DoNotOptimize(buf);
    benchmark::DoNotOptimize(sink.at);
  });
}
void format_v4_inet_ntop(benchmark::State& state) {
  const auto& addrs = inputs().v4;
  per_address(state, [&](std::size_t i) {
    char buf[INET_ADDRSTRLEN];
    benchmark::DoNotOptimize(inet_ntop(AF_INET, &addrs[i], buf, sizeof buf));
    benchmark::DoNotOptimize(buf);
  });
}
void format_v6_nusk(benchmark::State& state) {
  const auto& addrs = inputs().v6;
  per_address(state, [&](std::size_t i) {
    char buf[INET6_ADDRSTRLEN];
    BufferSink sink{buf};
    (void)vesh::fmt::write(sink, "{}"_f, Ipv6Addr(addrs[i]));
    benchmark::DoNotOptimize(buf);
    benchmark::DoNotOptimize(sink.at);
  });
}
void format_v6_inet_ntop(benchmark::State& state) {
  const auto& addrs = inputs().v6;
  per_address(state, [&](std::size_t i) {
    char buf[INET6_ADDRSTRLEN];
    benchmark::DoNotOptimize(inet_ntop(AF_INET6, &addrs[i], buf, sizeof buf));
    benchmark::DoNotOptimize(buf);
  });
}

// ROUND_TRIPS round trips per iteration; the echo end runs on its own
// thread until the client end closes.
template <class Stream>
void ping_pong_nusk(benchmark::State& state, Stream client, Stream echo) {
  std::thread server([&echo] {
    vesh::u8 buf[MESSAGE];
    // Ends when read_exact fails, which is what happens once the client end is closed.
    while (echo.read_exact(buf).is_ok())
      if (echo.write_all(vesh::Slice<const vesh::u8>(buf, MESSAGE)).is_err()) break;
  });
  vesh::u8 msg[MESSAGE] = {'p', 'i', 'n', 'g'};
  for (auto _ : state) {
    for (int i = 0; i < ROUND_TRIPS; ++i)
      if (client.write_all(vesh::Slice<const vesh::u8>(msg, MESSAGE)).is_err() || client.read_exact(msg).is_err())
        state.SkipWithError("round trip failed");
  }
  { Stream gone = std::move(client); }
  // The client was moved into a temporary and destroyed just above, which closes its end. Without
  // that the echo thread would stay blocked in read_exact and this join would never return. The
  // thread holds echo by reference, so it must finish before this function does.
  server.join();
}

// A stream socket may hand over a message in parts, say 10 bytes and then 6, so this loops until n
// have arrived. It returns false on an error or when the peer has closed, which recv reports as 0.
bool recv_all(int fd, char* buf, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    ssize_t r = ::recv(fd, buf + done, n - done, 0);
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}
bool send_all(int fd, const char* buf, std::size_t n) {
  for (std::size_t done = 0; done < n;) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE that
    // would end the process.
    ssize_t r = ::send(fd, buf + done, n - done, MSG_NOSIGNAL);
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

// Takes over both descriptors and closes them itself.
void ping_pong_c(benchmark::State& state, int client, int echo) {
  std::thread server([echo] {
    char buf[MESSAGE];
    while (recv_all(echo, buf, MESSAGE) && send_all(echo, buf, MESSAGE)) {
    }
  });
  char msg[MESSAGE] = {'p', 'i', 'n', 'g'};
  for (auto _ : state) {
    for (int i = 0; i < ROUND_TRIPS; ++i)
      if (!send_all(client, msg, MESSAGE) || !recv_all(client, msg, MESSAGE)) state.SkipWithError("round trip failed");
  }
  ::close(client);
  // Closing client makes the echo thread's recv return 0 and its loop end. echo is closed only
  // after the join, since the thread uses it until then.
  server.join();
  ::close(echo);
}

void tcp_ping_pong_nusk(benchmark::State& state) {
  // Port 0 lets the kernel pick a free port, which local_addr then reports to the client.
  auto listener = nusk::net::TcpListener::bind("127.0.0.1:0").unwrap();
  // Connecting before accepting works on one thread because the kernel completes the handshake for
  // a listening socket and queues the connection.
  auto client = nusk::net::TcpStream::connect(listener.local_addr().unwrap()).unwrap();
  auto echo = std::move(listener.accept().unwrap().first);
  client.set_nodelay(true).unwrap();
  echo.set_nodelay(true).unwrap();
  ping_pong_nusk(state, std::move(client), std::move(echo));
}

void tcp_ping_pong_c(benchmark::State& state) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroing leaves the port 0, so bind picks a free one; getsockname then overwrites addr with the
  // real port for connect to use.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    std::abort();
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(client, reinterpret_cast<sockaddr*>(&addr), len) != 0) std::abort();
  int echo = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  // Set on both ends, so that small messages are not held back while earlier data awaits
  // acknowledgement.
  int one = 1;
  ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(echo, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ping_pong_c(state, client, echo);
}

void unix_ping_pong_nusk(benchmark::State& state) {
  auto [client, echo] = nusk::os::unix::net::UnixStream::pair().unwrap();
  ping_pong_nusk(state, std::move(client), std::move(echo));
}

void unix_ping_pong_c(benchmark::State& state) {
  int fds[2];
  // The two descriptors come back already connected to each other, so no listener or address is
  // needed.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  ping_pong_c(state, fds[0], fds[1]);
}

}  // namespace

BENCHMARK(parse_v4_nusk)->Name("parse_v4/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(parse_v4_inet_pton)->Name("parse_v4/inet_pton")->Unit(benchmark::kMillisecond);
BENCHMARK(parse_v6_nusk)->Name("parse_v6/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(parse_v6_inet_pton)->Name("parse_v6/inet_pton")->Unit(benchmark::kMillisecond);
BENCHMARK(format_v4_nusk)->Name("format_v4/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(format_v4_inet_ntop)->Name("format_v4/inet_ntop")->Unit(benchmark::kMillisecond);
BENCHMARK(format_v6_nusk)->Name("format_v6/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(format_v6_inet_ntop)->Name("format_v6/inet_ntop")->Unit(benchmark::kMillisecond);
// The socket cases go by wall-clock time, since half of each round trip runs on the echo thread
// and the CPU time of the benchmark thread would leave that, and the waiting, out.
BENCHMARK(tcp_ping_pong_nusk)->Name("tcp_ping_pong/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tcp_ping_pong_c)->Name("tcp_ping_pong/c")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unix_ping_pong_nusk)->Name("unix_ping_pong/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unix_ping_pong_c)->Name("unix_ping_pong/c")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
