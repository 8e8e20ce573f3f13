// The fallback list of thread-exit destructors.

#include "nusk/sys_common/thread_local_dtor.hpp"

#include <utility>

#include "nusk/sys_common/thread_local_key.hpp"
#include "pilv/boxed.hpp"
#include "pilv/vec.hpp"

namespace nusk::sys_common::thread_local_dtor {

namespace {

struct Entry {
  void* object;
  Dtor dtor;
};
using List = pilv::Vec<Entry>;

constinit thread_local_key::StaticKey DTORS{&run_dtors};

}  // namespace

void register_dtor_fallback(void* object, Dtor dtor) {
  List* list = static_cast<List*>(DTORS.get());
  if (list == nullptr) {
    list = pilv::Box<List>::into_raw(pilv::Box<List>(List()));
    DTORS.set(list);
  }
  list->push(Entry{object, dtor});
}

void run_dtors(void* ptr) {
  while (ptr != nullptr) {
    {
      pilv::Box<List> list = pilv::Box<List>::from_raw(static_cast<List*>(ptr));
      // Registered during this pass, entries land in a fresh list: the
      // C library already cleared the key's value before calling us.
      for (const Entry& e : *list) e.dtor(e.object);
    }
    ptr = DTORS.get();
    DTORS.set(nullptr);
  }
}

}  // namespace nusk::sys_common::thread_local_dtor
