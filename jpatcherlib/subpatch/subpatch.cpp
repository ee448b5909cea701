// Subpatcher inlet and outlet boxes ("inlet", "outlet"): each makes one kernel inlet or outlet on
// the patcher object it lives in, and the box holding that patcher shows them in the order of the
// boxes' patching x.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/jpatcher_index.h"
#include "obj/class_internal.h"
#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jsubpatch.h"

namespace {

// The graphics layer's painter of the boxes' descriptions (jsubpatch_setpainter).
t_jsubpatch_painter s_painter = nullptr;


// Null until the init functions at the end run. The type tests below compare an object's class
// with these two pointers, so they hold one class each for the life of the program.
t_class *s_inlet_class = nullptr;
t_class *s_outlet_class = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }
t_object *obj(void *p) { return static_cast<t_object *>(p); }

// Both records share their layout after the kernel end, which is one pointer either way.
struct Io {
  // The box record comes first, so one pointer serves as t_jbox, as kernel object and as Io.
  t_jbox box;
  // The kernel inlet or outlet that sits on the patcher object, not the one on the box itself.
  // Null before io_new has made it and again once release_end has started.
  void *end;
  t_string *comment;
  t_object *patcher;
  // The number found at the last paint; io_paint compares against it to notice that the order has
  // changed.
  t_atom_long lastnum;
};
// These checks are what permits io() to cast a t_jinlet or a t_joutlet to Io. A field that moves
// in one of the records stops the build here instead of being read at the wrong offset.
static_assert(offsetof(Io, end) == offsetof(t_jinlet, j_inlet) &&
              offsetof(Io, end) == offsetof(t_joutlet, j_outlet));
static_assert(offsetof(Io, comment) == offsetof(t_jinlet, j_comment) &&
              offsetof(Io, comment) == offsetof(t_joutlet, j_comment));
static_assert(offsetof(Io, lastnum) == offsetof(t_jinlet, j_lastnum) &&
              offsetof(Io, lastnum) == offsetof(t_joutlet, j_lastnum));

bool is_outlet_box(const void *x) { return x && object_class(const_cast<void *>(x)) == s_outlet_class; }
bool is_io_box(const void *x) {
  if (!x) return false;
  t_class *c = object_class(const_cast<void *>(x));
  return c && (c == s_inlet_class || c == s_outlet_class);
}
Io *io(void *x) { return static_cast<Io *>(x); }

// The box holding the patcher the box lives in, when that box really shows this patcher.
t_jbox *holder_of(Io *x) {
  // A set p_box is not enough, because fallback_imbed stores whatever box it is handed. The box
  // must also sit in a patcher itself and have this patcher as its object, otherwise the callers
  // treat the patcher as having no holder.
  auto *p = reinterpret_cast<t_jpatcher *>(x->patcher);
  if (!p || !p->p_box) return nullptr;
  auto *h = reinterpret_cast<t_jbox *>(p->p_box);
  if (!h->b_patcher || h->b_firstin != x->patcher) return nullptr;
  return h;
}

// The patcher of the holding box, unless it is being freed (its cords go with it then).
t_object *holder_patcher(t_jbox *h) {
  t_jpatcher *hp = h ? h->b_patcher : nullptr;
  return hp && !hp->p_freed ? reinterpret_cast<t_object *>(hp) : nullptr;
}

// Gives the end to the holding box. It runs when the box is made, on "imbed" and again after each
// move, so it must work for an end that the holder already shows. Without a holder or an end it
// does nothing.
void place_end(Io *x, t_jbox *h) {
  if (!h || !x->end) return;
  if (is_outlet_box(x))
    jbox_outlet(obj(h), static_cast<t_outlet *>(x->end));
  else
    jbox_inlet(obj(h), static_cast<t_inlet *>(x->end));
}

