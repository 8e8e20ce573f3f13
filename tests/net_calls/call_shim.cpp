// Definitions of C-library functions that the library's own references bind
// to before the C library's: each records, may stand in for the kernel or
// the resolver, and otherwise passes the call on to the next definition.

#include "call_shim.hpp"

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace calls {
namespace {

// The one record shared by every C-library definition below. A test sets its switches, runs a
// library operation, then reads back the counters and copied arguments. Nothing locks it, so calls
// that touch it must not overlap between threads.
Fake FAKE;

template <class F>
F next(const char* name) {
  // RTLD_NEXT starts the search after the object holding this code, so the lookup finds the C
  // library's function instead of coming back here. Callers keep the result in a local static, so
  // each name is looked up once.
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Lists made here are marked by this family in their first entry's
// canonical-name slot, so freeaddrinfo knows whose they are.
char FAKE_MARK[] = "fake list";

}  // namespace

Fake& fake() { return FAKE; }
// Assigns in place, so references already taken from fake() stay valid and see the defaults.
void reset() { FAKE = Fake(); }

}  // namespace calls

using calls::FAKE;

extern "C" {

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  ++FAKE.getaddrinfo_calls;
  FAKE.last_node = node != nullptr ? node : "(null)";
  FAKE.last_service_null = service == nullptr;
  if (hints != nullptr) FAKE.last_hints = *hints;
  if (!FAKE.gai_fake) {
    static auto real = calls::next<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
    return real(node, service, hints, res);
  }
  if (FAKE.gai_status != 0) {
    // Callers should read errno only for EAI_SYSTEM, but it is set for any failing status.
    errno = FAKE.gai_errno;
    return FAKE.gai_status;
  }
  addrinfo* head = nullptr;
  // `tail` is the slot the next entry goes into, which keeps the order of gai_entries. With no
  // entries, head stays null and the call still succeeds.
  addrinfo** tail = &head;
  for (std::size_t i = 0; i < FAKE.gai_entries.size(); ++i) {
    auto* entry = static_cast<addrinfo*>(::calloc(1, sizeof(addrinfo)));
    auto* addr = static_cast<sockaddr_storage*>(::malloc(sizeof(sockaddr_storage)));
    *addr = FAKE.gai_entries[i];
    entry->ai_family = addr->ss_family;
    entry->ai_socktype = SOCK_STREAM;
    entry->ai_addr = reinterpret_cast<sockaddr*>(addr);
    // gai_lengths runs parallel to gai_entries and is not bounds-checked, so a test must push to
    // both.
    entry->ai_addrlen = FAKE.gai_lengths[i];
    entry->ai_canonname = calls::FAKE_MARK;
    *tail = entry;
    tail = &entry->ai_next;
  }
  *res = head;
  return 0;
}

void freeaddrinfo(struct addrinfo* list) {
  ++FAKE.freeaddrinfo_calls;
  // The mark is compared by address, not by text, so a real canonical name cannot match it.
  if (list != nullptr && list->ai_canonname == calls::FAKE_MARK) {
    while (list != nullptr) {
      addrinfo* next = list->ai_next;
      ::free(list->ai_addr);
      ::free(list);
      list = next;
    }
    return;
  }
  static auto real = calls::next<void (*)(addrinfo*)>("freeaddrinfo");
  real(list);
}

const char* gnu_get_libc_version() {
  if (FAKE.libc_version != nullptr) return FAKE.libc_version;
  static auto real = calls::next<const char* (*)()>("gnu_get_libc_version");
  return real();
}

// <resolv.h> names res_init so.
int __res_init() {
  // Only counts: the real res_init is not called.
  ++FAKE.res_init_calls;
  return 0;
}

int connect(int fd, const struct sockaddr* addr, socklen_t len) {
  ++FAKE.connect_calls;
  sockaddr_storage target{};
  ::memcpy(&target, addr, len < sizeof target ? len : sizeof target);
  FAKE.connect_targets.push_back(target);
  if (!FAKE.connect_errors.empty()) {
    errno = FAKE.connect_errors.front();
    // Errors are used up from the front. With {EINTR, EINTR} the third call reaches the real
    // connect.
    FAKE.connect_errors.erase(FAKE.connect_errors.begin());
    return -1;
  }
  static auto real = calls::next<int (*)(int, const sockaddr*, socklen_t)>("connect");
  return real(fd, addr, len);
}

int poll(struct pollfd* fds, nfds_t n, int timeout) {
  if (!FAKE.poll_fake) {
    static auto real = calls::next<int (*)(pollfd*, nfds_t, int)>("poll");
    return real(fds, n, timeout);
  }
  // Recorded before the outcome is chosen, so interrupted calls count towards poll_ready_after
  // too.
  FAKE.poll_timeouts.push_back(timeout);
  if (FAKE.poll_eintr > 0) {
    --FAKE.poll_eintr;
    errno = EINTR;
    return -1;
  }
  if (FAKE.poll_ready_after >= 0 && static_cast<int>(FAKE.poll_timeouts.size()) > FAKE.poll_ready_after) {
    fds[0].revents = FAKE.poll_revents;
    return 1;
  }
  // Really sleeps, so that a caller's deadline passes: 1500 ms becomes 1 s and 500000000 ns.
  timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
  ::nanosleep(&wait, nullptr);
  return 0;
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t len) {
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO) && len == sizeof(timeval))
    ::memcpy(&FAKE.last_timeout, value, sizeof(timeval));
  static auto real = calls::next<int (*)(int, int, int, const void*, socklen_t)>("setsockopt");
  return real(fd, level, name, value, len);
}

int socket(int family, int type, int protocol) {
  ++FAKE.socket_calls;
  static auto real = calls::next<int (*)(int, int, int)>("socket");
  return real(family, type, protocol);
}

}  // extern "C"
