// Stand-ins for what preset boxes store and link to, until the user-interface plug-ins and the
// parameter-storage plug-in exist:
//
// - "presetrec" (a user-interface box) and "presetobj" (an object made in an object box): objects
//   holding one value whose "preset" method writes it with preset_int, preset_set or preset_store
//   (attribute "mode" 0, 1 or 2: "int", "set", or "float" through the format "ossf"). What reaches
//   them ("int", "set", "float") is logged as "<box id>:<selector> <value>". Mode 3 writes a record
//   whose argument is the object itself ("osso" with "set").
// - "pattrstorage" (made in an object box): answers "store", "int", "delete", "read", "write" and
//   "usedslotlist" as the storage object does, logging each as "<selector> <numbers...>", and tells
//   its clients "slot_modified" after a store and a delete.
//
//   yoltest::preset_objects_init();  // once, after jpatcherlib_init
//   ... {"box": {"yolclass": "presetrec", "value": 5, "mode": 1}} ... {"text": "pattrstorage"} ...
//   EXPECT_EQ(yoltest::g_preset_log, (std::vector<std::string>{"obj-2:set 5"}));
//
// Header only: the stand-ins call the patcher model, which test programs link and the test-support
// library does not.
#ifndef YOL_TESTSUPPORT_PRESET_OBJECTS_H
#define YOL_TESTSUPPORT_PRESET_OBJECTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpreset.h"

namespace yoltest {

inline std::vector<std::string> g_preset_log;
inline bool g_preset_quiet = false;  // nothing is logged (benchmarks)

namespace presetdetail {

// The fields after the header are the same in both stand-ins.
struct Value {
  t_atom_long value;
  t_atom_long mode;  // 0 preset_int, 1 preset_set, 2 "ossf" with "float", 3 "osso" with "set"
};
struct Rec {
  t_jbox box;
  Value v;
};
struct Obj {
  t_object ob;
  void *obex;
  Value v;
};

inline std::string id_of(void *x) {
  t_object *box = jpatcher_getjboxfromobj(nullptr, static_cast<t_object *>(x));
  if (!box) box = static_cast<t_object *>(x);
  t_symbol *id = reinterpret_cast<t_jbox *>(box)->b_id;
  return id ? id->s_name : "?";
}

template <class T>
void log_value(T *x, const char *sel, double v) {
  if (g_preset_quiet) return;
  std::string n = std::to_string(v);
  n.erase(n.find_last_not_of('0') + 1);
  if (!n.empty() && n.back() == '.') n.pop_back();
  g_preset_log.push_back(id_of(x) + ":" + sel + " " + n);
}

template <class T>
void m_int(T *x, t_atom_long n) {
  x->v.value = n;
  log_value(x, "int", static_cast<double>(n));
}
template <class T>
void m_set(T *x, t_atom_long n) {
  x->v.value = n;
  log_value(x, "set", static_cast<double>(n));
}
template <class T>
void m_float(T *x, double f) {
  x->v.value = static_cast<t_atom_long>(f);
  log_value(x, "float", f);
}
template <class T>
void m_preset(T *x) {
  if (x->v.mode == 1)
    preset_set(x, x->v.value);
  else if (x->v.mode == 2)
    preset_store("ossf", x, object_classname(x), gensym("float"), static_cast<double>(x->v.value) + 0.5);
  else if (x->v.mode == 3)
    preset_store("osso", x, object_classname(x), gensym("set"), x);
  else
    preset_int(x, x->v.value);
}

template <class T>
void add_value_methods(t_class *c, std::size_t offset) {
  class_addmethod(c, yol_method(m_int<T>), "int", A_LONG, 0);
  class_addmethod(c, yol_method(m_set<T>), "set", A_LONG, 0);
  class_addmethod(c, yol_method(m_float<T>), "float", A_FLOAT, 0);
  class_addmethod(c, yol_method(m_preset<T>), "preset", 0);
  class_addattr(c, attr_offset_new("value", gensym("long"), 0, nullptr, nullptr,
                                   static_cast<t_ptr_int>(offset + offsetof(Value, value))));
  class_addattr(c, attr_offset_new("mode", gensym("long"), 0, nullptr, nullptr,
                                   static_cast<t_ptr_int>(offset + offsetof(Value, mode))));
}

inline t_class *&rec_class() {
  static t_class *c = nullptr;
  return c;
}
inline t_class *&obj_class() {
  static t_class *c = nullptr;
  return c;
}
inline t_class *&storage_class() {
  static t_class *c = nullptr;
  return c;
}

inline void *rec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *x = static_cast<Rec *>(object_alloc(rec_class()));
  if (!x) return nullptr;
  if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
    x->box.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->box.b_firstin = reinterpret_cast<t_object *>(x);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}
inline void rec_free(Rec *x) {
  if (x->box.b_patcher) jbox_free(&x->box);
}

inline void *obj_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Obj *>(object_alloc(obj_class()));
  if (x && argc > 0 && argv) x->v.value = atom_getlong(argv);
  return x;
}

