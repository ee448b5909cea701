// A stand-in for the patcher view until the view object exists: a "nobox" object that answers what
// the drawing utilities, the pop-up menus and the boxes ask a view ("canvastoscreen",
// "boxcomponent", the "jgraphics" context of a paint and "presentation"), and records what it was
// asked. Its screen sits at a fixed offset from the canvas.
#ifndef YOL_JPATCHER_TESTS_UI_SUPPORT_VIEW_STANDIN_H
#define YOL_JPATCHER_TESTS_UI_SUPPORT_VIEW_STANDIN_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <map>
#include <vector>

#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace uitest {

struct t_standinview {
  t_object ob;
  void *obex;
  t_object *jgraphics;  // the context of the paint in progress
  t_atom_long presentation;
  double screenx, screeny;  // where the canvas origin is on the screen
  // The component of each box (not owned) and the boxes asked about, in order.
  std::map<t_object *, juce::Component *> *components;
  std::vector<t_object *> *asked;
};

inline void standin_canvastoscreen(t_standinview *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  *sx = static_cast<t_atom_long>(cx + x->screenx);
  *sy = static_cast<t_atom_long>(cy + x->screeny);
}

inline void standin_boxcomponent(t_standinview *x, t_object *box, juce::Component **out) {
  x->asked->push_back(box);
  const auto it = x->components->find(box);
  *out = it == x->components->end() ? nullptr : it->second;
}

inline void *standin_new(t_symbol *, t_atom_long, t_atom *);
inline void standin_free(t_standinview *x) {
  delete x->components;
  delete x->asked;
}

inline t_class *standin_class() {
  static t_class *c = [] {
    t_class *k = class_new("yolteststandinview", yol_method(standin_new), yol_method(standin_free),
                           sizeof(t_standinview), nullptr, A_GIMME, 0);
    class_obexoffset_set(k, offsetof(t_standinview, obex));
    class_addattr(k, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(t_standinview, jgraphics)));
    class_addattr(k, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(t_standinview, presentation)));
    class_addmethod(k, yol_method(standin_canvastoscreen), "canvastoscreen", A_CANT, 0);
    class_addmethod(k, yol_method(standin_boxcomponent), "boxcomponent", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

inline void *standin_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<t_standinview *>(object_alloc(standin_class()));
  x->components = new std::map<t_object *, juce::Component *>;
  x->asked = new std::vector<t_object *>;
  return x;
}

// A new stand-in view whose canvas origin is at (sx, sy) on the screen.
inline t_standinview *standin_view(double sx = 0, double sy = 0) {
  auto *x = static_cast<t_standinview *>(standin_new(nullptr, 0, nullptr));
  x->screenx = sx;
  x->screeny = sy;
  return x;
}

inline t_object *as_object(t_standinview *x) { return reinterpret_cast<t_object *>(x); }

}  // namespace uitest

#endif
