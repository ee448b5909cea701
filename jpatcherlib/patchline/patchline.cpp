// Patch cords: making a cord from a dictionary or from its two ends, plugging and unplugging the
// kernel connection, renumbering, the midpoints and their snapping, hit testing, the message type
// and the cord entry of the patcher file.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_inlet.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchline.h"
#include "yol/jwiretap.h"

#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "obj/symtab_internal.h"
#include "patchline_internal.h"
#include "patcher/jpatcher_index.h"
#include "api/connectorder_internal.h"

namespace {

t_class *s_class = nullptr;

t_jpatcher *patcher_of(t_jpatchline *x) { return reinterpret_cast<t_jpatcher *>(x->l_patcher); }
t_jbox *box_of(t_object *b) { return reinterpret_cast<t_jbox *>(b); }

// ---- midpoint block ----------------------------------------------------------------------------

t_ptr_size block_bytes(t_atom_long capacity) {
  return offsetof(t_jpatchline_midpoints, points) + sizeof(t_pt) * static_cast<t_ptr_size>(capacity > 0 ? capacity : 1);
}

// A cord without midpoints points at this shared empty block (count and capacity 0, never written):
// its own block is made with the first point, with the capacity a new cord's block has.
const t_jpatchline_midpoints kNoMidpoints = {0, 0, {{0, 0}}};

t_jpatchline_midpoints *no_midpoints() { return const_cast<t_jpatchline_midpoints *>(&kNoMidpoints); }

bool has_block(const t_jpatchline *x) { return x->l_midpoints && x->l_midpoints != &kNoMidpoints; }

// Makes room for n points (keeping the points in use): true, or false when memory ran out.
bool block_reserve(t_jpatchline *x, t_atom_long n) {
  t_jpatchline_midpoints *m = has_block(x) ? x->l_midpoints : nullptr;
  if (m && m->capacity >= n) return true;
  if (!m && n < JPATCHLINE_MIDPOINTS_INITIAL) n = JPATCHLINE_MIDPOINTS_INITIAL;
  auto *grown = static_cast<t_jpatchline_midpoints *>(
      m ? sysmem_resizeptr(m, block_bytes(n)) : sysmem_newptrclear(block_bytes(n)));
  if (!grown) return false;
  if (!m) grown->count = 0;
  grown->capacity = static_cast<t_int32>(n);
  x->l_midpoints = grown;
  return true;
}

t_atom_long count_of(t_jpatchline *x) { return x->l_midpoints ? x->l_midpoints->count : 0; }
t_pt *points_of(t_jpatchline *x) { return has_block(x) ? x->l_midpoints->points : nullptr; }

// ---- ends --------------------------------------------------------------------------------------

bool is_placeholder(t_object *box) { return box && jbox_get_bogus(box_of(box)) != 0; }

// what: a literal text (its symbol is looked up once).
template <SymbolText What>
void notify(t_jpatchline *x) {
  if (x->l_patcher) jpatcher_linenotify(x->l_patcher, reinterpret_cast<t_object *>(x), literal_symbol<What>());
}

// A box named by an end's first atom: a symbol is an id (mapped through the patcher's name-change
// log), then a scripting name; an object atom is the box itself when it is one of the patcher's.
// *listed: the box was found in the patcher's list (by the object or its id).
t_object *find_box(t_jpatcher *p, const t_atom *a, bool symbols_allowed, bool *listed) {
  *listed = false;
  if (a->a_type == A_OBJ) {  // only a box of this patcher: anything else is not read as a box
    *listed = jpatcher_hasbox(p, a->a_w.w_obj);
    return *listed ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
  }
  if (a->a_type != A_SYM || !symbols_allowed) return nullptr;
  t_symbol *id = jpatcher_getnamechange(reinterpret_cast<t_object *>(p), a->a_w.w_sym);
  if (t_object *b = jpatcher_getboxfromid(p, id)) {
    *listed = true;
    return b;
  }
  return jpatcher_getnamedbox(p, id);
}

// The x of the centre of an end's mark and the y of its outer row, in patcher coordinates.
bool end_point(t_object *box, t_atom_long index, bool outlet, double *px, double *py) {
  if (!box) return false;
  t_jbox *b = box_of(box);
  t_rect mark{};
  double corner = 0;
  if (jbox_ioplacement(b, nullptr, index, &mark, &corner, outlet ? 1 : 0) != 0) mark = t_rect{};
  *px = b->b_patching_rect.x + mark.x + mark.width * 0.5;
  *py = b->b_patching_rect.y + mark.y + (outlet ? mark.height - 1 : 0);
  return true;
}

// ---- snapping and straightening ----------------------------------------------------------------

// Pulls the first midpoint onto the outlet's x (and the last onto the inlet's) when it lies within
// 6 of it, and remembers which ends are held.
void straighten_ends(t_jpatchline *x) {
  const t_atom_long n = count_of(x);
  if (n < 2) return;
  t_pt *p = points_of(x);
  double sx = 0, sy = 0;
  jpatchline_getstartpoint(x, &sx, &sy);
  if (p[0].y == p[1].y) p[0].x = sx;
  x->l_straightstart = std::fabs(p[0].x - sx) < 6.0 ? 1 : 0;
  if (x->l_straightstart) p[0].x = sx;
  double ex = 0, ey = 0;
  if (jpatchline_getendpoint(x, &ex, &ey) != 0) return;
  if (p[n - 1].y == p[n - 2].y) p[n - 1].x = ex;
  x->l_straightend = std::fabs(p[n - 1].x - ex) < 6.0 ? 1 : 0;
  if (x->l_straightend) p[n - 1].x = ex;
}

// Stores midpoint i at (px, py) after snapping it to the point before it.
void set_snapped(t_jpatchline *x, t_atom_long i, double px, double py) {
  t_pt *p = points_of(x);
  if (x->l_straightthresh > 0) {
    t_pt prev;
    if (i == 0)
      jpatchline_getstartpoint(x, &prev.x, &prev.y);
    else
      prev = p[i - 1];
    const double dx = std::fabs(prev.x - px), dy = std::fabs(prev.y - py);
    if (dx <= dy && dx <= x->l_straightthresh)
      px = prev.x;
    else if (i > 0 && dy <= x->l_straightthresh)
      py = prev.y;
  }
  p[i].x = px;
  p[i].y = py;
}

// ---- hit testing -------------------------------------------------------------------------------

struct fpt {
  float x, y;
};

// Whether segment a1-a2 crosses b1-b2: touching end to start, or a crossing at parameters in [0, 1]
// along both (parallel and zero-length segments never cross otherwise).
bool segments_cross(fpt a1, fpt a2, fpt b1, fpt b2) {
  if (a2.x == b1.x && a2.y == b1.y) return true;
  const float rx = a2.x - a1.x, ry = a2.y - a1.y;
  const float sx = b2.x - b1.x, sy = b2.y - b1.y;
  const float den = rx * sy - ry * sx;
  if (den == 0.0f) return false;
  const float qx = b1.x - a1.x, qy = b1.y - a1.y;
  const float t = (qx * sy - qy * sx) / den;
  const float u = (qx * ry - qy * rx) / den;
  return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

bool segment_meets(t_pt p1, t_pt p2, double rx, double ry, double rw, double rh) {
  const double right = rx + rw, bottom = ry + rh;
  if ((p1.x < rx && p2.x < rx) || (p1.y < ry && p2.y < ry) || (p1.x > right && p2.x > right) ||
      (p1.y > bottom && p2.y > bottom))
    return false;
  const fpt a1{static_cast<float>(p1.x), static_cast<float>(p1.y)};
  const fpt a2{static_cast<float>(p2.x), static_cast<float>(p2.y)};
  const float l = static_cast<float>(rx), t = static_cast<float>(ry);
  const float r = static_cast<float>(right), b = static_cast<float>(bottom);
  return segments_cross(a1, a2, {l, t}, {l, b}) || segments_cross(a1, a2, {l, t}, {r, t}) ||
         segments_cross(a1, a2, {l, b}, {r, b}) || segments_cross(a1, a2, {r, t}, {r, b});
}

// ---- message type ------------------------------------------------------------------------------

enum { TYPE_MAXDEPTH = 64 };

// The type of an outlet; through an outlet fed by an inlet, the type of the first outlet connected
// into that inlet, followed on. An outlet seen before on the way (a feedback loop through inlets)
// or a chain deeper than TYPE_MAXDEPTH has no type.
t_symbol *outlet_type(t_outlet *o) {
  t_outlet *seen[TYPE_MAXDEPTH];
  t_atom_long depth = 0;
  while (o) {
    for (t_atom_long i = 0; i < depth; ++i)
      if (seen[i] == o) return nullptr;
    if (depth == TYPE_MAXDEPTH) return nullptr;
    seen[depth++] = o;
    t_inlet *in = o->o_srcinlet;
    if (!in) return o->o_sym;
    t_dll *src = in->i_sources;
    if (!src) return nullptr;
    o = reinterpret_cast<t_outlet *>(src->d_fn);
  }
  return nullptr;
}

// ---- attributes --------------------------------------------------------------------------------

t_atom *result_atoms(t_atom_long n, t_atom_long *argc, t_atom **argv) {
  char alloced = 0;
  if (n == 0) {
    *argc = 0;
    return *argv;
  }
  if (atom_alloc_array(n, argc, argv, &alloced) != 0) return nullptr;
  return *argv;
}

t_yol_err get_doubles(const double *v, t_atom_long n, t_atom_long *argc, t_atom **argv) {
  t_atom *a = result_atoms(n, argc, argv);
  if (n && !a) return YOL_ERR_OUT_OF_MEM;
  for (t_atom_long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  return YOL_ERR_NONE;
}
// One atom of the value.
template <class V, class Set>
t_yol_err get_one(Set set, V v, t_atom_long *argc, t_atom **argv) {
  t_atom *a = result_atoms(1, argc, argv);
  if (!a) return YOL_ERR_OUT_OF_MEM;
  set(a, v);
  return YOL_ERR_NONE;
}
t_yol_err get_long(t_atom_long v, t_atom_long *argc, t_atom **argv) { return get_one(atom_setlong, v, argc, argv); }
t_yol_err get_obj(void *v, t_atom_long *argc, t_atom **argv) { return get_one(atom_setobj, v, argc, argv); }

t_yol_err attr_startpoint(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  double v[2];
  jpatchline_getstartpoint(x, v, v + 1);
  return get_doubles(v, 2, argc, argv);
}
t_yol_err attr_endpoint(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  double v[2];
  if (jpatchline_getendpoint(x, v, v + 1) != 0) return get_doubles(v, 0, argc, argv);
  return get_doubles(v, 2, argc, argv);
}
t_yol_err attr_nummidpoints(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_long(count_of(x), argc, argv);
}
t_yol_err attr_midpoints_get(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  const t_atom_long n = count_of(x);
  t_atom *a = result_atoms(n * 2, argc, argv);
  if (n && !a) return YOL_ERR_OUT_OF_MEM;
  for (t_atom_long i = 0; i < n; ++i) {
    atom_setfloat(a + 2 * i, points_of(x)[i].x);
    atom_setfloat(a + 2 * i + 1, points_of(x)[i].y);
  }
  return YOL_ERR_NONE;
}
t_yol_err attr_midpoints_set(t_jpatchline *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc > JPATCHLINE_MIDPOINTS_MAXVALUES) argc = JPATCHLINE_MIDPOINTS_MAXVALUES;
  double v[JPATCHLINE_MIDPOINTS_MAXVALUES];
  for (t_atom_long i = 0; i < argc; ++i) v[i] = atom_getfloat(argv + i);
  return jpatchline_setmidpoints(x, argc, v);
}
t_yol_err attr_pending(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_long(x->l_box2 ? 0 : 1, argc, argv);
}
t_yol_err attr_hidden_set(t_jpatchline *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return YOL_ERR_GENERIC;
  jpatchline_sethidden(x, atom_getlong(argv));
  return YOL_ERR_NONE;
}
t_yol_err attr_color_get(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  const double v[4] = {x->l_color.red, x->l_color.green, x->l_color.blue, x->l_color.alpha};
  return get_doubles(v, 4, argc, argv);
}
t_yol_err attr_color_set(t_jpatchline *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 3) return YOL_ERR_GENERIC;
  t_jrgba c{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
            argc > 3 ? atom_getfloat(argv + 3) : 1.0};
  x->l_color = c;
  const t_jrgba &d = patcher_of(x) ? patcher_of(x)->p_default_plcolor : c;
  x->l_customcolor = (c.red != d.red || c.green != d.green || c.blue != d.blue || c.alpha != d.alpha) ? 1 : 0;
  notify<"color">(x);
  return YOL_ERR_NONE;
}
// A field of the cord as one atom: a number or an object.
template <auto Field>
t_yol_err attr_long_get(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_long(x->*Field, argc, argv);
}
template <auto Field>
t_yol_err attr_obj_get(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_obj(x->*Field, argc, argv);
}
// A one-byte field set from a number (its low byte).
template <auto Field>
t_yol_err attr_byte_set(t_jpatchline *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1) return YOL_ERR_GENERIC;
  x->*Field = static_cast<std::remove_reference_t<decltype(x->*Field)>>(atom_getlong(argv));
  return YOL_ERR_NONE;
}
t_yol_err attr_nextline(t_jpatchline *x, t_object *, t_atom_long *argc, t_atom **argv) {
  void *next = nullptr;
  if (patcher_of(x)) linklist_next(patcher_of(x)->p_lines, x, &next);
  return get_obj(next, argc, argv);
}

