// The message-driven drawing object ("mgraphics" in "nobox"): a client that draws by sending
// messages sets the object's "jgraphics" attribute to the context it paints into and sends drawing
// messages named after the graphics layer's calls ("move_to" 10 20, "rectangle" 0 0 50 50, "fill"),
// whose numbers go to the call as doubles. With "relative_coords" on, positions and lengths are
// relative to the "size" (width, height): the vertical extent runs from -1 at the bottom to 1 at the
// top, the horizontal one from -width/height to width/height, the origin at the centre.
//
//   t_atom a;
//   atom_setobj(&a, box);
//   t_object *mg = object_new_typed(gensym("nobox"), gensym("mgraphics"), 1, &a);
//   object_attr_setobj(mg, gensym("jgraphics"), g);
//   ... object_method_typed(mg, gensym("move_to"), 2, xy, NULL);
//
// "get_current_point", "user_to_device", "device_to_user", "in_fill" and "fill_extents" answer
// through the result atom (an "atomarray" of floats, or a long for "in_fill").
#ifndef YOL_MGRAPHICS_H
#define YOL_MGRAPHICS_H

#include "yol/ext_mess.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

typedef struct _mgraphics {
  t_object ob;
  void *obex;
  t_atom_long autosketch;       // "autosketch": stored for the client
  t_atom_long autopaint;        // "autopaint": stored for the client
  t_atom_long autofill;         // "autofill": rectangle-type messages fill at once
  t_atom_long relative_coords;  // "relative_coords"
  t_object *jgraphics;          // "jgraphics": the context drawn on (not owned), a t_jgraphics
  t_object *box;                // what "redraw" redraws (not owned)
  t_atom_long size[2];          // "size": the drawing area in pixels
} t_mgraphics;

void mgraphics_initclass(void);  // once, at start-up (made on first use otherwise)

YOL_END_C

#endif
