// Sketch GL contexts: an offscreen GL context (Mesa's off-screen interface) that renders into a
// native image (qtimage/nativeimage.h), whose pixels the program also reads and writes directly.
// GL renders into the image's buffer: it is copied there at each glFlush and glFinish (see
// sketch.h for what the drawing object does about pixels the program writes). Main thread only.
#ifndef YOL_SKETCHSYS_H
#define YOL_SKETCHSYS_H

#include "qtimage/nativeimage.h"
#include "yol/ext_prefix.h"

YOL_BEGIN_C

// ---- Contexts ----------------------------------------------------------------------------------------

enum {
  SKETCH_CONTEXT_DEPTH = 2,    // a 16-bit depth buffer
  SKETCH_CONTEXT_QUALITY = 16  // prefer a software renderer: every renderer here is one
};

// What a caller asks of a new context; renderer is written back.
typedef struct _sketch_context_request {
  t_atom_long flags;
  t_atom_long reserved;  // copied into the context record
  t_atom_long renderer;  // out: the renderer identifier, 0 (renderers have none here)
  t_atom_long spare;
} t_sketch_context_request;

typedef struct _sketch_context {
  void *glcontext;  // the Mesa off-screen context
  t_sketch_native_image *target;
  t_sketch_native_image *target2;
  t_atom_long reserved;
  t_atom_long spare[3];
} t_sketch_context;

void sketch_sys_init(void);
t_atom_long sketch_sys_initialised(void);
// A context rendering into the target; it becomes current. Null on failure (posted).
t_sketch_context *sketch_create_context(t_sketch_native_image *target, t_sketch_context_request *req);
t_atom_long sketch_destroy_context(t_sketch_context *x);  // 1
// Records x (or null) as the current sketch context and makes its GL context current: 1, 0 when
// that fails. Null only clears the record.
t_atom_long sketch_setcontext_sys(t_sketch_context *x);
t_sketch_context *sketch_getcontext_sys(void);
t_atom_long sketch_update_context(t_sketch_context *x);  // binds the target again: 1, 0 without a context
t_atom_long sketch_swap_buffers(t_sketch_context *x);    // flushes: 1, 0 without a context
t_atom_long which_apple_sw_renderer(void);               // 0: renderers have no identifiers here

YOL_END_C

#endif