// ---- messages ----------------------------------------------------------------------------------

t_atom_long msg_movesegment(t_jpatchline *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  const t_atom_long n = count_of(x);
  if (argc < 3) return -1;
  const t_atom_long seg = atom_getlong(argv);
  if (seg < 1 || seg >= n) return -1;
  double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
  const bool free_move = argc > 3 && atom_getlong(argv + 3) != 0;
  t_pt *p = points_of(x);
  if (!free_move) {
    if (p[seg - 1].x == p[seg].x)
      dy = 0;
    else if (p[seg - 1].y == p[seg].y)
      dx = 0;
  }
  p[seg - 1].x += dx;
  p[seg - 1].y += dy;
  p[seg].x += dx;
  p[seg].y += dy;
  jpatchline_notifychanged(x);
  return 0;
}

t_atom_long msg_hittest(t_jpatchline *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 4) return -1;
  return jpatchline_hittest_rect(x, atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
                                 atom_getfloat(argv + 3));
}

void msg_straighten(t_jpatchline *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  jpatchline_dostraighten(x, argc > 0 ? atom_getlong(argv) : 1);
}

// What the probe part answers here: nothing.
t_atom_long msg_nothing(t_jpatchline *) { return 0; }

// ---- the watchpoint and the trace highlight ----

