// A view as the toolbar sees one (class "toolbartestview"): the attribute "toolbarid", "getwind"
// storing its window through a pointer (or answering it), "updatecommand" answering the enable of each
// command from a table, and every other message recorded; and a window of the same class whose "getassoc" is
// the view.
//
//   ToolbarViews v("tbt_six");                  // a view naming that toolbar, and its window
//   PatcherToolbarComponent strip(v.view());
//   v.h.answers["tbt_run"] = 0;                 // the command's enabler answers "disabled"
//   EXPECT_EQ(v.h.heard[0], "tbt_run 7");       // the command ran, with its id
#ifndef YOL_JPATCHER_TESTS_VIEW_TOOLBAR_VIEW_H
#define YOL_JPATCHER_TESTS_VIEW_TOOLBAR_VIEW_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace toolbartest {

struct Heard {
  std::map<std::string, t_atom_long, std::less<>>
      answers;                     // "updatecommand" by message; absent: no answer (-1)
  std::vector<std::string> heard;  // "message arg ..." of every other message
  std::function<void()> then;      // run after each message is recorded
  bool windowAnswered = false;     // "getwind" answers the window instead of storing it
};

struct t_tbview {
  t_object ob;
  void *obex;
  t_symbol *toolbarid;
  t_object *window;  // what "getwind" answers
  t_object *assoc;   // what "getassoc" answers
  Heard *h;
};

// Stores the window through the pointer, as the view does; answers it too when asked to.
inline void *tbview_getwind(t_tbview *x, t_object **window) {
  if (x->h->windowAnswered) return x->window;
  if (window) *window = x->window;
  return nullptr;
}
inline void *tbview_getassoc(t_tbview *x) { return x->assoc; }
inline void *tbview_updatecommand(t_tbview *x, t_symbol *message, t_atom_long *state) {
  if (state) *state = 0;
  auto it = x->h->answers.find(std::string_view(message->s_name));
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(it == x->h->answers.end() ? -1 : it->second));
}
inline void *tbview_anything(t_tbview *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i)
    line += ' ' + (atom_gettype(argv + i) == A_SYM ? std::string(atom_getsym(argv + i)->s_name)
                                                   : std::to_string(atom_getlong(argv + i)));
  x->h->heard.push_back(line);
  if (x->h->then) x->h->then();
  return nullptr;
}

inline t_class *tbview_class() {
  static t_class *c = [] {
    t_class *k = class_new("toolbartestview", nullptr, nullptr, sizeof(t_tbview), nullptr, 0);
    class_obexoffset_set(k, offsetof(t_tbview, obex));
    class_addattr(k, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr,
                                     static_cast<t_atom_long>(offsetof(t_tbview, toolbarid))));
    class_addmethod(k, yol_method(tbview_getwind), "getwind", A_CANT, 0);
    class_addmethod(k, yol_method(tbview_getassoc), "getassoc", A_CANT, 0);
    class_addmethod(k, yol_method(tbview_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(k, yol_method(tbview_anything), "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// A view naming a toolbar, and its window; both freed at the end.
class ToolbarViews {
 public:
  explicit ToolbarViews(const char *toolbarid) {
    view_ = static_cast<t_tbview *>(object_alloc(tbview_class()));
    window_ = static_cast<t_tbview *>(object_alloc(tbview_class()));
    view_->h = window_->h = &h;
    view_->toolbarid = gensym(toolbarid);
    view_->window = &window_->ob;
    window_->assoc = &view_->ob;
  }
  ~ToolbarViews() {
    object_free(view_);
    object_free(window_);
  }
  ToolbarViews(const ToolbarViews &) = delete;
  ToolbarViews &operator=(const ToolbarViews &) = delete;
  t_object *view() const { return &view_->ob; }
  t_object *window() const { return &window_->ob; }
  Heard h;

 private:
  t_tbview *view_;
  t_tbview *window_;
};

}  // namespace toolbartest

#endif