// Takes the kernel end off the patcher object; the holding box loses the cords that used it and
// gathers its inlets and outlets again.
void release_end(Io *x) {
  if (!x->end) return;
  void *end = x->end;
  // Cleared before anything else, so index_of answers 0 from here on and a second call returns at
  // once.
  x->end = nullptr;
  // Holder, its patcher and the direction are looked up while the end still exists; the steps
  // after the free need all three.
  t_jbox *h = holder_of(x);
  t_object *hp = holder_patcher(h);
  bool outlet = is_outlet_box(x);
  // Cords are matched by the end's address, so they have to go before the end is freed.
  if (hp)
    jpatcher_applytolines(hp, outlet ? jpatchline_freeifoutlet : jpatchline_freeifinlet, end, nullptr,
                          nullptr);
  // The box's own outlet must not keep pointing at the inlet that fed it.
  if (!outlet && x->box.b_ob.o_outlet && x->box.b_ob.o_outlet->o_srcinlet == end)
    x->box.b_ob.o_outlet->o_srcinlet = nullptr;
  // By now neither the cords in the holder's patcher nor the box's own outlet refer to the end.
  object_free(end);
  if (!h) return;
  // Gathering comes after the free so that the dead end is left out. The renumbering that follows
  // depends on this new order: with three inlets and the first one gone, the former second and
  // third have each moved down a place.
  jbox_io(h);
  if (hp)
    jpatcher_applytolines(hp, outlet ? jpatchline_renumberoutletifbox : jpatchline_renumberinletifbox, h,
                          nullptr, nullptr);
  jbox_redraw(h);
}

t_atom_long index_of(Io *x) {
  t_jbox *h = holder_of(x);
  // 0 means that there is no number, either for want of a holder or of an end. jsubpatch_drawing
  // then labels the box with a letter.
  if (!h || !x->end) return 0;
  return is_outlet_box(x) ? jbox_getoutletindex(h, x->end) : jbox_getinletindex(h, x->end);
}

// ---- Comment -----------------------------------------------------------------------------------

t_yol_err comment_get(t_object *o, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  Io *x = io(o);
  // A box without a string reports zero atoms and success, and leaves the caller's pointer alone.
  if (!x->comment) {
    *argc = 0;
    return YOL_ERR_NONE;
  }
  // The caller's own atom is used when both count and pointer are set. Otherwise one atom is
  // allocated here and passes to the caller, since nothing in this function keeps it.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  const char *t = string_getptr(x->comment);
  atom_setsym(*argv, gensym(t ? t : ""));
  return YOL_ERR_NONE;
}

t_yol_err comment_set(t_object *o, t_object *, t_atom_long argc, t_atom *argv) {
  Io *x = io(o);
  if (!x->comment) return YOL_ERR_GENERIC;
  // The first atom alone becomes the comment, and a call without atoms empties it. The string
  // object stays the same and just changes its text, so x->comment remains valid.
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : gensym("");
  return string_setvaluetext(x->comment, s ? s->s_name : "");
}

// Gives an empty text instead of null, which lets io_assist test the first character and io_jsave
// pass the result on without further checks.
const char *comment_text(Io *x) {
  const char *t = x->comment ? string_getptr(x->comment) : nullptr;
  return t ? t : "";
}

// ---- The pending old comment ---------------------------------------------------------------------
//
// "g_inout_binlet" is bound to a holder of one message buffer: the last "comlet" atoms.

struct Holder {
  // Must stay first: the symbol's s_thing points at this object and holder() casts it back to
  // Holder.
  t_object ob;
  // Null means that no comment is pending. An existing but empty buffer counts as a pending empty
  // comment.
  t_binbuf *buffer;
};
t_class *s_holder_class = nullptr;

void holder_free(Holder *h) {
  if (h->buffer) freeobject(reinterpret_cast<t_object *>(h->buffer));
  h->buffer = nullptr;
}

Holder *holder(bool make) {
  t_symbol *s = sym("g_inout_binlet");
  // Other code can bind something to the same symbol, so the class is compared before the cast.
  if (s->s_thing && s_holder_class && object_class(s->s_thing) == s_holder_class)
    return reinterpret_cast<Holder *>(s->s_thing);
  // Readers pass false and get null when nothing was ever stored; comlet_new passes true and has
  // the holder made on first use.
  if (!make || !s_holder_class) return nullptr;
  auto *h = static_cast<Holder *>(object_alloc(s_holder_class));
  if (!h) return nullptr;
  h->buffer = nullptr;
  s->s_thing = obj(h);
  return h;
}

// The pending comment's text; with take the buffer is freed and emptied.
std::string pending_text(bool take, bool *had) {
  *had = false;
  Holder *h = holder(false);
  if (!h || !h->buffer) return {};
  *had = true;
  // Trailing spaces, newlines and zero bytes are cut off the copy further down, so a buffer that
  // reads "gain" plus a space and a newline ends as "gain".
  std::string text;
  t_handle hd = sysmem_newhandle(0);
  t_atom_long len = 0;
  // The text is taken by its length and not up to a terminator. If the conversion fails the text
  // stays empty, but had is already true, so the caller still sees a pending comment.
  if (hd && binbuf_totext(h->buffer, hd, &len) == 0 && len > 0)
    text.assign(*hd, static_cast<std::size_t>(len));
  if (hd) sysmem_freehandle(hd);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == 0)) text.pop_back();
  // Taking the comment makes sure that it reaches one box and not the next one as well.
  if (take) {
    freeobject(reinterpret_cast<t_object *>(h->buffer));
    h->buffer = nullptr;
  }
  return text;
}

