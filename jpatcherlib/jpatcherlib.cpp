// Set-up of the patcher document model.
#include <mutex>

#include "yol/ext_jpatcherlib.h"
#include "yol/jundo.h"

YOL_BEGIN_C

void jpatcherlib_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    jundo_initclass();  // the editing controllers' undo stacks
    for (void (*fn)(void) :
         {jpatcher_classinit, jbox_classinit, jobjectbox_classinit, jpatchline_classinit, jpatcherapi_classinit})
      fn();
  });
}

YOL_END_C