// "addwiretap" (id, flags): a cord with a watchpoint takes the new flags; any other plugged cord
// gets a watchpoint with the id (the lowest free one when it is taken) and tells the views. A cord
// without its connection has nothing to watch: -1.
t_atom_long msg_addwiretap(t_jpatchline *x, t_atom_long id, t_atom_long flags) {
  if (x->l_wiretap) {
    object_attr_setlong(x->l_wiretap, literal_symbol<"flags">(), flags);
    return 0;
  }
  if (!x->l_plugged || !x->l_outlet || !x->l_box1 || !x->l_box2) return -1;
  t_wiretap *w = wiretap_new(x->l_outlet, jbox_get_object(x->l_box1), jbox_get_object(x->l_box2),
                             static_cast<t_object *>(x->l_inlet), x->l_patcher, &x->l_ob, id, flags);
  if (!w) return -1;
  x->l_wiretap = &w->w_ob;
  notify<"addwiretap">(x);
  return 0;
}

t_atom_long msg_removewiretap(t_jpatchline *x) {
  if (!x->l_wiretap) return 0;
  notify<"removewiretap">(x);
  auto *w = reinterpret_cast<t_wiretap *>(x->l_wiretap);
  if (x->l_plugged) wiretap_remove(w);
  x->l_wiretap = nullptr;
  wiretap_dispose(&w->w_ob);
  return 0;
}

