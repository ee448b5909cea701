// The object box ("newobj", alias "newex"): a box holding the object its one line of text makes
// through the object maker, a placeholder when nothing answers, a subpatcher for "p" and
// "patcher"; re-made when its text is edited; writes its object's saved state into its entry.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "patcher/jpatcher_index.h"
#include "patcher/jpatcher_internal.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/symtab_internal.h"
#include "textbox_attrs.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_linklist.h"
#include "yol/ext_loader.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jtextfield.h"

// The patcher's old font table (building from older patcher text); absent, no font keys.
extern "C" t_atom_long jpatcher_getboxfont(t_object *patcher, t_atom_long fontnumber, t_atom_long *size,
                                           t_symbol **name) __attribute__((weak));
// Weak, so its address is null when nothing defines it; jnewobj_stdargs tests it before the call
// and then writes no "linecount" key.
extern "C" t_atom_long jpatcher_getlinecount(t_object *patcher) __attribute__((weak));

namespace {

// Set as the last step of jobjectbox_newobj_classinit. Until then jnewobj_new answers null, and
// once it is set a second class initialisation returns at once.
t_class *s_newobj_class = nullptr;
t_object *s_ezquery = nullptr;  // the object-database query object, made on first use
// Set before the first attempt, whatever its outcome, so a query object that could not be made is
// not asked for again on each completion.
bool s_ezquery_tried = false;

// Longer text is cut: at most 1023 bytes are copied, and the last byte is reserved for the
// terminator.
constexpr std::size_t kEditTextMax = 1024;  // bytes of edited text taken, the NUL included

t_symbol *sym(const char *s) { return gensym(s); }

t_jbox *hdr(t_jnewobj *x) { return &x->j_box; }

// The first text atom as a symbol, or null.
t_symbol *first_word(t_jbox *box) {
  // Missing or empty text and a leading number all give null, which ui_class_named and
  // is_patcher_word take as "no such word".
  if (!box || !box->b_binbuf || box->b_binbuf->a_argc < 1) return nullptr;
  const t_atom *a = &box->b_binbuf->a_argv[0];
  return atom_gettype(a) == A_SYM ? atom_getsym(a) : nullptr;
}

bool is_patcher_word(t_symbol *s) {
  return s && (s == literal_symbol<"p">() || s == literal_symbol<"patcher">());
}

// The empty symbol is turned away before the lookup, and a class that is found but is not a
// user-interface one gives null too. A non-null answer is therefore enough for the callers to
// choose the user-interface path.
t_class *ui_class_named(t_symbol *s) {
  if (!s || !s->s_name[0]) return nullptr;
  t_class *c = class_findbyname_casefree(CLASS_BOX, s);
  return c && class_is_ui(c) ? c : nullptr;
}

bool is_jpatcher(t_object *o) { return o && object_classname(o) == literal_symbol<"jpatcher">(); }

// The patcher's "arguments" attribute (an abstraction's arguments); atoms owned by the caller.
void patcher_arguments(t_object *patcher, t_atom_long *argc, t_atom **argv) {
  *argc = 0;
  *argv = nullptr;
  // Having no patcher, no such attribute or a failed read all leave a count of 0 and a null
  // pointer, so callers can test the count before use and the pointer before freeing.
  if (!patcher || !object_attr_get(patcher, literal_symbol<"arguments">())) return;
  if (object_attr_getvalueof(patcher, literal_symbol<"arguments">(), argc, argv) != 0) {
    *argc = 0;
    *argv = nullptr;
  }
}

// Saved messages ("save", "save2") evaluated with no receiver: each goes to the object bound to
// its first symbol. Dollar arguments take the given atoms.
void eval_saved(t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv) {
  // Does nothing when the key is absent or empty. The atoms found here belong to the dictionary,
  // so they are not freed; the binbuf is fed from a private copy that is.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, key, &ac, &av) != 0 || ac < 1 || !av) return;
  t_atom *copy = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(ac * sizeof(t_atom))));
  if (!copy) return;
  std::memcpy(copy, av, static_cast<std::size_t>(ac) * sizeof(t_atom));
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  if (b) {
    binbuf_append(b, nullptr, ac, copy);  // ";" "," and "$n" texts become separators and placeholders
    // The null receiver is what makes each message look up its target through its first symbol. In
    // jnewobj_new that is how a saved "#N" line reaches the object maker and a saved "#D" line
    // reaches the box's dictionary.
    binbuf_eval(b, argc, argv, nullptr);
    freeobject(reinterpret_cast<t_object *>(b));
  }
  sysmem_freeptr(copy);
}

// Binds "#D" for the time of an evaluation.
struct BindD {
  // What "#D" pointed to before. Evaluations nest, since making one object may make further boxes
  // that bind their own dictionary; putting the old value back on scope exit lets the outer
  // evaluation continue with its own.
  t_object *saved;
  explicit BindD(t_dictionary *d) : saved(literal_symbol<"#D">()->s_thing) {
    literal_symbol<"#D">()->s_thing = reinterpret_cast<t_object *>(d);
  }
  ~BindD() { literal_symbol<"#D">()->s_thing = saved; }
  // A copy would write the old binding back a second time, at some later moment, so copying is
  // ruled out.
  BindD(const BindD &) = delete;
  BindD &operator=(const BindD &) = delete;
};

