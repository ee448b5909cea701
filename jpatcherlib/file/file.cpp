// The patcher dictionary: writing a patcher (its settings in a fixed key order, its metadata, its
// boxes and cords), the partial writers used for copies and undo, monikers that name a box or a
// cord by ids, and reading a dictionary back into a freshly made patcher.
//
// Cord order. The cord list holds the newest cord first, and building a cord links it at the front.
// Cords are therefore written from the end of the list (the oldest) to its front: reading the array
// in order makes them again in the order they were first made, which gives back the same list and,
// as every outlet's connections are sorted by place and otherwise kept in connection order, the same
// fan-out order at ties. (Writing them newest first would reverse both on every round trip.) Files
// written newest first still load; their ties connect in the order the file lists them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "objectbox/textmeasure.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"
#include "patcher/jpatcher_index.h"

namespace {

// The patcher whose write is in progress (subpatchers written from inside it by their boxes are
// not the outermost).
t_object *s_outermost = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
t_jbox *B(void *b) { return static_cast<t_jbox *>(b); }
bool nonempty(t_symbol *s) { return s && s->s_name[0]; }

t_dictionary *new_readonly() {
  t_dictionary *d = dictionary_new();
  if (d) dictionary_readonly(d, 1);
  return d;
}

template <class T>
std::vector<T *> items(t_linklist *l) {
  std::vector<T *> v;
  if (!l) return v;
  const t_atom_long n = linklist_getsize(l);
  if (n <= 0) return v;
  v.resize(static_cast<size_t>(n));
  const t_atom_long got = linklist_makearray(l, reinterpret_cast<void **>(v.data()), n);
  v.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return v;
}

// ---- Writing ---------------------------------------------------------------------------------------

// 1 when the colour equals the stored object default of "bgcolor" for the patcher's class; 0 when it
// differs or there is none. Values are compared as the attribute writes them (32-bit floats).
bool bgcolor_is_default(t_jpatcher *x) { return defaults_comparevalue(&x->p_ob, sym("bgcolor")) != 0; }

void put_attr(t_dictionary *pd, t_jpatcher *x, const char *name) {
  t_symbol *s = sym(name);
  dictionary_appendattribute(pd, s, s, &x->p_ob);
}

// Entries made for an array; freed here unless the array has been stored (also on unwinding).
struct Entries {
  std::vector<t_atom> atoms;
  bool stored = false;
  Entries() = default;
  Entries(const Entries &) = delete;
  Entries &operator=(const Entries &) = delete;
  ~Entries() {
    if (stored) return;
    for (t_atom &a : atoms)
      if (atom_gettype(&a) == A_OBJ && atom_getobj(&a)) object_free(atom_getobj(&a));
  }
  void add(t_object *o) {
    if (!o) return;
    t_atom a;
    atom_setobj(&a, o);
    atoms.push_back(a);
  }
};

void put_array(t_dictionary *pd, const char *key, Entries &entries) {
  const auto n = static_cast<t_atom_long>(entries.atoms.size());
  t_atomarray *arr = atomarray_new(n, entries.atoms.data());
  if (!arr) return;
  if ((n == 0 || arr->count == n) && dictionary_appendatomarray(pd, sym(key), &arr->ob) == YOL_ERR_NONE) {
    entries.stored = true;  // the dictionary owns them now
    return;
  }
  object_free(arr);
}

struct FreeObject {
  void operator()(t_dictionary *d) const { object_free(d); }
};
using Owned = std::unique_ptr<t_dictionary, FreeObject>;

// {key: {...}} with the inner dictionary filled by the item's "appendtodictionary".
t_object *wrapped_entry(t_object *item, const char *key) {
  Owned inner(new_readonly()), outer(new_readonly());
  if (!inner || !outer) return nullptr;
  object_method(item, sym("appendtodictionary"), inner.get());
  if (dictionary_appenddictionary(outer.get(), sym(key), reinterpret_cast<t_object *>(inner.get())) != YOL_ERR_NONE)
    return nullptr;
  inner.release();
  return reinterpret_cast<t_object *>(outer.release());
}

// "boxes": front-most first; only marked boxes when marked is set.
void write_boxes(t_jpatcher *x, t_dictionary *pd, bool marked) {
  std::vector<t_jbox *> boxes = items<t_jbox>(x->p_boxes);
  Entries entries;
  entries.atoms.reserve(boxes.size());
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if (!marked || (*it)->b_mark) entries.add(wrapped_entry(&(*it)->b_ob, "box"));
  put_array(pd, "boxes", entries);
}

// "lines": oldest first (see the top of the file); only the chosen cords when a set is given.
void write_lines(t_jpatcher *x, t_dictionary *pd, const std::unordered_set<t_object *> *only) {
  std::vector<t_jpatchline *> lines = items<t_jpatchline>(x->p_lines);
  Entries entries;
  entries.atoms.reserve(lines.size());
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!only || only->count(&(*it)->l_ob)) entries.add(wrapped_entry(&(*it)->l_ob, "patchline"));
  put_array(pd, "lines", entries);
}