// ---- Life ----------------------------------------------------------------------------------------

void *io_new(t_class *c, bool outlet, t_atom_long argc, t_atom *argv) {
  // The box is built from its dictionary, so creation without one gives null before anything is
  // allocated.
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !c) return nullptr;
  auto *x = static_cast<Io *>(object_alloc(c));
  if (!x) return nullptr;
  x->end = nullptr;
  x->comment = nullptr;
  x->patcher = nullptr;
  x->lastnum = 0;
  if (jbox_new(&x->box, JSUBPATCH_CREATE_FLAGS, argc, argv) != 0) {
    // object_free leads to io_free, which takes a null b_patcher as its sign to leave at once.
    x->box.b_patcher = nullptr;  // nothing of a patcher to undo
    object_free(x);
    return nullptr;
  }
  t_object *p = reinterpret_cast<t_object *>(x->box.b_patcher);
  // The box is its own object. That is how jbox_get_object finds it when fallback_imbed passes
  // "imbed" along.
  x->box.b_firstin = obj(x);
  x->patcher = p;
  // The box's own end and the patcher's end joined: a message into one leaves through the other.
  if (outlet) {
    // Outlet box: the outlet goes on the patcher, and an inlet on the box feeds it. The end to
    // remember is the outlet, the half seen from outside.
    auto *o = static_cast<t_outlet *>(outlet_new(p, nullptr));
    auto *in = o ? static_cast<t_inlet *>(inlet4(x, o, nullptr, nullptr)) : nullptr;
    if (in) inlet_chain(in);
    x->end = o;
  } else {
    // Inlet box, the other way round: the outlet goes on the box, and the patcher's inlet feeds
    // it. Here the inlet is the end, so x->end belongs to the patcher object in both cases.
    auto *o = static_cast<t_outlet *>(outlet_new(x, nullptr));
    auto *in = o ? static_cast<t_inlet *>(inlet4(p, o, nullptr, nullptr)) : nullptr;
    if (in) inlet_chain(in);
    x->end = in;
  }
  x->comment = string_new("");
  if (!x->end || !x->comment) {
    // From here the box has its patcher, so io_free runs in full; it and release_end accept a null
    // end and a null comment.
    object_free(x);
    return nullptr;
  }
  // Covers a box made in a patcher that already has a holder. In a patcher still being loaded
  // there may be none yet, and the "imbed" message places the end later.
  if (t_object *h = jpatcher_get_box(p)) {
    if (jbox_get_object(h) == p) place_end(x, reinterpret_cast<t_jbox *>(h));
  }
  // Needs x->comment to exist: comment_set refuses to work without a string, and a saved comment
  // would be lost.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void io_free(Io *x) {
  if (!x->box.b_patcher) return;  // never made
  jbox_redrawpeers(&x->box);
  // These are the cords inside the patcher that touch this box. release_end then deals with those
  // one level up, at the holding box.
  jpatcher_freelinesofbox(x->box.b_patcher, reinterpret_cast<t_object *>(x));
  // Has to precede jbox_free, because the holder is found through the patcher and the redraws need
  // a working box.
  release_end(x);
  jbox_free(&x->box);
  if (x->comment) object_free(x->comment);
  x->comment = nullptr;
}

// ---- Messages ------------------------------------------------------------------------------------

void io_jsave(Io *x, t_dictionary *d) {
  if (d && x->comment) dictionary_appendstring(d, sym("comment"), comment_text(x));
}

t_yol_err io_getdrawparams(Io *, void *, t_jboxdrawparams *params) {
  if (!params) return -1;
  params->d_cornersize = 16;
  params->d_borderthickness = 0;
  return 0;
}

void io_mousedoubleclick(Io *x, void *, t_pt, t_atom_long) {
  // "vis" goes to the patcher that contains the holding box, one level up from this one. Without a
  // holder the double click does nothing.
  t_jbox *h = holder_of(x);
  if (h && h->b_patcher) object_method(h->b_patcher, sym("vis"));
}