// Reads back what save_attributes and save_attribute_attributes wrote. Values are set first,
// frozen ones second and the properties of the attributes themselves last, so for a name in both
// value dictionaries the frozen value is the one that stays.
void apply_saved_attributes(t_object *obj, t_dictionary *d) {
  t_object *sub = nullptr;
  // Calls fn for each key and then gives the key array back. A dictionary whose keys cannot be
  // read is passed over in silence.
  auto each = [](t_dictionary *dd, auto fn) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(dd, &n, &keys) != 0) return;
    for (t_atom_long i = 0; i < n; ++i) fn(keys[i]);
    if (keys) dictionary_freekeys(dd, n, keys);
  };
  // The saved values, then the frozen ones (frozen again once set).
  for (bool frozen : {false, true}) {
    // Cleared on each pass, so a missing frozen dictionary cannot leave the saved one from the
    // first pass in use.
    sub = nullptr;
    if (dictionary_getdictionary(d, sym(frozen ? "frozen_object_attributes" : "saved_object_attributes"), &sub) != 0 ||
        !sub)
      continue;
    auto *sd = reinterpret_cast<t_dictionary *>(sub);
    each(sd, [&](t_symbol *k) {
      t_atom_long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms(sd, k, &ac, &av) != 0) return;
      object_attr_setvalueof(obj, k, ac, av);
      if (frozen) object_attr_freeze(obj, k, 1);
    });
  }
  sub = nullptr;
  if (dictionary_getdictionary(d, literal_symbol<"saved_attribute_attributes">(), &sub) == 0 && sub) {
    auto *sd = reinterpret_cast<t_dictionary *>(sub);
    each(sd, [&](t_symbol *k) {
      t_object *ad = nullptr;
      // Here each entry is a dictionary of its own, named after an attribute of the object.
      // Entries of another kind, and names the object has no attribute for, are skipped.
      if (!dictionary_entryisdictionary(sd, k) || dictionary_getdictionary(sd, k, &ad) != 0 || !ad) return;
      t_object *attr = object_attr_get(obj, k);
      if (!attr) return;
      auto *add = reinterpret_cast<t_dictionary *>(ad);
      each(add, [&](t_symbol *ak) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // The target is the attribute, not the object: an attribute is itself an object, and its
        // properties are set like any other attributes.
        if (dictionary_getatoms(add, ak, &ac, &av) == 0) object_attr_setvalueof(attr, ak, ac, av);
      });
    });
  }
}

// User-interface conversion: a box of the named class in place of this object box.
t_object *convert_to_ui(t_jnewobj *x, t_class *uic, t_dictionary *d, t_object *patcher) {
  // Works in three steps: gather all the new box needs into nd, free the object box, then have the
  // patcher make the new one. The caller's x is gone afterwards, so jnewobj_new returns this
  // result directly and touches x no more.
  t_jbox *box = hdr(x);
  t_symbol *name = class_nameget(uic);
  t_dictionary *nd = dictionary_sprintf("@yolclass %s", name->s_name);
  if (!nd) return nullptr;
  // The first atom is the class name, so parsing starts at the second. The text "slider @size 30"
  // has three atoms, and the two from "@size" on become entries of nd. They go in first, so typed
  // attributes win over the keys copied below.
  if (box->b_binbuf && box->b_binbuf->a_argc > 1)
    attr_args_dictionary(nd, box->b_binbuf->a_argc - 1, box->b_binbuf->a_argv + 1);
  // Entered as a reference because nd does not own the patcher. The entry is also taken out again
  // before nd is freed.
  dictionary_appendobject_flags(nd, literal_symbol<"#P">(), patcher, DICTIONARY_ENTRY_REF);
  // The place of the object box: as the dictionary gives it, else as the box took it from its
  // rectangle.
  for (const char *k : {"patching_position", "presentation_position"}) {
    t_symbol *ks = sym(k);
    // A place typed in the text or given by the dictionary is left alone here; the loop below
    // copies the dictionary's. Just the remaining case is read from the box.
    if (dictionary_hasentry(nd, ks) || dictionary_hasentry(d, ks)) continue;
    // A box that is not in presentation has no presentation place worth passing on.
    if (ks == literal_symbol<"presentation_position">() && !box->b_presentation) continue;
    dictionary_appendattribute(nd, ks, ks, reinterpret_cast<t_object *>(box));
  }
  static const char *const keys[] = {"patching_position", "presentation_position", "id", "varname", "hidden",
                                     "orderfront", "orderbefore", "presentation"};
  for (const char *k : keys) {
    t_symbol *ks = sym(k);
    // Typed values already in nd stay, and keys that the creation dictionary lacks are not
    // invented.
    if (dictionary_hasentry(nd, ks) || !dictionary_hasentry(d, ks)) continue;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, ks, &ac, &av) == 0 && ac > 0) dictionary_appendatoms(nd, ks, ac, av);
  }
  // Comes last so that the class defaults fill just the keys still missing. Run earlier, it would
  // block the copies above, which skip any key that is present.
  dictionary_copyunique_defaults(nd, uic);
  // From here on neither x nor box may be read; name, position and attributes are in nd already.
  object_free(x);  // its free unbinds "#B" from it
  t_atom a;
  atom_setobj(&a, nd);
  t_atom rv;
  atom_setobj(&rv, nullptr);
  object_method_typed(patcher, literal_symbol<"newobject">(), 1, &a, &rv);
  // An answer that is not an object counts as a failure, and jnewobj_new then returns null.
  t_object *made = atom_gettype(&rv) == A_OBJ ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
  dictionary_chuckentry(nd, literal_symbol<"#P">());
  object_free(nd);
  return made;
}

// A subpatcher for "p" / "patcher": its contents from the "patcher" sub-dictionary, else new,
// shown and unlocked.
void make_subpatcher(t_dictionary *d, t_object *patcher) {
  // The result travels through g_yol_newest, the same way the object maker's results do, so
  // jnewobj_new binds a subpatcher like any other object. Of the two dictionaries, the one found
  // in d is borrowed and just the one made here is freed.
  t_object *sub = nullptr;
  t_dictionary *made = nullptr;
  t_dictionary *pd = nullptr;
  bool added_args = false;
  if (dictionary_getdictionary(d, literal_symbol<"patcher">(), &sub) == 0 && sub) {
    pd = reinterpret_cast<t_dictionary *>(sub);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    patcher_arguments(patcher, &ac, &av);
    if (ac > 0) {
      // The enclosing patcher's arguments are lent to the contents for the time of the creation.
      // added_args records this, so the entry is removed again afterwards and the caller's
      // dictionary does not keep it.
      dictionary_appendatoms(pd, literal_symbol<"arguments">(), ac, av);
      added_args = true;
    }
    if (av) sysmem_freeptr(av);
  } else {
    // Having no "patcher" entry is the normal case of a newly typed box and is silent. An entry of
    // the wrong kind is reported, and both end in an empty patcher.
    if (dictionary_hasentry(d, literal_symbol<"patcher">()))
      object_error(patcher, "subpatcher contents (\"patcher\") are not a dictionary: an empty patcher is made");
    made = dictionary_fromtext("@visible 1 @locked 0");
    pd = made;
  }
  if (!pd) return;
  t_atom a;
  atom_setobj(&a, pd);
  // Null on failure, which jnewobj_new sees as nothing made and answers with the placeholder.
  g_yol_newest = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, literal_symbol<"jpatcher">(), 1, &a));
  if (added_args) dictionary_deleteentry(pd, literal_symbol<"arguments">());
  if (made) object_free(made);
}

