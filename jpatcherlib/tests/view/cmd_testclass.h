// A user-interface box class for the editing command tests ("cmdtestbox"): it records the clipboard
// and undo messages a locked view hands it ("bcopy" ... "bpastepic", with the view), "help",
// "reference" and "openquery", "bfont" (font and size), and offers two context menu entries. It
// grows in both directions and has one inlet and one outlet.
#ifndef YOL_JPATCHER_TESTS_VIEW_CMD_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_CMD_TESTCLASS_H

#include <string>
#include <vector>

#include "box_at.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "test_box.h"

namespace cmdtest {

// The handlers fill this by position, so a member added or moved changes what their braces set. a
// and b carry the font and size of "bfont" and stay 0 otherwise.
struct Message {
  std::string selector;
  t_object *box = nullptr;
  t_object *view = nullptr;
  t_atom_long a = 0, b = 0;
};
// One log for the whole program, returned by reference so that a test can clear it; entries stay
// until then.
inline std::vector<Message> &heard() {
  static std::vector<Message> log;
  return log;
}
inline std::vector<std::string> selectors() {
  std::vector<std::string> s;
  for (const Message &m : heard()) s.push_back(m.selector);
  return s;
}

// The handlers take a t_jbox pointer to this struct, which works only while b is the first member.
struct CmdBox {
  t_jbox b;
  void *out;
};

// Returns null before making the outlet if the box can't be allocated; jbox_ready waits until the
// outlet exists.
inline void *cmdbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = yoltest::test_box_new<CmdBox>(c, JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
inline void cmdbox_free(CmdBox *x) { jbox_free(&x->b); }

template <const char *Name>
void cmdbox_view(t_jbox *x, t_object *view) {
  heard().push_back({Name, &x->b_ob, view});
}
// For messages that come with a symbol and atoms instead of a view: the arguments are dropped and
// view stays null.
template <const char *Name>
void cmdbox_typed(t_jbox *x, t_symbol *, t_atom_long, t_atom *) {
  heard().push_back({Name, &x->b_ob, nullptr});
}
inline void cmdbox_bfont(t_jbox *x, t_atom_long font, t_atom_long size) {
  heard().push_back({"bfont", &x->b_ob, nullptr, font, size});
}
// Adds entries only to an empty list: with *count 0 and an items array it writes two symbols and
// sets *count to 2, while with *count 1 or null items it changes nothing. The array needs room for
// two, and count must not be null.
inline t_object *cmdbox_contextmenu(t_jbox *, t_atom_long *count, t_symbol **items) {
  if (*count == 0 && items) {
    items[0] = gensym("First Entry");
    items[1] = gensym("Second Entry");
    *count = 2;
  }
  return nullptr;
}
// Each array serves as both the template argument and the method name below, so the logged
// selector can't differ from the message.
inline constexpr char kBcopy[] = "bcopy", kBcut[] = "bcut", kBpaste[] = "bpaste", kBclear[] = "bclear",
                      kBundo[] = "bundo", kBredo[] = "bredo", kBpastepic[] = "bpastepic", kHelp[] = "help",
                      kReference[] = "reference", kOpenquery[] = "openquery";

inline void cmdbox_register() {
  // Makes repeated calls harmless, which cmdbox relies on, since it calls this for each box.
  if (class_findbyname(gensym("box"), gensym("cmdtestbox"))) return;
  t_class *c = class_new("cmdtestbox", yol_method(cmdbox_new), yol_method(cmdbox_free), sizeof(CmdBox),
                         nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBcopy>), kBcopy, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBcut>), kBcut, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBpaste>), kBpaste, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBclear>), kBclear, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBundo>), kBundo, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBredo>), kBredo, A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_view<kBpastepic>), kBpastepic, A_CANT, 0);
  // A_GIMME delivers symbol, count and atoms, matching cmdbox_typed; the A_CANT methods get their
  // C arguments as they are.
  class_addmethod(c, yol_method(cmdbox_typed<kHelp>), kHelp, A_GIMME, 0);
  class_addmethod(c, yol_method(cmdbox_typed<kReference>), kReference, A_GIMME, 0);
  class_addmethod(c, yol_method(cmdbox_typed<kOpenquery>), kOpenquery, A_GIMME, 0);
  class_addmethod(c, yol_method(cmdbox_bfont), "bfont", A_CANT, 0);
  class_addmethod(c, yol_method(cmdbox_contextmenu), "contextmenu", A_CANT, 0);
  class_register(gensym("box"), c);
}

// Registers the class itself, so a test needs no setup call first.
inline t_object *cmdbox(t_object *patcher, double x, double y, double w = 60, double h = 30) {
  cmdbox_register();
  return viewtest::box_at(patcher, "cmdtestbox", x, y, w, h);
}

}  // namespace cmdtest

#endif
