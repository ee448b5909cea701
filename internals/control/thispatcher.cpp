// thispatcher: forwards the messages it receives to the patcher it was made in ("script ...",
// "window ...", "path", ...), always later, from the main thread's low-priority queue: a message
// that frees boxes (even the thispatcher's own) never runs inside the call that sent it. While the
// patcher handles a forwarded message, its replies can leave through this object's outlets, found
// through the symbols "g_thispatcher_out" (left) and "g_thispatcher_out2" (right).
#include <cstdio>

#include "control_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

namespace {

struct t_thispatcher {
  t_object ob;
  t_object *patcher;  // the patcher it was made in
  t_int16 savewindow; // old-format saving also writes the window messages
  void *out;          // left: replies to window-information requests
  void *out2;         // right: the patcher's path name
};

t_messlist *s_thispatcher_class = nullptr;

// The outlets of the thispatcher whose forwarded message is running (null otherwise).
void *g_thispatcher_out = nullptr;
void *g_thispatcher_out2 = nullptr;

t_symbol *pound_q() {
  static t_symbol *s = gensym("#Q");
  return s;
}

// Clears the reply outlets however the forwarded call ends.
struct ReplyOutlets {
  ReplyOutlets(void *left, void *right) {
    g_thispatcher_out = left;
    g_thispatcher_out2 = right;
  }
  ~ReplyOutlets() {
    g_thispatcher_out = nullptr;
    g_thispatcher_out2 = nullptr;
  }
  ReplyOutlets(const ReplyOutlets &) = delete;
  ReplyOutlets &operator=(const ReplyOutlets &) = delete;
};

// The queued call: the message goes to the patcher. The message may free this object (a script
// deleting its own box), so nothing of it is read once the patcher has it.
void thispatcher_forward(t_thispatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_object *patcher = x->patcher;
  if (!patcher || !s) return;
  ReplyOutlets replies(x->out, x->out2);
  typedmess(patcher, s, argc, argv);
}

void *thispatcher_anything(t_thispatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->patcher) return nullptr;
  defer_low(x, yol_method(thispatcher_forward), s, static_cast<short>(argc), argv);
  return nullptr;
}

void *thispatcher_end(t_thispatcher *x) {
  if (pound_q()->s_thing == &x->ob) pound_q()->s_thing = nullptr;
  return nullptr;
}

void *thispatcher_savewindow(t_thispatcher *x, t_atom_long n) {
  x->savewindow = static_cast<t_int16>(n);
  return nullptr;
}

// Old-format saving: the maker line, the window messages when asked, then "end".
void thispatcher_save(t_thispatcher *x, t_binbuf *b) {
  if (!b) return;
  binbuf_vinsert(b, "ss", gensym("#N"), gensym("thispatcher"));
  if (x->savewindow) {
    if (x->patcher) object_method(x->patcher, gensym("savewindow"), b, pound_q());
    binbuf_vinsert(b, "ssl", pound_q(), gensym("savewindow"), static_cast<t_atom_long>(1));
  }
  binbuf_vinsert(b, "ss", pound_q(), gensym("end"));
}

void thispatcher_assist(t_thispatcher *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  const char *text = " Messages (write,dispose,etc.) to Send to Patcher";
  if (msg == 2) text = arg == 0 ? " Output From window info Messages" : " Pathname If patcher Is a File";
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", text);
}

void thispatcher_free(t_thispatcher *x) { thispatcher_end(x); }

void thispatcher_setup(t_atom_long) {
  c_new(gensym("thispatcher"), yol_method(thispatcher_free), sizeof(t_thispatcher), 0, 0);
  c_addmess(yol_method(thispatcher_end), gensym("end"), 0);
  c_addmess(yol_method(thispatcher_savewindow), gensym("savewindow"), A_LONG, 0);
  c_addmess(yol_method(thispatcher_save), gensym("save"), A_CANT, 0);
  c_addmess(yol_method(thispatcher_assist), gensym("assist"), A_CANT, 0);
  c_addmess(yol_method(thispatcher_anything), gensym("anything"), A_GIMME, 0);
}

void *thispatcher_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<t_thispatcher *>(box_obj_new(&s_thispatcher_class, thispatcher_setup));
  if (!x) return nullptr;
  x->patcher = control_currentpatcher();
  x->savewindow = 0;
  x->out2 = outlet_new(x, nullptr);
  x->out = outlet_new(x, nullptr);
  pound_q()->s_thing = &x->ob;
  return x;
}

}  // namespace

YOL_BEGIN_C

void thispatcher_init(void) {
  gensym("g_thispatcher_out")->s_thing = reinterpret_cast<t_object *>(&g_thispatcher_out);
  gensym("g_thispatcher_out2")->s_thing = reinterpret_cast<t_object *>(&g_thispatcher_out2);
  objmaker_addmess(yol_method(thispatcher_new), "thispatcher", A_GIMME, 0);
}

YOL_END_C