void io_assist(Io *x, void *, t_atom_long, t_atom_long, char *dst) {
  if (!dst) return;
  const char *c = comment_text(x);
  // A comment is shown in quotes, so gain reads "gain"; an empty one gives way to a fixed text for
  // the direction. Both are cut to ASSIST_STRING_MAX.
  if (*c)
    std::snprintf(dst, ASSIST_STRING_MAX, "\"%s\"", c);
  else
    std::snprintf(
        dst, ASSIST_STRING_MAX, "%s",
        is_outlet_box(x) ? "Sends Messages Out Patcher's Outlet" : "Outputs Incoming Messages to Patcher");
}

void io_paint(Io *x, struct _patcherview *view) {
  t_atom_long n = index_of(x);
  if (n != x->lastnum) {
    // Stored before the redraw is asked for, so the next paint finds the same number and asks no
    // more. Otherwise the boxes would keep each other repainting.
    x->lastnum = n;
    jbox_redrawpeers(&x->box);  // their numbers depend on this one
  }
  bool presentation = view && patcherview_get_presentation(reinterpret_cast<t_object *>(view));
  t_rect r{};
  jbox_getrect(&x->box, presentation ? sym("presentation_rect") : sym("patching_rect"), &r);
  t_jsubpatch_drawing drawing;
  // Without a painter or a view nothing is drawn, yet the number check above has still been made.
  if (s_painter && view && jsubpatch_drawing(&x->box, n, r.width, r.height, &drawing) == 0)
    s_painter(reinterpret_cast<t_object *>(view), r.width, r.height, &drawing);
}

t_yol_err io_notify(Io *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // Reacts to the box's own attributes alone; data is the attribute object, which is asked for its
  // name.
  if (msg == sym("attr_modified") && sender == x && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
    if (name == sym("patching_rect") || name == sym("patching_position") || name == sym("patching_size"))
      jsubpatch_boxmoved(&x->box);
  }
  // Runs for each notification, including the ones handled above, as the box layer has its own
  // work to do with them.
  return jbox_notify(&x->box, s, msg, sender, data);
}

// The patcher's "imbed" until the patcher's own lifecycle installs it: the box becomes the holder
// and every box whose object answers "imbed" is told (subpatchers inside keep their own holders).
void fallback_imbed(t_jpatcher *x, t_object *box) {
  if (!x) return;
  // Set before the boxes are told, so that holder_of already finds the holder while they handle
  // "imbed".
  x->p_box = box;
  if (!x->p_boxes) return;
  for (t_atom_long i = 0; i < linklist_getsize(x->p_boxes); i++) {
    t_object *b = static_cast<t_object *>(linklist_getindex(x->p_boxes, i));
    t_object *o = b ? jbox_get_object(b) : nullptr;
    // zgetfn looks the method up first, so objects that don't know "imbed" are passed over.
    if (o && !jpatcher_is_patcher(o) && zgetfn(o, sym("imbed"))) object_method(o, sym("imbed"), box);
  }
}

void attr_prop(t_class *c, const char *attr, const char *prop, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, prop, gensym(type), 0, text);
}

