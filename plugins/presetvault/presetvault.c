// The entry point of the presetvault plug-in: the parameter storage object "pattrstorage", its
// helper classes and the shared naming code.
#include "pattrstorage.h"
#include "yol/ext_symbol.h"
#include "yol/plugin_commonsyms.h"

// Brings the plug-in up: main runs the set-up of each part in a fixed order and fills one shared
// table of interned symbols. Other code can then compare a selector with a g_pv member by pointer
// instead of comparing text. Being a global, the table starts out with null members and is usable
// only after presetvault_symbols has run.
t_pv_syms g_pv;

// Repeating a gensym call for the same text gives the same pointer, so running this again would
// change nothing.
static void presetvault_symbols(void) {
  g_pv.current = gensym("current");
  g_pv.write = gensym("write");
  g_pv.writeagain = gensym("writeagain");
  g_pv.readagain = gensym("readagain");
  g_pv.autorestore = gensym("autorestore");
  g_pv.edited = gensym("edited");
  g_pv.dumpout = gensym("dumpout");
  g_pv.name = gensym("name");
  g_pv.varname = gensym("varname");
  g_pv.modified = gensym("modified");
  g_pv.attr_modified = gensym("attr_modified");
  g_pv.free = gensym("free");
  g_pv.notify = gensym("notify");
  g_pv.client_add = gensym("client_add");
  g_pv.client_remove = gensym("client_remove");
  g_pv.clientlist = gensym("clientlist");
  g_pv.done = gensym("done");
  g_pv.subscriptionlist = gensym("subscriptionlist");
  g_pv.alias = gensym("alias");
  g_pv.resolvealias = gensym("resolvealias");
  g_pv.getpattr_separator = gensym("getpattr_separator");
  g_pv.yol = gensym("yol");
  g_pv.newobj = gensym("newobj");
  g_pv.getname = gensym("getname");
  g_pv.front = gensym("front");
  g_pv.isgreedy = gensym("isgreedy");
  g_pv.bubble_now = gensym("bubble_now");
  g_pv.getvalueof = gensym("getvalueof");
  g_pv.getattachtab = gensym("getattachtab");
  g_pv.object = gensym("object");
  g_pv.default_active = gensym("default_active");
  g_pv.default_priority = gensym("default_priority");
  g_pv.default_interp = gensym("default_interp");
  g_pv.active = gensym("active");
  g_pv.priority = gensym("priority");
  g_pv.interp = gensym("interp");
  g_pv.read = gensym("read");
  // The member name leaves out the leading # of the symbol, since # cannot be part of a C
  // identifier.
  g_pv.B = gensym("#B");
  // The trailing underscore keeps the member clear of the C++ keyword; the symbol itself is plain
  // "delete".
  g_pv.delete_ = gensym("delete");
  g_pv.slot_modified = gensym("slot_modified");
  g_pv.lockedslots = gensym("lockedslots");
  g_pv.slotname = gensym("slotname");
  g_pv.slotlist = gensym("slotlist");
  g_pv.undefined = gensym("(undefined)");
  g_pv.unnamed = gensym("<(unnamed)>");
  g_pv.isusedslot = gensym("isusedslot");
  g_pv.getitemlist = gensym("getitemlist");
  g_pv.slotname_get = gensym("slotname_get");
  g_pv.recall = gensym("recall");
  g_pv.store = gensym("store");
  g_pv.storenext = gensym("storenext");
  g_pv.storeagain = gensym("storeagain");
  g_pv.dump = gensym("dump");
  g_pv.data = gensym("data");
  g_pv.interp_arg = gensym("interp_arg");
}

// The asm label exports the function under the linker name main, while C code knows it as
// presetvault_main, so the compiler does not hold it to the signature rules of a program's main.
// Default visibility keeps it exported even when the build hides symbols.
__attribute__((visibility("default"))) int presetvault_main(void *bundle) __asm__("main");

int presetvault_main(void *bundle) {
  (void)bundle;
  common_symbols_init();        // 1. the common symbols
  pattrwin_init();              // 2. the window classes
  pattrstorage_helpers_init();  // 3. pattritem, pattrlookup, pattrslot
  pattr_common_init();          // 4. the naming code and pattr_obex
  pattrstorage_initclass();     // 5. pattrstorage
  // Runs last, so the five set-up calls before it must not count on g_pv members being filled.
  presetvault_symbols();        // 6. the selectors and output words
  return 0;
}
