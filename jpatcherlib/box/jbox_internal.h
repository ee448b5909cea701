// What the box header's source files share: the patcher services the box uses (reached through
// weak references, so that the box header works while a neighbouring part of the model is not in
// the build, with the least fallback of its own), common symbols and small helpers.
#ifndef YOL_JBOX_INTERNAL_H
#define YOL_JBOX_INTERNAL_H

#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"

YOL_BEGIN_C

// Services of neighbouring parts (weak: null when that part is not linked).
void jpatcher_boxnotify(t_object *p, t_object *box, t_symbol *msg) __attribute__((weak));
t_symbol *jpatcher_newobjid(t_object *patcher) __attribute__((weak));
t_atom_long jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname) __attribute__((weak));
void jpatcher_linkbox(t_jpatcher *x, t_object *box) __attribute__((weak));
void jpatcher_unlinkbox(t_jpatcher *x, t_object *box) __attribute__((weak));
void jbox_bfixwidth(t_jbox *box, t_symbol *s, t_atom_long argc, t_atom *argv) __attribute__((weak));
void jbox_reline(t_jbox *box, t_symbol *which, t_atom_long lines) __attribute__((weak));

YOL_END_C

namespace jboxi {

struct Syms {
  t_symbol *patching_rect, *presentation_rect, *rect, *empty, *hashP, *hashB, *text, *textfield, *box, *nobox,
      *newobj, *message, *comment, *frozen, *freezevalue, *frozen_text, *instanceattr, *save, *paint,
      *attr_modified, *def, *defaultname, *imprint, *arguments, *patching_size, *min, *max, *oksize,
      *getdrawparams, *hittest, *getlayoutinfo, *settext, *ready, *dontsave, *inlet, *outlet, *imbed,
      *realclass, *jsave, *bogus, *instance_attributes, *frozen_box_attributes, *replaced_args,
      *frozen_pendingattrs, *unlockedinteraction, *locked, *presentation, *redraw, *set;
  // Box notifications.
  t_symbol *newobject, *free, *showcaption, *hidecaption, *zorder, *background, *color, *varname_set,
      *varname_unset, *inletoutlet, *hidden, *fontchanged, *annotation;
};
const Syms &syms();

// A method as the function type it was written with.
template <class F>
inline F fn_cast(method m) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

inline t_jbox *box_of(void *p) { return static_cast<t_jbox *>(p); }
inline t_jpatcher *patcher_of(const t_jbox *b) { return b ? b->b_patcher : nullptr; }
inline t_object *obj(void *p) { return static_cast<t_object *>(p); }

// object_method(x, s, args...) whose answer is not read (s is not "free"): for a live object of a
// class built with class_new or an old-style class, the method object_method would find is called
// at once through the type the selector's convention gives (no words read from a variadic list);
// anything else (no such method, an object that is not live, the video/matrix extension's classes)
// goes through object_method.
template <class... A>
inline void call_method(void *x, t_symbol *s, A... args) {
  auto *o = static_cast<t_object *>(x);
  if (o && o->o_magic == OB_MAGIC && o->o_messlist) {
    t_class *c = ob_class(o);
    const t_uint32 tag = class_entry_tag(c);
    if (tag == CLASS_TAG_OBEX) {
      if (t_messlist *m = class_mess(c, s)) {
        if (m->m_fun) selector_call<void (*)(void *, A...)>(m->m_fun, x, args...);
        return;
      }
    } else if (tag != CLASS_TAG_PEL) {
      if (method f = zgetfn(o, s)) {
        selector_call<void (*)(void *, A...)>(f, x, args...);
        return;
      }
    }
  }
  object_method(x, s, args...);
}

// The patcher's box notification (the views are told); nothing without a patcher.
void notify(t_jbox *b, t_symbol *msg);

// Another box of the patcher with that scripting name / id, or null.
t_jbox *named_box(t_jpatcher *p, t_symbol *name);
t_jbox *box_with_id(t_jpatcher *p, t_symbol *id);

// Frees what the pointer holds with the given call, if anything, and clears the pointer.
template <class T, class Free>
inline void release(T *&p, Free free_fn) {
  if (p) free_fn(p);
  p = nullptr;
}

// Lays the box's text out in w by h (text field "getlayoutinfo"): the laid-out size, the line
// count and the least size of one letter. False without a text field or an answer.
bool text_layout(t_jbox *b, double w, double h, double *outw, double *outh, t_atom_long *lines, double *minw,
                 double *minh);

// Attribute getters' output: a buffer of n atoms (the caller's when lent). -1 without memory.
t_yol_err out_atoms(t_atom_long *argc, t_atom **argv, t_atom_long n);

// Attributes of every box class, added by jbox_initclass (geometry and stacking are elsewhere).
void attrs_init(t_class *c, t_atom_long flags);
// The order list of the class, fed while attributes are added to it.
void order_track(t_class *c);
void order_add(t_class *c, t_symbol *name);

}  // namespace jboxi

#endif
