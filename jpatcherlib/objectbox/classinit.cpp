// Set-up of object boxes, placeholders, comments and text fields.
#include "yol/ext_jpatcherlib.h"
#include "yol/jtextfield.h"

YOL_BEGIN_C

void jobjectbox_placeholder_classinit(void);
void jobjectbox_newobj_classinit(void);
void jobjectbox_comment_classinit(void);

void jobjectbox_classinit(void) {
  textfield_initclass();
  jobjectbox_placeholder_classinit();
  jobjectbox_newobj_classinit();
  jobjectbox_comment_classinit();
}

YOL_END_C
