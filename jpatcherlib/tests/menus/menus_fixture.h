// What the menu model's tests share: receivers that record what reaches them and answer the
// menu-state protocol, windows with an associated object, and short builders of commands and menus.
#ifndef YOL_JPATCHER_TESTS_MENUS_FIXTURE_H
#define YOL_JPATCHER_TESTS_MENUS_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jmenu.h"

namespace menutest {

// What a receiver hears and how it answers.
struct Receiver {
  std::vector<std::string> heard;                          // "selector arg arg", in order
  std::map<std::string, t_atom_long> answers;              // "updatecommand" answers by message; -1 otherwise
  std::function<void(t_symbol *)> onupdate;                // runs inside "updatecommand"
  std::vector<std::string> items;                          // entries "listthings" adds
  t_object *assoc = nullptr;                               // what "getassoc" answers
  std::vector<std::pair<t_jmenu *, t_jcommand *>> listed;  // every "listthings" call
};

struct t_receiver {
  t_object ob;
  Receiver *r;
};

inline void *receiver_anything(t_receiver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    line += ' ';
    if (atom_gettype(argv + i) == A_SYM)
      line += atom_getsym(argv + i)->s_name;
    else
      line += std::to_string(atom_getlong(argv + i));
  }
  x->r->heard.push_back(line);
  return nullptr;
}

inline void *receiver_updatecommand(t_receiver *x, t_symbol *message, t_atom_long *state) {
  if (state) *state = 0;
  if (x->r->onupdate) x->r->onupdate(message);
  auto it = x->r->answers.find(message->s_name);
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(it == x->r->answers.end() ? -1 : it->second));
}

inline void *receiver_listthings(t_receiver *x, t_jmenu *menu, t_jcommand *command) {
  x->r->listed.emplace_back(menu, command);
  for (const std::string &item : x->r->items) jmenu_addenum(menu, command, item.c_str());
  return nullptr;
}

inline void *receiver_getassoc(t_receiver *x) { return x->r->assoc; }

inline t_class *receiver_class() {
  static t_class *c = [] {
    t_class *k = class_new("menutest_receiver", nullptr, nullptr, sizeof(t_receiver), nullptr, 0);
    class_addmethod(k, yol_method(receiver_anything), "anything", A_GIMME, 0);
    class_addmethod(k, yol_method(receiver_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(k, yol_method(receiver_listthings), "listthings", A_CANT, 0);
    class_addmethod(k, yol_method(receiver_getassoc), "getassoc", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// A receiver object that lives as long as the test; bound to a name when one is given, the old
// binding coming back at the end.
class Bound {
 public:
  explicit Bound(const char *name = nullptr) {
    ob_ = static_cast<t_receiver *>(object_alloc(receiver_class()));
    ob_->r = &r;
    if (name) {
      sym_ = gensym(name);
      saved_ = sym_->s_thing;
      sym_->s_thing = &ob_->ob;
    }
  }
  ~Bound() {
    if (sym_) sym_->s_thing = saved_;
    object_free(ob_);
  }
  Bound(const Bound &) = delete;
  Bound &operator=(const Bound &) = delete;
  t_object *ob() const { return &ob_->ob; }
  Receiver r;

 private:
  t_receiver *ob_ = nullptr;
  t_symbol *sym_ = nullptr;
  t_object *saved_ = nullptr;
};

class MenuTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { jmenu_init(); }

  // A command; names are made unique to the test by the caller.
  static t_jcommand *cmd(const char *message, const char *label, const char *target = "menutest_rcv",
                         t_atom_long flags = 0, const char *shortcut = "", const char *enummsg = "",
                         const char *enumtarget = "") {
    return jcommand_new(gensym(message), gensym(label), gensym(target), gensym(enumtarget), gensym(enummsg),
                        gensym(""), gensym(""), gensym(shortcut), flags, 0, nullptr, nullptr, nullptr,
                        nullptr, gensym(""), 0, nullptr);
  }
  // Frees the objects in order. Commands and menus are the process's, found by their names and
  // ids: a test that must run again in one process frees its own at its end, menus first.
  static void free_all(std::initializer_list<t_object *> objects) {
    for (t_object *o : objects) object_free(o);
  }
  // A menu built from names ("-" a separator).
  static t_jmenu *menu(const char *name, const std::vector<std::string> &names, const char *label = "Menu") {
    std::vector<t_atom> av;
    for (const std::string &n : names) av.push_back(yoltest::S(n.c_str()));
    return jmenu_new(gensym(name), gensym(label), gensym(""), nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                     static_cast<t_atom_long>(av.size()), av.data());
  }
  static std::string text(t_jmenu *m, t_int16 index) {
    char buf[SYSMENU_TEXTSIZE];
    sysmenu_gettext(m->native, index, buf);
    return buf;
  }
  static t_sysmenu_iteminfo info(t_jmenu *m, t_int16 index) {
    t_sysmenu_iteminfo i = {};
    EXPECT_EQ(sysmenu_getiteminfo(m->native, index, &i), 0) << "no item " << index;
    return i;
  }
  // The texts of a native menu, "-" for separators.
  static std::vector<std::string> texts(t_sysmenu *m) {
    std::vector<std::string> out;
    for (t_int16 i = 1; i <= sysmenu_itemcount(m); ++i) {
      t_sysmenu_iteminfo in = {};
      sysmenu_getiteminfo(m, i, &in);
      out.push_back(in.separator ? "-" : in.text);
    }
    return out;
  }

  yoltest::ConsoleCapture console;
};

}  // namespace menutest

#endif
