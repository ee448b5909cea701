// The box header: construction from the box dictionary, readiness, freeing, the link between a
// box and its object, the box text, redraw marking and the stacking order.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "box/jbox_internal.h"
#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "obj/register_internal.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"
#include "yol/jpatcher_api.h"

// Builds a box from its dictionary, runs it through its life in a patcher and keeps its place in
// the stacking order. jbox_new fills the record and links it, jbox_ready finishes it and announces
// it, and jbox_free reports the end and takes it out again. The patcher's p_boxes list is the
// shared state: its order is the stacking order, with index 0 at the back and the ordering calls
// placing background boxes ahead of the rest. Changes reach the patcher through notify, and redraw
// requests wait in b_redrawpending until jbox_redrawpass.
YOL_BEGIN_C
t_jbox *g_yol_newest_box = nullptr;
YOL_END_C

namespace jboxi {

const Syms &syms() {
  // The table is filled on first use and by position, so the names must stay in the order of the
  // fields of Syms.
  static const Syms s = {
      gensym("patching_rect"), gensym("presentation_rect"), gensym("rect"), gensym(""), gensym("#P"),
      gensym("#B"), gensym("text"), gensym("textfield"), gensym("box"), gensym("nobox"), gensym("newobj"),
      gensym("message"), gensym("comment"), gensym("frozen"), gensym("freezevalue"), gensym("frozen_text"),
      gensym("instanceattr"), gensym("save"), gensym("paint"), gensym("attr_modified"), gensym("default"),
      gensym("defaultname"), gensym("imprint"), gensym("arguments"), gensym("patching_size"), gensym("min"),
      gensym("max"), gensym("oksize"), gensym("getdrawparams"), gensym("hittest"), gensym("getlayoutinfo"),
      gensym("settext"), gensym("ready"), gensym("dontsave"), gensym("inlet"), gensym("outlet"), gensym("imbed"),
      gensym("realclass"), gensym("jsave"), gensym("bogus"), gensym("instance_attributes"),
      gensym("frozen_box_attributes"), gensym("replaced_args"), gensym("frozen_pendingattrs"),
      gensym("unlockedinteraction"), gensym("locked"), gensym("presentation"), gensym("redraw"), gensym("set"),
      gensym("newobject"), gensym("free"), gensym("showcaption"), gensym("hidecaption"), gensym("zorder"),
      gensym("background"), gensym("color"), gensym("varname_set"), gensym("varname_unset"), gensym("inletoutlet"),
      gensym("hidden"), gensym("fontchanged"), gensym("annotation")};
  return s;
}

void notify(t_jbox *b, t_symbol *msg) {
  t_jpatcher *p = patcher_of(b);
  if (!p || !msg) return;
  // The patcher's handler is optional and tested before the call; without it notifications are
  // dropped.
  if (jpatcher_boxnotify) jpatcher_boxnotify(obj(p), obj(b), msg);
}

// The first box of the patcher whose field holds the symbol (never the empty one).
static t_jbox *box_where(t_jpatcher *p, t_symbol *t_jbox::*field, t_symbol *value) {
  // An empty symbol means "no name". Many boxes may have it, so it must not match.
  if (!p || !p->p_boxes || !value || value == syms().empty) return nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(p->p_boxes); i < n; i++) {
    auto *b = static_cast<t_jbox *>(linklist_getindex(p->p_boxes, i));
    if (b && b->*field == value) return b;
  }
  return nullptr;
}

t_jbox *named_box(t_jpatcher *p, t_symbol *name) { return box_where(p, &t_jbox::b_name, name); }
t_jbox *box_with_id(t_jpatcher *p, t_symbol *id) {
  if (!p || !id || id == syms().empty) return nullptr;
  return reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(p, id));
}

bool text_layout(t_jbox *b, double w, double h, double *outw, double *outh, t_atom_long *lines, double *minw,
                 double *minh) {
  // On false the output values are left untouched, so a caller may use them only after true.
  if (!b || !b->b_textfield || !zgetfn(obj(b->b_textfield), syms().getlayoutinfo)) return false;
  *outw = w;
  *outh = h;
  *lines = 0;
  *minw = *minh = 0;
  call_method(b->b_textfield, syms().getlayoutinfo, t_atom_long{1}, outw, outh, lines, minw, minh);
  return true;
}

t_yol_err out_atoms(t_atom_long *argc, t_atom **argv, t_atom_long n) {
  if (!argc || !argv) return -1;
  // There are two ways to call this. A nonzero count with an array means that the caller supplies
  // the room: 2 slots for 4 atoms fails with nothing changed. Otherwise an array is allocated for
  // the caller to free, with at least one atom, so that n = 0 still gives a usable pointer.
  if (*argc && *argv) {
    if (*argc < n) return -1;
  } else {
    *argv = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>((n > 0 ? n : 1) * sizeof(t_atom))));
    if (!*argv) return -4;
  }
  *argc = n;
  return 0;
}

}  // namespace jboxi

using namespace jboxi;