// "metadata" from the object database (an outside class): written only when the database answered.
void write_metadata(t_jpatcher *x, t_dictionary *pd) {
  if (!class_findbyname(CLASS_NOBOX, sym("sqlite"))) return;
  t_atom args[2];
  atom_setsym(args, sym("@db"));
  atom_setsym(args + 1, sym("__yol5db__"));
  auto *db = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, sym("sqlite"), 2, args));
  if (!db) return;
  // The file name is a bound parameter of the statement, never part of its text.
  static const char *const query =
      "SELECT class, data FROM metadata WHERE object_id_ext IN (SELECT object_id FROM objects WHERE "
      "file_id_ext IN (SELECT file_id FROM files WHERE filename = ?1))";
  t_atom q[2];
  atom_setsym(q, sym(query));
  atom_setsym(q + 1, x->p_filename ? x->p_filename : sym(""));
  t_atom rv;
  atom_setobj(&rv, nullptr);
  t_object *result = nullptr;
  if (object_method_typed(db, sym("execstring"), 2, q, &rv) == YOL_ERR_NONE && atom_gettype(&rv) == A_OBJ)
    result = static_cast<t_object *>(atom_getobj(&rv));
  if (result) {
    Entries entries;
    for (;;) {
      char *cls = nullptr, *data = nullptr;
      if (!object_method(result, sym("nextrecord"), &cls, &data) || !cls) break;
      t_dictionary *e = new_readonly();
      if (!e) break;
      dictionary_appendsym(e, gensym(cls), gensym(data ? data : ""));
      entries.add(reinterpret_cast<t_object *>(e));
    }
    put_array(pd, "metadata", entries);
    object_free(result);
  }
  object_free(db);
}

// The writer's own "appendtodictionary" as the patcher forwards it.
t_yol_err msg_appendtodictionary(t_object *patcher, t_dictionary *d) { return jpatcher_appendtodictionary(patcher, d); }

// ---- Reading ---------------------------------------------------------------------------------------

void set_from(t_jpatcher *x, t_dictionary *d, const char *key) {
  t_symbol *s = sym(key);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, s, &ac, &av) == YOL_ERR_NONE && ac > 0 && av) object_attr_setvalueof(&x->p_ob, s, ac, av);
}

// An old file's font size was given for characters of 4:3 height: the size that gives them the same
// height in the patcher's font (measured as the boxes measure their text, plain face).
double converted_fontsize(t_jpatcher *x, double fs) {
  const double ratio = textmeasure::height_to_charheight_ratio(textmeasure::Font{x->p_default_fontname, fs, 0});
  return ratio > 0. ? fs * 1.333333333333 / ratio : fs;
}

// The file identity, through the patcher's "filename" when it is served, else the least form.
void give_filename(t_jpatcher *x, t_symbol *filename, t_atom_long vol) {
  if (jpatcher_getmessage(sym("filename"))) {
    object_method(x, sym("filename"), filename->s_name, reinterpret_cast<void *>(static_cast<t_ptr_int>(vol)));
    return;
  }
  char name[512];
  std::snprintf(name, sizeof name, "%s", filename->s_name);
  if (char *dot = std::strrchr(name, '.'); dot && dot != name) *dot = 0;
  x->p_name = gensym(name);
  x->p_filename = filename;
  x->p_path = vol;
  jpatcher_patchernotify(x, sym("filepath"));
  jpatcher_patchernotify(x, sym("title"));
}

}  // namespace

YOL_BEGIN_C

