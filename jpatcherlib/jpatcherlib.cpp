// The patcher library's start-up: one call that brings up the patcher document model, and, through
// the user-interface steps, the libraries that draw, in the order the classes rely on each other.
#include <mutex>

#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_mess.h"
#include "yol/ext_symbol.h"
#include "docs/refgen.h"
#include "yol/jdataview.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatcher_script.h"
#include "yol/jpatcher_syms.h"
#include "yol/jpatchercontroller.h"
#include "yol/jsubpatch.h"
#include "yol/jtextfield.h"
#include "yol/jundo.h"
#include "yol/jwiretap.h"

namespace {

void (*g_uisteps[JPATCHER_UISTEP_COUNT])(void);

void run_uistep(t_jpatcher_uistep step) {
  if (g_uisteps[step]) g_uisteps[step]();
}

// The patcher class, then the messages the other parts of the model serve for it (the lifecycle
// last: it takes over the class's free function).
void patcher_step() {
  jbox_classinit();  // the box header's support, which every box class registered later uses
  jpatcher_classinit();
  jpatcherapi_classinit();
  jpatcherfile_classinit();
  jpatcherquery_classinit();
  jpatcher_script_init();
  jpatcher_lifecycle_init();
}

// Step 4 onward of the list. Steps of subsystems whose classes live in the user-interface libraries
// run the function those libraries installed; they do nothing until then.
void register_classes() {
  patcher_step();                     // 4. "jpatcher"
  run_uistep(JPATCHER_UISTEP_VIEWS);  // 5. "patcherview", "jwind", "livewind"
  jpatchline_classinit();             // 6. "jpatchline" (and the building messages)
  jpatchercontroller_initclass();     // 7. "jpatchercontroller", then "jundo" and
  jundo_initclass();                  //    its command and command-group classes
  jsonreader_initclass();             // 8. "jsonreader", "jsonwriter"
  jsonwriter_initclass();
  jobjectbox_newobj_classinit();  // 9. "newobj", then "textfield" (its drawing from the
  textfield_initclass();          //    user-interface library) and "comment",
  run_uistep(JPATCHER_UISTEP_TEXTFIELD);
  jobjectbox_comment_classinit();
  jsubpatch_classinit();                //    then "inlet" and "outlet"
  clipboard_initclass();                // 10. "clipboard"
  run_uistep(JPATCHER_UISTEP_CONSOLE);  // 11. "jyolwindow" with "yolviewer", "jweb"
  run_uistep(JPATCHER_UISTEP_QD);       // 12. the QuickDraw-style drawing class
  jbpatcher_initclass();                // 13. "bpatcher", then "jpatcherholder"
  run_uistep(JPATCHER_UISTEP_PATCHERHOLDER);
  run_uistep(JPATCHER_UISTEP_TESTCLASSES);    // 14. the graphics and data view test classes
  jdataview_initclass();                      // 15. "indexmap", "jdataview", "jcolumn", then
  run_uistep(JPATCHER_UISTEP_DATAVIEW);       //     the table component's maker
  run_uistep(JPATCHER_UISTEP_INSPECTOR);      // 16. "objectlist", "inspector"
  run_uistep(JPATCHER_UISTEP_DRAG);           // 17. "jdrag"
  wiretap_initclass();                        // 18. "wiretap", "history", then the
  run_uistep(JPATCHER_UISTEP_WIRETAP);        //     Watchpoints window's classes
  jobjectbox_placeholder_classinit();         // 19. "jbogus", "juibogus"
  run_uistep(JPATCHER_UISTEP_TOOLWINDOWS);    // 20. "jclue", "docwindow", the text editor
  jpreset_initclass();                        // 21. "preset"
  run_uistep(JPATCHER_UISTEP_BOXLAYER);       // 22. "boxlayer"
  run_uistep(JPATCHER_UISTEP_OBJECTPALETTE);  // 23. the object palette's preferences
}

}  // namespace

YOL_BEGIN_C

void jpatcherlib_setuistep(t_jpatcher_uistep step, void (*fn)(void)) {
  if (step >= 0 && step < JPATCHER_UISTEP_COUNT) g_uisteps[step] = fn;
}

void jpatcher_registerfileformats(void) {
  t_object *yol = gensym("yol")->s_thing;
  if (!yol) return;
  t_atom av[2];
  atom_setsym(av, gensym(".json"));
  atom_setsym(av + 1, gensym("JSON"));
  typedmess(yol, gensym("fileformat"), 2, av);
}

void jpatcher_api_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    jpatcher_syms_init();                  // 1. the word list
    run_uistep(JPATCHER_UISTEP_KEYCODES);  // 2. the view layer's key codes
    run_uistep(JPATCHER_UISTEP_GRAPHICS);  // 3. the graphics layer, then "mgraphics"
    register_classes();                    // 4. to 23.
    jpatcher_registerfileformats();        // 24.
    object_refpage_generator_init();       // 25. the reference page generator
  });
}

void jpatcherlib_init(void) { jpatcher_api_init(); }

YOL_END_C