namespace {

// Both counters are atomic, so boxes made and freed on different threads do not lose counts.
std::atomic<t_atom_long> g_instances{0};
std::atomic<t_atom_long> g_bytecount{0};

// The live box count for the debug value object, and the record bytes while it collects.
void publish_count() {
  static t_symbol *const instances = gensym("jbox_instances");
  static t_symbol *const bytecount = gensym("jbox_bytecount");
  yoldebug_setformat(instances, "l", static_cast<t_atom_long>(g_instances.load()));
  if (yoldebug_isenabled()) yoldebug_setformat(bytecount, "l", static_cast<t_atom_long>(g_bytecount.load()));
}

t_symbol *next_objid(t_jpatcher *p) {
  if (jpatcher_newobjid) return jpatcher_newobjid(obj(p));
  char buf[32];
  // The counter moves on with each try, whether or not the id is free. With the counter at 3 and
  // obj-3 taken, the result is obj-4 and the counter stands at 5.
  for (;;) {
    std::snprintf(buf, sizeof buf, "obj-%ld", static_cast<long>(p->p_nextobjectid++));
    t_symbol *s = gensym(buf);
    if (!box_with_id(p, s)) return s;
  }
}

void link_box(t_jpatcher *p, t_jbox *b) {
  if (jpatcher_linkbox) {
    jpatcher_linkbox(p, obj(b));
  } else if (p->p_boxes) {
    // Index 0 is the back of the stacking order; jbox_new moves the box afterwards when its
    // dictionary asks for another place.
    linklist_insertindex(p->p_boxes, b, 0);
  }
}

void unlink_box(t_jpatcher *p, t_jbox *b) {
  if (jpatcher_unlinkbox) {
    // The fallback below leaves the list alone while p_unlinksuppressed is set.
    jpatcher_unlinkbox(p, obj(b));
  } else if (p->p_boxes && !p->p_unlinksuppressed) {
    linklist_chuckobject(p->p_boxes, b);
  }
}

// As long as the background boxes sit together at the start of the list, this count is also the
// index of the first foreground box. The stacking calls below use it that way.
t_atom_long bgcount(t_jpatcher *p) {
  if (!p || !p->p_boxes) return 0;
  t_atom_long n = 0;
  for (t_atom_long i = 0, c = linklist_getsize(p->p_boxes); i < c; i++) {
    auto *b = static_cast<t_jbox *>(linklist_getindex(p->p_boxes, i));
    if (b && b->b_background) n++;
  }
  return n;
}

// The patcher's "arguments" attribute (an abstraction's arguments); *argv freed by the caller.
void patcher_arguments(t_jpatcher *p, t_atom_long *argc, t_atom **argv) {
  *argc = 0;
  *argv = nullptr;
  // Both failures leave a zero count and a null array, so callers can test the count and free the
  // array only when it is set.
  if (!object_attr_get(obj(p), syms().arguments)) return;
  if (object_attr_getvalueof(obj(p), syms().arguments, argc, argv) != 0) {
    *argc = 0;
    *argv = nullptr;
  }
}

// Applies one attribute from the box dictionary (falling back to the class prototype), quietly
// skipping attributes the class does not have.
// The attribute from src, which has a value for it: as dictionary_getattribute(src, s, s, b), with
// the attribute found once.
void apply_from(t_jbox *b, t_dictionary *src, t_symbol *s) {
  t_object *attr = object_attr_get(obj(b), s);
  if (!attr) return;
  // The atoms are read with dictionary_getatoms and stay the dictionary's, so they are not freed
  // here. The values from dictionary_copyatoms elsewhere are copies and are freed.
  t_atom_long n = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(src, s, &n, &av);
  attr_setvalueof_found(obj(b), attr, s, n, av);
}

// The same from the dictionary that has a value for it, the box dictionary first: nothing when
// neither has (most of the names a box may take are in neither dictionary).
// proto: the class prototype the box's constructor made or found (null when it could not).
void apply(t_jbox *b, t_dictionary *d, t_dictionary *proto, t_symbol *s) {
  t_dictionary *src = d && dictionary_contains(d, s)           ? d
                      : proto && dictionary_contains(proto, s) ? proto
                                                               : nullptr;
  if (src) apply_from(b, src, s);
}

// The attributes a box takes from its dictionary, in the order they are applied.
struct Applied {
  t_symbol *patching_rect, *patching_position, *presentation, *presentation_rect, *presentation_position,
      *hint, *hidden, *id, *prototypename, *orderbefore, *textcolor;
  t_symbol *looks[5], *behaviour[5];
  t_symbol *orderfront, *fixwidth, *linecount, *presentation_linecount;
};
// The values are matched to the fields by position. A new name has to go in the same place in
// both, and a longer looks or behaviour array also needs the matching sizes in jbox_new.
const Applied &applied() {
  static const Applied a = {
      gensym("patching_rect"),
      gensym("patching_position"),
      gensym("presentation"),
      gensym("presentation_rect"),
      gensym("presentation_position"),
      gensym("hint"),
      gensym("hidden"),
      gensym("id"),
      gensym("prototypename"),
      gensym("orderbefore"),
      gensym("textcolor"),
      {gensym("fontname"), gensym("fontface"), gensym("fontsize"), gensym("color"), gensym("varname")},
      {gensym("background"), gensym("ignoreclick"), gensym("boxalpha"), gensym("annotation"),
       gensym("hinttrack")},
      gensym("orderfront"),
      gensym("fixwidth"),
      gensym("linecount"),
      gensym("presentation_linecount")};
  return a;
}

t_atom_long deflong(t_dictionary *d, t_symbol *key, t_atom_long def) {
  t_atom_long v = def;
  dictionary_getdeflong(d, key, &v, def);
  return v;
}

// Keeps the unreplaced value of an attribute frozen (the file keeps "#1" where the value came from
// the abstraction's arguments).
void freeze_with(t_jbox *b, t_symbol *name, t_atom_long ac, t_atom *av) {
  if (!object_attr_get(obj(b), name)) return;
  // The attribute is made the box's own before anything is attached to it. Otherwise the frozen
  // value would land on the attribute shared by the whole class.
  if (object_attr_enforcelocal(obj(b), name) != 0) return;
  // It is looked up again because the local attribute may be a different object from the one found
  // before.
  t_object *attr = object_attr_get(obj(b), name);
  if (!attr) return;
  t_atom one;
  atom_setlong(&one, 1);
  // A second freeze updates the stored value and flag rather than adding them twice.
  if (object_attr_get(attr, syms().freezevalue))
    object_attr_setvalueof(attr, syms().freezevalue, ac, av);
  else
    object_attr_addattr_atoms(obj(b), name->s_name, "freezevalue", gensym("atom"), 0, ac, av);
  if (object_attr_get(attr, syms().frozen))
    object_attr_setvalueof(attr, syms().frozen, 1, &one);
  else
    object_attr_addattr_atoms(obj(b), name->s_name, "frozen", gensym("char"), 0, 1, &one);
}

void text_step(t_jbox *b, t_jpatcher *p, t_dictionary *d, const char **text) {
  t_atom_long pac = 0;
  t_atom *pav = nullptr;
  patcher_arguments(p, &pac, &pav);
  *text = nullptr;
  // The text may be stored at the top level or inside the "textfield" dictionary. The pointer
  // belongs to the dictionary, so it is good only while that entry exists.
  if (dictionary_getstring(d, syms().text, text) != 0) {
    t_object *tf = nullptr;
    *text = nullptr;
    if (dictionary_getdictionary(d, syms().textfield, &tf) == 0 && tf)
      if (dictionary_getstring(reinterpret_cast<t_dictionary *>(tf), syms().text, text) != 0) *text = nullptr;
  }
  if (*text && b->b_binbuf) {
    char *t = const_cast<char *>(*text);
    atombuf_text(&b->b_binbuf, &t, static_cast<t_atom_long>(std::strlen(t)));
    // Only a text in which an argument was replaced needs its original kept. With the text "osc
    // #1" and the argument 440, the atom buffer ends up holding "osc 440" and frozen_text holds
    // "osc #1".
    if (pac && b->b_binbuf && atombuf_replacepoundargs(b->b_binbuf, pac, pav)) {
      t_object *str = reinterpret_cast<t_object *>(string_new(*text));
      t_object *a = str ? attribute_new_atoms("frozen_text", gensym("object"), 0x300, 0, nullptr) : nullptr;
      if (a && object_addattr(obj(b), a) == 0) {
        object_attr_addattr_parse(obj(b), "frozen_text", "invisible", gensym("long"), 0, "1");
        // From here on the string hangs on the box. If the attribute could not be added, the
        // branch below frees both pieces, since nothing else refers to them.
        object_attr_setobj(b, syms().frozen_text, str);  // freed by jbox_free
      } else if (str) {
        if (a) object_free(a);
        object_free(str);
      }
    }
  } else if (pac) {
    // A box without text, or without an atom buffer for it, gets here, and the arguments are
    // replaced in its other entries instead. The keys are fetched before "replaced_args" is added,
    // so that new entry is not walked itself.
    t_atom_long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &nkeys, &keys);
    t_dictionary *replaced = nullptr;
    for (t_atom_long i = 0; i < nkeys; i++) {
      if (keys[i] == syms().text) continue;
      t_atom_long oc = 0;
      t_atom *ov = nullptr;
      if (dictionary_replaceargs(d, keys[i], pac, pav, '#', 0, &oc, &ov)) {
        // The dictionary of originals is made at the first replacement, so a box without
        // placeholders gains no "replaced_args" entry.
        if (!replaced) {
          replaced = dictionary_new();
          if (replaced) dictionary_appenddictionary(d, syms().replaced_args, obj(replaced));
        }
        if (replaced) dictionary_appendatoms(replaced, keys[i], oc, ov);
        freeze_with(b, keys[i], oc, ov);
      }
      if (ov) sysmem_freeptr(ov);
    }
    if (keys) dictionary_freekeys(d, nkeys, keys);
  }
  if (pav) sysmem_freeptr(pav);
}

