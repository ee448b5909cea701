// The object maker's part of the built-in objects (library-private).
#ifndef YOL_MAKER_INTERNAL_H
#define YOL_MAKER_INTERNAL_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Adds the maker's own built-in names (those that belong to no group of classes). Once.
void objmaker_table_init(void);

YOL_END_C

#endif
