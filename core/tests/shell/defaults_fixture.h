// What the object defaults' tests share: a tree on the search path holding the defaults' folders,
// a class of plain objects with default-able attributes that follow changed defaults as patchers
// do, a listener that records every "defaultvaluechanged", and short readers of defaults and files.
#ifndef YOL_CORE_TESTS_SHELL_DEFAULTS_FIXTURE_H
#define YOL_CORE_TESTS_SHELL_DEFAULTS_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/path_internal.h"
#include "prefs_home.h"
#include "shell/defaults_internal.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"

namespace defaultstest {

using yoltest::F;
using yoltest::L;
using yoltest::S;

// The atoms as text ("1 0.5 a").
inline std::string text(t_atom_long n, const t_atom *av) {
  std::string s;
  for (t_atom_long i = 0; i < n; ++i) {
    if (i) s += ' ';
    char buf[256];
    if (atom_gettype(av + i) == A_SYM) {
      s += atom_getsym(av + i)->s_name;
    } else if (atom_gettype(av + i) == A_FLOAT) {
      std::snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
      s += buf;
    } else if (atom_gettype(av + i) == A_LONG) {
      s += std::to_string(atom_getlong(av + i));
    } else {
      s += "?";
    }
  }
  return s;
}

inline t_object *defs() { return defaults_getinstance(); }

// A default's value through its attribute, as text; "<none>" when it cannot be read.
inline std::string value(const char *name) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  const bool ok = object_attr_getvalueof(defs(), gensym(name), &n, &av) == 0;
  std::string s = ok ? text(n, av) : "<none>";
  if (av) sysmem_freeptr(av);
  return s;
}
inline void set(const char *name, std::vector<t_atom> av) {
  object_attr_setvalueof(defs(), gensym(name), static_cast<t_atom_long>(av.size()), av.data());
}
// An own attribute of a default ("label", "category" ...), as a symbol's text.
inline std::string own(const char *name, const char *which) {
  t_object *a = object_attr_get(defs(), gensym(name));
  if (!a || !object_attr_get(a, gensym(which))) return "<none>";
  return object_attr_getsym(a, gensym(which))->s_name;
}
inline bool has(const char *name) { return object_attr_get(defs(), gensym(name)) != nullptr; }

// Objects of small classes of their own with up to three atom attributes "a", "b", "c" of up to 8
// atoms each; attached to the defaults object they follow a changed default as patchers do.
struct Thing {
  t_object ob;
  void *obex;
  t_atom_long n[3];
  t_atom v[3][8];
};

inline t_yol_err thing_notify(Thing *x, t_symbol *, t_symbol *msg, void *, void *data) {
  auto *change = static_cast<t_defaultchange *>(data);
  if (msg == gensym("defaultvaluechanged") && change->classname == object_classname(x))
    defaults_setdefaultvalue(&x->ob, change);
  return 0;
}
inline void thing_free(Thing *x) { object_detach_byptr(x, defs()); }

// How a test attribute is made: its name, then its own attributes as "name=text"
// ("defaultname=1 2", "label=Size").
struct AttrPlan {
  const char *name;
  std::vector<std::string> own;
};

// Makes and registers (in "nobox") a class of things; each registration is a new class.
inline t_class *thing_class(const char *name, const std::vector<AttrPlan> &attrs) {
  t_class *c = class_new(name, nullptr, yol_method(thing_free), sizeof(Thing), nullptr, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(Thing, obex)));
  class_addmethod(c, yol_method(thing_notify), "notify", A_CANT, 0);
  for (size_t i = 0; i < attrs.size() && i < 3; ++i) {
    class_addattr(c,
                  attr_offset_array_new(attrs[i].name, gensym("atom"), 8, 0, nullptr, nullptr,
                                        static_cast<t_ptr_int>(offsetof(Thing, n) + sizeof(t_atom_long) * i),
                                        static_cast<t_ptr_int>(offsetof(Thing, v) + sizeof(t_atom) * 8 * i)));
    for (const std::string &o : attrs[i].own) {
      const size_t eq = o.find('=');
      const std::string key = o.substr(0, eq), val = o.substr(eq + 1);
      t_symbol *type = key == "label" || key == "style" ? gensym("symbol") : gensym("atom");
      class_attr_addattr_parse(c, attrs[i].name, key.c_str(), type, 0, val.c_str());
    }
  }
  class_register(CLASS_NOBOX, c);
  return c;
}