// The switches of a box that its creation flags set.
struct FlagField {
  t_uint8 t_jbox::*field;
  t_atom_long flag;
};
// jbox_new writes each of these as 1 or 0. The outline flag is kept out because it works the other
// way round: JBOX_NOOUTLINE clears b_outline.
constexpr FlagField kFlagFields[] = {
    {&t_jbox::b_canhilite, JBOX_CANHILITE},       {&t_jbox::b_background, JBOX_BACKGROUND},
    {&t_jbox::b_ignoreclick, JBOX_IGNORECLICK},   {&t_jbox::b_drawfirstin, JBOX_DRAWFIRSTIN},
    {&t_jbox::b_growy, JBOX_GROWY},               {&t_jbox::b_growboth, JBOX_GROWBOTH},
    {&t_jbox::b_nogrow, JBOX_NOGROW},             {&t_jbox::b_drawinlast, JBOX_DRAWINLAST},
    {&t_jbox::b_reserved, JBOX_RESERVED},         {&t_jbox::b_mousedragdelta, JBOX_MOUSEDRAGDELTA},
    {&t_jbox::b_drawiolocked, JBOX_DRAWIOLOCKED}, {&t_jbox::b_drawbackground, JBOX_FILLBACKGROUND},
    {&t_jbox::b_inspectbox, JBOX_INSPECTBOX},
};

}  // namespace

