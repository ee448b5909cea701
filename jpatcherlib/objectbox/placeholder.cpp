// Placeholders: "jbogus", the object an object box holds when its text makes nothing (it accepts
// every message and grows inlets and outlets as cords ask for them), and "juibogus", the box a
// patcher makes for a box entry whose class is missing here (it keeps every entry it cannot
// interpret and writes them back unchanged).
#include <cstring>
#include <string>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_strings.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jtextfield.h"

namespace {

t_class *s_jbogus_class = nullptr;
t_class *s_juibogus_class = nullptr;
t_juibogus_painter s_juibogus_painter = nullptr;

void bogus_ignore(t_object *) {}
void bogus_ignore_long(t_object *, t_atom_long) {}
void bogus_ignore_float(t_object *, double) {}
void bogus_ignore_gimme(t_object *, t_symbol *, t_atom_long, t_atom *) {}

bool is_jbogus(t_object *x) { return x && object_class(x) == s_jbogus_class; }

// The class name shown for the box, and its help name: the missing class's.
t_symbol *juibogus_postname(t_juibogus *x, t_symbol **name) {
  t_symbol *n = x->u_realclass ? x->u_realclass : gensym("");
  if (name) *name = n;
  return n;
}

void juibogus_helpname(t_juibogus *x, char *buffer) {
  if (!buffer) return;
  const char *n = x->u_realclass ? x->u_realclass->s_name : "";
  std::strncpy(buffer, n, 255);
  buffer[255] = 0;
}

// The missing object's inlets and outlets as the entry gave them: the placeholder itself has
// none, so the box's own "numinlets", "numoutlets" and "outlettype" would lose them on saving.
const char *const kIoKeys[] = {"numinlets", "numoutlets", "outlettype"};

bool is_io_key(t_symbol *key) {
  for (const char *k : kIoKeys)
    if (key == gensym(k)) return true;
  return false;
}

// True when the entry is or holds an object (a dictionary, an array with one): an attribute's atoms
// would only point into the entry, not own what it holds.
bool holds_object(t_dictionary *d, t_symbol *key) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, key, &ac, &av) != 0) return false;
  for (t_atom_long i = 0; i < ac; ++i)
    if (av[i].a_type == A_OBJ) return true;
  return false;
}

// Kept with the placeholder and saved back as read: the inlet and outlet entries, and copies of
// the entries holding objects that no attribute of the box takes.
void keep_io_entries(t_juibogus *x, t_dictionary *d) {
  t_dictionary *io = nullptr;
  for (const char *k : kIoKeys) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(k), &ac, &av) != 0 || ac < 1) continue;
    if (!io) io = dictionary_new();
    if (!io) return;
    if (ac == 1) dictionary_appendatom(io, gensym(k), av);
    else dictionary_appendatoms(io, gensym(k), ac, av);
  }
  t_atom_long nkeys = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &nkeys, &keys) == 0) {
    for (t_atom_long i = 0; i < nkeys; ++i) {
      t_symbol *key = keys[i];
      if (!key || key == gensym("#P") || is_io_key(key) || object_attr_get(reinterpret_cast<t_object *>(x), key) ||
          !holds_object(d, key))
        continue;
      if (!io) io = dictionary_new();
      if (!io) break;
      t_symbol *one[2] = {key, nullptr};
      dictionary_copyentries(d, io, one);
    }
    if (keys) dictionary_freekeys(d, nkeys, keys);
  }
  if (io) object_obex_store(x, gensym("bogus_io"), reinterpret_cast<t_object *>(io));
}