void bind_object(t_jnewobj *x, t_object *obj, t_object *patcher) {
  // Ties object and box in both directions. The box then finds its object in b_firstin, which
  // saving, double-click and freeing rely on, and the object finds its box under "#B".
  t_jbox *box = hdr(x);
  jbox_setinlet(box, obj);
  t_object *had = nullptr;
  object_obex_lookup(obj, literal_symbol<"#B">(), &had);
  // Stored just when the object does not name this box yet, as it may have picked up the binding
  // while it was being made.
  if (had != reinterpret_cast<t_object *>(x))
    object_obex_store(obj, literal_symbol<"#B">(), reinterpret_cast<t_object *>(x));
  // An object made while no patcher was bound still finds the patcher of its box.
  t_object *p = nullptr;
  object_obex_lookup(obj, literal_symbol<"#P">(), &p);
  if (!p)
    object_obex_store(obj, literal_symbol<"#P">(),
                      patcher ? patcher : reinterpret_cast<t_object *>(box->b_patcher));
}

// Whether older patcher text may box the newest object: not when that is the patcher the box goes
// into (right after the patcher's header), which cannot hold itself, nor a box or cord of it (right
// after another box message or a "connect"), which the patcher holds already. Posts why not.
bool boxable_newest(t_jbox *box, t_object *patcher) {
  // The patcher from the dictionary comes first, then the one the header took. The caller has
  // checked that the newest object is not null, so a null p cannot pass for it in the first test.
  t_jpatcher *p = patcher ? reinterpret_cast<t_jpatcher *>(patcher) : box->b_patcher;
  t_object *newest = g_yol_newest;
  const char *why = nullptr;
  if (newest == reinterpret_cast<t_object *>(p))
    why = "a patcher cannot be boxed inside itself";
  else if (p && p->p_boxes && linklist_objptr2index(p->p_boxes, newest) >= 0)
    why = "the newest object is a box already";
  else if (p && p->p_lines && linklist_objptr2index(p->p_lines, newest) >= 0)
    why = "the newest object is a patch cord";
  if (!why) return true;
  object_error(reinterpret_cast<t_object *>(p), "newobj: %s", why);
  return false;
}

// These four are registered with the class but do nothing, or answer null, so the messages find a
// handler.
void jnewobj_paint(t_jnewobj *, void *) {}
void jnewobj_preset(t_jnewobj *) {}
void *jnewobj_getimage(t_jnewobj *) { return nullptr; }
void jnewobj_setimage(t_jnewobj *, void *) {}

void jnewobj_color(t_jnewobj *x, t_atom_long n) {
  t_jrgba c{1., 1., 1., 1.};
  // The message counts from one lower than the colour table: "color 0" reads index 1. The result
  // is set through the attribute, not written to the field, so it takes the same path as any other
  // colour change.
  set_jrgba_from_boxcolor_index(n + 1, &c);
  t_atom av[4];
  atom_setfloat(av, c.red);
  atom_setfloat(av + 1, c.green);
  atom_setfloat(av + 2, c.blue);
  atom_setfloat(av + 3, c.alpha);
  object_attr_setvalueof(reinterpret_cast<t_object *>(x), literal_symbol<"color">(), 4, av);
}

// Outline and fill come from the box's own colours, except that a box holding a placeholder gets
// the "bogus" fill in place of j_bgcolor.
t_yol_err jnewobj_getdrawparams(t_jnewobj *x, void *, t_jboxdrawparams *params) {
  if (!params) return -1;
  params->d_inletheight = 3;
  params->d_inletoffset = 0;
  params->d_outletheight = 3;
  params->d_outletoffset = 0;
  params->d_cornersize = 10;
  params->d_borderthickness = 3;
  params->d_bordercolor = x->j_box.b_color;
  if (x->j_box.b_bogus) jbox_get_boguscolor(&x->j_box, &params->d_boxfillcolor);
  else params->d_boxfillcolor = x->j_bgcolor;
  return 0;
}

void jnewobj_mousedoubleclick(t_jnewobj *x, void *, t_pt pt, t_atom_long modifiers) {
  t_object *obj = x->j_box.b_firstin;
  // b_firstin may be the box itself. Passing the click on would then call this very method again
  // without end.
  if (!obj || obj == reinterpret_cast<t_object *>(x)) return;
  // "dblclick" takes precedence and gets no arguments. The fallback has the signature of a box
  // method, with null where the view would stand.
  if (object_getmethod_object(obj, literal_symbol<"dblclick">())) {
    object_method(obj, literal_symbol<"dblclick">());
  } else if (object_getmethod_object(obj, literal_symbol<"mousedoubleclick">())) {
    object_method(obj, literal_symbol<"mousedoubleclick">(), nullptr, pt.x, pt.y, modifiers);
  }
}

void jnewobj_autocompletion(t_jnewobj *x, t_object **result) {
  // Names this box as the one to ask, since its class carries the "autocompletion_query" method.
  if (result) *result = reinterpret_cast<t_object *>(x);
}

