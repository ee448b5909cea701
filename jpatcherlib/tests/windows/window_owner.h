// A stand-in for the owner of a window object (the patcher view, until it exists): a "nobox"
// object with the attributes and messages the window object asks of its owner, which records what
// it was sent. Its window object is made with it; its "close" frees that window object, as a view
// does, and takes it off the test window list. The window list, the alerts and the save dialog
// are the tests' own.
//
//   jwindtest::Windows windows;               // the test window list, alerts and dialogs
//   t_owner *o = jwindtest::owner_new();      // and its window object, on top of the list
//   o->dirty = 1;
//   windows.alert_answer = 3;                 // Cancel
//   object_method(o->window, gensym("close"));
#ifndef YOL_JPATCHER_TESTS_WINDOWS_WINDOW_OWNER_H
#define YOL_JPATCHER_TESTS_WINDOWS_WINDOW_OWNER_H

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "files/dialog_internal.h"
#include "obj/console.h"
#include "windows/jwind_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace jwindtest {

struct t_owner {
  t_object ob;
  void *obex;
  double windowrect[4];
  double rect[4];
  t_symbol *title, *filename, *name, *filepath, *savefilepath;
  char dirty, hashorizscroll, hasvertscroll, visible, listwindow;
  t_atom_long refcountoverride, forbidclose, saveto_result;
  t_int16 okclose_answer;
  t_jwind *window;
  void *component;  // what "getcomponent" gives (a toolkit component), null for none
  t_jwind *handon;  // where its "cut" goes on to, typed, after it logged it (null: nowhere)
};

// What the owners were sent, one line per message ("close", "saveto name flag", ...), in order,
// across owners; and the window list the window functions walk (index 0 first).
inline std::vector<std::string> &sent() {
  static std::vector<std::string> log;
  return log;
}
inline std::vector<t_jwind *> &windowlist() {
  static std::vector<t_jwind *> list;
  return list;
}

inline void owner_log(t_owner *x, const std::string &line) {
  sent().push_back((x->title ? std::string(x->title->s_name) + ": " : std::string()) + line);
}

inline t_atom_long owner_refcountoverride(t_owner *x) { return x->refcountoverride; }
inline t_atom_long owner_forbidclose(t_owner *x) { return x->forbidclose; }
inline void owner_close(t_owner *x) {
  owner_log(x, "close");
  if (t_jwind *w = x->window) {
    auto &l = windowlist();
    l.erase(std::remove(l.begin(), l.end(), w), l.end());
    x->window = nullptr;
    object_free(w);
  }
}
inline void owner_hidewindow(t_owner *x) { owner_log(x, "hidewindow"); }
inline void owner_okclose(t_owner *x, const char *prompt, t_int16 *answer) {
  owner_log(x, std::string("okclose ") + prompt);
  *answer = x->okclose_answer;
}
inline t_atom_long owner_getdeftype(t_owner *, t_fourcc *type) {
  *type = YOL_FOURCC('J', 'S', 'O', 'N');
  return 0;
}
inline t_atom_long owner_gettypelist(t_owner *, short *count, t_fourcc **list) {
  *list = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  (*list)[0] = YOL_FOURCC('J', 'S', 'O', 'N');
  *count = 1;
  return 0;
}
inline t_atom_long owner_getdefext(t_owner *, char *ext) {
  strncpy_zero(ext, ".yolpat", 64);
  return 0;
}
inline t_atom_long owner_saveto(t_owner *x, const char *name, t_atom_long path, t_atom_long flag) {
  owner_log(x, "saveto " + std::string(name) + " " + std::to_string(flag) + (path ? "" : " nofolder"));
  if (x->saveto_result == 0) x->dirty = 0;
  return x->saveto_result;
}
inline void owner_scrollto(t_owner *x, void *, void *) { owner_log(x, "scrollto"); }
inline void *owner_getcomponent(t_owner *x) { return x->component; }
inline void owner_recreate_invis(t_owner *x) { owner_log(x, "recreate_invis"); }
inline void owner_recreate_vis(t_owner *x) { owner_log(x, "recreate_vis"); }
inline void owner_activate(t_owner *x, t_atom_long on) { owner_log(x, "activate " + std::to_string(on)); }
// A command of the owner's own, as a menu sends it (the view's "cut" takes the whole message).
inline void *owner_cut(t_owner *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  owner_log(x, std::string(s->s_name) + " " + std::to_string(argc));
  t_atom rv;
  if (x->handon) object_method_typed(x->handon, s, argc, argv, &rv);
  return nullptr;
}

