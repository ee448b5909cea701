// A user-interface box class that records the mouse, key, focus, help and file messages it gets
// ("clicktestbox", one inlet, one outlet), with its own hit test and file answer set by the test.
#ifndef YOL_JPATCHER_TESTS_VIEW_CLICK_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_CLICK_TESTCLASS_H

#include <functional>
#include <string>
#include <vector>

#include <cstddef>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

#include "box_at.h"
#include "test_box.h"

namespace clicktest {

// b has to stay first: the toolkit hands the same pointer round as a t_object, a t_jbox and a
// ClickBox, and clickbox_hittest takes it as a t_jbox.
struct ClickBox {
  t_jbox b;
  void *out;
  char hint_disabled;  // the attributes of those names
  t_symbol *annotation_name;
};

// One message: the selector, the view, the point (or the drag's dx, dy), the modifier bits, the two
// doubles after them (wheel increments), a key's code and character, and the files.
struct Message {
  std::string selector;
  t_object *box = nullptr;
  // box and view are bare pointers that keep nothing alive. Once the object is freed, an old
  // entry's pointer is good for comparing only.
  t_object *view = nullptr;
  double x = 0.0, y = 0.0;
  t_atom_long modifiers = 0;
  double d1 = 0.0, d2 = 0.0;
  // For "help", code holds the number of arguments instead of a key code.
  t_atom_long code = 0, character = 0;
  std::vector<std::string> files;
};

// The log together with the answers the test sets. Both last for the whole process, so whatever
// one test leaves here meets the next unless it is reset.
struct Recorder {
  std::vector<Message> log;
  // The object's own hit test (point relative to the box); every point hits while unset.
  std::function<bool(t_pt)> hittest;
  // The handlers read these two answers after onMessage has run, so a hook can still choose the
  // answer to the message it is looking at.
  t_atom_long candropfiles = 1;
  t_atom_long keyAnswer = 1;
  // Run after each message is logged.
  std::function<void(const Message &)> onMessage;
  std::vector<std::string> selectors() const {
    std::vector<std::string> s;
    for (const Message &m : log) s.push_back(m.selector);
    return s;
  }
  // Returns copies in the order logged, which stay valid when the log grows or is cleared; the
  // result is empty when the selector never came.
  std::vector<Message> of(const std::string &selector) const {
    std::vector<Message> r;
    for (const Message &m : log)
      if (m.selector == selector) r.push_back(m);
    return r;
  }
};
// A static inside an inline function is one object for the whole program, so boxes and tests in
// different source files share this recorder.
inline Recorder &recorder() {
  static Recorder r;
  return r;
}

// The message is logged before the hook runs, so the hook already finds it in the log. The hook's
// argument refers into the vector: a hook that clears the log or causes another message must not
// use it afterwards.
inline void record(Message m) {
  Recorder &r = recorder();
  r.log.push_back(m);
  if (r.onMessage) r.onMessage(r.log.back());
}

// s is the class name the box is made under, looked up again here to get the class. A failed
// allocation returns null before the outlet is made, and jbox_ready comes last, once the box is
// complete.
inline void *clickbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = yoltest::test_box_new<ClickBox>(c, JBOX_DRAWFIRSTIN, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
inline void clickbox_free(ClickBox *x) { jbox_free(&x->b); }

// The selector is a template argument because the handler isn't told which message called it; each
// instantiation logs its own name. x isn't touched after record, so a hook may free the box.
template <const char *Name>
void clickbox_mouse(ClickBox *x, t_object *view, t_pt pt, t_atom_long modifiers, double d1, double d2) {
  Message m;
  m.selector = Name;
  m.box = &x->b.b_ob;
  m.view = view;
  m.x = pt.x;
  m.y = pt.y;
  m.modifiers = modifiers;
  m.d1 = d1;
  m.d2 = d2;
  record(m);
}
template <const char *Name>
void clickbox_view(ClickBox *x, t_object *view) {
  Message m;
  m.selector = Name;
  m.box = &x->b.b_ob;
  m.view = view;
  record(m);
}
// Template arguments can't be string literals, so the names are arrays with linkage; being inline,
// they have one address in every source file.
inline constexpr char kMousedown[] = "mousedown", kMousedrag[] = "mousedrag", kMouseup[] = "mouseup",
                      kMouseenter[] = "mouseenter", kMousemove[] = "mousemove", kMouseleave[] = "mouseleave",
                      kMousedoubleclick[] = "mousedoubleclick", kMousewheel[] = "mousewheel",
                      kMousedragdelta[] = "mousedragdelta", kFocusgained[] = "focusgained",
                      kFocuslost[] = "focuslost";
// This message brings no trailing doubles, so it needs its own signature and passes zeros on. The
// drag's dx and dy arrive in pt and end up in x and y.
inline void clickbox_dragdelta(ClickBox *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  clickbox_mouse<kMousedragdelta>(x, view, pt, modifiers, 0.0, 0.0);
}
inline t_atom_long clickbox_key(ClickBox *x, t_object *view, t_atom_long code, t_atom_long modifiers,
                                t_atom_long character) {
  Message m;
  m.selector = "key";
  m.box = &x->b.b_ob;
  m.view = view;
  m.code = code;
  m.modifiers = modifiers;
  m.character = character;
  record(m);
  return recorder().keyAnswer;
}
// Copies the names out of the atoms, so the log doesn't depend on the caller's array. Each atom
// must hold a symbol; a count of 0 reads nothing and gives an empty list.
inline std::vector<std::string> file_names(t_atom_long count, t_atom *atoms) {
  std::vector<std::string> files;
  for (t_atom_long i = 0; i < count; ++i) files.push_back(atom_getsym(atoms + i)->s_name);
  return files;
}
inline t_atom_long clickbox_candropfiles(ClickBox *x, t_object *view, t_atom_long count, t_atom *atoms) {
  Message m;
  m.selector = "candropfiles";
  m.box = &x->b.b_ob;
  m.view = view;
  m.files = file_names(count, atoms);
  record(m);
  return recorder().candropfiles;
}
inline void clickbox_dropfiles(ClickBox *x, t_object *view, t_pt pt, t_atom_long count, t_atom *atoms) {
  Message m;
  m.selector = "dropfiles";
  m.box = &x->b.b_ob;
  m.view = view;
  m.x = pt.x;
  m.y = pt.y;
  m.files = file_names(count, atoms);
  record(m);
}
// Only the argument count is kept, in code; the arguments themselves are dropped.
inline void clickbox_help(ClickBox *x, t_symbol *, t_atom_long argc, t_atom *) {
  Message m;
  m.selector = "help";
  m.box = &x->b.b_ob;
  m.code = argc;
  record(m);
}
// Logs nothing, so hit tests never show up among the selectors. The condition groups as (no
// function set, or the function says yes), giving 1, else 0.
inline t_atom_long clickbox_hittest(t_jbox *, struct _patcherview *, t_pt pt) {
  return !recorder().hittest || recorder().hittest(pt) ? 1 : 0;
}

inline void clickbox_register() {
  // A second call finds the class and returns, so each test's setup may call this.
  if (class_findbyname(gensym("box"), gensym("clicktestbox"))) return;
  t_class *c = class_new("clicktestbox", yol_method(clickbox_new), yol_method(clickbox_free),
                         sizeof(ClickBox), nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  // The text here picks the message and the template argument picks the logged name; the two must
  // agree or the log misnames the message.
  class_addmethod(c, yol_method(clickbox_mouse<kMousedown>), "mousedown", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMousedrag>), "mousedrag", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMouseup>), "mouseup", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMouseenter>), "mouseenter", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMousemove>), "mousemove", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMouseleave>), "mouseleave", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMousedoubleclick>), "mousedoubleclick", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_mouse<kMousewheel>), "mousewheel", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_dragdelta), "mousedragdelta", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_key), "key", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_view<kFocusgained>), "focusgained", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_view<kFocuslost>), "focuslost", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_candropfiles), "candropfiles", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_dropfiles), "dropfiles", A_CANT, 0);
  class_addmethod(c, yol_method(clickbox_help), "help", A_GIMME, 0);
  class_addmethod(c, yol_method(clickbox_hittest), "hittest", A_CANT, 0);
  // With null accessors the attribute reads and writes the field at this offset directly, so the
  // declared type has to match the field's: char here, symbol below.
  class_addattr(c, attr_offset_new("hint_disabled", gensym("char"), 0, nullptr, nullptr,
                                   offsetof(ClickBox, hint_disabled)));
  class_addattr(c, attr_offset_new("annotation_name", gensym("symbol"), 0, nullptr, nullptr,
                                   offsetof(ClickBox, annotation_name)));
  // Registered last, when methods and attributes are in place; this is also what lets the check at
  // the top find the class.
  class_register(gensym("box"), c);
}

// A box of the class in the patcher at (x, y, w, h).
inline t_object *clickbox(t_object *patcher, double x, double y, double w = 60, double h = 30) {
  // clickbox_register must have run before this, as it isn't called here.
  return viewtest::box_at(patcher, "clicktestbox", x, y, w, h);
}

}  // namespace clicktest

#endif