t_class *make_class(const char *name, method fn_new, method fn_free, t_atom_long size, const char *endname,
                    method paint, method imbed) {
  t_class *c = class_new(name, fn_new, fn_free, size, nullptr, A_GIMME, 0);
  if (!c) return nullptr;
  // Makes creation hand over a dictionary, which io_new insists on.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JBOX_FIXWIDTH);
  c->c_noinlet = 1;  // the box itself is no input; its inlet (outlet box) is a kernel inlet
  class_addmethod(c, yol_method(io_jsave), "jsave", A_CANT, 0);
  class_addmethod(c, paint, "paint", A_CANT, 0);
  class_addmethod(c, imbed, "imbed", A_CANT, 0);
  class_addmethod(c, yol_method(io_getdrawparams), "getdrawparams", A_CANT, 0);
  class_addmethod(c, yol_method(io_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
  class_addmethod(c, yol_method(io_assist), "assist", A_CANT, 0);
  class_addmethod(c, yol_method(jsubpatch_stdargs), "stdargs", A_CANT, 0);
  class_addmethod(c, yol_method(io_notify), "notify", A_CANT, 0);

  // The field holds a string object while callers deal in symbols, so both directions go through
  // the accessors and the raw pointer is not exposed.
  class_addattr(c, attr_offset_new("comment", gensym("object"), 0, yol_method(comment_get),
                                   yol_method(comment_set), offsetof(Io, comment)));
  attr_prop(c, "comment", "style", "symbol", "text_onesymbol");
  attr_prop(c, "comment", "label", "symbol", "Comment");
  attr_prop(c, "comment", "category", "symbol", "Behavior");
  attr_prop(c, "comment", "selfsave", "long", "1");
  // The attribute bears the name of the class and has no accessors of its own; it refers straight
  // to the end field.
  class_addattr(c, attr_offset_new(endname, gensym("object"), 770, nullptr, nullptr, offsetof(Io, end)));
  attr_prop(c, "patching_rect", "default", "float64", "0. 0. 25. 25.");
  class_register(CLASS_BOX, c);
  return c;
}

}  // namespace

YOL_BEGIN_C

void *jinlet_new(t_symbol *, t_atom_long argc, t_atom *argv) { return io_new(s_inlet_class, false, argc, argv); }
void *joutlet_new(t_symbol *, t_atom_long argc, t_atom *argv) { return io_new(s_outlet_class, true, argc, argv); }
void jinlet_free(t_jinlet *x) { io_free(io(x)); }
void joutlet_free(t_joutlet *x) { io_free(io(x)); }

void jinlet_imbed(t_jinlet *x, t_object *holder) {
  // A holder whose object is another patcher is ignored, so the end can't land on a box that
  // doesn't show this patcher.
  if (!x || !holder || jbox_get_object(holder) != x->j_patcher) return;
  place_end(io(x), reinterpret_cast<t_jbox *>(holder));
}

void joutlet_imbed(t_joutlet *x, t_object *holder) {
  if (!x || !holder || jbox_get_object(holder) != x->j_patcher) return;
  place_end(io(x), reinterpret_cast<t_jbox *>(holder));
}

t_atom_long jinlet_getindex(t_jinlet *x) { return x ? index_of(io(x)) : 0; }
t_atom_long joutlet_getindex(t_joutlet *x) { return x ? index_of(io(x)) : 0; }

// io_notify calls this after a change of place or size. Boxes of other classes are turned away
// before the cast to Io.
void jsubpatch_boxmoved(t_jbox *box) {
  if (!is_io_box(box)) return;
  Io *x = io(box);
  t_jbox *h = holder_of(x);
  if (!h) return;
  // Placing the end again sorts it by the new x. With inlets at 10 and 50, moving the first to 90
  // makes it the second, which changes the number of both; hence the redraw of the peers.
  place_end(x, h);
  jbox_redraw(box);
  jbox_redrawpeers(box);
}

void jinlet_assist(t_jinlet *x, void *b, t_atom_long io_, t_atom_long index, char *dst) {
  io_assist(io(x), b, io_, index, dst);
}
void joutlet_assist(t_joutlet *x, void *b, t_atom_long io_, t_atom_long index, char *dst) {
  io_assist(io(x), b, io_, index, dst);
}

void *jsubpatch_stdargs(t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
  bool had = false;
  // Taken before d is tested, so the pending comment is used up even when there is no dictionary
  // to receive it.
  std::string text = pending_text(true, &had);
  if (!d) return nullptr;
  // The old arguments are x, y and one size used for width and height: 30 40 15 becomes the
  // rectangle 30 40 15 15. With fewer than three, no rectangle is written.
  if (argc >= 3 && argv) {
    double size = atom_getfloat(argv + 2);
    t_atom r[4];
    atom_setfloat(r, atom_getfloat(argv));
    atom_setfloat(r + 1, atom_getfloat(argv + 1));
    atom_setfloat(r + 2, size);
    atom_setfloat(r + 3, size);
    dictionary_appendatoms(d, sym("patching_rect"), 4, r);
  }
  if (had) dictionary_appendstring(d, sym("comment"), text.c_str());
  return nullptr;
}

// Makes no box and returns null on every path. The atoms wait in the holder until
// jsubpatch_stdargs takes them for the next inlet or outlet.
void *comlet_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  Holder *h = holder(true);
  if (!h) return nullptr;
  if (!h->buffer) h->buffer = static_cast<t_binbuf *>(binbuf_new());
  // Replaces the earlier content, so of two "comlet" messages in a row the second counts. Without
  // atoms the buffer is emptied but kept.
  if (h->buffer) binbuf_set(h->buffer, nullptr, argc > 0 && argv ? argc : 0, argv);
  return nullptr;
}

