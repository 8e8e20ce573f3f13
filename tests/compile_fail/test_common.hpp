// What every compile-fail program here shares: a sink and the literal.
#pragma once

#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

struct Sink {
  vesh::fmt::Result write_str(vesh::str) { return vesh::Ok(); }
};
