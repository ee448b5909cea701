#include "obj/selectorcall.h"
#include "kernel_init.h"

#include "files/loader_internal.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/inlet_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "obj/symtab_internal.h"
#include "obj/sysmem_internal.h"
#include "sched/abort_internal.h"
#include "sched/qelem_internal.h"
#include "sched/systhread_internal.h"
#include "timing/systimer_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_charset.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_collective.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_globalsymbol.h"
#include "yol/ext_json.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_xmltree.h"

YOL_BEGIN_C

void kernel_init_base(void) {
  systhread_init();
  critical_new(&g_critical_timer);  // the global region, which is also the timer region
  critical_new(&g_critical_clock);
  mess_init();
  utils_init();
  obex_init();  // the kernel's own classes, registration, attributes, the data classes
  attrargs_init();
  inlet_init();
  objmaker_init();
  outlet_init();
  systimer_init();       // the timer's calls, which the scheduler borrows (the thread starts later)
  sched_init();          // after the inlets and outlets: installs the abort handler and the purge
  qelem_installhooks();
  defer_init();          // the queues join the main tick; posting defers through them
  errorsub_init();  // after the object maker, which it gives the "error" object
  charset_init();
  xmltree_init();     // after the character sets
  jsonreader_initclass();
  jsonwriter_initclass();
  finder_init();
  fileformat_init();  // the file types and kinds, which the paths ask about files
  path_init();        // after the extension start-up: the path classes
  patchercalls_init();  // the object maker's "vpatcher"
  globalsymbol_init();  // after the kernel's own classes
  loader_init();        // the object maker's fallback and the classes' load hook
  {
    t_loader_hooks hooks;
    loader_gethooks(&hooks);
    hooks.open_dialog = open_dialog;  // the loader asks through the file dialogs
    loader_sethooks(&hooks);
  }
  xpcoll_init_base();   // after the loader and the paths, whose hooks it joins
  console_setrefname(postrow_refname);
  sysexception_set(1);  // the main thread's abort record
}

YOL_END_C