t_atom_long msg_disablewiretap(t_jpatchline *x) {
  if (x->l_wiretap)
    object_attr_setlong(x->l_wiretap, literal_symbol<"flags">(), 0);
  else
    jpatchline_notifychanged(x);
  return 0;
}

// The watchpoint of a cord entry: both keys as numbers (the watchpoint keeps only the watch and
// break bits of the flags).
void read_wiretap(t_jpatchline *x, t_dictionary *d) {
  t_atom_long idc = 0, flagsc = 0;
  t_atom *id = nullptr, *flags = nullptr;
  if (dictionary_getatoms(d, literal_symbol<"watchpoint_id">(), &idc, &id) != 0 ||
      dictionary_getatoms(d, literal_symbol<"watchpoint_flags">(), &flagsc, &flags) != 0)
    return;
  auto number = [](t_atom_long n, const t_atom *a) {
    return n == 1 && a && (a->a_type == A_LONG || a->a_type == A_FLOAT);
  };
  if (!number(idc, id) || !number(flagsc, flags)) return;
  msg_addwiretap(x, atom_getlong(id), atom_getlong(flags));
}

// "pulsate" (on): the message debugger's highlight of the cord a traced message travels.
void msg_pulsate(t_jpatchline *x, t_atom_long on) {
  x->l_pulsating = on ? 1 : 0;
  notify<"pulsate">(x);
}

// The drawing the user-interface library gives cords ("paint"); none in a display-free program.
t_jpatchline_paintfn s_paintfn = nullptr;

void msg_paint(t_jpatchline *x, t_object *view, t_atom_long selected) {
  if (s_paintfn) s_paintfn(x, view, selected);
}

t_atom_long msg_getbounds(t_jpatchline *x, t_rect *r) { return jpatchline_getbounds(x, r); }

// The cord's number at one end from where its kernel inlet or outlet now stands among the box's;
// false when the box no longer has it (true without a box).
bool renumber_end(t_jpatchline *x, t_object *box, t_atom_long (*count)(t_jbox *), void *(*nth)(t_jbox *, t_atom_long),
                  const void *point, t_int32 *num) {
  if (!box) return true;
  t_jbox *b = box_of(box);
  const t_atom_long n = count(b);
  for (t_atom_long i = 0; i < n; ++i)
    if (nth(b, i) == point) {
      *num = static_cast<t_int32>(i);
      jpatchline_notifychanged(x);
      return true;
    }
  return false;
}

// listed: the box is known to be in the cord's patcher. linked: the cord may be in the patcher's
// list already (a cord that is being made is not).
t_atom_long complete_connection(t_jpatchline *x, t_object *box, t_atom_long inlet, bool listed, bool linked) {
  if (x->l_box2) {
    error("jpatchline_completeconnection: connection already completed.");
    return -1;
  }
  if (!box || !patcher_of(x) || (!listed && !jpatcher_hasbox(patcher_of(x), box))) {
    error("jpatchline_completeconnection: can't find box");
    return -1;
  }
  if (!is_placeholder(box) && (inlet < 0 || inlet >= jbox_numinlets(box_of(box)))) {
    error("jpatchline_completeconnection: index out of range.");
    return -1;
  }
  // One cord per pair of ends: connecting what is connected already makes no second cord.
  if (t_object *same = jpatcher_getpatchline(patcher_of(x), x->l_box1, x->l_outletnum, box, inlet))
    if (same != &x->l_ob) return -1;
  x->l_box2 = box;
  x->l_inletnum = inlet;
  if (jpatchline_plugin(x) != 0) {
    x->l_box2 = nullptr;
    return -1;
  }
  if (linked) jpatcher_index_lineends(patcher_of(x), &x->l_ob);  // filed under its new end
  return 0;
}

// A cord of the patcher from its ends' atoms (a box or its id, then the outlet or inlet number). One
// of an entry (a file's, read from a dictionary d or from its ends alone) names its boxes by id and
// joins two boxes; one made from atoms may be left open (being drawn), but not when the end it names
// is not there. d, when given, may add the cord's other keys.
t_jpatchline *make_line(t_jpatcher *p, t_atom_long srcc, const t_atom *srcv, t_atom_long dstc, const t_atom *dstv,
                        bool entry, t_dictionary *d) {
  bool listed = false;
  t_object *src = srcc >= 1 ? find_box(p, srcv, entry, &listed) : nullptr;
  if (!src) {
    error("jpatchline_new: can't find box");
    return nullptr;
  }
  const t_atom_long outletnum = srcc >= 2 ? atom_getlong(srcv + 1) : 0;
  if (!is_placeholder(src) && (outletnum < 0 || outletnum >= jbox_numoutlets(box_of(src)))) {
    object_error(src, "jpatchline_new: outlet index out of range");
    return nullptr;
  }

  t_object *dst = dstc >= 1 ? find_box(p, dstv, entry, &listed) : nullptr;
  if (!dst && (entry || dstc >= 1)) {
    error("jpatchline_new: can't find destination box");
    return nullptr;
  }

  t_jpatchline *x = static_cast<t_jpatchline *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->l_midpoints = no_midpoints();
  x->l_patcher = reinterpret_cast<t_object *>(p);
  x->l_box1 = src;
  x->l_outletnum = outletnum;
  x->l_outlet = static_cast<t_outlet *>(jbox_getoutlet(box_of(src), outletnum));
  x->l_straightthresh = JPATCHLINE_STRAIGHTTHRESH_DEFAULT;
  x->l_color = p->p_default_plcolor;

  if (dst) {
    const t_atom_long inletnum = dstc >= 2 ? atom_getlong(dstv + 1) : 0;
    x->l_outlet = nullptr;  // stored again by the plug-in step
    if (complete_connection(x, dst, inletnum, listed, false) != 0) {
      object_free(x);
      return nullptr;
    }
  }
  if (d) {
    if (dictionary_hasentry(d, literal_symbol<"hidden">()))
      dictionary_getattribute(d, literal_symbol<"hidden">(), literal_symbol<"hidden">(), &x->l_ob);
    if (dictionary_hasentry(d, literal_symbol<"color">()))
      dictionary_getattribute(d, literal_symbol<"color">(), literal_symbol<"color">(), &x->l_ob);
    if (dictionary_hasentry(d, literal_symbol<"midpoints">())) {
      t_atom_long mc = 0;
      t_atom *mv = nullptr;
      if (dictionary_getatoms(d, literal_symbol<"midpoints">(), &mc, &mv) == 0)
        attr_midpoints_set(x, nullptr, mc, mv);
    }
  }
  // The paint method for the message type belongs to the cord's drawing; nothing to look up here.
  jpatcher_linkline(p, &x->l_ob);
  notify<"newobject">(x);
  if (d) read_wiretap(x, d);
  return x;
}

}  // namespace