YOL_BEGIN_C

t_yol_err jbox_new(t_jbox *b, t_atom_long flags, t_atom_long argc, t_atom *argv) {
  if (!b) return -1;
  static t_symbol *const newest = gensym("g_yol_newest");
  // The symbol's binding is saved here and put back at the end, so whatever is built in between
  // does not change it for the caller.
  t_object *saved_newest = newest->s_thing;
  t_hashtab *obex = b->b_obex;
  // Everything from b_patcher on is zeroed, while the header in front of it keeps what the
  // allocation set up. b_obex is carried across because it already belongs to this object.
  std::memset(reinterpret_cast<char *>(b) + offsetof(t_jbox, b_patcher), 0, sizeof(t_jbox) - offsetof(t_jbox, b_patcher));
  b->b_obex = obex;
  // These names are compared with the empty symbol and not with null, so they must not stay zero.
  b->b_name = b->b_id = b->b_prototypename = syms().empty;

  t_class *c = object_class(b);
  t_jpatcher *p = nullptr;
  t_dictionary *d = nullptr;
  t_dictionary *proto = dictionary_prototypefromclass(c);
  // There are two calling forms. A class with the dictionary constructor flag passes one
  // dictionary, which must hold its patcher under "#P". Any other class passes the patcher and, if
  // it likes, a dictionary; without one the class prototype serves. In both forms a missing
  // patcher is an error.
  if (c && (c->c_flags & CLASS_FLAG_DICTIONARY_CONSTRUCTOR)) {
    if (argc > 0 && argv[0].a_type == A_OBJ) d = reinterpret_cast<t_dictionary *>(argv[0].a_w.w_obj);
    t_object *po = nullptr;
    if (!d || dictionary_getobject(d, syms().hashP, &po) != 0 || !po) {
      object_error(obj(b), "no patcher in box dictionary constructor");
      return -1;
    }
    p = reinterpret_cast<t_jpatcher *>(po);
  } else {
    if (argc > 0 && argv[0].a_type == A_OBJ) p = reinterpret_cast<t_jpatcher *>(argv[0].a_w.w_obj);
    if (!p) {
      object_error(obj(b), "no patcher in box constructor");
      return -1;
    }
    if (argc >= 2 && argv[1].a_type == A_OBJ && argv[1].a_w.w_obj)
      d = reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj);
    else
      d = proto;
  }
  // The prototype belongs to the class and serves all its boxes. The steps that write into the
  // dictionary run only when the box has one of its own.
  bool own_dict = d && d != proto;

  object_obex_chuck(b, syms().hashB);
  object_obex_store(b, syms().hashB, obj(b));

  // The patcher's defaults go in first, so the dictionary's values, applied further down, override
  // them.
  b->b_patcher = p;
  b->b_fontname = p->p_default_fontname && p->p_default_fontname != syms().empty ? p->p_default_fontname : gensym("Arial");
  // A default size of zero or less falls back to 12.
  b->b_fontsize = p->p_default_fontsize > 0 ? p->p_default_fontsize : 12.;
  b->b_fontface = static_cast<t_uint8>(p->p_default_fontface);
  b->b_color = t_jrgba{1., 1., 1., 1.};
  // The atom buffer has to exist before text_step, which parses the text only if it finds one.
  if (flags & JBOX_TEXTBUFFER) b->b_binbuf = static_cast<t_atombuf *>(atombuf_new(0, nullptr));
  b->b_hidden = static_cast<t_uint8>(p->p_hidenewboxes & 0xff) ? 1 : 0;
  // This also comes before the dictionary, so a stored "background" or "ignoreclick" overrides the
  // creation flag.
  for (const FlagField &f : kFlagFields) b->*f.field = (flags & f.flag) ? 1 : 0;
  b->b_outline = (flags & JBOX_NOOUTLINE) ? 0 : 1;
  b->b_useimagebuffer = 1;

  const char *text = nullptr;
  t_symbol *readid = nullptr;
  t_jbox *orderbefore = nullptr;
  t_atom_long orderfront = 0, fixwidth = 0, linecount = 1, plinecount = 1;
  if (d) {
    if (own_dict) text_step(b, p, d, &text);
    if (own_dict && !dictionary_hasentry(d, syms().patching_rect)) {
      // Without a "patching_rect", the "rect" of the dictionary, or else of the prototype, is
      // written in under that name. It must be in place before the lookup below records which
      // names have a value.
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_copyatoms(d, syms().rect, &ac, &av) == 0 ||
          (proto && dictionary_copyatoms(proto, syms().rect, &ac, &av) == 0))
        dictionary_appendatoms(d, syms().patching_rect, ac, av);
      if (av) sysmem_freeptr(av);
    }
    const Applied &n = applied();
    // Which dictionary has a value for each name applied here, asked of each dictionary at once
    // (applying changes neither).
    enum { kRect, kPosition, kPresentation, kPresentationRect, kPresentationPosition, kHint, kHidden, kLooks,
           // The single names take 0 to 6, the looks 7 to 11 and the behaviours 12 to 16, which
           // makes 17 in all. The names array must follow the same order, because take uses one
           // index for all three arrays.
           kBehaviour = kLooks + 5, kNames = kBehaviour + 5 };
    t_symbol *const names[kNames] = {n.patching_rect, n.patching_position, n.presentation, n.presentation_rect,
                                     n.presentation_position, n.hint, n.hidden, n.looks[0], n.looks[1], n.looks[2],
                                     n.looks[3], n.looks[4], n.behaviour[0], n.behaviour[1], n.behaviour[2],
                                     n.behaviour[3], n.behaviour[4]};
    bool in_d[kNames], in_proto[kNames];
    dictionary_containseach(d, names, kNames, in_d);
    dictionary_containseach(proto, names, kNames, in_proto);
    auto take = [&](int i) {
      // The box's own dictionary wins over the prototype, and a name found in neither leaves the
      // earlier default alone.
      if (t_dictionary *src = in_d[i] ? d : in_proto[i] ? proto : nullptr) apply_from(b, src, names[i]);
    };
    // The rectangle goes in before the position, so where a dictionary has both, the position has
    // the last word.
    take(kRect);
    take(kPosition);
    take(kPresentation);
    {
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      // A presentation rectangle counts only with four values and a positive width and height; 10
      // 20 0 0 is ignored. The test reads the box dictionary d, so a value found only in the
      // prototype is not taken.
      if (dictionary_copyatoms(d, syms().presentation_rect, &ac, &av) == 0 && ac >= 4 && atom_getfloat(av + 2) > 0 &&
          atom_getfloat(av + 3) > 0)
        take(kPresentationRect);
      if (av) sysmem_freeptr(av);
    }
    take(kPresentationPosition);
    take(kHint);
    // The class default of "hidden" does not undo the patcher's hiding of new boxes.
    if (dictionary_hasentry(d, n.hidden) && d != proto) take(kHidden);
    for (int i = kLooks; i < kBehaviour; ++i) take(i);
    t_symbol *s = nullptr;
    // The id is only noted here, as it may already be taken in this patcher.
    if (dictionary_getsym(d, n.id, &s) == 0 && s && s != syms().empty) readid = s;
    for (int i = kBehaviour; i < kNames; ++i) take(i);
    s = nullptr;
    if (dictionary_getsym(d, n.prototypename, &s) == 0 && s) b->b_prototypename = s;
    s = nullptr;
    // The id can refer only to a box that is already in the patcher. The move itself waits until
    // this box is linked.
    if (dictionary_getsym(d, n.orderbefore, &s) == 0 && s) orderbefore = box_with_id(p, s);
    orderfront = deflong(d, n.orderfront, 0);
    fixwidth = deflong(d, n.fixwidth, 0);
    linecount = deflong(d, n.linecount, 1);
    plinecount = deflong(d, n.presentation_linecount, 1);
  }

  // The box is not linked yet, so this cannot find the box itself. A taken id is replaced by a
  // fresh one, and the pair of old and new is reported so that references to the old id can be
  // followed.
  if (readid && !box_with_id(p, readid)) {
    b->b_id = readid;
  } else {
    b->b_id = next_objid(p);
    if (readid && jpatcher_appendnamechange) jpatcher_appendnamechange(obj(p), readid, b->b_id);
  }

  if (d) {
    t_object *ia = nullptr;
    if (dictionary_getdictionary(d, syms().instance_attributes, &ia) == 0 && ia) {
      auto *idict = reinterpret_cast<t_dictionary *>(ia);
      t_atom_long nkeys = 0;
      t_symbol **keys = nullptr;
      dictionary_getkeys(idict, &nkeys, &keys);
      for (t_atom_long i = 0; i < nkeys; i++) {
        // An instance attribute does not exist in the class, so it is first created on this box
        // and flagged, and only then given its value from the dictionary.
        t_object *a = attribute_new_atoms(keys[i]->s_name, gensym("atom"), 0x300, 0, nullptr);
        if (!a) continue;
        object_addattr(obj(b), a);
        object_attr_addattr_parse(obj(b), keys[i]->s_name, "instanceattr", gensym("long"), 0, "1");
        dictionary_getattribute(idict, keys[i], keys[i], obj(b));
      }
      if (keys) dictionary_freekeys(idict, nkeys, keys);
    }
    t_atom_long fc = 0;
    t_atom *fv = nullptr;
    if (dictionary_getatoms(d, syms().frozen_box_attributes, &fc, &fv) == 0 && fc > 0) {
      t_linklist *pending = nullptr;
      // The names are only collected here. jbox_ready does the freezing, by which time the
      // attributes have their final values.
      for (t_atom_long i = 0; i < fc; i++) {
        t_symbol *name = atom_getsym(fv + i);
        if (!name || name == syms().empty) continue;
        if (!pending) {
          pending = linklist_new();
          if (!pending) break;
          // The entries are symbols and not objects owned by the list, so freeing the list must
          // not free them.
          linklist_flags(pending, CONTAINER_FLAG_DATA);
          object_obex_store(b, syms().frozen_pendingattrs, obj(pending));
        }
        linklist_append(pending, name);
      }
    }
  }

  if (flags & JBOX_TEXTFIELD) {
    t_atom a;
    atom_setobj(&a, obj(b));
    b->b_textfield = static_cast<struct _textfield *>(object_new_typed(syms().nobox, syms().textfield, 1, &a));
    // The atom buffer has priority over the raw text because its arguments have already been
    // replaced. The raw text serves boxes made without a buffer.
    if (b->b_binbuf)
      jbox_updatetextfield(b);
    else if (text && *text)
      jbox_settext(b, text);
    // The text colour is held back until this point, when the text field exists.
    if (d) apply(b, d, proto, applied().textcolor);
  }
  if (fixwidth && jbox_bfixwidth) jbox_bfixwidth(b, nullptr, 0, nullptr);
  // Both line counts default to 1. A box that grows both ways keeps its patching size, and the
  // presentation size is touched only for a box that is in the presentation.
  if (!b->b_growboth && linecount > 0 && jbox_reline) jbox_reline(b, syms().patching_rect, linecount);
  if (b->b_presentation && plinecount > 0 && jbox_reline) jbox_reline(b, syms().presentation_rect, plinecount);

  // The box joins the list before it is ordered, since the ordering calls fail for a box that is
  // not in it. When both are given, orderbefore wins over orderfront.
  link_box(p, b);
  if (orderbefore && orderbefore != b)
    jbox_orderbefore(b, orderbefore);
  else if (orderfront)
    jbox_bringtofront(b);

  newest->s_thing = saved_newest;

  t_symbol *cn = c ? c->c_sym : nullptr;
  // Object, message and comment boxes are not registered here.
  if (cn != syms().newobj && cn != syms().message && cn != syms().comment) {
    object_register(syms().box, symbol_unique(), b);
    // The box attaches to itself so that changes of its own attributes reach jbox_notify.
    if (c && (c->c_flags & CLASS_FLAG_DICTIONARY_CONSTRUCTOR)) object_attach_byptr(b, b);
  }
  // Counting comes last, after every failing return, so a failed construction is not counted.
  g_instances.fetch_add(1);
  g_bytecount.fetch_add(c ? c->c_size : 0);
  publish_count();
  return 0;
}