// Called last by the saved box entry: the kept entries go back as they were read.
void juibogus_jsave(t_juibogus *x, t_dictionary *d) {
  t_object *io = nullptr;
  if (!d || object_obex_lookup(x, gensym("bogus_io"), &io) != 0 || !io) return;
  auto *iod = reinterpret_cast<t_dictionary *>(io);
  for (const char *k : kIoKeys) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(iod, gensym(k), &ac, &av) != 0 || ac < 1) continue;
    if (ac == 1) dictionary_appendatom(d, gensym(k), av);
    else dictionary_appendatoms(d, gensym(k), ac, av);
  }
  for (t_atom_long i = 0; t_symbol *key = dictionary_keyatindex(iod, i); ++i) {
    if (is_io_key(key)) continue;
    t_symbol *one[2] = {key, nullptr};
    dictionary_deleteentry(d, key);
    dictionary_copyentries(iod, d, one);
  }
}

// The box's object; a placeholder is first grown, one at a time and the box's chains following, until
// it has inlet or outlet number index. Null for a missing object or an index out of range.
template <class Count, class Add>
t_object *grown(t_jbox *box, t_atom_long index, Count count, Add add) {
  if (!box || index < 0 || index >= JBOGUS_MAXIO) return nullptr;
  t_object *o = box->b_firstin;
  if (!o) return nullptr;
  if (is_jbogus(o)) {
    bool grew = false;
    while (count(o) <= index) {
      if (!add(o)) break;
      grew = true;
    }
    if (grew) jbox_io(box);
  }
  return o;
}

}  // namespace

YOL_BEGIN_C

void *jbogus_new(void) { return s_jbogus_class ? object_alloc(s_jbogus_class) : nullptr; }

void *jbogus_makeinlet(t_jbox *box, t_atom_long index) {
  // A placeholder has no leftmost inlet of its own: its visible inlets are all proxies.
  t_object *o = grown(box, index, [](t_object *p) { return inlet_count(p); },
                      [](t_object *p) { return inlet_append(p, p, nullptr, nullptr); });
  return o ? jbox_getinlet(box, index) : nullptr;
}

void *jbogus_makeoutlet(t_jbox *box, t_atom_long index) {
  t_object *o = grown(box, index, [](t_object *p) { return outlet_count(p); },
                      [](t_object *p) { return outlet_append(p, nullptr, nullptr); });
  return o ? outlet_nth(o, index) : nullptr;
}

void jbogus_helpname(t_jbogus *x, char *buffer) {
  if (!buffer) return;
  std::strcpy(buffer, "jbogus");
  t_object *box = nullptr;
  if (object_obex_lookup(x, gensym("#B"), &box) != 0 || !box) return;
  if (!object_attr_get(box, gensym("textfield"))) return;
  auto *tf = reinterpret_cast<t_textfield *>(object_attr_getobj(box, gensym("textfield")));
  const char *text = tf ? textfield_getptr(tf) : nullptr;
  if (!text) return;
  const char *p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  std::size_t n = 0;
  while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n') ++n;
  if (!n) return;
  if (n > 255) n = 255;
  std::memcpy(buffer, p, n);
  buffer[n] = 0;
}

t_yol_err object_addattrs_fromdictionary(t_object *x, t_dictionary *d) {
  if (!x || !d) return -1;
  t_atom_long nkeys = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &nkeys, &keys) != 0) return -1;
  t_symbol *s_arguments = gensym("arguments");
  t_symbol *s_P = gensym("#P");
  for (t_atom_long i = 0; i < nkeys; ++i) {
    t_symbol *key = keys[i];
    if (!key || key == s_arguments || key == s_P) continue;
    if (object_attr_get(x, key)) continue;
    if (holds_object(d, key)) continue;  // the placeholder keeps a copy of these (keep_io_entries)
    t_object *attr = attribute_new(key->s_name, gensym("atom"), 0, nullptr, nullptr);
    if (!attr) continue;
    if (object_addattr(x, attr) != 0) {
      object_free(attr);
      continue;
    }
    dictionary_getattribute(d, key, key, x);
    object_attr_addattr_format(x, key->s_name, "save", gensym("long"), 0, "l", 1);
    object_attr_addattr_format(x, key->s_name, "bogus", gensym("char"), 0, "l", 1);
  }
  if (keys) dictionary_freekeys(d, nkeys, keys);
  return 0;
}

