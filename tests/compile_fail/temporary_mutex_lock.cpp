// expect: (deleted function.*Mutex<T>::lock\(\) const &&|call to deleted member function .lock.)
// The guard would unlock a mutex that is already gone.
#include "nusk/sync/mutex.hpp"

nusk::sync::Mutex<int> make();
void f() { *make().lock().unwrap() = 1; }
