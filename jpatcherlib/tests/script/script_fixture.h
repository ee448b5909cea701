// What the scripting tests share: a patcher with named object boxes made from text, a recording
// object ("screc": logs what reaches it; has an attribute "gain" and a "freebang" and "dump"
// method), subpatcher boxes ("subp": the object is a patcher of its own) and a stand-in for the
// polyphonic host ("poly~" with three instance patchers), and the main tick cranked by hand.
#ifndef YOL_JPATCHER_TESTS_SCRIPT_FIXTURE_H
#define YOL_JPATCHER_TESTS_SCRIPT_FIXTURE_H

#include <string>
#include <vector>

#include "obj/class_internal.h"
#include "patcher_fixture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_script.h"

extern "C" void control_init(void);

namespace scripttest {

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// ---- The recorder ------------------------------------------------------------------------------

struct Rec {
  t_object ob;
  void *out;
  double gain;
  t_symbol *tag;
};

// "tag: message atoms" for everything recorders received, in order.
inline std::vector<std::string> &log() {
  static std::vector<std::string> l;
  return l;
}

inline std::string text_of(t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string t = s ? s->s_name : "";
  if (argc > 0) {
    char *buf = nullptr;
    t_ptr_size size = 0;
    if (atom_gettext(argc, argv, &size, &buf, 0) == 0 && buf) {
      t += " ";
      t += buf;
      sysmem_freeptr(buf);
    }
  }
  return t;
}

inline void rec_record(Rec *x, const std::string &what) { log().push_back(std::string(x->tag->s_name) + ": " + what); }
inline void rec_int(Rec *x, t_atom_long n) { rec_record(x, "int " + std::to_string(n)); }
inline void rec_anything(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) { rec_record(x, text_of(s, argc, argv)); }
inline void rec_list(Rec *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  rec_record(x, text_of(gensym("list"), argc, argv));
}
inline void rec_bang(Rec *x) { rec_record(x, "bang"); }
inline void rec_freebang(Rec *x) { rec_record(x, "freebang"); }
inline void rec_dump(Rec *x, t_symbol *, t_atom_long argc, t_atom *argv) { rec_record(x, text_of(gensym("dump"), argc, argv)); }

inline t_class *rec_class() {
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("screc", nullptr, nullptr, sizeof(Rec), nullptr, 0);
    class_addmethod(c, yol_method(rec_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(rec_bang), "bang", 0);
    class_addmethod(c, yol_method(rec_list), "list", A_GIMME, 0);
    class_addmethod(c, yol_method(rec_freebang), "freebang", 0);
    class_addmethod(c, yol_method(rec_dump), "dump", A_GIMME, 0);
    class_addmethod(c, yol_method(rec_anything), "anything", A_GIMME, 0);
    class_addattr(c, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(Rec, gain)));
    class_register(CLASS_NOBOX, c);
  }
  return c;
}

// "screc tag": made by the object maker, so object boxes hold it.
inline void *rec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Rec *>(object_alloc(rec_class()));
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  x->tag = argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym("rec");
  return x;
}

// ---- Subpatchers and the polyphonic stand-in -------------------------------------------------------

inline t_object *new_patcher() {
  t_dictionary *d = dictionary_new();
  t_atom a = O(d);
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  return p;
}

// "subp": the object of the box is a patcher of its own.
inline void *subp_new(t_symbol *, t_atom_long, t_atom *) {
  t_object *outer = gensym("#P")->s_thing;
  t_object *b = gensym("#B")->s_thing;
  t_object *p = new_patcher();
  gensym("#P")->s_thing = outer;
  gensym("#B")->s_thing = b;
  return p;
}

struct Poly {
  t_object ob;
  t_object *parent;       // the patcher holding the host
  t_object *instances[3]; // instance patchers, associated with the host
};

inline void *poly_subpatcher(Poly *x, t_atom_long *index, void *) {
  return index && *index >= 0 && *index < 3 ? x->instances[*index] : nullptr;
}
inline void *poly_parentpatcher(Poly *x) { return x->parent; }
inline void poly_free(Poly *x) {
  for (t_object *&p : x->instances) {
    if (p) object_free(p);
    p = nullptr;
  }
}