// ---- The storage stand-in ----

struct Storage {
  t_object ob;
  void *obex;
  unsigned char used[2049];
};

inline void storage_log(const char *sel, t_atom_long argc, const t_atom *argv) {
  std::string line = sel;
  for (t_atom_long i = 0; i < argc; ++i) {
    line += ' ';
    line += std::to_string(atom_getlong(argv + i));
  }
  g_preset_log.push_back(line);
}

inline void *storage_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(storage_class()); }
inline void storage_store(Storage *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  storage_log("store", 1, &a);
  if (n >= 1 && n <= 2048) x->used[n] = 1;
  object_notify(x, gensym("slot_modified"), nullptr);
}
inline void storage_int(Storage *, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  storage_log("int", 1, &a);
}
inline void storage_delete(Storage *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  storage_log("delete", argc, argv);
  for (t_atom_long n = 1; n <= 2048; ++n)
    if (argc == 0 || atom_getlong(argv) == n) x->used[n] = 0;
  object_notify(x, gensym("slot_modified"), nullptr);
}
inline void storage_file(Storage *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    line += ' ';
    line += atom_gettype(argv + i) == A_SYM ? std::string(atom_getsym(argv + i)->s_name)
                                            : std::to_string(atom_getlong(argv + i));
  }
  g_preset_log.push_back(line);
}
inline t_yol_err storage_usedslotlist(Storage *x, t_atom_long *count, t_atom **atoms) {
  std::vector<t_atom_long> used;
  for (t_atom_long n = 1; n <= 2048; ++n)
    if (x->used[n]) used.push_back(n);
  *count = 0;
  *atoms = nullptr;
  if (used.empty()) return -1;
  *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * used.size())));
  if (!*atoms) return -4;
  for (std::size_t i = 0; i < used.size(); ++i) atom_setlong(*atoms + i, used[i]);
  *count = static_cast<t_atom_long>(used.size());
  return 0;
}

}  // namespace presetdetail

// Registers the three stand-ins (once).
inline void preset_objects_init() {
  using namespace presetdetail;
  if (rec_class()) return;
  t_class *c =
      class_new("presetrec", yol_method(rec_new), yol_method(rec_free), sizeof(Rec), nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, 0);
  add_value_methods<Rec>(c, offsetof(Rec, v));
  class_register(CLASS_BOX, c);
  rec_class() = c;

  c = class_new("presetobj", yol_method(obj_new), nullptr, sizeof(Obj), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(Obj, obex));
  add_value_methods<Obj>(c, offsetof(Obj, v));
  class_register(CLASS_BOX, c);
  obj_class() = c;

  c = class_new("pattrstorage", yol_method(storage_new), nullptr, sizeof(Storage), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(Storage, obex));
  class_addmethod(c, yol_method(storage_store), "store", A_LONG, 0);
  class_addmethod(c, yol_method(storage_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(storage_delete), "delete", A_GIMME, 0);
  class_addmethod(c, yol_method(storage_file), "read", A_GIMME, 0);
  class_addmethod(c, yol_method(storage_file), "write", A_GIMME, 0);
  class_addmethod(c, yol_method(storage_usedslotlist), "usedslotlist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  storage_class() = c;
}

}  // namespace yoltest

#endif