void jnewobj_drag_message(t_jnewobj *x, t_object *drag, t_atom_long item, t_symbol *selector) {
  t_object *obj = x->j_box.b_firstin;
  if (!obj || !drag || !selector) return;
  char *text = nullptr;
  // text stays null if the drag gives none, and the object then receives the empty symbol.
  // Otherwise the whole text goes as one symbol, spaces included, not split into atoms.
  object_method(drag, literal_symbol<"getitemtext">(), item, &text);
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  typedmess(obj, selector, 1, &a);
}

t_yol_err jnewobj_notify(t_jnewobj *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->j_box, s, msg, sender, data);
}

// Calls fn(name, attr) for each attribute of the object whose attribute property prop is set, until
// fn answers false.
template <class Fn>
void each_attr_with(t_object *obj, t_symbol *prop, Fn fn) {
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  // The name array is this function's to free. Ending early when fn answers false leaves just the
  // loop, so the array is still released.
  if (object_attr_getnames(obj, &n, &names) != 0 || !names) return;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *attr = object_attr_get(obj, names[i]);
    // A property that is absent and one that is present but zero both mean "not set".
    if (!attr || !object_attr_get(attr, prop) || !object_attr_getlong(attr, prop)) continue;
    if (!fn(names[i], attr)) break;
  }
  sysmem_freeptr(names);
}

// Writes one saved-attribute dictionary of the object: attributes whose attribute property
// (prop) is set, with their current values (or frozen values).
void save_attributes(t_object *obj, t_dictionary *d, t_symbol *key, t_symbol *prop, bool frozen) {
  // Made at the first attribute that has a value to write, so an object with nothing to save
  // leaves no empty dictionary in its entry.
  t_dictionary *sub = nullptr;
  each_attr_with(obj, prop, [&](t_symbol *name, t_object *attr) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A frozen attribute's current value may differ from the one it was frozen at, and the latter
    // is what has to come back on loading; it is held by the attribute object.
    t_yol_err err = frozen ? object_attr_getvalueof(attr, literal_symbol<"freezevalue">(), &ac, &av)
                           : object_attr_getvalueof(obj, name, &ac, &av);
    // One unreadable attribute is skipped and the others are still saved. Failing to make the
    // dictionary, below, stops the walk instead.
    if (err != 0 || ac < 0) {
      if (av) sysmem_freeptr(av);
      return true;
    }
    if (!sub) sub = dictionary_new();
    if (!sub) {
      if (av) sysmem_freeptr(av);
      return false;
    }
    // A single value is written as a bare atom unless the attribute is an array, which keeps its
    // list form at any length. A plain attribute holding 5 is saved as 5; an array attribute
    // holding just 5 is saved as a list of one. No values at all give an empty list.
    bool array = object_classname(attr) == literal_symbol<"attr_offset_array">();
    if (array || ac != 1) {
      dictionary_appendatomarray(sub, name, reinterpret_cast<t_object *>(atomarray_new(ac, av)));
    } else {
      dictionary_appendatom(sub, name, av);
    }
    if (av) sysmem_freeptr(av);
    return true;
  });
  if (sub) dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(sub));
}

void save_attribute_attributes(t_object *obj, t_dictionary *d) {
  // Writes the dictionary of dictionaries that apply_saved_attributes reads last: attribute name,
  // then property name, then value.
  t_dictionary *sub = nullptr;
  each_attr_with(obj, literal_symbol<"attr_attr_save">(), [&](t_symbol *name, t_object *attr) {
    t_dictionary *ad = dictionary_new();
    if (!ad) return true;
    // The attribute is passed as the object, so its own properties marked "save" are collected.
    // save_attributes writes under a key, hence the scratch dictionary ad with its temporary
    // entry.
    save_attributes(attr, ad, literal_symbol<"__tmp">(), literal_symbol<"save">(), false);
    t_object *inner = nullptr;
    if (dictionary_getdictionary(ad, literal_symbol<"__tmp">(), &inner) == 0 && inner) {
      // Takes the collected dictionary out of ad without freeing it. Left in, it would be freed
      // along with ad while the result still refers to it.
      dictionary_chuckentry(ad, literal_symbol<"__tmp">());
      if (!sub) sub = dictionary_new();
      if (sub)
        dictionary_appenddictionary(sub, name, inner);
      else
        object_free(inner);
    }
    object_free(ad);
    return true;
  });
  if (sub)
    dictionary_appenddictionary(d, literal_symbol<"saved_attribute_attributes">(),
                                reinterpret_cast<t_object *>(sub));
}

// "bordercolor": the "color" attribute under another name.
t_yol_err bordercolor_get(t_object *x, t_object *, t_atom_long *argc, t_atom **argv) {
  // There is no storage behind "bordercolor": reading and writing both go to "color", so the two
  // cannot disagree.
  return object_attr_getvalueof(x, literal_symbol<"color">(), argc, argv);
}
t_yol_err bordercolor_set(t_object *x, t_object *, t_atom_long argc, t_atom *argv) {
  return object_attr_setvalueof(x, literal_symbol<"color">(), argc, argv);
}

void attr_prop(t_class *c, const char *attr, const char *prop, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, prop, gensym(type), 0, text);
}

// Runs after jbox_initclass, which sets up the common box attributes; those adjusted here are
// looked up first and left alone if the class lacks them.
void newobj_attributes(t_class *c) {
  textbox_add_bgcolor(c, offsetof(t_jnewobj, j_bgcolor), "1. 1. 1. 1.");
  if (class_attr_get(c, literal_symbol<"patching_rect">()))
    attr_prop(c, "patching_rect", "default", "float64", "0. 0. 100. 0.");
  if (class_attr_get(c, literal_symbol<"color">())) {
    attr_prop(c, "color", "default", "float64", ".8 .84 .71 1.");
    attr_prop(c, "color", "msgattrname", "symbol", "bordercolor");
  }
  textbox_textcolor_default(c);
  class_addattr(c, attribute_new("bordercolor", literal_symbol<"float64">(), 0, yol_method(bordercolor_get),
                                 yol_method(bordercolor_set)));
  attr_prop(c, "bordercolor", "alias", "symbol", "color");
  // The value is that of "color", so it is not saved a second time under this name.
  attr_prop(c, "bordercolor", "save", "long", "0");
  attr_prop(c, "bordercolor", "nodefaultname", "long", "1");
  attr_prop(c, "bordercolor", "invisible", "long", "1");
  attr_prop(c, "bordercolor", "label", "symbol", "\"Border Color\"");
}

}  // namespace

