// expect: (deleted function.*RwLock<T>::read\(\) const &&|call to deleted member function .read.)
#include "nusk/sync/rwlock.hpp"

nusk::sync::RwLock<int> make();
int f() { return *make().read().unwrap(); }