t_yol_err jbox_ready(t_jbox *b) {
  if (!b) return -1;
  t_object *po = nullptr;
  if (object_obex_lookup(b, syms().frozen_pendingattrs, &po) == 0 && po) {
    auto *pending = reinterpret_cast<t_linklist *>(po);
    for (t_atom_long i = 0, n = linklist_getsize(pending); i < n; i++) {
      auto *name = static_cast<t_symbol *>(linklist_getindex(pending, i));
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      // The value as it stands now is what gets frozen. getvalueof returns a copy, which is freed
      // after each name.
      if (object_attr_getvalueof(obj(b), name, &ac, &av) == 0) freeze_with(b, name, ac, av);
      if (av) sysmem_freeptr(av);
    }
    // The list is taken out of the box's storage before it is freed, so the storage does not hold
    // on to a freed list.
    object_obex_chuck(b, syms().frozen_pendingattrs);
    object_free(pending);
  }
  // The inlets come first, then the text field is told it is ready and automatic notification is
  // switched on. The patcher hears of the box last, when its rectangles have been checked and it
  // is complete.
  jbox_io(b);
  if (b->b_textfield) object_attr_setlong(b->b_textfield, syms().ready, 1);
  object_obex_autostimulate_set(b, 1);
  jbox_validaterects(b);
  notify(b, syms().newobject);
  g_yol_newest_box = b;
  return 0;
}