// Looks at the pending comment without using it up. The result is a fresh copy that the caller
// must free; null means that none is pending or memory ran out, while an empty comment gives an
// empty text.
char *comlet_pendingtext(void) {
  bool had = false;
  std::string text = pending_text(false, &had);
  if (!had) return nullptr;
  auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

t_yol_err jsubpatch_drawing(t_jbox *box, t_atom_long n, double w, double h, t_jsubpatch_drawing *out) {
  if (!out || !is_io_box(box)) return -1;
  (void)h;  // the drawing is scaled by w and h; the label only depends on the width
  bool outlet = is_outlet_box(box);
  const t_jrgba grey{164. / 255., 164. / 255., 164. / 255., 1.};
  const t_jrgba fill =
      outlet ? t_jrgba{0., 116. / 255., 127. / 255., 1.} : t_jrgba{108. / 255., 95. / 255., 70. / 255., 1.};
  std::memset(out, 0, sizeof(*out));
  // Outer shape, inner shape and stem are fractions of the box, from 0 to 1. The label's rectangle
  // and font size below are already multiplied by the width.
  out->d_outer = {0., 0., 1., 1.};
  out->d_outerradius = 0.3;
  out->d_outercolor = grey;
  out->d_inner = {0.2, 0.2, 0.6, 0.6};
  out->d_innerradius = 0.2;
  // An outlet's stem runs from the middle to the bottom edge (0.5 + 0.5 = 1), an inlet's from the
  // top edge to the middle.
  out->d_stem = outlet ? t_rect{0.4, 0.5, 0.2, 0.5} : t_rect{0.4, 0., 0.2, 0.5};
  out->d_fillcolor = fill;
  // Below a width of 14 the label is switched off, though its text is filled in all the same.
  out->d_haslabel = w >= 14 ? 1 : 0;
  if (n)
    std::snprintf(out->d_label, sizeof(out->d_label), "%ld", static_cast<long>(n));
  else
    std::snprintf(out->d_label, sizeof(out->d_label), "%s", outlet ? "o" : "i");
  out->d_fontname = sym("Arial");
  // At the default width of 25 this gives 11.25, and the label's rectangle is 5, 5, 15, 15.
  out->d_fontsize = w * 0.45;
  out->d_labelrect = {w * 0.2, w * 0.2, w * 0.6, w * 0.6};
  out->d_justification = 36;
  out->d_textcolor = {1., 1., 1., 1.};
  out->d_textbgcolor = outlet ? fill : grey;
  return 0;
}

void jsubpatch_setpainter(t_jsubpatch_painter painter) { s_painter = painter; }

void jinlet_paint(t_jinlet *x, struct _patcherview *view) {
  if (x) io_paint(io(x), view);
}
void joutlet_paint(t_joutlet *x, struct _patcherview *view) {
  if (x) io_paint(io(x), view);
}

void jinlet_initclass(void) {
  // A second class would replace the pointer, and boxes of the first would no longer pass the type
  // tests.
  if (s_inlet_class) return;
  s_inlet_class = make_class("inlet", yol_method(jinlet_new), yol_method(jinlet_free),
                             static_cast<t_atom_long>(sizeof(t_jinlet)), "inlet", yol_method(jinlet_paint),
                             yol_method(jinlet_imbed));
}

void joutlet_initclass(void) {
  if (s_outlet_class) return;
  s_outlet_class = make_class("outlet", yol_method(joutlet_new), yol_method(joutlet_free),
                              static_cast<t_atom_long>(sizeof(t_joutlet)), "outlet", yol_method(joutlet_paint),
                              yol_method(joutlet_imbed));
}

void jsubpatch_classinit(void) {
  static bool done = false;
  if (done) return;
  done = true;
  jinlet_initclass();
  joutlet_initclass();
  if (!s_holder_class) {
    s_holder_class = class_new("inout_binlet", nullptr, yol_method(holder_free),
                               static_cast<t_atom_long>(sizeof(Holder)), nullptr, 0);
    if (s_holder_class) class_register(CLASS_NOBOX, s_holder_class);
  }
  objmaker_addmess(yol_method(comlet_new), "comlet", A_GIMME, 0);
  // Installed just when the patcher has no "imbed" yet, so one that is already there keeps its
  // place.
  if (!jpatcher_getmessage(sym("imbed"))) jpatcher_setmessage("imbed", yol_method(fallback_imbed));
}

YOL_END_C