YOL_BEGIN_C

// ---- making and freeing ------------------------------------------------------------------------

t_jpatchline *jpatchline_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != A_OBJ ||
      !object_classname_compare(argv[0].a_w.w_obj, literal_symbol<"jpatcher">())) {
    error("jpatchline_new: missing patcher");
    return nullptr;
  }
  t_jpatcher *p = reinterpret_cast<t_jpatcher *>(argv[0].a_w.w_obj);
  if (argc >= 2 && argv[1].a_type == A_OBJ &&
      object_classname_compare(argv[1].a_w.w_obj, literal_symbol<"dictionary">())) {
    auto *d = reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj);
    t_atom_long srcc = 0, dstc = 0;
    t_atom *srcv = nullptr, *dstv = nullptr;
    if (dictionary_getatoms(d, literal_symbol<"source">(), &srcc, &srcv) != 0 || srcc < 1) {
      error("jpatchline_new: missing source information.");
      return nullptr;
    }
    if (dictionary_getatoms(d, literal_symbol<"destination">(), &dstc, &dstv) != 0) dstc = 0;
    return make_line(p, srcc, srcv, dstc, dstv, true, d);
  }
  return make_line(p, argc - 1 > 2 ? 2 : argc - 1, argv + 1, argc - 3 > 0 ? argc - 3 : 0, argv + 3, false, nullptr);
}

t_object *jpatchline_newfromends(t_object *patcher, t_atom_long srcc, const t_atom *srcv, t_atom_long dstc,
                                 const t_atom *dstv) {
  if (!patcher || !object_classname_compare(patcher, literal_symbol<"jpatcher">())) {
    error("jpatchline_new: missing patcher");
    return nullptr;
  }
  if (srcc < 1 || !srcv) {
    error("jpatchline_new: missing source information.");
    return nullptr;
  }
  if (!dstv) dstc = 0;
  return reinterpret_cast<t_object *>(
      make_line(reinterpret_cast<t_jpatcher *>(patcher), srcc, srcv, dstc, dstv, true, nullptr));
}

void jpatchline_free(t_jpatchline *x) {
  if (x->l_plugged && x->l_box1 && x->l_box2) {
    x->l_probing = 0;
    jpatchline_unplug(x);
  }
  // Views heard of the cord only once it was linked ("newobject"): a cord refused while being made
  // goes without a word.
  if (x->l_patcher && jpatcher_hasline(patcher_of(x), x)) {
    notify<"free">(x);
    jpatcher_unlinkline(patcher_of(x), &x->l_ob);
  }
  if (has_block(x)) sysmem_freeptr(x->l_midpoints);
  x->l_midpoints = nullptr;
  x->l_path = nullptr;
  if (x->l_wiretap) wiretap_dispose(x->l_wiretap);
  x->l_wiretap = nullptr;
}

t_atom_long jpatchline_completeconnection(t_jpatchline *x, t_object *box, t_atom_long inlet) {
  return complete_connection(x, box, inlet, false, true);
}

t_atom_long jpatchline_plugin(t_jpatchline *x) {
  x->l_outlet = nullptr;
  x->l_inlet = nullptr;
  if (!x->l_box1 || !x->l_box2) return -1;
  t_jbox *src = box_of(x->l_box1), *dst = box_of(x->l_box2);
  auto *o = static_cast<t_outlet *>(jbox_getoutlet(src, x->l_outletnum));
  if (!o && is_placeholder(x->l_box1)) o = static_cast<t_outlet *>(jbogus_makeoutlet(src, x->l_outletnum));
  if (!o) {
    error("jpatchline_plugin: box missing outlet number %ld", static_cast<long>(x->l_outletnum) + 1);
    return -1;
  }
  void *in = jbox_getinlet(dst, x->l_inletnum);
  if (!in && is_placeholder(x->l_box2)) in = jbogus_makeinlet(dst, x->l_inletnum);
  if (!in) {
    error("jpatchline_plugin: box missing inlet number %ld", static_cast<long>(x->l_inletnum) + 1);
    return -1;
  }
  // The kernel takes a repeated connection with a warning; a cord never makes one.
  bool already = false;
  for (t_dll *c = o->o_dll; c; c = c->d_next)
    if (c->d_x == in) already = true;
  if (already || outlet_add(o, static_cast<t_object *>(in)) != 0) {
    t_object *dobj = jbox_get_object(x->l_box2);
    object_error(o->o_owner ? o->o_owner : jbox_get_object(x->l_box1), "error connecting outlet %ld to %s inlet %ld",
                 static_cast<long>(x->l_outletnum) + 1, object_classname(dobj)->s_name,
                 static_cast<long>(x->l_inletnum) + 1);
    return -1;
  }
  x->l_plugged = 1;
  x->l_outlet = o;
  x->l_inlet = in;
  jbox_sort_outlet_plugging(x->l_box1, o, in, x->l_box2);
  straighten_ends(x);
  jpatchline_notifychanged(x);
  return 0;
}