YOL_BEGIN_C

t_atom_long jnewobj_containsuiobj(t_jbox *box) { return ui_class_named(first_word(box)) ? 1 : 0; }

// Judges by the text alone, not by the object held. That is how a subpatcher ("p") is told from an
// abstraction, whose object is a patcher too but whose text is some other name.
t_atom_long jnewobj_containspatcher(t_jbox *box) { return is_patcher_word(first_word(box)) ? 1 : 0; }

// Makes the box first, then its object, then applies what was saved. The object arrives in
// g_yol_newest, whichever branch makes it, and is bound to the box in one place below.
void *jnewobj_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !s_newobj_class) return nullptr;
  t_atom_long donewobj = 0;
  dictionary_getdeflong(d, literal_symbol<"donewobj">(), &donewobj, 0);
  // Carved among the kernel's records, apart from the objects: the messages an object gets do not
  // read its box, and the objects of a patcher's boxes then lie nearer each other.
  auto *x = static_cast<t_jnewobj *>(object_alloc_record(s_newobj_class));
  if (!x) return nullptr;
  t_jbox *box = hdr(x);
  // Bound before any object is made, so an object under construction can find the box it is going
  // into.
  literal_symbol<"#B">()->s_thing = reinterpret_cast<t_object *>(x);
  // What the header makes for itself (its text field) must not become the newest object: an
  // object made before the box ("donewobj") is taken from there.
  t_object *newest = g_yol_newest;
  t_yol_err made = jbox_new(box, JNEWOBJ_CREATE_FLAGS, argc, argv);
  g_yol_newest = newest;
  if (made != 0) {
    // Tells jnewobj_free that the header was not completed, so that it skips jbox_free.
    box->b_patcher = nullptr;
    object_free(x);  // its free unbinds "#B" from it
    return nullptr;
  }
  x->j_bgcolor = {1., 1., 1., 1.};
  t_object *maker = literal_symbol<"#N">()->s_thing;
  t_object *patcher = nullptr;
  dictionary_getobject(d, literal_symbol<"#P">(), &patcher);
  t_atom_long noeval = 0;
  dictionary_getdeflong(d, literal_symbol<"noeval">(), &noeval, 0);
  // Cleared so that a non-null value after the evaluation can just be something this box's text
  // has made, not a leftover.
  if (!donewobj) g_yol_newest = nullptr;
  // A refused object is treated as nothing made. With a maker present, the box then gets the
  // placeholder.
  if (donewobj && g_yol_newest && !boxable_newest(box, patcher)) g_yol_newest = nullptr;

  // Conversion happens just outside patcher loading and with a known patcher, because the patcher
  // is what makes the replacement box.
  if (g_jpatcher_loaddepth == 0 && patcher) {
    if (t_class *uic = ui_class_named(first_word(box))) return convert_to_ui(x, uic, d, patcher);
  }

  // Says whether an object was to be expected. It turns false just for empty text or "noeval", so
  // such a box stays empty and is not marked as bogus.
  bool evaluated = true;
  // The order of the branches matters. A subpatcher is built from its dictionary even if saved
  // messages are present, and saved messages win over the text. With "donewobj" the "p" branch is
  // skipped, because the subpatcher already exists and a second one would take its place.
  if (!donewobj && jnewobj_containspatcher(box)) {
    make_subpatcher(d, patcher);
  } else if (dictionary_hasentry(d, literal_symbol<"save">())) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    patcher_arguments(patcher, &ac, &av);
    {
      // Scoped to the evaluation alone: objects read their creation dictionary through "#D", and
      // the old binding is back before the arguments are freed.
      BindD bind(d);
      eval_saved(d, literal_symbol<"save">(), ac, av);
    }
    if (av) sysmem_freeptr(av);
  } else if (donewobj) {
    // Older patcher text made the object before the box: it is the newest object.
  } else if (!noeval && box->b_binbuf && box->b_binbuf->a_argc > 0) {
    t_atom *av = box->b_binbuf->a_argv;
    t_atom_long ac = box->b_binbuf->a_argc;
    // The first word is the message and the rest its arguments: "metro 500" sends "metro" with one
    // argument. Text starting with a number sends nothing, yet still counts as evaluated and so
    // ends as a placeholder.
    if (maker && atom_gettype(av) == A_SYM) {
      BindD bind(d);
      typedmess(maker, atom_getsym(av), ac - 1, av + 1);
    }
  } else {
    evaluated = false;
  }
  if (evaluated && !g_yol_newest && maker) {
    // The placeholder comes back through g_yol_newest as well, so the block below binds it like a
    // real object.
    typedmess(maker, literal_symbol<"jbogus">(), 0, nullptr);
    box->b_bogus = 1;
  }
  if (g_yol_newest) {
    t_object *obj = g_yol_newest;
    // Taken out of the global before binding, so the next box made cannot pick up the same object.
    g_yol_newest = nullptr;
    bind_object(x, obj, patcher);
  }
  t_object *obj = box->b_firstin;
  // These messages need the finished object, so they run after it is bound, and without dollar
  // arguments.
  if (obj && dictionary_hasentry(d, literal_symbol<"save2">()))
    eval_saved(d, literal_symbol<"save2">(), 0, nullptr);
  // After both saved messages, so that the saved attribute values have the last word.
  if (obj) apply_saved_attributes(obj, d);
  if (box->b_textfield) {
    box->b_textfield->tf_autofixwidth = 1;
    box->b_textfield->tf_editonclick = 0;
    box->b_textfield->tf_wantsreturn = 0;
  }
  // Gives the subpatcher its name and arguments: "p voice 2" sends it "p" with "voice" and 2. An
  // abstraction does not get this, as its first word is neither "p" nor "patcher". The test also
  // guarantees that b_binbuf is there.
  if (is_jpatcher(obj) && jnewobj_containspatcher(box)) {
    t_atom *av = box->b_binbuf->a_argv;
    typedmess(obj, atom_getsym(av), box->b_binbuf->a_argc - 1, av + 1);
  }
  // Late enough to override the defaults set above, such as the white background.
  attr_dictionary_process(x, d);
  jbox_ready(box);
  return x;
}