t_yol_err jpatcher_appendtodictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return -1;
  t_jpatcher *x = P(patcher);
  // Ends the write when this patcher began it, also when a box's writer unwinds.
  struct Outermost {
    bool is;
    explicit Outermost(t_object *p) : is(s_outermost == nullptr) {
      if (is) s_outermost = p;
    }
    ~Outermost() {
      if (is) s_outermost = nullptr;
    }
    Outermost(const Outermost &) = delete;
    Outermost &operator=(const Outermost &) = delete;
  } write(patcher);
  const bool outermost = write.is;

  t_object *view = x->p_savingview ? x->p_savingview : jpatcher_getfirstview(x);
  x->p_savingview = nullptr;
  t_atom_long visible = 0;
  if (view) {
    visible = object_attr_getlong(view, sym("visible"));
    double r[4];
    if (object_attr_getdouble_array(view, sym("rect"), 4, r) == 4) x->p_defrect = t_rect{r[0], r[1], r[2], r[3]};
  }

  t_dictionary *pd = new_readonly();
  if (!pd) return -1;
  dictionary_appenddictionary(d, sym("patcher"), reinterpret_cast<t_object *>(pd));

  put_attr(pd, x, "fileversion");
  put_attr(pd, x, "rect");
  if (x->p_imprint || !bgcolor_is_default(x)) put_attr(pd, x, "bgcolor");
  for (const char *k : {"bglocked", "defrect", "openrect", "openinpresentation", "default_fontsize",
                        "default_fontface", "default_fontname", "gridonopen", "gridsize", "gridsnaponopen",
                        "toolbarvisible", "boxanimatetime", "imprint"})
    put_attr(pd, x, k);
  if (nonempty(x->p_globalpatchername)) dictionary_appendsym(pd, sym("globalpatchername"), x->p_globalpatchername);
  if (nonempty(x->p_defaultfocusbox)) dictionary_appendsym(pd, sym("defaultfocusbox"), x->p_defaultfocusbox);
  if (nonempty(x->p_title)) dictionary_appendsym(pd, sym("title"), x->p_title);
  if (visible && x->p_box && object_classname(x->p_box) != sym("bpatcher") && !outermost)
    dictionary_appendlong(pd, sym("visible"), 1);

  if (!x->p_savingdefault) {
    write_metadata(x, pd);
    write_boxes(x, pd, false);
    write_lines(x, pd, nullptr);
  }
  return 0;
}

t_yol_err jpatcher_appendboxestodictionary(t_object *patcher, t_dictionary *d, t_atom_long count, t_atom *boxes) {
  if (!patcher || !d) return -1;
  jpatcher_box_marktemp(patcher, boxes ? count : 0, boxes);
  write_boxes(P(patcher), d, true);
  jpatcher_box_cleartemp(patcher);
  return 0;
}

t_yol_err jpatcher_appendlinestodictionary(t_object *patcher, t_dictionary *d, t_atom_long count, t_atom *cords) {
  if (!patcher || !d) return -1;
  std::unordered_set<t_object *> given;
  for (t_atom_long i = 0; cords && i < count; ++i)
    if (atom_gettype(cords + i) == A_OBJ) given.insert(static_cast<t_object *>(atom_getobj(cords + i)));
  write_lines(P(patcher), d, &given);
  return 0;
}

t_yol_err jpatcher_linestodictionaries(t_object *patcher, t_atom_long count, t_atom *monikers, t_atom **atoms) {
  if (!patcher || !monikers || !atoms || count < 0) return -1;
  *atoms = nullptr;
  if (count == 0) return 0;
  auto *out = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(t_atom)));
  if (!out) return -1;
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *line = atom_gettype(monikers + i) == A_OBJ ? jpatcher_resolvelineref(patcher, monikers + i) : nullptr;
    atom_setobj(out + i, line ? wrapped_entry(line, "patchline") : nullptr);
  }
  *atoms = out;
  return 0;
}

t_yol_err jpatcher_getfullyconnectedlines(t_object *patcher, t_atom_long count, t_atom *boxes, t_atom_long *n,
                                          t_atom **atoms) {
  if (!n || !atoms) return -1;
  *n = 0;
  *atoms = nullptr;
  if (!patcher) return 0;
  t_jpatcher *x = P(patcher);
  jpatcher_box_marktemp(patcher, boxes ? count : 0, boxes);
  std::vector<t_object *> found;
  for (t_jpatchline *l : items<t_jpatchline>(x->p_lines))
    if (l->l_box1 && l->l_box2 && B(l->l_box1)->b_mark && B(l->l_box2)->b_mark) found.push_back(&l->l_ob);
  jpatcher_box_cleartemp(patcher);
  if (found.empty()) return 0;
  auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(found.size() * sizeof(t_atom))));
  if (!out) return -1;
  for (size_t i = 0; i < found.size(); ++i) atom_setobj(out + i, found[i]);
  *n = static_cast<t_atom_long>(found.size());
  *atoms = out;
  return 0;
}

t_dictionary *jpatcher_boxmoniker(t_object *box, t_atom_long isfirstin) {
  t_dictionary *m = box && nonempty(B(box)->b_id) ? new_readonly() : nullptr;
  if (!m) return nullptr;
  dictionary_appendsym(m, sym("type"), sym("jbox"));
  dictionary_appendsym(m, sym("id"), B(box)->b_id);
  if (isfirstin) dictionary_appendlong(m, sym("isfirstin"), 1);
  return m;
}

