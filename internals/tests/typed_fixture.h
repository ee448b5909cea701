// What the tests of the built-in objects share: objects made from typed text through the object
// maker, recorders connected to their outlets, messages sent into their inlets, assistance texts.
#ifndef YOL_TESTS_TYPED_FIXTURE_H
#define YOL_TESTS_TYPED_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "obj/class_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace internalstest {

// An atom as the tests log it: "3", "2.5", "foo", "?" for anything else.
inline std::string atom_text(const t_atom &a) {
  char b[64];
  if (a.a_type == A_LONG) return std::to_string(a.a_w.w_long);
  if (a.a_type == A_FLOAT) {
    std::snprintf(b, sizeof b, "%g", static_cast<double>(a.a_w.w_float));
    return b;
  }
  if (a.a_type == A_SYM) return a.a_w.w_sym->s_name;
  return "?";
}

// A recorder: a receiver whose methods log what reaches it, tagged with the outlet it listens to.
struct Rec {
  t_object ob;
  int tag;
};

// The methods of a recorder class; the ones left null are not added ("list" and "anything" share
// one).
struct RecorderMethods {
  method on_int = nullptr;    // (rec, t_atom_long)
  method on_float = nullptr;  // (rec, double)
  method on_bang = nullptr;   // (rec)
  method on_any = nullptr;    // (rec, t_symbol *, t_atom_long, t_atom *)
};

// Registers a class of recorders of the given record size in "nobox", once per name.
inline t_class *recorder_class(const char *name, t_atom_long size, const RecorderMethods &m) {
  t_class *k = class_new(name, nullptr, nullptr, size, nullptr, 0);
  if (m.on_int) class_addmethod(k, m.on_int, "int", A_LONG, 0);
  if (m.on_float) class_addmethod(k, m.on_float, "float", A_FLOAT, 0);
  if (m.on_bang) class_addmethod(k, m.on_bang, "bang", 0);
  if (m.on_any) {
    class_addmethod(k, m.on_any, "list", A_GIMME, 0);
    class_addmethod(k, m.on_any, "anything", A_GIMME, 0);
  }
  class_register(gensym("nobox"), k);
  return k;
}

// Recorders of ints: each logs "tag:value" into one log, which take() empties.
class IntLog {
 public:
  static t_class *rec_class() {
    static t_class *c = recorder_class("typedfixture_intrec", sizeof(Rec), {.on_int = yol_method(on_int)});
    return c;
  }
  static std::vector<std::string> take() {
    std::vector<std::string> l = lines();
    lines().clear();
    return l;
  }

 private:
  static std::vector<std::string> &lines() {
    static std::vector<std::string> l;
    return l;
  }
  static void *on_int(Rec *x, t_atom_long n) {
    lines().push_back(std::to_string(x->tag) + ":" + std::to_string(n));
    return nullptr;
  }
};

class TypedFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const Cord &c : cords_) outlet_rm(c.from, c.to);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (*it) object_free(*it);
    cords_.clear();
    made_.clear();
  }

  // The object the typed text makes through the object maker (null when none).
  static t_object *typed(const char *text) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    char *t = const_cast<char *>(text);
    binbuf_text(b, &t, static_cast<t_atom_long>(std::strlen(text)));
    t_object *x = static_cast<t_object *>(binbuf_eval(b, 0, nullptr, gensym("#N")->s_thing));
    freeobject(reinterpret_cast<t_object *>(b));
    return x;
  }
  // A recorder of class rec, tagged, connected to the object's outlet; freed at the end.
  Rec *listen(t_class *rec, t_object *x, t_atom_long outlet, int tag) {
    Rec *r = static_cast<Rec *>(object_alloc(rec));
    r->tag = tag;
    made_.push_back(&r->ob);
    t_outlet *o = static_cast<t_outlet *>(outlet_nth(x, outlet));
    outlet_add(o, &r->ob);
    cords_.push_back({o, &r->ob});
    return r;
  }
  // Makes the object from typed text and connects a recorder (tag = outlet index) to every outlet.
  t_object *make_recorded(t_class *rec, const char *text) {
    t_object *x = typed(text);
    if (!x) return nullptr;
    made_.push_back(x);
    for (t_atom_long i = 0; i < outlet_count(x); ++i) listen(rec, x, i, static_cast<int>(i));
    return x;
  }
  static void *in(t_object *x, t_atom_long inlet, t_symbol *s, std::vector<t_atom> args = {}) {
    t_object *dest = inlet == 0 ? x : static_cast<t_object *>(inlet_nth(x, inlet));
    return typedmess(dest, s, static_cast<t_atom_long>(args.size()), args.empty() ? nullptr : args.data());
  }
  static void *in(t_object *x, t_atom_long inlet, const char *s, std::vector<t_atom> args = {}) {
    return in(x, inlet, gensym(s), std::move(args));
  }
  static std::string assist(t_object *x, t_atom_long msg, t_atom_long index) {
    char buf[ASSIST_STRING_MAX] = {};
    object_method(x, ps_assist, nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(msg)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(index)), buf);
    return buf;
  }

  struct Cord {
    t_outlet *from;
    t_object *to;
  };
  std::vector<t_object *> made_;
  std::vector<Cord> cords_;
};

}  // namespace internalstest

#endif
