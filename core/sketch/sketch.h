// The OpenGL drawing object "sketch": a kernel class in the "nobox" namespace that draws with GL
// into an offscreen native image of its own. Every drawing message runs its GL calls at once in the
// object's context; what was drawn lives only in the offscreen. Changing the size or a context
// attribute rebuilds the object (a new offscreen and context, the default set-up again).
//
// Doubled ("fsaa" on, "nofsaa" off): the offscreen is twice the size in each direction, points and
// lines twice as wide, and every mapping between the object's pixels and the offscreen scales by 2.
//
// Mesa renders into a colour buffer of its own and copies it into the offscreen at each glFlush and
// glFinish. Pixels the program writes into the offscreen (pixel writes, pixel copies, text) would
// be wiped by the next copy, so the object keeps two marks: GL has drawn since the last finish
// (finish before the program writes), and the program has written since GL last saw the offscreen
// (load it back into GL before the next GL drawing). What the program wrote so stays over earlier
// GL drawing and under later.
#ifndef YOL_SKETCH_H
#define YOL_SKETCH_H

#include "sketch/sketchsys.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _sketch {
  t_object ob;
  void *obex;
  t_sketch_native_image *offscreen;
  t_sketch_context *context;
  t_atom_long width, height;  // attribute "size"
  t_atom_long defaultmode;    // 1 3D perspective, 2 3D orthographic, else 2D
  t_atom_long depthbuffer;
  t_atom_long fsaa;
  t_atom_long nofsaa;
  t_atom_long quality;
  float color[4];
  float pen[3];
  float shapeorient[3];
  t_atom_long shapeslice[4];
  t_atom_long shapeprim;
  char colormaterial;  // "glcolor" also sets the material
  char shapeflag;
  char insidebegin;  // a glBegin is open
  t_symbol *fontname;
  float fontsize;
  t_symbol *halign, *valign;
  t_atom_long texturemade;
  unsigned int texturename;
  t_atom_long texwidth, texheight;
  unsigned char *texbuffer;
  t_object *stroke;
  char glpending;  // GL may have drawn since the last finish
  char cpudirty;   // the program wrote into the offscreen since GL last saw it
} t_sketch;

enum { SKETCH_MINSIZE = 8, SKETCH_MAXSIZE = 2048 };

// Start-up: the symbol and enum tables, the system, the class. Runs once.
void sketch_initclass(void);
// Installs sketch_initclass as the drawing object's step of the object-extension start-up.
void sketch_install(void);
t_class *sketch_class(void);

void *sketch_new(t_symbol *name, t_atom_long argc, t_atom *argv);
void sketch_free(t_sketch *x);
void sketch_rebuild(t_sketch *x);
t_atom_long sketch_doubled(const t_sketch *x);
t_sketch_native_image *sketch_getoffscreen(t_sketch *x);
void sketch_nofsaa(t_sketch *x, t_atom_long n);
void sketch_default2d(t_sketch *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void sketch_default3d(t_sketch *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void sketch_ortho3d(t_sketch *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Reads one GL error and posts it; its code, 0 when there was none. label may be null.
t_atom_long sketch_gl_report_error(t_sketch *x, const char *label);
// Posts one GL error code the way sketch_gl_report_error does.
void sketch_gl_post_error(const char *label, unsigned int code);
t_atom_long sketch_doworldtoscreen(t_sketch *x, const float *in, float *out);
t_atom_long sketch_doscreentoworld(t_sketch *x, const float *in, float *out);

// The offscreen is about to be written by the program: GL's drawing is finished into it first.
void sketch_offscreen_willwrite(t_sketch *x);
// The program wrote into the offscreen: GL gets it back before its next drawing.
void sketch_offscreen_written(t_sketch *x);

// ---- Shared by the commands, shapes, text and strokes ------------------------------------------------

void point_2d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv);
void point_3d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv);
void point_4d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv);
void vector_3d_normalize(float *v);
void point_3d_calc_normal(float *out, const float *a, const float *b, const float *c);
// Make the object's context current (always, or only when another is current). Both answer
// whether the object has a context to draw in.
t_atom_long sketch_setcontext(t_sketch *x);
t_atom_long sketch_enforcecontext(t_sketch *x);
void sketch_glend(t_sketch *x);  // the end-of-block step
unsigned int glprim_from_sym(t_symbol *s);
unsigned int glprim_atom_read(unsigned int *prim, t_atom_long argc, t_atom *argv);
unsigned int sketch_enable_sym(t_symbol *s);
t_atom_long larger_power_of_two(t_atom_long n);
// A pixel measure from a message, bounded to +-2^28 so that doubling it stays in range.
t_atom_long sketch_clamp_measure(t_atom_long v);

// The keyword and enum tables, and the GL command messages.
void sketch_sym_init(void);
void sketch_gl_addmethods(t_class *c);
// The pen, the shapes and their settings; text and its measuring.
void sketch_shapes_addmethods(t_class *c);
void sketch_text_addmethods(t_class *c);

// The immediate-mode calls through which shapes and strokes emit their geometry: GL's own unless a
// test puts a recorder in (null restores GL's).
typedef struct _sketch_glcalls {
  void (*begin)(unsigned int mode);
  void (*end)(void);
  void (*normal)(float x, float y, float z);
  void (*texcoord)(float s, float t);
  void (*vertex)(float x, float y, float z);
  void (*color)(float r, float g, float b, float a);
} t_sketch_glcalls;
const t_sketch_glcalls *sketch_glcalls(void);
void sketch_setglcalls(const t_sketch_glcalls *calls);

YOL_END_C

#endif