inline t_class *poly_class() {
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("poly~", nullptr, yol_method(poly_free), sizeof(Poly), nullptr, 0);
    class_addmethod(c, yol_method(poly_subpatcher), "subpatcher", A_CANT, 0);
    class_addmethod(c, yol_method(poly_parentpatcher), "parentpatcher", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
  }
  return c;
}

inline void *poly_new(t_symbol *, t_atom_long, t_atom *) {
  t_object *outer = gensym("#P")->s_thing;
  t_object *b = gensym("#B")->s_thing;
  auto *x = static_cast<Poly *>(object_alloc(poly_class()));
  if (!x) return nullptr;
  x->parent = outer;
  for (t_object *&p : x->instances) {
    p = new_patcher();
    object_method(p, gensym("setassoc"), x);
  }
  gensym("#P")->s_thing = outer;
  gensym("#B")->s_thing = b;
  return x;
}

// jpatcherlib_init reaches some parts only through weak references: these strong ones link them.
inline void (*const kParts[])(void) = {jpatcher_classinit, jbox_classinit, jobjectbox_classinit,
                                       jpatchline_classinit, jpatcherapi_classinit};

class ScriptFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    PatcherFixture::SetUpTestSuite();
    for (auto part : kParts) part();
    jpatcher_lifecycle_init();
    jpatcher_script_init();
    control_init();
    objmaker_addmess(yol_method(rec_new), "screc", A_GIMME, 0);
    objmaker_addmess(yol_method(subp_new), "subp", A_GIMME, 0);
    objmaker_addmess(yol_method(poly_new), "poly~", A_GIMME, 0);
  }
  void SetUp() override {
    log().clear();
    patcher = new_patcher();
    ASSERT_NE(patcher, nullptr);
  }
  void TearDown() override {
    if (patcher) object_free(patcher);
    patcher = nullptr;
    tick();  // what was queued for freed objects is dropped
  }

  // An object box in p with the text, the scripting name (none when empty) and the place.
  static t_object *box_in(t_object *p, const char *name, const char *text, double x = 10, double y = 10) {
    std::string attrs = "@yolclass newobj";
    if (name && *name) attrs += std::string(" @varname ") + name;
    char rect[128];
    std::snprintf(rect, sizeof rect, " @patching_rect %g %g 60 22", x, y);
    attrs += rect;
    attrs += std::string(" @text \"") + text + "\"";
    return newobject_sprintf(p, "%s", attrs.c_str());
  }
  t_object *box(const char *name, const char *text, double x = 10, double y = 10) {
    return box_in(patcher, name, text, x, y);
  }
  // The patcher a subpatcher box holds, linked to its box as its holder.
  static t_object *sub_of(t_object *box) {
    t_object *p = jbox_get_object(box);
    if (p && object_classname(p) == gensym("jpatcher")) reinterpret_cast<t_jpatcher *>(p)->p_box = box;
    return p;
  }
  // "script" with the atoms, to p.
  static void script_to(t_object *p, std::vector<t_atom> av) {
    typedmess(p, gensym("script"), static_cast<t_atom_long>(av.size()), av.data());
  }
  void script(std::vector<t_atom> av) { script_to(patcher, std::move(av)); }

  t_object *named(const char *name) const { return jpatcher_getnamedbox(jp(), gensym(name)); }
  static std::string name_of(t_object *box) {
    t_symbol *s = box ? reinterpret_cast<t_jbox *>(box)->b_name : nullptr;
    return s ? s->s_name : "";
  }
  static std::string class_of(t_object *box) {
    t_object *o = box ? jbox_get_object(box) : nullptr;
    return o ? object_classname(o)->s_name : "";
  }
  static t_rect rect_of(t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(patcher); }
  t_atom_long nboxes() const { return linklist_getsize(jp()->p_boxes); }
  t_atom_long ncords() const { return linklist_getsize(jp()->p_lines); }
  t_object *nth_box(t_atom_long i) const { return static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i)); }
  // Runs the main tick until the low-priority queue has had its chance (several elements each).
  static void tick(int n = 4) {
    for (int i = 0; i < n; ++i) yol_tick();
  }

  t_object *patcher = nullptr;
};

}  // namespace scripttest

#endif