void jbox_free(t_jbox *b) {
  // A box whose construction failed has no patcher, because that field is set only after the
  // checks. It was neither linked nor counted, so there is nothing to undo.
  if (!b || !b->b_patcher) return;
  t_jpatcher *p = b->b_patcher;
  // Subpatcher inlet and outlet boxes hand their parent's inlet or outlet back to the boxes of
  // that part of the model (they free it with their own free method).
  notify(b, syms().free);
  outlet_relinkcancel(b);  // sorts of its outlets put off until a send is over (jbox_sort_outlet)
  // The patcher has been notified by now, while the box was still in its list. From here on no
  // walk over the list should meet it.
  unlink_box(p, b);
  // Other code may read this pointer, so it must not outlive the box.
  if (g_yol_newest_box == b) g_yol_newest_box = nullptr;
  if (object_attr_get(obj(b), syms().frozen_text)) {
    t_object *str = object_attr_getobj(b, syms().frozen_text);
    // The attribute is cleared before the string is freed, so it does not point at freed memory.
    object_attr_setobj(b, syms().frozen_text, nullptr);
    if (str) object_free(str);
  }
  release(b->b_textfield, object_free);
  release(b->b_binbuf, atombuf_free);
  release(b->b_annotation, sysmem_freeptr);
  release(b->b_hint, sysmem_freeptr);
  // The visible inlets and outlets of an object box are its object's: they are not the box's to free.
  if (b->b_firstin && b->b_firstin != obj(b)) {
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
  }
  g_instances.fetch_sub(1);
  t_class *c = object_class(b);
  g_bytecount.fetch_sub(c ? c->c_size : 0);
  publish_count();
}

