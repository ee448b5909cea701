// Set-up of the patcher document model.
#include <mutex>

#include "yol/ext_jpatcherlib.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_script.h"
#include "yol/jsubpatch.h"
#include "yol/jundo.h"

YOL_BEGIN_C

void jpatcherlib_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    jundo_initclass();  // the editing controllers' undo stacks
    for (void (*fn)(void) :
         {jpatcher_classinit, jbox_classinit, jobjectbox_classinit, jpatchline_classinit, jpatcherapi_classinit})
      fn();
    jpatcherfile_classinit();   // the patcher file format
    jpatcher_script_init();     // the patcher's scripting
    jsubpatch_classinit();      // subpatchers' inlet and outlet boxes
    jpatcher_lifecycle_init();  // after the others: it takes over the patcher's free function
  });
}

YOL_END_C