void jpatchline_unplug(t_jpatchline *x) {
  if (x->l_plugged && x->l_outlet && x->l_inlet) outlet_rm(x->l_outlet, static_cast<t_object *>(x->l_inlet));
  x->l_plugged = 0;
  x->l_outlet = nullptr;
  x->l_inlet = nullptr;
}

void jpatchline_updateinletnum(t_jpatchline *x) {
  if (!renumber_end(x, x->l_box2, jbox_numinlets, jbox_getinlet, x->l_inlet, &x->l_inletnum))
    error("jpatchline_updateinletnum: inlet not found");
}

void jpatchline_updateoutletnum(t_jpatchline *x) {
  if (!renumber_end(x, x->l_box1, jbox_numoutlets, jbox_getoutlet, x->l_outlet, &x->l_outletnum))
    error("jpatchline_updateoutletnum: outlet not found");
}

// ---- shape -------------------------------------------------------------------------------------

void jpatchline_notifychanged(t_jpatchline *x) {
  x->l_path = nullptr;  // rebuilt by the next paint or bounds query
  notify<"linechanged">(x);
}

void jpatchline_getstartpoint(t_jpatchline *x, double *px, double *py) {
  double sx = 0, sy = 0;
  end_point(x->l_box1, x->l_outletnum, true, &sx, &sy);
  if (px) *px = sx;
  if (py) *py = sy;
}

t_atom_long jpatchline_getendpoint(t_jpatchline *x, double *px, double *py) {
  double ex = 0, ey = 0;
  if (!end_point(x->l_box2, x->l_inletnum, false, &ex, &ey)) return -1;
  if (px) *px = ex;
  if (py) *py = ey;
  return 0;
}

t_atom_long jpatchline_insertsegment(t_jpatchline *x, t_atom_long index, double px, double py) {
  const t_atom_long n = count_of(x);
  if (index < 0 || index > n) index = n;
  if (!has_block(x)) {
    if (!block_reserve(x, JPATCHLINE_MIDPOINTS_INITIAL)) return YOL_ERR_OUT_OF_MEM;
  } else if (x->l_midpoints->count >= x->l_midpoints->capacity) {
    if (!block_reserve(x, x->l_midpoints->capacity + JPATCHLINE_MIDPOINTS_GROW)) return YOL_ERR_OUT_OF_MEM;
  }
  t_pt *p = points_of(x);
  std::memmove(p + index + 1, p + index, sizeof(t_pt) * static_cast<t_ptr_size>(n - index));
  p[index] = t_pt{px, py};
  x->l_midpoints->count = n + 1;
  jpatchline_notifychanged(x);
  return 0;
}

t_atom_long jpatchline_removesegment(t_jpatchline *x, t_atom_long index) {
  const t_atom_long n = count_of(x);
  if (n == 0) return 0;
  if (index < 0 || index >= n) index = n - 1;
  t_pt *p = points_of(x);
  std::memmove(p + index, p + index + 1, sizeof(t_pt) * static_cast<t_ptr_size>(n - index - 1));
  x->l_midpoints->count = n - 1;
  jpatchline_notifychanged(x);
  return 0;
}

t_atom_long jpatchline_setmidpoint(t_jpatchline *x, t_atom_long index, double px, double py) {
  const t_atom_long n = count_of(x);
  if (n == 0) return -1;
  if (index < 0 || index >= n) index = n - 1;
  set_snapped(x, index, px, py);
  jpatchline_notifychanged(x);
  return 0;
}

t_atom_long jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy) {
  const t_atom_long n = count_of(x);
  t_pt *p = points_of(x);
  for (t_atom_long i = 0; i < n; ++i) {
    p[i].x += dx;
    p[i].y += dy;
  }
  jpatchline_dostraighten(x, 0);
  jpatchline_notifychanged(x);
  return 0;
}

t_atom_long jpatchline_setmidpoints(t_jpatchline *x, t_atom_long count, const double *values) {
  const t_atom_long n = count > 0 ? count / 2 : 0;
  if ((n || has_block(x)) && !block_reserve(x, n > JPATCHLINE_MIDPOINTS_INITIAL ? n : JPATCHLINE_MIDPOINTS_INITIAL))
    return YOL_ERR_OUT_OF_MEM;
  const t_pt off = patcher_of(x) ? patcher_of(x)->p_pasteoffset : t_pt{0, 0};
  if (has_block(x)) x->l_midpoints->count = static_cast<t_int32>(n);
  for (t_atom_long i = 0; i < n; ++i) set_snapped(x, i, values[2 * i] + off.x, values[2 * i + 1] + off.y);
  straighten_ends(x);
  jpatchline_notifychanged(x);
  return 0;
}

