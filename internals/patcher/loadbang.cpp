// The load-time queue and the objects that turn patcher events into output: loadbang, closebang,
// freebang and active.
//
// The queue is a chain threaded through the patchers ("setnextloadbang" / "getnextloadbang"), its
// head the patcher queued last. A drain takes the whole chain, reverses it into queueing order and
// walks it; a patcher queued while the walk runs starts a new chain, which the drain takes next,
// so nothing queued during a drain is lost. A patcher freed during a drain is taken out of the
// walk (loadbang_deleteobject), so the walk never reaches a freed patcher.
#include <cstring>
#include <mutex>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

#include "files/loader_internal.h"

namespace {

// ---- the queue ---------------------------------------------------------------------------------

t_object *s_head = nullptr;     // the patcher queued last (chain runs newest first)
t_object *s_run = nullptr;      // during a drain: the next patcher of the walk
t_object *s_current = nullptr;  // during a drain: the patcher being told; null once it is freed
t_uint8 s_draining = 0;

t_symbol *sym_getnext() {
  static t_symbol *s = gensym("getnextloadbang");
  return s;
}
t_symbol *sym_setnext() {
  static t_symbol *s = gensym("setnextloadbang");
  return s;
}

t_object *next_of(t_object *p) {
  t_object *n = nullptr;
  object_method(p, sym_getnext(), &n);
  return n;
}
void set_next(t_object *p, t_object *n) { object_method(p, sym_setnext(), n); }

// Unlinks p from the chain that starts at *first: 1 when it was there.
bool unlink_from(t_object **first, t_object *p) {
  if (!*first) return false;
  if (*first == p) {
    *first = next_of(p);
    return true;
  }
  for (t_object *prev = *first, *cur = next_of(prev); cur; prev = cur, cur = next_of(cur)) {
    if (cur == p) {
      set_next(prev, next_of(p));
      return true;
    }
  }
  return false;
}

// Reverses the chain in place; returns its new first patcher.
t_object *reverse(t_object *first) {
  t_object *prev = nullptr;
  for (t_object *cur = first; cur;) {
    t_object *n = next_of(cur);
    set_next(cur, prev);
    prev = cur;
    cur = n;
  }
  return prev;
}

// ---- keyboard ----------------------------------------------------------------------------------

t_loadbang_queryfn s_cmdshift = nullptr;
t_loadbang_queryfn s_noloadbangdisable = nullptr;

bool cmdshift_held() {
  if (s_cmdshift) return s_cmdshift() != 0;
  return CmdKeyDown() != 0 && ShiftKeyDown() != 0;
}
bool noloadbangdisable() {
  if (s_noloadbangdisable) return s_noloadbangdisable() != 0;
  return noloadbangdisable_get() != 0;
}

// ---- the objects -------------------------------------------------------------------------------

void set_assist(char *dst, const char *text) {
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

struct t_patcherevent {
  t_object ob;
  t_outlet *out;
};

t_messlist *s_loadbang_class = nullptr;
t_messlist *s_closebang_class = nullptr;
t_messlist *s_freebang_class = nullptr;
t_messlist *s_active_class = nullptr;

void *event_bang(t_patcherevent *x) { return outlet_bang(x->out); }

// A loadbang holds back while Command and Shift are down during a load, unless the application
// keeps loadbangs firing.
void *loadbang_loadbang(t_patcherevent *x) {
  if (cmdshift_held() && !noloadbangdisable()) return nullptr;
  return outlet_bang(x->out);
}

void *active_int(t_patcherevent *x, t_atom_long n) { return outlet_int(x->out, n != 0 ? 1 : 0); }

void loadbang_assist(t_patcherevent *, void *, t_atom_long, t_atom_long index, char *dst) {
  if (index == 0) set_assist(dst, " Outputs bang When Patcher Window is Loaded");
}
void closebang_assist(t_patcherevent *, void *, t_atom_long, t_atom_long index, char *dst) {
  if (index == 0) set_assist(dst, " Sends bang When Patcher Window Is Closed");
}
void freebang_assist(t_patcherevent *, void *, t_atom_long, t_atom_long index, char *dst) {
  if (index == 0) set_assist(dst, " Sends bang When Patcher Is Freed");
}
void active_assist(t_patcherevent *, void *, t_atom_long, t_atom_long index, char *dst) {
  if (index == 0) set_assist(dst, " 1 When Window Active, O When Window Inactive");
}

void loadbang_setup(t_atom_long) {
  c_new(gensym("loadbang"), nullptr, sizeof(t_patcherevent), 0, 0);
  c_addmess(yol_method(loadbang_loadbang), gensym("loadbang"), 0);
  c_addmess(yol_method(event_bang), ps_bang, 0);
  c_addmess(yol_method(event_bang), gensym("dblclick"), 0);
  c_addmess(yol_method(loadbang_assist), ps_assist, A_CANT, 0);
}
void closebang_setup(t_atom_long) {
  c_new(gensym("closebang"), nullptr, sizeof(t_patcherevent), 0, 1);
  c_addmess(yol_method(event_bang), ps_bang, 0);
  c_addmess(yol_method(closebang_assist), ps_assist, A_CANT, 0);
}
void freebang_setup(t_atom_long) {
  c_new(gensym("freebang"), nullptr, sizeof(t_patcherevent), 0, 1);
  c_addmess(yol_method(event_bang), gensym("freebang"), A_CANT, 0);
  c_addmess(yol_method(freebang_assist), ps_assist, A_CANT, 0);
}
void active_setup(t_atom_long) {
  c_new(gensym("active"), nullptr, sizeof(t_patcherevent), 0, 1);
  c_addmess(yol_method(active_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(active_assist), ps_assist, A_CANT, 0);
}

template <void (*Setup)(t_atom_long)>
void *make_event(t_messlist **cls, const char *type) {
  t_patcherevent *x = static_cast<t_patcherevent *>(box_obj_new(cls, Setup));
  if (!x) return nullptr;
  x->out = static_cast<t_outlet *>(outlet_new(x, type));
  return x;
}

void *loadbang_new() { return make_event<loadbang_setup>(&s_loadbang_class, "bang"); }
void *closebang_new() { return make_event<closebang_setup>(&s_closebang_class, "bang"); }
void *freebang_new() { return make_event<freebang_setup>(&s_freebang_class, "bang"); }
void *active_new() { return make_event<active_setup>(&s_active_class, "int"); }

}  // namespace

YOL_BEGIN_C

void loadbang_queueobject(t_object *patcher) {
  if (!patcher) return;
  set_next(patcher, s_head);
  s_head = patcher;
}

void loadbang_dequeue(void) {
  if (s_draining) return;  // a drain reached from inside a drain: the running one takes the rest
  if (g_yol_debug) post("loadbang_dequeue...");
  // A loadbang abandoned by a stack overflow abandons the rest of this walk; the queue is left
  // ready for the next load.
  struct Drain {
    Drain() { s_draining = 1; }
    ~Drain() {
      s_run = nullptr;
      s_current = nullptr;
      s_draining = 0;
    }
  } drain;
  static t_symbol *const s_loadbang = gensym("loadbang");
  static t_symbol *const s_clean = gensym("clean");
  while (s_head) {
    s_run = reverse(s_head);
    s_head = nullptr;
    while (s_run) {
      s_current = s_run;
      s_run = next_of(s_current);
      object_method(s_current, s_loadbang);
      if (s_current) object_method(s_current, s_clean);
    }
    s_current = nullptr;
  }
}

void loadbang_clearqueue(void) {
  if (s_draining) return;
  if (g_yol_debug) post("loadbang_clearqueue");
  s_head = nullptr;
}

void loadbang_deleteobject(t_object *patcher) {
  if (!patcher) return;
  if (s_current == patcher) s_current = nullptr;
  if (unlink_from(&s_head, patcher)) return;
  unlink_from(&s_run, patcher);
}

t_atom_long loadbang_isdraining(void) { return s_draining; }

void loadbang_setkeyqueries(t_loadbang_queryfn cmdshiftheld, t_loadbang_queryfn noloadbangdisable) {
  s_cmdshift = cmdshiftheld;
  s_noloadbangdisable = noloadbangdisable;
}

void loadbang_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    objmaker_addmess(yol_method(loadbang_new), "loadbang", 0);
    objmaker_addmess(yol_method(closebang_new), "closebang", 0);
    objmaker_addmess(yol_method(freebang_new), "freebang", 0);
    objmaker_addmess(yol_method(active_new), "active", 0);
    t_loader_hooks h;
    loader_gethooks(&h);
    h.loadbang_clearqueue = loadbang_clearqueue;
    h.loadbang_dequeue = loadbang_dequeue;
    loader_sethooks(&h);
    opened_init();
  });
}

YOL_END_C