// The owner classes: with the optional "hidewindow" and "okclose", and without them.
inline t_class *owner_class(bool full) {
  static t_class *classes[2] = {nullptr, nullptr};
  t_class *&c = classes[full ? 1 : 0];
  if (c) return c;
  c = class_new(full ? "yoltestwindowowner" : "yoltestplainowner", nullptr, nullptr, sizeof(t_owner), nullptr,
                0);
  class_obexoffset_set(c, offsetof(t_owner, obex));
  class_addattr(c, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_owner, windowrect)));
  class_addattr(c, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_owner, rect)));
  const struct {
    const char *name;
    const char *type;
    size_t offset;
  } attrs[] = {{"title", "symbol", offsetof(t_owner, title)},
               {"filename", "symbol", offsetof(t_owner, filename)},
               {"name", "symbol", offsetof(t_owner, name)},
               {"filepath", "symbol", offsetof(t_owner, filepath)},
               {"savefilepath", "symbol", offsetof(t_owner, savefilepath)},
               {"dirty", "char", offsetof(t_owner, dirty)},
               {"hashorizscroll", "char", offsetof(t_owner, hashorizscroll)},
               {"hasvertscroll", "char", offsetof(t_owner, hasvertscroll)},
               {"visible", "char", offsetof(t_owner, visible)},
               {"listwindow", "char", offsetof(t_owner, listwindow)}};
  for (const auto &a : attrs)
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, a.offset));
  class_addmethod(c, yol_method(owner_refcountoverride), "refcountoverride", A_CANT, 0);
  class_addmethod(c, yol_method(owner_forbidclose), "forbidclose", A_CANT, 0);
  class_addmethod(c, yol_method(owner_close), "close", A_CANT, 0);
  class_addmethod(c, yol_method(owner_getdeftype), "getdeftype", A_CANT, 0);
  class_addmethod(c, yol_method(owner_gettypelist), "gettypelist", A_CANT, 0);
  class_addmethod(c, yol_method(owner_getdefext), "getdefext", A_CANT, 0);
  class_addmethod(c, yol_method(owner_saveto), "saveto", A_CANT, 0);
  class_addmethod(c, yol_method(owner_scrollto), "scrollto", A_CANT, 0);
  class_addmethod(c, yol_method(owner_getcomponent), "getcomponent", A_CANT, 0);
  class_addmethod(c, yol_method(owner_recreate_invis), "recreate_invis", A_CANT, 0);
  class_addmethod(c, yol_method(owner_recreate_vis), "recreate_vis", A_CANT, 0);
  class_addmethod(c, yol_method(owner_activate), "activate", A_CANT, 0);
  class_addmethod(c, yol_method(owner_cut), "cut", A_GIMME, 0);
  if (full) {
    class_addmethod(c, yol_method(owner_hidewindow), "hidewindow", A_CANT, 0);
    class_addmethod(c, yol_method(owner_okclose), "okclose", A_CANT, 0);
  }
  class_register(CLASS_NOBOX, c);
  return c;
}

// A new owner titled so, registered in "nobox", with its window object made on it at the window
// rectangle and put on top of the window list (the highest index).
inline t_owner *owner_new(const char *title = "Untitled1", bool full = true,
                          t_rect windowrect = {0, 0, 0, 0}) {
  auto *x = static_cast<t_owner *>(object_alloc(owner_class(full)));
  x->windowrect[0] = windowrect.x;
  x->windowrect[1] = windowrect.y;
  x->windowrect[2] = windowrect.width;
  x->windowrect[3] = windowrect.height;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  x->title = gensym(title);
  x->filename = x->name = x->filepath = x->savefilepath = gensym("");
  t_atom a;
  atom_setobj(&a, x);
  x->window = static_cast<t_jwind *>(object_new_typed(CLASS_NOBOX, gensym("jwind"), 1, &a));
  if (x->window) windowlist().push_back(x->window);
  return x;
}

// The owner of a window object.
inline t_owner *owner_of(t_object *window) {
  return reinterpret_cast<t_owner *>(reinterpret_cast<t_jwind *>(window)->owner);
}

// The window script's message "window" with these atoms, as a patcher sends it.
inline void script(t_jwind *w, std::vector<t_atom> atoms) {
  object_method(w, gensym("window"), nullptr, static_cast<t_ptr_int>(atoms.size()), atoms.data());
}

// Frees the owner (and its window object, when it still has one).
inline void owner_free(t_owner *x) {
  if (t_jwind *w = x->window) {
    auto &l = windowlist();
    l.erase(std::remove(l.begin(), l.end(), w), l.end());
    object_free(w);
  }
  object_free(x);
}

// While it lives: the window functions walk the test window list (with testlist; otherwise the
// toolkit's top-level windows), alerts answer alert_answer (and are recorded), and the save dialog
// answers with dialog_name in dialog_folder, or cancels while dialog_name is empty (running
// during_dialog first).
class Windows {
 public:
  explicit Windows(bool testlist = true) {
    windowlist().clear();
    sent().clear();
    s_self = this;
    if (testlist)
      setwindowlist([]() -> t_atom_long { return static_cast<t_atom_long>(windowlist().size()); },
                    [](t_atom_long i) { return windowlist()[static_cast<size_t>(i)]; });
    post_setalert(
        [](void *, const t_alert_request *req) -> t_atom_long {
          s_self->alerts.push_back(req->message);
          return s_self->alert_answer;
        },
        nullptr);
    filedialog_setrunner([](const t_filedialog_request *rq, t_filedialog_reply *reply) -> t_atom_long {
      s_self->dialog_defaults.push_back(rq->fd_defaultname);
      s_self->dialog_keys.push_back(rq->fd_key);
      if (s_self->during_dialog) s_self->during_dialog();
      if (s_self->dialog_name.empty()) return 1;
      strncpy_zero(reply->fr_folder, s_self->dialog_folder.c_str(), sizeof reply->fr_folder);
      strncpy_zero(reply->fr_name, s_self->dialog_name.c_str(), sizeof reply->fr_name);
      return 0;
    });
  }
  ~Windows() {
    filedialog_setrunner(nullptr);
    post_setalert(nullptr, nullptr);
    setwindowlist(nullptr, nullptr);
    s_self = nullptr;
  }
  Windows(const Windows &) = delete;
  Windows &operator=(const Windows &) = delete;

  t_atom_long alert_answer = 3;
  std::vector<std::string> alerts;
  std::string dialog_name, dialog_folder;
  std::vector<std::string> dialog_defaults;
  std::vector<t_fourcc> dialog_keys;
  std::function<void()> during_dialog;  // what happens while the dialog is up (a window closed)

 private:
  static inline Windows *s_self = nullptr;
};

}  // namespace jwindtest

#endif
