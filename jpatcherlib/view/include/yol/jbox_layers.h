// Box layers: named images that cache part of a box's drawing for one view, so that a repaint
// copies an image instead of drawing again. Each box component keeps its own table of layers (so
// layers exist per box and per view); a box's "paint" method uses them like this:
//
//   void mybox_paint(t_mybox *x, t_object *view) {
//     t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
//     t_jgraphics *lg = jbox_start_layer((t_object *)x, view, gensym("dial"), 0, 0);  // the box's size
//     if (lg) {  // the cached image must be drawn again
//       ...draw into lg in the box's own coordinates...
//       jbox_end_layer((t_object *)x, view, gensym("dial"));
//     }
//     jbox_paint_layer((t_object *)x, view, gensym("dial"), 0, 0);
//   }
//
// and calls jbox_invalidate_layer, then jbox_redraw, when what the layer shows changes. The view
// finds the layer through its patcher component ("getboxlayer" and the three others below).
#ifndef YOL_JBOX_LAYERS_H
#define YOL_JBOX_LAYERS_H

#include "yol/ext_mess.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

// One layer ("boxlayer" in "nobox", made with the layer's name as its one argument).
typedef struct _boxlayer {
  t_object ob;
  t_symbol *name;
  double width, height;   // canvas units of the last drawing
  double zoom;            // the view's zoom factor at the last drawing
  t_jsurface *surface;    // the cached ARGB image, owned; null before the first drawing or for size 0
  t_jgraphics *graphics;  // the context open between start and end, owned
  t_atom_long invalid;    // non-zero: the image must be drawn again (1 when made)
  struct _boxlayer_painted *painted;  // what the last finished drawing covered, owned; null: all
} t_boxlayer;

// Registers "boxlayer" (once; a first use registers it otherwise).
void boxlayer_initclass(void);

// A context to draw the layer with, over a new image of (width x height) canvas units at the view's
// zoom, drawing in canvas units; null when the cached image is still valid (same pixel size, not
// invalidated) or when nothing can be drawn (a null argument, no component for the box in the view,
// a size of 0). A width or height of 0 takes the box's own for the view.
t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height);
// Ends the drawing (the image stays). 0, or -1 for a null argument, no layer or no open context.
t_yol_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
// Draws the cached image into the view's current context with its top-left at (x, y). 0, or -1 for
// a null argument, no layer, no image or no current context (outside a paint).
t_yol_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
// Marks the named layer, or with a null name every layer of the box, to be drawn again in the view,
// or with a null view in every view of the box's patcher. The last view's answer (0, or -1).
t_yol_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
// Frees the named layer in the view, or in every view of the box's patcher. The last answer.
t_yol_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);

YOL_END_C

#ifdef __cplusplus
class PatcherComponent;
namespace juce {
class Graphics;
}

// The same for the box component's own layers, which it holds itself (no view is asked): a context
// over a new image of the size (canvas units) at the zoom, or null while the image is valid; the
// end of the drawing, which notes the part of the image it painted; the image drawn with its
// top-left at a pixel of g (only the painted part of it, at the context's opacity).
t_jgraphics *boxlayer_start(t_boxlayer *layer, double zoom, double width, double height);
void boxlayer_end(t_boxlayer *layer);
void boxlayer_draw(const t_boxlayer *layer, juce::Graphics &g, int x, int y);

// What a patcher view answers to "getboxlayer" (box, name), "invalidateboxlayer" (box, name),
// "invalidateallboxlayers" (box) and "removeboxlayer" (box, name), from the box's component in its
// patcher component: the layer (made when missing) or null; 0 or -1.
t_boxlayer *patchercomponent_getboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name);
t_yol_err patchercomponent_invalidateboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name);
t_yol_err patchercomponent_invalidateallboxlayers(PatcherComponent *pc, t_object *box);
t_yol_err patchercomponent_removeboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name);
#endif

#endif
