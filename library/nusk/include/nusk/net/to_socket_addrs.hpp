// `ToSocketAddrs`: what the connect and bind operations take, and
// `to_socket_addrs`, which turns it into the socket addresses it names.
//
//   using nusk::net::to_socket_addrs;
//   to_socket_addrs(SocketAddr(Ipv4Addr::LOCALHOST, 80));   // that one address (also V4, V6)
//   to_socket_addrs(std::pair(Ipv6Addr::LOCALHOST, 80));    // ip and port: [::1]:80
//   to_socket_addrs("127.0.0.1:80");                        // text: an address, no resolver call
//   to_socket_addrs("localhost:80");                        // else host and port, resolved
//   to_socket_addrs(std::pair("localhost", 80));            // host text (or an address) and port
//   to_socket_addrs(addresses);                             // a contiguous range of SocketAddr
//   for (nusk::net::SocketAddr a : VORN_TRY(to_socket_addrs(source))) ...
//
// Text is anything that converts to vesh::str (literals, pilv::String) or
// holds chars (std::string, std::string_view), UTF-8. A port given beside a
// host may be of any integer type and must be below 65536. Text without
// ":" fails with InvalidInput "invalid socket address", a port that is not
// a number below 65536 with InvalidInput "invalid port value". A type of
// one's own takes part with a member `to_socket_addrs()` returning an
// io::Result of an iterator whose `next()` gives Option<SocketAddr>.
//
// The connect and bind operations try the addresses in order and take the
// first that works; when none does they report the error of the last one,
// and a source that names no address at all fails with InvalidInput "could
// not resolve to any addresses".
#pragma once

#include <concepts>
#include <cstring>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/ip_addr.hpp"
#include "nusk/net/socket_addr.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

// The addresses a source names, in order: one address held inline, or a
// list. An iterator (`next()`), and a range for range-for.
class SocketAddrs {
 public:
  explicit SocketAddrs(const SocketAddr& one) : one_(one), len_(1), pos_(0) {}
  explicit SocketAddrs(pilv::Vec<SocketAddr> list) : list_(std::move(list)), len_(list_.len()), pos_(0) {}

  vesh::Option<SocketAddr> next() {
    if (pos_ == len_) return vesh::None;
    return data()[pos_++];
  }
  // How many are left.
  vesh::usize len() const { return len_ - pos_; }
  bool is_empty() const { return pos_ == len_; }

  vesh::iter::NextCursor<SocketAddrs> begin() { return vesh::iter::NextCursor<SocketAddrs>(*this); }
  vesh::iter::End end() { return {}; }

 private:
  const SocketAddr* data() const { return list_.is_empty() ? &one_ : list_.as_ptr(); }

  pilv::Vec<SocketAddr> list_;
  SocketAddr one_;
  vesh::usize len_;
  vesh::usize pos_;
};

namespace detail {

// Text of one of the kinds above.
template <class T>
concept Text = std::is_convertible_v<const T&, vesh::str> || requires(const T& t) {
  { t.data() } -> std::convertible_to<const char*>;
  { t.size() } -> std::convertible_to<vesh::usize>;
};

template <class T>
concept PortNumber = std::integral<T> && !std::same_as<T, bool>;

// What stands beside a port in a pair.
template <class T>
concept Host = Text<T> || std::is_convertible_v<const T&, IpAddr>;

template <class T>
concept AddrRange =
    std::ranges::contiguous_range<const T> && std::same_as<std::ranges::range_value_t<const T>, SocketAddr>;

template <class T>
struct IsHostPortPair : std::false_type {};
template <class H, class P>
  requires Host<H> && PortNumber<P>
struct IsHostPortPair<std::pair<H, P>> : std::true_type {};

template <class T>
concept OwnSource = requires(const T& t) {
  { t.to_socket_addrs().unwrap().next() } -> std::same_as<vesh::Option<SocketAddr>>;
};

// Text as str: UTF-8 is checked for the char containers (std::string and
// the like), whose bytes may be anything, so bad text is an error value
// rather than the panic of their conversion to str.
VORN_EXPORT io::Result<vesh::str> text_from_chars(const char* data, vesh::usize len);
template <Text T>
io::Result<vesh::str> as_text(const T& t) {
  if constexpr (std::is_convertible_v<const T&, vesh::str> && !vesh::str_::StdText<T>)
    return vesh::Ok(static_cast<vesh::str>(t));
  else
    return text_from_chars(t.data(), static_cast<vesh::usize>(t.size()));
}

VORN_EXPORT io::Result<SocketAddrs> resolve_text(vesh::str text);
VORN_EXPORT io::Result<SocketAddrs> resolve_host(vesh::str host, vesh::u16 port);
VORN_EXPORT io::Error invalid_port();
VORN_EXPORT io::Error no_addresses();

}  // namespace detail

