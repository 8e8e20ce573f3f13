// An echo server and its client in one program, over the loopback
// interface.
//
// The server listens on 127.0.0.1 with a port the kernel picks and answers
// every connection on a thread of its own, sending back each line it reads.
// The client connects, sends a few lines, reads each answer and says what
// came back; then the server is told to stop.
//
//   build/release/examples/echo

#include "nusk/io/buf_reader.hpp"
#include "nusk/io/stdio.hpp"
#include "nusk/net.hpp"
#include "nusk/rt/main.hpp"
#include "nusk/thread.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using nusk::net::Shutdown;
using nusk::net::SocketAddr;
using nusk::net::TcpListener;
using nusk::net::TcpStream;

namespace {

// Sends back every line of one connection until the client shuts its side.
nusk::io::Result<void> serve(TcpStream conn) {
  nusk::io::BufReader<const TcpStream&> lines(conn);
  pilv::String line;
  for (;;) {
    line.clear();
    if (VORN_TRY(lines.read_line(line)) == 0) return vesh::Ok();
    VORN_TRY(conn.write_all(line));
  }
}

// Accepts until a connection sends "stop", each on its own thread.
void run_server(TcpListener listener) {
  pilv::Vec<nusk::thread::JoinHandle<void>> handlers;
  for (;;) {
    auto accepted = listener.accept();
    if (accepted.is_err()) {
      nusk::eprintln("accept failed: {}"_f, accepted.unwrap_err());
      continue;
    }
    TcpStream conn = std::move(std::move(accepted).unwrap().first);
    vesh::u8 first[4];
    if (conn.peek(first).unwrap_or(0) == 4 && vesh::str(reinterpret_cast<const char*>(first), 4) == "stop") break;
    handlers.push(nusk::thread::spawn([conn = std::move(conn)]() mutable {
      if (auto r = serve(std::move(conn)); r.is_err()) nusk::eprintln("connection failed: {}"_f, r.unwrap_err());
    }));
  }
  for (auto& h : handlers) (void)std::move(h).join();
}

nusk::io::Result<void> run_client(SocketAddr server) {
  TcpStream conn = VORN_TRY(TcpStream::connect(server));
  VORN_TRY(conn.set_nodelay(true));
  nusk::println("client {} connected to {}"_f, VORN_TRY(conn.local_addr()), server);
  nusk::io::BufReader<const TcpStream&> answers(conn);
  const char* lines[] = {"hello\n", "echo me back\n", "the last line\n"};
  for (const char* line : lines) {
    VORN_TRY(conn.write_all(line));
    pilv::String back;
    VORN_TRY(answers.read_line(back));
    nusk::print("sent {:?}, got back {:?}\n"_f, vesh::str(line), back.as_str());
  }
  VORN_TRY(conn.shutdown(Shutdown::Write));
  return vesh::Ok();
}

}  // namespace

int main(int argc, char** argv) {
  return nusk::rt::start(argc, argv, []() -> nusk::io::Result<void> {
    TcpListener listener = VORN_TRY(TcpListener::bind("127.0.0.1:0"));
    SocketAddr addr = VORN_TRY(listener.local_addr());
    nusk::println("echo server listening on {}"_f, addr);
    auto server = nusk::thread::spawn([listener = std::move(listener)]() mutable { run_server(std::move(listener)); });
    nusk::io::Result<void> client = run_client(addr);
    // The server stops at a connection that says so.
    VORN_TRY(VORN_TRY(TcpStream::connect(addr)).write_all("stop"));
    (void)std::move(server).join();
    return client;
  });
}
