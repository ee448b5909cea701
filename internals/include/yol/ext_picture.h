// The picture data object: a picture stored in an older-format patcher text as a block of 32-bit
// words. The text makes it ("#N picture;") and fills it through "#K", which the newest picture is
// bound to ("#K replace 3;", "#K set 0 7 8 9;"); code that draws old patchers asks it for its data.
//
//   void *data; t_atom_long count;
//   object_method(pict, gensym("getpictdata"), &data, &count);
#ifndef YOL_EXT_PICTURE_H
#define YOL_EXT_PICTURE_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// The most words a "replace" may ask for (a 256 MB block); more is refused.
enum { PICTURE_MAX_WORDS = 1 << 26 };

typedef struct _qpicture {
  t_object p_ob;
  t_int32 *p_data;      // the block of words, or null
  t_atom_long p_count;  // its word count
} t_qpicture;

// The class "picture" (no box) and its maker under "#N".
void picture_initclass(void);

// Recovers the alpha channel of a picture drawn once on white and once on black: both buffers
// hold npixels pixels of four bytes (alpha, red, green, blue). The result goes into white.
void picture_recoveralpha(unsigned char *white, const unsigned char *black, t_atom_long npixels);

YOL_END_C

#endif