t_yol_err jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  (void)s;
  // The box listens to itself, so only messages it sent are considered, and then only for
  // attributes marked "paint". Others change without a redraw.
  if (b && msg == syms().attr_modified && sender == b && data) {
    auto *attr = static_cast<t_object *>(data);
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    if (name && object_attr_attr_getlong(obj(b), name, syms().paint)) jbox_redraw(b);
  }
  return 0;
}

void jbox_setinlet(t_jbox *b, t_object *o) {
  if (!b) return;
  jbox_redraw(b);
  // The inlets and outlets belonged to the previous object, so the box lets go of them before it
  // takes the new one. A null object leaves the box empty.
  b->b_ob.o_inlet = nullptr;
  b->b_ob.o_outlet = nullptr;
  b->b_drawfirstin = 0;
  b->b_firstin = o;
  if (!o) return;
  // An object with its own "imbed" method does the rest of the setup, and the default inlet
  // handling below is skipped.
  if (zgetfn(o, syms().imbed)) {
    object_method(o, syms().imbed, b);
    return;
  }
  t_class *c = object_class(o);
  b->b_drawfirstin = (c && c->c_noinlet) ? 0 : 1;
  jbox_io(b);
}

void jbox_iosetup(t_jbox *b, t_object *o) {
  if (!b) return;
  t_class *c = o ? object_class(o) : nullptr;
  // The first inlet is drawn unless the class declares that it has none. A null object counts as
  // having one.
  b->b_drawfirstin = (c && c->c_noinlet) ? 0 : 1;
  jbox_io(b);
}

t_object *jbox_get_object(t_object *box) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  if (!b) return nullptr;
  // A box with no separate object inside is its own object.
  return b->b_firstin ? b->b_firstin : box;
}

void jbox_settext(t_jbox *b, const char *text) {
  if (!b || !b->b_textfield) return;
  call_method(b->b_textfield, syms().settext, text);
  // Setting the text does not wait for layout or drawing; it only queues a redraw, and only for a
  // box that uses an image buffer.
  if (b->b_useimagebuffer) jbox_redraw(b);
}

void jbox_updatetextfield(t_jbox *b) { jbox_updatetextfield_safe(b, 0); }

void jbox_updatetextfield_safe(t_jbox *b, t_atom_long lock) {
  if (!b || !b->b_binbuf) return;
  t_handle h = sysmem_newhandle(0);
  if (!h) return;
  t_atom_long len = 0;
  // The lock covers only the conversion of the atoms to text. It is released before jbox_settext
  // calls into the text field.
  if (lock) critical_enter(nullptr);
  t_atom_long fail = atombuf_totext(b->b_binbuf, h, &len);
  if (lock) critical_exit(nullptr);
  // The extra byte is for the terminating zero written below. If the conversion or the resize
  // fails, the old text stays, and the handle is freed either way.
  if (!fail && sysmem_resizehandle(h, static_cast<t_ptr_size>(len + 1)) == 0) {
    (*h)[len] = 0;
    jbox_settext(b, *h);
  }
  sysmem_freehandle(h);
}

void jbox_redraw(t_jbox *b) {
  if (!b) return;
  // Requests made before the next pass collapse into one, since this only sets a flag and wakes
  // the patcher's queue element.
  b->b_redrawpending = 2;
  t_jpatcher *p = b->b_patcher;
  if (p && p->p_redrawqelem) call_method(p->p_redrawqelem, syms().set);
}

void jbox_redrawpass(struct _jpatcher *p) {
  if (!p || !p->p_boxes) return;
  for (t_atom_long i = 0, n = linklist_getsize(p->p_boxes); i < n; i++) {
    auto *b = static_cast<t_jbox *>(linklist_getindex(p->p_boxes, i));
    if (b && b->b_redrawpending) {
      // The flag is cleared before the notification, so a redraw asked for while the handler runs
      // is kept for the next pass.
      b->b_redrawpending = 0;
      notify(b, syms().redraw);
    }
  }
}

void jbox_redrawpeers(t_jbox *b) {
  t_jpatcher *p = patcher_of(b);
  // A patcher that is being freed is left alone, as is the calling box itself.
  if (!p || !p->p_boxes || p->p_freed) return;
  t_class *c = object_class(b);
  for (t_atom_long i = 0, n = linklist_getsize(p->p_boxes); i < n; i++) {
    auto *o = static_cast<t_jbox *>(linklist_getindex(p->p_boxes, i));
    if (o && o != b && object_class(o) == c) jbox_redraw(o);
  }
}

void jbox_grabfocus(t_jbox *b) {
  if (!b || !b->b_patcher) return;
  t_atom a;
  atom_setobj(&a, obj(b));
  typedmess(obj(b->b_patcher), gensym("grabfocus"), 1, &a);
}

void jbox_show_caption(t_jbox *b) { notify(b, syms().showcaption); }
void jbox_hide_caption(t_jbox *b) { notify(b, syms().hidecaption); }
t_atom_long jbox_get_bogus(t_jbox *b) { return b ? b->b_bogus : 0; }

void jbox_get_boguscolor(t_jbox *b, t_jrgba *out) {
  if (!b || !out) return;
  if (b->b_patcher && object_attr_get(obj(b->b_patcher), gensym("boguscolor"))) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // out is written only when the patcher supplies at least four components, so the caller should
    // fill in its own default first.
    if (object_attr_getvalueof(obj(b->b_patcher), gensym("boguscolor"), &ac, &av) == 0 && ac >= 4)
      *out = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    if (av) sysmem_freeptr(av);
  }
}

