#include "services/budget/FreedMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace sa::budget {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);  // glibc keeps freed heap pages of every arena until told
#endif
}

}  // namespace sa::budget