void jnewobj_free(t_jnewobj *x) {
  // The order is fixed: forget the global binding, remove the cords, let go of the object, free
  // the object, and free the header last.
  t_jbox *box = hdr(x);
  // "#B" stays bound to the last object box made, and patchers made meanwhile save it to give it
  // back: objects made later must not find a freed one.
  jpatcher_forgetsavedbox(reinterpret_cast<t_object *>(x));
  // Its cords unplug from the object's outlets: they go first.
  jpatcher_freelinesofbox(box->b_patcher, reinterpret_cast<t_object *>(x));
  // Kept in a local because the next two calls clear the box's own pointer to it.
  t_object *obj = box->b_firstin;
  // The box's inlet and outlet words are the object's: let go of them before the object goes.
  jbox_setinlet(box, nullptr);
  box->b_firstin = nullptr;
  // The object belongs to its box. When b_firstin is the box itself, freeing it here would enter
  // this function again.
  if (obj && obj != reinterpret_cast<t_object *>(x)) object_free(obj);
  // Null after a failed jbox_new, where there is no complete header to take down.
  if (box->b_patcher) jbox_free(box);
}

void jnewobj_stdargs(t_dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // Turns the positional arguments of older text into dictionary keys: three numbers for the
  // rectangle, then a font word, then the text atoms. Shorter lists are accepted, and each part is
  // written just if enough arguments are there.
  if (!d || argc < 0 || (argc > 0 && !argv)) return;
  // Just "newobj" marks the object as already made. Under the alias "newex" the key stays out, and
  // jnewobj_new makes the object from the text.
  if (s == literal_symbol<"newobj">()) dictionary_appendlong(d, literal_symbol<"donewobj">(), 1);
  if (argc >= 3) {
    t_atom r[4];
    // Narrowed to a signed 16-bit value, so a coordinate stored as 65535 becomes -1. The three are
    // left, top and width; the height is given as 0.
    for (int i = 0; i < 3; ++i) atom_setfloat(r + i, static_cast<t_int16>(atom_getlong(argv + i)));
    atom_setfloat(r + 3, 0.);
    dictionary_appendatoms(d, literal_symbol<"patching_rect">(), 4, r);
  }
  t_object *patcher = nullptr;
  dictionary_getobject(d, literal_symbol<"#P">(), &patcher);
  if (argc >= 4 && patcher && jpatcher_getboxfont) {
    t_atom_long word = atom_getlong(argv + 3);
    // Two values share the word: the low 16 bits are the size, the next 16 the font number. For
    // example 196617 is 3 * 65536 + 9, so font 3 at size 9. The size goes in by pointer and may
    // come back changed, and it is written even if no font name is found.
    t_atom_long size = word & 0xFFFF;
    t_symbol *name = nullptr;
    jpatcher_getboxfont(patcher, (word >> 16) & 0xFFFF, &size, &name);
    if (name) dictionary_appendsym(d, literal_symbol<"fontname">(), name);
    t_atom fs;
    atom_setfloat(&fs, static_cast<double>(size));
    dictionary_appendatom(d, literal_symbol<"fontsize">(), &fs);
  }
  if (patcher && jpatcher_getlinecount) {
    t_atom_long lc = jpatcher_getlinecount(patcher);
    if (lc > 0) dictionary_appendlong(d, literal_symbol<"linecount">(), lc);
  }
  if (argc >= 5) {
    // The text starts at the fifth argument: with argc 7, three atoms from argv + 4 on are turned
    // back into one line through a binbuf.
    t_atom_long n = argc - 4;
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    if (!b) return;
    t_atom *copy = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n * sizeof(t_atom))));
    if (copy) {
      std::memcpy(copy, argv + 4, static_cast<std::size_t>(n) * sizeof(t_atom));
      binbuf_append(b, nullptr, n, copy);
      sysmem_freeptr(copy);
      t_handle h = sysmem_newhandle(0);
      t_atom_long len = 0;
      if (h && binbuf_totext(b, h, &len) == 0 && len > 0) {
        // Built from the reported length, not from a terminator. Trailing spaces and newlines are
        // then cut, and text that consists of nothing else gives no "text" key.
        std::string text(*h, static_cast<std::size_t>(len));
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
        if (!text.empty()) dictionary_appendstring(d, literal_symbol<"text">(), text.c_str());
      }
      if (h) sysmem_freehandle(h);
    }
    freeobject(reinterpret_cast<t_object *>(b));
  }
}