void jbox_swapme(t_jbox *b, t_object *replacement) {
  if (!b || !b->b_patcher) return;
  t_atom a[2];
  // The replacement goes first and the box to be replaced second.
  atom_setobj(a, replacement);
  atom_setobj(a + 1, obj(b));
  typedmess(obj(b->b_patcher), gensym("replace"), 2, a);
}

void jbox_boxnotify(t_jbox *b, t_symbol *msg) { notify(b, msg); }

// ---- Stacking order ----------------------------------------------------------------------------

static t_linklist *boxlist(t_jbox *b, t_atom_long *index) {
  t_jpatcher *p = patcher_of(b);
  // index is written only when the patcher has a list, so callers must test the returned list
  // before using it. A box that is not in the list gives null.
  if (!p || !p->p_boxes) return nullptr;
  *index = linklist_objptr2index(p->p_boxes, b);
  return *index < 0 ? nullptr : p->p_boxes;
}

static t_yol_err zorder(t_jbox *b, t_yol_err r) {
  // This is sent even when the box was already in place, as after jbox_bringforward on the front
  // box.
  notify(b, syms().zorder);
  return r;
}

t_yol_err jbox_sendtoback(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l) return -1;
  // The box is taken out before the background boxes are counted, so it does not count itself.
  // With two background boxes in front of x and b, a foreground b goes to index 2, just ahead of
  // x.
  linklist_chuckindex(l, i);
  linklist_insertindex(l, b, b->b_background ? 0 : bgcount(b->b_patcher));
  return zorder(b, 0);
}

t_yol_err jbox_bringtofront(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l) return -1;
  linklist_chuckindex(l, i);
  if (b->b_background) {
    // The end of the background section: after the other background boxes.
    linklist_insertindex(l, b, bgcount(b->b_patcher));
  } else {
    linklist_append(l, b);
  }
  return zorder(b, 0);
}

// Gives the index after the last one the box may occupy: the end of the background section for a
// background box, the end of the list for any other.
static t_atom_long limit_forward(t_jbox *b, t_linklist *l) {
  return b->b_background ? bgcount(b->b_patcher) : linklist_getsize(l);
}

t_yol_err jbox_bringforward(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l) return -1;
  // Inserting at i + 1 after removal swaps the box with its successor: A in A, B, C is taken out,
  // leaving B, C, and goes back at 1 for B, A, C.
  if (i < limit_forward(b, l) - 1) {
    linklist_chuckindex(l, i);
    linklist_insertindex(l, b, i + 1);
  }
  return zorder(b, 0);
}

t_yol_err jbox_sendbackward(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l || i < 1) return -1;
  // A foreground box directly behind the background section is already as far back as it may go.
  // That counts as success without a move, whereas index 0 is an error.
  if (!b->b_background && i <= bgcount(b->b_patcher)) return zorder(b, 0);
  linklist_chuckindex(l, i);
  linklist_insertindex(l, b, i - 1);
  return zorder(b, 0);
}

t_atom_long jbox_canmoveforward(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l) return 0;
  // This uses the same limit as jbox_bringforward, so the answer agrees with what that call would
  // do.
  return i < limit_forward(b, l) - 1 ? 1 : 0;
}

t_atom_long jbox_canmovebackward(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l || i < 1) return 0;
  // The index is at least 1 here, and a background box may go all the way down to 0.
  if (b->b_background) return 1;
  return i > bgcount(b->b_patcher) ? 1 : 0;
}

// Moves the box next to another box of its patcher with move (before or after it in the list).
static t_yol_err order_next_to(t_jbox *b, t_jbox *other, t_atom_long (*move)(t_linklist *, void *, void *)) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  // Both boxes must share a patcher, because the move takes place inside one list.
  if (!l || other->b_patcher != b->b_patcher || other == b) return -1;
  // Here zero from move means failure, the opposite of the error codes this function returns.
  if (!move(l, b, other)) return -1;
  return zorder(b, 0);
}

t_yol_err jbox_orderbefore(t_jbox *b, t_jbox *other) {
  // Before nothing means at the end of the list, so a null box brings this one to the front;
  // jbox_orderafter mirrors this with the back.
  return other ? order_next_to(b, other, linklist_movebeforeobjptr) : jbox_bringtofront(b);
}

t_yol_err jbox_orderafter(t_jbox *b, t_jbox *other) {
  return other ? order_next_to(b, other, linklist_moveafterobjptr) : jbox_sendtoback(b);
}

t_yol_err jbox_orderincrement(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l) return -1;
  auto *next = static_cast<t_jbox *>(linklist_getindex(l, i + 1));
  // The box already in front has no successor and gets -1, whereas jbox_bringforward reports
  // success there.
  return next ? jbox_orderafter(b, next) : -1;
}

t_yol_err jbox_orderdecrement(t_jbox *b) {
  t_atom_long i;
  t_linklist *l = boxlist(b, &i);
  if (!l || i < 1) return -1;
  auto *prev = static_cast<t_jbox *>(linklist_getindex(l, i - 1));
  return prev ? jbox_orderbefore(b, prev) : -1;
}

YOL_END_C