t_dictionary *jpatcher_cordmoniker(t_object *cord) {
  auto *l = reinterpret_cast<t_jpatchline *>(cord);
  t_dictionary *m = l && l->l_box1 && l->l_box2 ? new_readonly() : nullptr;
  if (!m) return nullptr;
  dictionary_appendsym(m, sym("type"), sym("jpatchline"));
  dictionary_appendsym(m, sym("box1"), B(l->l_box1)->b_id ? B(l->l_box1)->b_id : sym(""));
  dictionary_appendlong(m, sym("outletnum"), l->l_outletnum);
  dictionary_appendsym(m, sym("box2"), B(l->l_box2)->b_id ? B(l->l_box2)->b_id : sym(""));
  dictionary_appendlong(m, sym("inletnum"), l->l_inletnum);
  return m;
}

t_dictionary *jpatcher_monikerforobject(t_object *patcher, t_object *object) {
  if (!patcher || !object) return nullptr;
  t_jpatcher *x = P(patcher);
  if (jpatcher_hasbox(x, object)) return jpatcher_boxmoniker(object, 0);
  if (jpatcher_hasline(x, object)) return jpatcher_cordmoniker(object);
  // An object that stands in a box: named by its box's id.
  t_object *box = nullptr;
  if (object_obex_lookup(object, sym("#B"), &box) != YOL_ERR_NONE || !box || box == object ||
      !jpatcher_hasbox(x, box))
    return nullptr;
  return jpatcher_boxmoniker(box, 1);
}

void jpatcher_fromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return;
  t_jpatcher *x = P(patcher);
  jpatcher_initdefaults(x);

  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, sym("arguments"), &ac, &av) == YOL_ERR_NONE) {
    object_deleteattr(patcher, sym("arguments"));
    if (t_object *a = attribute_new_atoms("arguments", sym("atom"), 0, ac, av)) {
      if (object_addattr(patcher, a) == YOL_ERR_NONE)
        object_attr_addattr_parse(patcher, "arguments", "invisible", sym("long"), 0, "1");
      else
        object_free(a);
    }
  }

  t_atom_long fileversion = 0;
  dictionary_getlong(d, sym("fileversion"), &fileversion);

  for (const char *k : {"rect", "defrect", "openrect", "bgcolor", "default_fontname", "default_fontface"})
    set_from(x, d, k);

  if (fileversion > 0) {
    set_from(x, d, "default_fontsize");
  } else {
    t_atom a;
    if (dictionary_getatom(d, sym("default_fontsize"), &a) == YOL_ERR_NONE &&
        (atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT))
      x->p_default_fontsize = converted_fontsize(x, atom_getfloat(&a));
  }

  for (const char *k : {"bglocked", "boxanimatetime", "openinpresentation", "globalpatchername", "toolbarid",
                        "toolbarheight", "gridonopen", "gridsnaponopen", "toolbarvisible", "enablehscroll",
                        "enablevscroll", "defaultfocusbox", "imprint"})
    set_from(x, d, k);

  if (dictionary_getatoms(d, sym("gridsize"), &ac, &av) == YOL_ERR_NONE && ac == 2 && av) {
    x->p_gridsize[0] = atom_getfloat(av);
    x->p_gridsize[1] = atom_getfloat(av + 1);
  }

  t_symbol *name = nullptr;
  if (dictionary_getsym(d, sym("name"), &name) == YOL_ERR_NONE && name) x->p_name = name;
  set_from(x, d, "title");

  const t_rect open = x->p_openrect;
  if (open.x != 0 && open.y != 0) {
    x->p_defrect.x = open.x;
    x->p_defrect.y = open.y;
  }
  if (open.width != 0 && open.height != 0) {
    x->p_defrect.width = open.width;
    x->p_defrect.height = open.height;
  }
  if (t_object *view = jpatcher_getfirstview(x)) {
    const double r[4] = {x->p_defrect.x, x->p_defrect.y, x->p_defrect.width, x->p_defrect.height};
    object_attr_setdouble_array(view, sym("rect"), 4, r);
  }

  t_symbol *filename = nullptr;
  t_atom_long vol = 0;
  if (dictionary_getsym(d, sym("filename"), &filename) == YOL_ERR_NONE && nonempty(filename) &&
      dictionary_getlong(d, sym("vol"), &vol) == YOL_ERR_NONE && vol != 0)
    give_filename(x, filename, vol);

  jpatcher_pastefromdictionary(patcher, d);
  x->p_fileversion = 1;
}

void jpatcherfile_classinit(void) {
  static bool done = false;
  if (done) return;
  done = true;
  jpatcher_setmessage("appendtodictionary", yol_method(msg_appendtodictionary));
}

YOL_END_C