void jnewobj_enter(t_jnewobj *x) {
  // Handles edited text, and "pupdate" as well. A subpatcher that stays a subpatcher is renamed in
  // place; any other text replaces the whole box by a new one made from a dictionary.
  t_jbox *box = hdr(x);
  if (!box->b_textfield) {
    object_error(reinterpret_cast<t_object *>(x), "jnewobj_enter: no textfield!");
    return;
  }
  char *textptr = nullptr;
  textfield_gettextptr(box->b_textfield, &textptr, nullptr);
  if (!textptr) {
    object_error(reinterpret_cast<t_object *>(x), "jnewobj_enter: textPtr is NULL!");
    return;
  }
  char text[kEditTextMax];
  // strncpy leaves no terminator when the text fills the space, hence the explicit one after it.
  std::strncpy(text, textptr, kEditTextMax - 1);
  text[kEditTextMax - 1] = 0;
  const char *delims = " \t\r\n";
  // Leading blanks are skipped and the word ends at the next one: "  p voice" gives "p". Empty
  // text gives the empty symbol, which is neither a patcher word nor a class.
  const char *p = text + std::strspn(text, delims);
  std::string word(p, std::strcspn(p, delims));
  t_symbol *ws = gensym(word.c_str());
  bool patcherword = is_patcher_word(ws);
  bool uiword = !patcherword && ui_class_named(ws);

  t_object *obj = box->b_firstin;
  // The old text is tested here, before it is overwritten below. Both old and new text must start
  // with a patcher word, so changing an abstraction's box to "p" does not keep the abstraction.
  if (obj && patcherword && jnewobj_containspatcher(box)) {
    // Renaming a subpatcher keeps it, its contents and its cords.
    if (object_attr_get(reinterpret_cast<t_object *>(box), literal_symbol<"frozen_text">())) {
      t_object *frozen = object_attr_getobj(box, literal_symbol<"frozen_text">());
      if (frozen) {
        // The attribute lets go of the object before it is freed, so it does not point to freed
        // memory in between.
        object_attr_setobj(box, literal_symbol<"frozen_text">(), nullptr);
        object_free(frozen);
      }
    }
    // The parser takes the address of a char pointer, which the array cannot supply, hence this
    // separate variable.
    char *t = text;
    atombuf_text(&box->b_binbuf, &t, static_cast<t_atom_long>(std::strlen(text)));
    if (box->b_binbuf && box->b_binbuf->a_argc > 0 && atom_gettype(box->b_binbuf->a_argv) == A_SYM)
      typedmess(obj, atom_getsym(box->b_binbuf->a_argv), box->b_binbuf->a_argc - 1, box->b_binbuf->a_argv + 1);
    return;
  }

  t_dictionary *nd = dictionary_sprintf("@yolclass %s", "newobj");
  if (!nd) return;
  // For a user-interface class just the text is passed on. Otherwise the new box inherits place,
  // font, colours and names from this one.
  if (!uiword) {
    static const char *const keys[] = {"patching_rect", "presentation_rect"};
    for (const char *k : keys) dictionary_appendattribute(nd, sym(k), sym(k), reinterpret_cast<t_object *>(box));
    dictionary_appendlong(nd, literal_symbol<"linecount">(), -1);
    dictionary_appendlong(nd, literal_symbol<"presentation_linecount">(), -1);
    static const char *const more[] = {"fontname", "fontsize", "fontface", "color", "background", "hidden",
                                       "ignoreclick"};
    for (const char *k : more) dictionary_appendattribute(nd, sym(k), sym(k), reinterpret_cast<t_object *>(box));
    static const char *const named[] = {"varname", "annotation", "hint"};
    for (const char *k : named) {
      t_symbol *v = object_attr_getsym(box, sym(k));
      // Empty names are left out, so the new box does not get an entry for a name the old one did
      // not have.
      if (v && v->s_name[0]) dictionary_appendsym(nd, sym(k), v);
    }
  }
  dictionary_appendstring(nd, literal_symbol<"text">(), text);
  // Comes after the last entry has been added to nd.
  dictionary_readonly(nd, 1);

  t_dictionary *inner = dictionary_new();
  t_dictionary *wrapper = dictionary_new();
  // Either allocation may have failed alone. nd is not in a container yet, so it is freed
  // separately here.
  if (!inner || !wrapper) {
    if (inner) object_free(inner);
    if (wrapper) object_free(wrapper);
    object_free(nd);
    return;
  }
  // Wraps nd in the shape of a patcher's contents: "boxes" is a list with one dictionary, whose
  // "box" entry is nd. From here on the wrapper holds everything, and freeing it is enough.
  dictionary_appenddictionary(inner, literal_symbol<"box">(), reinterpret_cast<t_object *>(nd));
  t_atom ia;
  atom_setobj(&ia, inner);
  dictionary_appendatomarray(wrapper, literal_symbol<"boxes">(),
                             reinterpret_cast<t_object *>(atomarray_new(1, &ia)));
  literal_symbol<"#D">()->s_thing = reinterpret_cast<t_object *>(nd);
  // After this call neither x nor box may be used, and the lines below touch just the wrapper and
  // the global binding.
  jbox_swapme(box, reinterpret_cast<t_object *>(wrapper));  // frees this box when it is replaced
  literal_symbol<"#D">()->s_thing = nullptr;
  object_free(wrapper);  // with the atom array, the dictionary in it and nd
}

void jnewobj_jsave(t_jnewobj *x, t_dictionary *d) {
  t_jbox *box = hdr(x);
  t_object *obj = box->b_firstin;
  // Without an object of its own the box adds nothing here. A box that is its own b_firstin would
  // otherwise send the messages to itself.
  if (!obj || !d || obj == reinterpret_cast<t_object *>(x)) return;
  if (is_jpatcher(obj) && !jnewobj_containspatcher(box)) return;  // an abstraction: its file holds it
  t_class *c = object_class(obj);
  // The object's own saved messages, each under its message's name.
  for (const char *m : {"save", "save2"}) {
    // Asked of the class first, so an object without the method leaves no empty entry, which would
    // send jnewobj_new down its saved-message branch on loading.
    if (!class_getmethod_object(c, sym(m))) continue;
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    if (!b) continue;
    // The object fills the binbuf, and eval_saved plays the stored content back: "save" to make
    // the object, "save2" once it is bound.
    object_method(obj, sym(m), b);
    dictionary_appendbinbuf(d, sym(m), b);
    freeobject(reinterpret_cast<t_object *>(b));
  }
  if (class_getmethod_object(c, literal_symbol<"appendtodictionary">())) {
    object_method(obj, literal_symbol<"appendtodictionary">(), d);
    // The contents have just been written into the entry, so the subpatcher no longer counts as
    // changed.
    if (is_jpatcher(obj)) reinterpret_cast<t_jpatcher *>(obj)->p_dirty = 0;
  }
  // These three are the counterpart of apply_saved_attributes and use the same keys; a key changed
  // on one side must change on the other.
  save_attributes(obj, d, literal_symbol<"saved_object_attributes">(), literal_symbol<"save">(), false);
  save_attributes(obj, d, literal_symbol<"frozen_object_attributes">(), literal_symbol<"frozen">(), true);
  save_attribute_attributes(obj, d);
}