template <class T>
concept ToSocketAddrs = std::is_convertible_v<const T&, SocketAddr> || detail::Text<T> ||
                        detail::IsHostPortPair<T>::value || detail::AddrRange<T> || detail::OwnSource<T>;

namespace detail {

// What to_socket_addrs gives: SocketAddrs for the sources above, the
// member's own result for a type of one's own.
template <class T>
struct AddrsResult {
  using type = io::Result<SocketAddrs>;
};
template <class T>
  requires(!std::is_convertible_v<const T&, SocketAddr> && !Text<T> && !IsHostPortPair<T>::value &&
           !AddrRange<T> && OwnSource<T>)
struct AddrsResult<T> {
  using type = decltype(std::declval<const T&>().to_socket_addrs());
};

}  // namespace detail

// The addresses `source` names, as above.
template <ToSocketAddrs T>
typename detail::AddrsResult<T>::type to_socket_addrs(const T& source) {
  if constexpr (std::is_convertible_v<const T&, SocketAddr>) {
    return vesh::Ok(SocketAddrs(static_cast<SocketAddr>(source)));
  } else if constexpr (detail::Text<T>) {
    return detail::resolve_text(VORN_TRY(detail::as_text(source)));
  } else if constexpr (detail::IsHostPortPair<T>::value) {
    if (!std::in_range<vesh::u16>(source.second)) return vesh::Err(detail::invalid_port());
    vesh::u16 port = static_cast<vesh::u16>(source.second);
    if constexpr (std::is_convertible_v<const typename T::first_type&, IpAddr>)
      return vesh::Ok(SocketAddrs(SocketAddr(static_cast<IpAddr>(source.first), port)));
    else
      return detail::resolve_host(VORN_TRY(detail::as_text(source.first)), port);
  } else if constexpr (detail::AddrRange<T>) {
    pilv::Vec<SocketAddr> list;
    list.extend_from_slice(vesh::Slice<const SocketAddr>(std::ranges::data(source), std::ranges::size(source)));
    return vesh::Ok(SocketAddrs(std::move(list)));
  } else {
    return source.to_socket_addrs();
  }
}

namespace detail {

// Calls `f` on each address `source` names until one succeeds; gives its
// value, or the last error, or the error of a source with no address.
template <ToSocketAddrs A, class F>
auto each_addr(const A& source, F&& f) -> std::invoke_result_t<F&, const SocketAddr&> {
  using R = std::invoke_result_t<F&, const SocketAddr&>;
  auto addrs = to_socket_addrs(source);
  if (addrs.is_err()) return R(vesh::Err(std::move(addrs).unwrap_err()));
  auto list = std::move(addrs).unwrap();
  vesh::Option<io::Error> last;
  while (vesh::Option<SocketAddr> addr = list.next()) {
    R r = f(*addr);
    if (r.is_ok()) return r;
    last = std::move(r).unwrap_err();
  }
  if (last.is_some()) return R(vesh::Err(std::move(*last)));
  return R(vesh::Err(no_addresses()));
}

}  // namespace detail

}  // namespace nusk::net
