// What the tests of the patcher view's commands and service methods share: real views of a real
// patcher made with a recording holder class ("pvtestholder", no window) in place of the window
// object, a recording owner ("pvtestowner"), the command calls, and a pop-up menu stub that reads the
// menu it is shown and chooses an item.
#ifndef YOL_JPATCHER_TESTS_VIEW_PATCHERVIEW_COMMANDS_FIXTURE_H
#define YOL_JPATCHER_TESTS_VIEW_PATCHERVIEW_COMMANDS_FIXTURE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "view/patcher_standin.h"
#include "view/patcherview_internal.h"
#include "view/patcherview_services.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmenu.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherview.h"

namespace pvcmdtest {

using ctltest::O;
using ctltest::S;

// The holder: what reaches it, one line a message; "getrect" answers its rectangle.
struct Holder {
  // The object header comes first, so a pointer to it and a pointer to the Holder are the same
  // address; holder_getwind and CommandsFixture::holder depend on that.
  t_object ob;
  t_patcherview *view;
  t_rect rect;
  void *syswind;
  std::vector<std::string> log;
};
// A static inside an inline function gives one class pointer to every source that includes this
// header. It is returned by reference so that holder_register can fill it in.
inline t_class *&holder_class() {
  static t_class *c = nullptr;
  return c;
}
inline void *holder_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Holder *>(object_alloc(holder_class()));
  if (!x) return nullptr;
  // object_alloc hands back plain memory and runs no C++ constructor, so the vector is constructed
  // in place before anything is logged; holder_free destroys it by hand.
  new (&x->log) std::vector<std::string>();
  x->view = argc > 0 ? patcherview_cast(static_cast<t_object *>(atom_getobj(argv))) : nullptr;
  x->rect = {0, 0, 0, 0};
  // A number dressed as a pointer: it can be handed out and compared, but must not be
  // dereferenced.
  x->syswind = reinterpret_cast<void *>(static_cast<t_ptr_int>(0x5a5a));
  return x;
}
inline void holder_free(Holder *x) { x->log.~vector(); }
// Messages carry integers in pointer-sized arguments; this turns one back into decimal text, so an
// argument of 1 is logged as "1".
inline std::string word(void *w) { return std::to_string(reinterpret_cast<t_ptr_int>(w)); }
inline void holder_window(Holder *x, t_object *, t_ptr_int argc, t_atom *argv) {
  // The view's recreating flag is read while the message arrives, so the line records its state at
  // that moment, or -1 for a holder without a view. A first argument of "abc" with the flag at 1
  // logs "window abc recreating 1".
  x->log.push_back(std::string("window ") + (argc > 0 ? atom_getsym(argv)->s_name : "") + " recreating " +
                   std::to_string(x->view ? x->view->recreating : -1));
}
// A method is not told which message called it, so the name is a template argument and each of the
// three messages gets a function of its own.
template <const char *Name>
void holder_two(Holder *x, void *a, void *b) {
  x->log.push_back(std::string(Name) + " " + word(a) + " " + word(b));
}
inline void holder_close(Holder *x) { x->log.push_back("close"); }
inline t_object *holder_getwind(Holder *x) { return &x->ob; }
inline void *holder_getsyswind(Holder *x) { return x->syswind; }
inline t_atom_long holder_getrect(Holder *x, t_rect *r) {
  if (r) *r = x->rect;
  return 1;
}
inline void holder_setrect(Holder *x, t_rect *r) { x->rect = *r; }
inline void holder_quiet(Holder *) {}
inline void *holder_null(Holder *) { return nullptr; }
// A string literal cannot be a template argument; these named arrays can, and they double as the
// message names at registration.
inline constexpr char kSavewindow[] = "savewindow", kFullscreen[] = "fullscreen", kTopmost[] = "topmost";