t_symbol *jnewobj_postname(t_jnewobj *x, t_symbol **name) {
  t_jbox *box = hdr(x);
  t_symbol *n;
  // A placeholder's class name would say nothing about what was typed, so the first word of the
  // text is used. Text starting with a number, and a box without an object, give the empty symbol.
  if (box->b_bogus) {
    t_symbol *w = first_word(box);
    n = w ? w : literal_symbol<"">();
  } else {
    t_object *obj = box->b_firstin;
    n = obj ? object_classname(obj) : literal_symbol<"">();
  }
  if (name) *name = n;
  return n;
}

t_yol_err jnewobj_autocompletion_query(t_jnewobj *, const char *prefix, t_atom_long *count, t_symbol ***names) {
  // Outputs are cleared before anything can fail. The return value is 0 on each path, so callers
  // have to go by the count.
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (!prefix || !count || !names) return 0;
  if (!s_ezquery_tried) {
    s_ezquery_tried = true;
    s_ezquery = static_cast<t_object *>(object_new_typed(CLASS_BOX, literal_symbol<"ezquery">(), 0, nullptr));
  }
  if (!s_ezquery) return 0;
  std::string pattern;
  for (const char *p = prefix; *p; ++p) {
    // A typed percent sign would be a wildcard in LIKE, so it is escaped with the "?" that the
    // statement declares. The prefix "a%b" becomes the pattern "a?%b%", whose last sign alone is a
    // wildcard.
    if (*p == '%') pattern += '?';
    pattern += *p;
  }
  pattern += '%';
  // DISTINCT folds a name listed for several files into one. Rows with flags of 8 and up are out;
  // of the rest, a valid object, a row with flag bit 2, or a valid patcher that has been typed
  // before qualifies.
  static const char *const statement =
      "SELECT DISTINCT name FROM objects JOIN files ON objects.file_id_ext = files.file_id "
      "WHERE name LIKE ?1 ESCAPE '?' AND flags < 8 AND "
      "((role_id_ext = (SELECT role_id FROM roles WHERE rolename = 'object') AND validity > 0) OR (flags & 2) OR "
      "(role_id_ext = (SELECT role_id FROM roles WHERE rolename = 'patcher') AND typed_usage_count > 0 AND "
      "validity > 0)) ORDER BY name ASC";
  t_atom args[2];
  atom_setsym(args, gensym(statement));
  // Bound to ?1 and not pasted into the statement, so a quote in the typed text stays part of the
  // pattern.
  atom_setsym(args + 1, gensym(pattern.c_str()));
  t_atom rv;
  atom_setobj(&rv, nullptr);
  if (object_method_typed(s_ezquery, literal_symbol<"sqlstring">(), 2, args, &rv) != 0) return 0;
  t_object *rs = atom_gettype(&rv) == A_OBJ ? static_cast<t_object *>(atom_getobj(&rv)) : nullptr;
  if (!rs) return 0;
  t_atom_long rows =
      static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(rs, literal_symbol<"getsize">())));
  if (rows <= 0) return 0;
  t_atom_long n = 0;
  t_atom *rowatoms = nullptr;
  object_method(rs, literal_symbol<"getatoms">(), &n, &rowatoms);
  if (n <= 0 || !rowatoms) return 0;
  // Room for each row, since the filter below can just shorten the list. On success the array goes
  // to the caller, who has to free it.
  auto **out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n * sizeof(t_symbol *))));
  if (!out) return 0;
  std::size_t plen = std::strlen(prefix);
  t_atom_long k = 0;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *row = static_cast<t_object *>(atom_getobj(rowatoms + i));
    if (!row) continue;
    t_atom name;
    atom_setsym(&name, literal_symbol<"">());
    object_method(row, literal_symbol<"getindex">(), 0L, &name);
    t_symbol *s = atom_getsym(&name);
    // LIKE can match more than was typed, as an underscore stands for any one character: "a_b"
    // also finds "axb". Comparing the bytes drops such names and keeps the sorted order of the
    // others.
    if (s && std::strncmp(s->s_name, prefix, plen) == 0) out[k++] = s;
  }
  // Nothing left after the filter: the array is freed, and the outputs stay at the 0 and null set
  // on entry.
  if (!k) {
    sysmem_freeptr(out);
    return 0;
  }
  *count = k;
  *names = out;
  return 0;
}

void jobjectbox_newobj_classinit(void) {
  if (s_newobj_class) return;
  t_class *c = class_new("newobj", yol_method(jnewobj_new), yol_method(jnewobj_free),
                         static_cast<t_atom_long>(sizeof(t_jnewobj)), nullptr, A_GIMME, 0);
  // Has the constructor called with a dictionary, which jnewobj_new insists on.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JNEWOBJ_CLASS_FLAGS);
  jbox_textfield_addmethods(c);
  class_addmethod(c, yol_method(jnewobj_paint), "paint", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_getdrawparams), "getdrawparams", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_jsave), "jsave", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_preset), "preset", 0);
  class_addmethod(c, yol_method(jnewobj_color), "color", A_LONG, 0);
  class_addmethod(c, yol_method(jnewobj_getimage), "getimage", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_setimage), "setimage", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_enter), "enter", A_CANT, 0);
  // The same handler as "enter", so an update takes the path of an edit.
  class_addmethod(c, yol_method(jnewobj_enter), "pupdate", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_postname), "postname", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_autocompletion), "autocompletion", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_autocompletion_query), "autocompletion_query", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(jnewobj_drag_message), "drag_newobj_message", A_CANT, 0);
  newobj_attributes(c);
  class_register(CLASS_BOX, c);
  // Both names lead to this one class; jnewobj_stdargs tells them apart by the symbol it is given.
  class_alias(c, literal_symbol<"newex">());
  s_newobj_class = c;
}

YOL_END_C