inline Thing *thing(t_class *c, std::vector<std::vector<t_atom>> values = {}) {
  auto *x = static_cast<Thing *>(object_alloc(c));
  for (size_t i = 0; i < values.size() && i < 3; ++i) {
    x->n[i] = static_cast<t_atom_long>(values[i].size());
    for (size_t k = 0; k < values[i].size(); ++k) x->v[i][k] = values[i][k];
  }
  object_attach_byptr(x, defs());
  return x;
}
inline std::string of(Thing *x, const char *attr) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(&x->ob, gensym(attr), &n, &av);
  std::string s = text(n, av);
  if (av) sysmem_freeptr(av);
  return s;
}

// Every "defaultvaluechanged" while it lives: "class_attr: old -> new", and the default's own value
// read at that moment.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
  std::vector<std::string> *stored_then;
};
inline t_yol_err listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != gensym("defaultvaluechanged")) return 0;
  auto *c = static_cast<t_defaultchange *>(data);
  x->heard->push_back(std::string(c->classname->s_name) + "_" + c->attrname->s_name + ": " +
                      text(c->oldcount, c->oldatoms) + " -> " + text(c->newcount, c->newatoms));
  x->stored_then->push_back(value((std::string(c->classname->s_name) + "_" + c->attrname->s_name).c_str()));
  return 0;
}
class Heard {
 public:
  Heard() {
    static t_class *c = [] {
      t_class *k = class_new("defaultstest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
      class_addmethod(k, yol_method(listener_notify), "notify", A_CANT, 0);
      class_register(CLASS_NOBOX, k);
      return k;
    }();
    x_ = static_cast<Listener *>(object_alloc(c));
    x_->heard = &lines;
    x_->stored_then = &stored_then;
    object_attach_byptr(x_, defs());
  }
  ~Heard() {
    object_detach_byptr(x_, defs());
    object_free(x_);
  }
  Heard(const Heard &) = delete;
  Heard &operator=(const Heard &) = delete;
  std::vector<std::string> lines;
  std::vector<std::string> stored_then;

 private:
  Listener *x_ = nullptr;
};

// A dictionary's entries as "key=value" lines in key order.
inline std::vector<std::string> entries_of(t_dictionary *d) {
  std::vector<std::string> out;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &n, &keys);
  for (t_atom_long i = 0; i < n; ++i) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, keys[i], &ac, &av);
    out.push_back(std::string(keys[i]->s_name) + "=" + text(ac, av));
  }
  dictionary_freekeys(d, n, keys);
  std::sort(out.begin(), out.end());
  return out;
}

// The "defaults" dictionary of a JSON file as "key=value" lines in key order, or "<unreadable>".
inline std::vector<std::string> file_entries(const char *filename, short path) {
  t_dictionary *root = nullptr;
  if (dictionary_read(filename, path, &root) != 0 || !root) return {"<unreadable>"};
  t_object *sub = nullptr;
  std::vector<std::string> out;
  if (dictionary_getdictionary(root, gensym("defaults"), &sub) == 0 && sub)
    out = entries_of(reinterpret_cast<t_dictionary *>(sub));
  object_free(root);
  return out;
}
inline bool contains(const std::vector<std::string> &v, const std::string &s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
inline bool any_prefix(const std::vector<std::string> &v, const std::string &p) {
  for (const std::string &s : v)
    if (s.rfind(p, 0) == 0) return true;
  return false;
}

// A tree put on the search path once for the whole program, holding the folders the defaults look
// for; each test writes the files it needs.
class DefaultsTest : public ::testing::Test {
 protected:
  static yoltest::TempTree &tree() {
    static yoltest::TempTree t("yoldefaults");
    return t;
  }
  static short folder_id(const std::string &native) {
    t_fsref ref;
    if (fsref_fromnative(&ref, native.c_str()) != 0) return 0;
    return path_fromfsref(&ref);
  }
  // Makes the folder (inside the tree) and puts the tree on the search path again.
  static short folder(const std::string &rel) {
    tree().dir(rel);
    path_addpath(folder_id(tree().at()), 1, 0);
    return folder_id(tree().at(rel));
  }
  static void SetUpTestSuite() {
    path_init();
    defaults_getinstance();
  }
  void SetUp() override { defaults_setdirty(0); }
  yoltest::ConsoleCapture console;
};

}  // namespace defaultstest

#endif