void jpatchline_dostraighten(t_jpatchline *x, t_atom_long donotify) {
  const t_atom_long n = count_of(x);
  if (n < 2) return;
  t_pt *p = points_of(x);
  bool held = false;
  if (x->l_straightstart) {
    jpatchline_getstartpoint(x, &p[0].x, nullptr);
    held = true;
  }
  double ex = 0;
  if (x->l_straightend && jpatchline_getendpoint(x, &ex, nullptr) == 0) {
    p[n - 1].x = ex;
    held = true;
  }
  if (donotify && held) jpatchline_notifychanged(x);
}

t_atom_long jpatchline_getbounds(t_jpatchline *x, t_rect *r) {
  if (!x || !r) return -1;
  double sx = 0, sy = 0;
  jpatchline_getstartpoint(x, &sx, &sy);
  double left = sx, right = sx, top = sy, bottom = sy;
  const auto take = [&](double px, double py) {
    left = px < left ? px : left;
    right = px > right ? px : right;
    top = py < top ? py : top;
    bottom = py > bottom ? py : bottom;
  };
  const t_atom_long n = count_of(x);
  const t_pt *p = points_of(x);
  for (t_atom_long i = 0; i < n; ++i) take(p[i].x, p[i].y);
  double ex = 0, ey = 0;
  if (jpatchline_getendpoint(x, &ex, &ey) == 0) take(ex, ey);
  // The path runs on half units; its rounded corners stay inside the span of its points.
  const double m = JPATCHLINE_DRAWMARGIN;
  r->x = left + 0.5 - m;
  r->y = top + 0.5 - m;
  r->width = right - left + 2 * m;
  r->height = bottom - top + 2 * m;
  return 0;
}

void jpatchline_setpaintfn(t_jpatchline_paintfn fn) { s_paintfn = fn; }

t_atom_long jpatchline_hittest_rect(t_jpatchline *x, double rx, double ry, double rw, double rh) {
  const t_atom_long n = count_of(x);
  const t_pt *p = points_of(x);
  t_pt start;
  jpatchline_getstartpoint(x, &start.x, &start.y);
  t_pt prev = start;
  for (t_atom_long i = 0; i < n; ++i) {
    if (segment_meets(prev, p[i], rx, ry, rw, rh)) return i;
    prev = p[i];
  }
  t_pt end;
  if (jpatchline_getendpoint(x, &end.x, &end.y) != 0) return -1;
  return segment_meets(prev, end, rx, ry, rw, rh) ? n : -1;
}

// ---- look and type -----------------------------------------------------------------------------

t_symbol *jpatchline_gettype(t_jpatchline *x) {
  if (!x) return nullptr;
  t_outlet *o = x->l_outlet;
  if (!o && x->l_box1) o = static_cast<t_outlet *>(jbox_getoutlet(box_of(x->l_box1), x->l_outletnum));
  return outlet_type(o);
}

t_symbol *jpatchline_outlettype(t_outlet *o) { return outlet_type(o); }

void jpatchline_sethidden(t_jpatchline *x, t_atom_long hidden) {
  x->l_hidden = (hidden & 0xFF) ? 1 : 0;
  notify<"hidden">(x);
}

// ---- file entry --------------------------------------------------------------------------------

t_atom_long jpatchline_appendtodictionary(t_jpatchline *x, t_dictionary *d) {
  if (!d) return -1;
  t_atom end[2];
  atom_setsym(end, x->l_box1 ? box_of(x->l_box1)->b_id : literal_symbol<"">());
  atom_setlong(end + 1, x->l_outletnum);
  dictionary_appendatoms(d, literal_symbol<"source">(), 2, end);
  atom_setsym(end, x->l_box2 ? box_of(x->l_box2)->b_id : literal_symbol<"">());
  atom_setlong(end + 1, x->l_inletnum);
  dictionary_appendatoms(d, literal_symbol<"destination">(), 2, end);
  dictionary_appendlong(d, literal_symbol<"hidden">(), x->l_hidden);
  if ((patcher_of(x) && patcher_of(x)->p_imprint) || x->l_customcolor) {
    t_atom c[4];
    atom_setfloat(c, x->l_color.red);
    atom_setfloat(c + 1, x->l_color.green);
    atom_setfloat(c + 2, x->l_color.blue);
    atom_setfloat(c + 3, x->l_color.alpha);
    dictionary_appendatoms(d, literal_symbol<"color">(), 4, c);
  }
  const t_atom_long n = count_of(x);
  t_atom stack[64];
  t_atom *mv = atom_dynamic_start(stack, 64, n * 2);
  if (n && !mv) return YOL_ERR_OUT_OF_MEM;
  for (t_atom_long i = 0; i < n; ++i) {
    atom_setfloat(mv + 2 * i, points_of(x)[i].x);
    atom_setfloat(mv + 2 * i + 1, points_of(x)[i].y);
  }
  dictionary_appendatoms(d, literal_symbol<"midpoints">(), n * 2, mv);
  atom_dynamic_end(stack, mv);
  if (x->l_wiretap && g_yol_savewatchpoints) {
    dictionary_appendlong(d, literal_symbol<"watchpoint_id">(),
                          object_attr_getlong(x->l_wiretap, literal_symbol<"id">()));
    dictionary_appendlong(d, literal_symbol<"watchpoint_flags">(),
                          object_attr_getlong(x->l_wiretap, literal_symbol<"flags">()));
  }
  return 0;
}

