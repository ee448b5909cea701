// Set-up of the patcher document model.
#include <mutex>

#include "yol/ext_jpatcherlib.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatcher_script.h"
#include "yol/jsubpatch.h"
#include "yol/jundo.h"

namespace {

void (*g_uisteps[JPATCHER_UISTEP_COUNT])(void);

void run_uistep(t_jpatcher_uistep step) {
  if (g_uisteps[step]) g_uisteps[step]();
}

}  // namespace

YOL_BEGIN_C

void jpatcherlib_setuistep(t_jpatcher_uistep step, void (*fn)(void)) {
  if (step >= 0 && step < JPATCHER_UISTEP_COUNT) g_uisteps[step] = fn;
}

void jpatcherlib_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    run_uistep(JPATCHER_UISTEP_KEYCODES);
    run_uistep(JPATCHER_UISTEP_GRAPHICS);
    jundo_initclass();  // the editing controllers' undo stacks
    jpatcher_classinit();
    run_uistep(JPATCHER_UISTEP_VIEWS);
    for (void (*fn)(void) :
         {jbox_classinit, jobjectbox_classinit, jpatchline_classinit, jpatcherapi_classinit})
      fn();
    run_uistep(JPATCHER_UISTEP_TEXTFIELD);
    jpatcherfile_classinit();  // the patcher file format
    clipboard_initclass();     // the clipboard and compressed patcher text
    jpatcherquery_classinit(); // the patcher's queries
    jpatcher_script_init();    // the patcher's scripting
    jsubpatch_classinit();     // subpatchers' inlet and outlet boxes
    for (t_jpatcher_uistep step :
         {JPATCHER_UISTEP_CONSOLE, JPATCHER_UISTEP_QD, JPATCHER_UISTEP_PATCHERHOLDER,
          JPATCHER_UISTEP_TESTCLASSES, JPATCHER_UISTEP_DATAVIEW, JPATCHER_UISTEP_INSPECTOR,
          JPATCHER_UISTEP_DRAG, JPATCHER_UISTEP_WIRETAP, JPATCHER_UISTEP_TOOLWINDOWS,
          JPATCHER_UISTEP_BOXLAYER, JPATCHER_UISTEP_OBJECTPALETTE})
      run_uistep(step);
    jpatcher_lifecycle_init();  // after the others: it takes over the patcher's free function
  });
}

YOL_END_C