// Returns early once the class exists, so several suites in one program can call it.
inline void holder_register() {
  if (holder_class()) return;
  t_class *c = class_new("pvtestholder", yol_method(holder_new), yol_method(holder_free), sizeof(Holder), nullptr,
                         A_GIMME, 0);
  class_addmethod(c, yol_method(holder_window), "window", A_CANT, 0);
  class_addmethod(c, yol_method(holder_two<kSavewindow>), kSavewindow, A_CANT, 0);
  class_addmethod(c, yol_method(holder_two<kFullscreen>), kFullscreen, A_CANT, 0);
  class_addmethod(c, yol_method(holder_two<kTopmost>), kTopmost, A_CANT, 0);
  class_addmethod(c, yol_method(holder_close), "close", 0);
  class_addmethod(c, yol_method(holder_getwind), "getwind", A_CANT, 0);
  class_addmethod(c, yol_method(holder_getsyswind), "getsyswind", A_CANT, 0);
  class_addmethod(c, yol_method(holder_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(holder_setrect), "setrect", A_CANT, 0);
  // These are accepted without a log line, so a test comparing the whole log sees none of them.
  for (const char *m : {"vis", "invis", "retain", "release", "imbed", "unimbed", "moveifoffdisplay"})
    class_addmethod(c, yol_method(holder_quiet), m, A_CANT, 0);
  for (const char *m : {"getdefaultfocuscomponent", "focusonvis"})
    class_addmethod(c, yol_method(holder_null), m, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  holder_class() = c;
}

// The owner: "cut" leaves cutresult; "updatecommand" handles the name in handles with enable;
// "getdefext" writes ".owner".
struct Owner {
  t_object ob;
  t_atom_long cutresult;
  std::string handles;
  t_atom_long enable;
  std::vector<std::string> log;
};
inline t_class *&owner_class() {
  static t_class *c = nullptr;
  return c;
}
// The answer travels through rv; the return value is only the error code.
inline t_yol_err owner_cut(Owner *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  x->log.push_back("cut");
  atom_setlong(rv, x->cutresult);
  return YOL_ERR_NONE;
}
// For any other name, handled stays as the caller set it. A handled name with enable 0 also
// returns null, so only handled tells "disabled" from "not mine".
inline void *owner_updatecommand(Owner *x, t_symbol *name, t_atom_long *handled) {
  if (name->s_name != x->handles) return nullptr;
  *handled = 1;
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->enable));
}
inline t_atom_long owner_getdefext(Owner *x, t_object *, char *ext) {
  x->log.push_back("getdefext");
  strncpy_zero(ext, ".owner", 64);
  return 0;
}
inline void owner_register() {
  if (owner_class()) return;
  // With neither a constructor nor a free function in the class, make_owner constructs the C++
  // members and the fixture's TearDown destroys them.
  t_class *c = class_new("pvtestowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_addmethod(c, yol_method(owner_cut), "cut", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(owner_updatecommand), "updatecommand", A_CANT, 0);
  class_addmethod(c, yol_method(owner_getdefext), "getdefext", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  owner_class() = c;
}

// While it lives, pop-up menus, of the system's menus and the toolkit's (jpopupmenu), are read and
// answered with the item chosen (0: dismissed).
struct Popup {
  int shown = 0;
  t_int16 id = 0, top = 0, left = 0, preselected = 0;  // a toolkit menu has no id
  std::vector<std::string> items;
  t_int16 choose = 0;
  std::function<void()> during;  // what happens while the menu is open
  int leftover = 0;  // menus of that id still in the menu list after the last pop-up
  Popup() {
    // The hooks below capture nothing and find their Popup through current(), so only one may live
    // at a time: a second would take over the pop-ups, and its destructor would remove the hooks
    // for both.
    current() = this;
    jpopupmenu_setshower([](juce::PopupMenu &menu, const juce::PopupMenu::Options &options) -> int {
      Popup *p = current();
      ++p->shown;
      p->id = 0;
      p->top = static_cast<t_int16>(options.getTargetScreenArea().getY());
      p->left = static_cast<t_int16>(options.getTargetScreenArea().getX());
      p->preselected = static_cast<t_int16>(options.getItemThatMustBeVisible());
      p->items.clear();
      // Separators are left out and submenus are not entered, so an index into items need not
      // match a position in the menu.
      for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator) p->items.push_back(it.getItem().text.toStdString());
      // Runs after the fields are filled and before the answer is read, so it can inspect items
      // and still set choose.
      if (p->during) p->during();
      return p->choose;
    });
    sysmenu_setpopuphook([](t_sysmenu *menu, t_int16 at_top, t_int16 at_left, t_int16 item) -> t_atom_long {
      Popup *p = current();
      ++p->shown;
      p->id = sysmenu_getid(menu);
      p->top = at_top;
      p->left = at_left;
      p->preselected = item;
      p->items.clear();
      // System menu items count from 1, and each one is kept, so item i is items[i - 1].
      for (t_int16 i = 1; i <= sysmenu_itemcount(menu); ++i) {
        char text[SYSMENU_TEXTSIZE];
        sysmenu_gettext(menu, i, text);
        p->items.push_back(text);
      }
      if (p->during) p->during();
      // The answer packs the menu id above the low 16 bits and the item into them: id 5 with item
      // 3 gives 5 * 65536 + 3 = 327683. A dismissed menu answers 0, without the id.
      return p->choose ? (static_cast<t_atom_long>(p->id) << 16) | p->choose : 0;
    });
  }
  ~Popup() {
    // The hooks go before current() is cleared, because they dereference it without a check.
    sysmenu_setpopuphook(nullptr);
    jpopupmenu_setshower(nullptr);
    current() = nullptr;
  }
  Popup(const Popup &) = delete;
  Popup &operator=(const Popup &) = delete;
  static Popup *&current() {
    static Popup *p = nullptr;
    return p;
  }
};

class CommandsFixture : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  static void SetUpTestSuite() {
    ToolkitSuite::SetUpTestSuite();
    patcherview_initclass();
    holder_register();
    owner_register();
  }
  // What the program's quit does: the toolkit layer goes.
  static void TearDownTestSuite() {
    patcherview_quittask();
    ToolkitSuite::TearDownTestSuite();
  }
  void TearDown() override {
    // Views go first, while the owners set on them still exist. An owner's string and vector are
    // destroyed before object_free releases the memory they sit in.
    for (t_object *v : views_) object_free(v);
    views_.clear();
    for (Owner *o : owners_) {
      o->log.~vector();
      o->handles.~basic_string();
      object_free(o);
    }
    owners_.clear();
    ToolkitSuite::TearDown();
  }

  // A view of the patcher held by a recording holder; unlocked through the tests' switch.
  t_object *make_view(bool unlocked, t_object *patcher = nullptr) {
    // The switch is program-wide, so it is set just around the creation and put back to 0; views
    // made elsewhere are not affected.
    patcherview_setunlockedatcreation(unlocked ? 1 : 0);
    t_atom av[2] = {O(patcher ? patcher : p), S("pvtestholder")};
    auto *v = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 2, av));
    patcherview_setunlockedatcreation(0);
    // An ASSERT needs a function returning void, so failure is recorded here and null returned;
    // callers that go on to use the view must expect that.
    EXPECT_NE(v, nullptr);
    if (!v) return nullptr;
    views_.push_back(v);
    component(v).setSize(400, 300);  // as its window would size it
    return v;
  }
  void free_view(t_object *v) {
    // Taken off the list first, or TearDown would free the view a second time.
    std::erase(views_, v);
    object_free(v);
  }
  Owner *make_owner(t_object *v) {
    auto *o = static_cast<Owner *>(object_alloc(owner_class()));
    new (&o->handles) std::string();
    new (&o->log) std::vector<std::string>();
    o->cutresult = 0;
    o->enable = 0;
    owners_.push_back(o);
    // The view is only given a pointer; the fixture keeps the owner and frees it in TearDown.
    object_attr_setobj(v, gensym("owner"), &o->ob);
    return o;
  }
  static t_patcherview *pv(t_object *v) { return patcherview_cast(v); }
  static PatcherComponent &component(t_object *v) { return *pv(v)->component; }
  // The cast holds only for views from make_view, whose holder is a "pvtestholder".
  static Holder *holder(t_object *v) { return reinterpret_cast<Holder *>(pv(v)->holder); }

  static t_atom_long command(t_object *v, const char *name) {
    return patcherview_command(pv(v), gensym(name), 0, nullptr);
  }
  static t_atom_long updatecommand(t_object *v, const char *name) {
    return patcherview_updatecommand(pv(v), gensym(name));
  }
  static t_atom_long answer(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }
  // Integers are widened to pointer size before they pass through object_method as untyped
  // arguments; answer() does the reverse for a returned value.
  static void *tinge(t_object *v, t_atom_long count, t_atom *atoms, t_atom_long keep) {
    return object_method(v, gensym("tinge"), reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms,
                         reinterpret_cast<void *>(1), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(keep)));
  }
  static void *getzoomedimage(t_object *v, t_rect &r, double zoom) {
    return object_method(v, gensym("getzoomedimage"), &r, zoom);
  }
  static void select(t_object *v, std::vector<t_object *> boxes) {
    std::vector<t_atom> av;
    for (t_object *b : boxes) av.push_back(O(b));
    object_attr_setvalueof(v, gensym("selectedboxes"), static_cast<t_atom_long>(av.size()), av.data());
  }
  // getSelectedBoxes hands over an array that is freed here once the pointers are copied out; the
  // boxes themselves still belong to the patcher.
  static std::vector<t_object *> selected(t_object *v) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    component(v).getSelectedBoxes(&n, &av);
    std::vector<t_object *> out;
    for (t_atom_long i = 0; i < n; ++i) out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    return out;
  }
  // A subpatcher box "p ..." in the patcher: the subpatcher.
  static t_object *subpatcher(t_object *patcher, const char *text, double x, double y) {
    // The dictionary is only needed for the newobject call and is freed here. The call answers
    // with the box in rv, and the subpatcher is the object inside that box.
    t_dictionary *outer = box_entry(text, x, y);
    t_atom a = O(outer), rv;
    jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
    object_free(outer);
    return jbox_get_object(static_cast<t_object *>(atom_getobj(&rv)));
  }

 private:
  std::vector<t_object *> views_;
  std::vector<Owner *> owners_;
};

}  // namespace pvcmdtest

#endif