// ---- class -------------------------------------------------------------------------------------

void jpatchline_classinit(void) {
  if (s_class) return;
  t_class *c = class_new("jpatchline", yol_method(jpatchline_new), yol_method(jpatchline_free), sizeof(t_jpatchline),
                         nullptr, A_GIMME, 0);
  const t_atom_long ro = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;  // 514
  struct Attr {
    const char *name;
    const char *type;
    t_atom_long flags;
    method get;
    method set;
  };
  const Attr attrs[] = {
      {"startpoint", "float64", ro, yol_method(attr_startpoint), nullptr},
      {"endpoint", "float64", ro, yol_method(attr_endpoint), nullptr},
      {"nummidpoints", "long", ro, yol_method(attr_nummidpoints), nullptr},
      {"midpoints", "float64", 0, yol_method(attr_midpoints_get), yol_method(attr_midpoints_set)},
      {"box1", "object", ro, yol_method(attr_obj_get<&t_jpatchline::l_box1>), nullptr},
      {"box2", "object", ro, yol_method(attr_obj_get<&t_jpatchline::l_box2>), nullptr},
      {"outletnum", "long", ro, yol_method(attr_long_get<&t_jpatchline::l_outletnum>), nullptr},
      {"inletnum", "long", ro, yol_method(attr_long_get<&t_jpatchline::l_inletnum>), nullptr},
      {"pending", "char", ro, yol_method(attr_pending), nullptr},
      {"hidden", "char", 0, yol_method(attr_long_get<&t_jpatchline::l_hidden>), yol_method(attr_hidden_set)},
      {"color", "float64", 0, yol_method(attr_color_get), yol_method(attr_color_set)},
      {"straightthresh", "char", 0, yol_method(attr_long_get<&t_jpatchline::l_straightthresh>),
       yol_method(attr_byte_set<&t_jpatchline::l_straightthresh>)},
      {"straightstart", "char", 0, yol_method(attr_long_get<&t_jpatchline::l_straightstart>),
       yol_method(attr_byte_set<&t_jpatchline::l_straightstart>)},
      {"straightend", "char", 0, yol_method(attr_long_get<&t_jpatchline::l_straightend>),
       yol_method(attr_byte_set<&t_jpatchline::l_straightend>)},
      {"nextline", "object", ro, yol_method(attr_nextline), nullptr},
      {"wiretap", "object", ro, yol_method(attr_obj_get<&t_jpatchline::l_wiretap>), nullptr},
      {"inlet", "object", ro, yol_method(attr_obj_get<&t_jpatchline::l_inlet>), nullptr},
      {"outlet", "object", ro, yol_method(attr_obj_get<&t_jpatchline::l_outlet>), nullptr},
  };
  for (const Attr &a : attrs) class_addattr(c, attribute_new(a.name, gensym(a.type), a.flags, a.get, a.set));

  class_addmethod(c, yol_method(jpatchline_insertsegment), "insertsegment", A_LONG, A_FLOAT, A_FLOAT, 0);
  class_addmethod(c, yol_method(jpatchline_removesegment), "removesegment", A_LONG, 0);
  class_addmethod(c, yol_method(jpatchline_completeconnection), "completeconnection", A_OBJ, A_LONG, 0);
  class_addmethod(c, yol_method(jpatchline_setmidpoint), "setmidpoint", A_LONG, A_FLOAT, A_FLOAT, 0);
  class_addmethod(c, yol_method(jpatchline_offsetmidpoints), "offsetmidpoints", A_FLOAT, A_FLOAT, 0);
  class_addmethod(c, yol_method(msg_movesegment), "movesegment", A_GIMME, 0);
  class_addmethod(c, yol_method(msg_hittest), "hittest", A_GIMME, 0);
  class_addmethod(c, yol_method(msg_straighten), "straighten", A_GIMME, 0);
  class_addmethod(c, yol_method(jpatchline_appendtodictionary), "appendtodictionary", A_CANT, 0);
  // Lining up around the boxes (lineup.cpp).
  class_addmethod(c, yol_method(jpatchline_lineup), "lineup", A_CANT, 0);
  class_addmethod(c, yol_method(jpatchline_lineup), "cleanup", A_CANT, 0);
  class_addmethod(c, yol_method(jpatchline_movementcost), "movementcost", A_CANT, 0);
  // Drawing in a view: the bounds here, the painting as the user-interface library installs it.
  class_addmethod(c, yol_method(msg_getbounds), "getbounds", A_CANT, 0);
  class_addmethod(c, yol_method(msg_paint), "paint", A_CANT, 0);
  // Probes are the signal objects': the messages exist and do nothing here.
  for (const char *m : {"startprobe", "getprobevalue", "endprobe"})
    class_addmethod(c, yol_method(msg_nothing), m, A_CANT, 0);
  // The watchpoint (wiretap.cpp) and the debugger's highlight.
  class_addmethod(c, yol_method(msg_addwiretap), "addwiretap", A_CANT, 0);
  class_addmethod(c, yol_method(msg_removewiretap), "removewiretap", A_CANT, 0);
  class_addmethod(c, yol_method(msg_disablewiretap), "disablewiretap", A_CANT, 0);
  class_addmethod(c, yol_method(msg_pulsate), "pulsate", A_LONG, 0);
  wiretap_initclass();
  class_register(CLASS_NOBOX, c);
  s_class = c;
  jpatcher_build_init();
}

YOL_END_C