void *juibogus_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !s_juibogus_class) return nullptr;
  auto *x = static_cast<t_juibogus *>(object_alloc(s_juibogus_class));
  if (!x) return nullptr;
  if (jbox_new(&x->u_box, JUIBOGUS_CREATE_FLAGS, argc, argv) != 0) {
    x->u_box.b_patcher = nullptr;  // nothing of a patcher to undo
    object_free(x);
    return nullptr;
  }
  x->u_box.b_firstin = reinterpret_cast<t_object *>(x);
  x->u_realclass = gensym("");
  object_addattrs_fromdictionary(reinterpret_cast<t_object *>(x), d);
  keep_io_entries(x, d);
  attr_dictionary_process(x, d);
  jbox_ready(&x->u_box);
  return x;
}

void juibogus_free(t_juibogus *x) {
  if (x->u_box.b_patcher) jbox_free(&x->u_box);
}

void juibogus_setpainter(t_juibogus_painter painter) { s_juibogus_painter = painter; }

void juibogus_paint(t_juibogus *x, struct _patcherview *view) {
  if (!x || !view || !s_juibogus_painter) return;
  auto *v = reinterpret_cast<t_object *>(view);
  t_rect r{};
  jbox_getrect(&x->u_box, gensym(patcherview_get_presentation(v) ? "presentation_rect" : "patching_rect"), &r);
  const std::string text = std::string("(") + (x->u_realclass ? x->u_realclass->s_name : "") + ")";
  s_juibogus_painter(v, &x->u_box, r.width, r.height, text.c_str());
}

// A placeholder takes every message of its missing object and does nothing with it.
static void add_ignored_messages(t_class *c) {
  class_addmethod(c, yol_method(bogus_ignore_long), "int", A_LONG, 0);
  class_addmethod(c, yol_method(bogus_ignore_float), "float", A_FLOAT, 0);
  class_addmethod(c, yol_method(bogus_ignore), "bang", 0);
  class_addmethod(c, yol_method(bogus_ignore_gimme), "list", A_GIMME, 0);
  class_addmethod(c, yol_method(bogus_ignore_gimme), "anything", A_GIMME, 0);
}

// Registers "jbogus" and "juibogus" (box namespace) and the object maker's "jbogus".
void jobjectbox_placeholder_classinit(void) {
  if (!s_jbogus_class) {
    t_class *c = class_new("jbogus", yol_method(jbogus_new), nullptr, static_cast<t_atom_long>(sizeof(t_jbogus)),
                           nullptr, 0);
    add_ignored_messages(c);
    class_addmethod(c, yol_method(jbogus_helpname), "helpname", A_CANT, 0);
    c->c_noinlet = 1;
    class_register(CLASS_BOX, c);
    s_jbogus_class = c;
    objmaker_addmess(yol_method(jbogus_new), "jbogus", 0);
  }
  if (!s_juibogus_class) {
    t_class *c = class_new("juibogus", yol_method(juibogus_new), yol_method(juibogus_free),
                           static_cast<t_atom_long>(sizeof(t_juibogus)), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
    jbox_initclass(c, 0);
    c->c_noinlet = 1;
    class_addattr(c, attr_offset_new("realclass", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(t_juibogus, u_realclass)));
    add_ignored_messages(c);
    class_addmethod(c, yol_method(bogus_ignore), "mousedown", A_CANT, 0);
    class_addmethod(c, yol_method(juibogus_paint), "paint", A_CANT, 0);
    class_addmethod(c, yol_method(juibogus_postname), "postname", A_CANT, 0);
    class_addmethod(c, yol_method(juibogus_helpname), "helpname", A_CANT, 0);
    class_addmethod(c, yol_method(juibogus_jsave), "jsave", A_CANT, 0);
    class_register(CLASS_BOX, c);
    s_juibogus_class = c;
  }
}

YOL_END_C
