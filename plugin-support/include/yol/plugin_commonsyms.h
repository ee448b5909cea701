/* The kernel's common-symbol table as a plug-in keeps it: the plug-in's own pointer, which the _sym_
   names of yol/commonsyms.h read, filled once by its entry point before anything else. A plug-in
   links the static library plugin_commonsyms, which defines both, hidden in the plug-in. */
#ifndef YOL_PLUGIN_COMMONSYMS_H
#define YOL_PLUGIN_COMMONSYMS_H

#include "yol/commonsyms.h"

YOL_BEGIN_C

/* Fetches the table from the API framework (common_symbols_gettable). */
void common_symbols_init(void);

YOL_END_C

#endif
