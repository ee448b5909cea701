/* A plug-in's copy of the kernel's common-symbol table pointer (yol/plugin_commonsyms.h). */
#include "yol/plugin_commonsyms.h"

__attribute__((visibility("hidden"))) t_common_symbols_table *_common_symbols;

void common_symbols_init(void) { _common_symbols = common_symbols_gettable(); }
