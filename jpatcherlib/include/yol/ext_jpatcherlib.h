// The patcher document model: set-up of its classes.
#ifndef YOL_EXT_JPATCHERLIB_H
#define YOL_EXT_JPATCHERLIB_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Registers every class of the patcher document model (once; safe to call again). After
// kernel_init_base and internals_init.
void jpatcherlib_init(void);

// Each part of the model registers its own classes and tables (called by jpatcherlib_init, in this
// order).
void jpatcher_classinit(void);    // the patcher class, its attributes and messages, class-wide tables
void jbox_classinit(void);        // box header support shared by every box class
void jobjectbox_classinit(void);  // object boxes, placeholder boxes, box text
void jpatchline_classinit(void);  // patch cords, building from dictionaries, loading passes
void jpatcherapi_classinit(void); // the public interface, editing operations, connection order

YOL_END_C

#endif
