// What the drag-and-drop tests share: an item class ("dragtestitem": its "getname", its "dragrole"
// and whether it keeps dropped boxes selected), a receiver class ("dragtestreceiver": offers the
// actions it is given as "act_a", "act_b" ... when asked, logs the drag messages and the actions
// applied, and applies a drop through the drag object), and what the Clue window shows. Each test
// program includes it once.
#ifndef YOL_JPATCHER_TESTS_VIEW_DRAG_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_DRAG_TESTCLASS_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/clue_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jdrag.h"
#include "yol/jgraphics_utils_juce.h"

namespace dragtest {

struct Hint {
  std::string title, text;
};
// What the Clue window shows.
inline Hint hint() { return Hint{cluehint_get().head, cluehint_get().text}; }
// Puts the mark "?" "?" into the Clue window, so that a test sees whether anything wrote it since.
inline void mark_hint() { jclue_writetext(0, "?", "?"); }

// What reached the receivers and items, in order ("act_b 2" is action act_b for item 2).
inline std::vector<std::string> &events() {
  static std::vector<std::string> e;
  return e;
}

// ---- An item: its name ("getname") and drag role, and whether it keeps dropped boxes selected.
struct Item {
  t_object ob;
  void *obex;
  t_symbol *name;
  t_symbol *dragrole;
  long keepselected;
};
inline t_class *s_item = nullptr;
inline t_symbol *item_getname(Item *x) { return x->name; }
inline void item_selectdropped(Item *x, t_atom_long *value) {
  events().push_back("selectdropped");
  if (!x->keepselected) *value = 0;
}
inline void *item_new() { return object_alloc(s_item); }

// ---- A receiver: offers the actions it was given ("act_a", "act_b" ...) when asked, logs the drag
// messages and the actions applied, and applies a drop through the drag object.
struct Receiver {
  t_object ob;
  std::vector<std::string> *actions;
  t_atom_long accepts;
};
inline t_class *s_receiver = nullptr;
inline t_atom_long receiver_acceptsdrag(Receiver *x, t_jdrag *drag, t_object *) {
  events().push_back("acceptsdrag");
  for (const std::string &a : *x->actions)
    jdrag_add(drag, &x->ob, gensym(("act_" + a).c_str()), ("Do " + a + " with %s").c_str(),
              gensym(a.c_str()));
  return x->accepts;
}
inline void receiver_dragenter(Receiver *, t_jdrag *, t_object *, void *, t_atom_long x, t_atom_long y) {
  events().push_back("dragenter " + std::to_string(x) + " " + std::to_string(y));
}
inline void receiver_dragmove(Receiver *, t_jdrag *, t_object *, void *, t_atom_long, t_atom_long) {
  events().push_back("dragmove");
}
inline void receiver_dragexit(Receiver *, t_jdrag *, t_object *, void *) { events().push_back("dragexit"); }
inline void receiver_dragdrop(Receiver *x, t_jdrag *drag, t_object *view, void *, t_atom_long px,
                              t_atom_long py) {
  events().push_back("dragdrop");
  jdrag_process_drop(drag, &x->ob, view, gensym("dropaction"), static_cast<double>(px),
                     static_cast<double>(py));
}
template <char C>
inline void receiver_act(Receiver *, t_jdrag *, t_atom_long index, t_object *, t_symbol *arg) {
  events().push_back(std::string("act_") + C + " " + std::to_string(index) + " " + arg->s_name);
}
inline void receiver_free(Receiver *x) { delete x->actions; }
inline void *receiver_new() {
  auto *x = static_cast<Receiver *>(object_alloc(s_receiver));
  x->actions = new std::vector<std::string>();
  x->accepts = 1;
  return x;
}

inline void register_classes() {
  if (s_item) return;
  t_class *c = class_new("dragtestitem", yol_method(item_new), nullptr, sizeof(Item), nullptr, 0);
  class_addmethod(c, yol_method(item_getname), "getname", A_CANT, 0);
  class_addmethod(c, yol_method(item_selectdropped), "selectdropped", A_CANT, 0);
  class_addattr(c,
                attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr, offsetof(Item, dragrole)));
  class_obexoffset_set(c, offsetof(Item, obex));
  class_register(CLASS_NOBOX, c);
  s_item = c;
  c = class_new("dragtestreceiver", yol_method(receiver_new), yol_method(receiver_free), sizeof(Receiver),
                nullptr, 0);
  class_addmethod(c, yol_method(receiver_acceptsdrag), "acceptsdrag", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_dragenter), "dragenter", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_dragmove), "dragmove", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_dragexit), "dragexit", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_dragdrop), "dragdrop", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_act<'a'>), "act_a", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_act<'b'>), "act_b", A_CANT, 0);
  class_addmethod(c, yol_method(receiver_act<'c'>), "act_c", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_receiver = c;
}

// New items and receivers (the caller frees them).
inline Item *make_item(const char *name, const char *role = nullptr) {
  auto *x = static_cast<Item *>(object_new(CLASS_NOBOX, gensym("dragtestitem")));
  x->name = gensym(name);
  x->dragrole = role ? gensym(role) : nullptr;
  x->keepselected = 1;
  return x;
}
inline Receiver *make_receiver(std::vector<std::string> actions) {
  auto *x = static_cast<Receiver *>(object_new(CLASS_NOBOX, gensym("dragtestreceiver")));
  *x->actions = std::move(actions);
  return x;
}

// Option held (or not) in the toolkit's record of the keyboard.
inline void option(bool held) {
  juce::ModifierKeys::currentModifiers =
      held ? juce::ModifierKeys(juce::ModifierKeys::altModifier) : juce::ModifierKeys();
}

// What a shown menu offered, where and on what background.
struct MenuSeen {
  std::vector<std::string> items;
  juce::Rectangle<int> target;
  juce::Colour background;
  int shown = 0;
};
// Menus are shown through the seam from now on: recorded, and answering `choose` (0: dismissed).
inline void seeMenus(MenuSeen &seen, int choose) {
  jpopupmenu_setshower([&seen, choose](juce::PopupMenu &menu, const juce::PopupMenu::Options &o) {
    ++seen.shown;
    seen.target = o.getTargetScreenArea();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      seen.items.push_back(it.getItem().text.toStdString());
    auto &m = static_cast<_jpopupmenu &>(menu);
    if (m.lookandfeel) seen.background = m.lookandfeel->findColour(juce::PopupMenu::backgroundColourId);
    return choose;
  });
}

}  // namespace dragtest

#endif
