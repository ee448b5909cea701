// Watchpoints on patch cords: their ids, the list of all of them, the monitor they attach to the
// cord's connection, what they record of each message, and the ring of recent atoms.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "obj/outlet_internal.h"
#include "sched/timer_region.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatchline.h"
#include "yol/jwiretap.h"

namespace {

t_class *s_class = nullptr;
t_class *s_history_class = nullptr;
t_linklist *s_list = nullptr;  // every watchpoint, ascending id; not owned
t_uint8 s_ids[WIRETAP_MAXID];  // byte n-1 is 1 while id n is taken
t_wiretap_uihooks s_ui{};
t_object *s_lastmessage_attr = nullptr;  // the class's "lastmessage", whose set the rows hear of

struct Names {
  t_symbol *monitor, *bang, *intsym, *floatsym, *lastmessage, *empty, *attr_modified;
};
const Names &names() {
  static const Names n{gensym("monitor"),     gensym("bang"), gensym("int"),          gensym("float"),
                       gensym("lastmessage"), gensym(""),     gensym("attr_modified")};
  return n;
}

// ---- the lock between a recording thread and the main thread's readers ----

class Locked {
 public:
  explicit Locked(t_wiretap *x) : flag_(x->w_lock) {
    while (flag_.exchange(1, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~Locked() { flag_.store(0, std::memory_order_release); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  std::atomic_ref<t_int32> flag_;
};

// ---- ids ----

t_int32 newid(t_atom_long requested) {
  if (requested >= 1 && requested <= WIRETAP_MAXID && !s_ids[requested - 1]) {
    s_ids[requested - 1] = 1;
    return static_cast<t_int32>(requested);
  }
  for (t_int32 i = 0; i < WIRETAP_MAXID; ++i)
    if (!s_ids[i]) {
      s_ids[i] = 1;
      return i + 1;
    }
  return 0;
}

void freeid(t_atom_long id) {
  if (id >= 1 && id <= WIRETAP_MAXID) s_ids[id - 1] = 0;
}

// ---- history ----

void *history_alloc(t_atom_long capacity) {
  auto *x = static_cast<t_history *>(object_alloc(s_history_class));
  if (!x) return nullptr;
  x->h_capacity = static_cast<t_int32>(capacity > 0 ? capacity : HISTORY_DEFAULTSIZE);
  x->h_atoms =
      static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(x->h_capacity) * sizeof(t_atom)));
  if (!x->h_atoms) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void history_free(t_history *x) {
  if (x->h_atoms) sysmem_freeptr(x->h_atoms);
  x->h_atoms = nullptr;
  x->h_capacity = x->h_count = x->h_start = 0;
}

// The atoms oldest to newest into out (room for count).
void history_inorder(t_history *x, t_atom *out) {
  for (t_int32 i = 0; i < x->h_count; ++i) history_getatom(x, i, out + i);
}

// ---- the watchpoint ----

void copy_out(char *buffer, t_atom_long size, const char *text) {
  if (!buffer || size <= 0) return;
  const size_t n = std::strlen(text);
  const size_t room = static_cast<size_t>(size) - 1;
  std::memcpy(buffer, text, n < room ? n : room);
  buffer[n < room ? n : room] = '\0';
}

// The atom count of a message's recorded form.
t_atom_long recorded_count(t_symbol *s, t_atom_long argc, const t_atom *argv) {
  const Names &k = names();
  if (s == k.bang || s == k.intsym || s == k.floatsym) return 1;
  if (argc > 0 && (atom_gettype(argv) == A_LONG || atom_gettype(argv) == A_FLOAT)) return argc;
  return argc + 1;
}

// The recorded form of one message into out (room for argc + 1): its atom count.
t_atom_long recorded(t_symbol *s, t_atom_long argc, const t_atom *argv, t_atom *out) {
  const Names &k = names();
  if (s == k.bang) {
    atom_setsym(out, k.bang);
    return 1;
  }
  if (s == k.intsym) {
    atom_setlong(out, argc > 0 ? atom_getlong(argv) : 0);
    return 1;
  }
  if (s == k.floatsym) {
    atom_setfloat(out, argc > 0 ? atom_getfloat(argv) : 0.);
    return 1;
  }
  if (recorded_count(s, argc, argv) == argc) {
    std::memcpy(out, argv, static_cast<size_t>(argc) * sizeof(t_atom));
    return argc;
  }
  atom_setsym(out, s ? s : k.empty);
  if (argc > 0) std::memcpy(out + 1, argv, static_cast<size_t>(argc) * sizeof(t_atom));
  return argc + 1;
}

// Records the message into the last message's array, which holds n atoms: counted, and kept in the
// history while it is on. Under the lock.
void record(t_wiretap *x, t_symbol *s, t_atom_long argc, const t_atom *argv, t_atom_long n) {
  recorded(s, argc, argv, x->w_last);
  if (x->w_count < INT32_MAX) x->w_count++;  // a count that has reached the most it holds stays there
  if (x->w_historyon && x->w_history)
    for (t_atom_long i = 0; i < n; ++i) history_appendatom(x->w_history, x->w_last + i);
}

// "monitor": one message seen on the connection, on whatever thread sends it. A message as long as
// the last is recorded into the last one's array; an array of a new length is made outside the
// lock and swapped in. The rows hear of it as of a set of "lastmessage" (which stores nothing).
void wiretap_monitor(t_wiretap *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 0 || (argc > 0 && !argv)) argc = 0;
  const t_atom_long n = recorded_count(s, argc, argv);
  bool done = false;
  {
    Locked lock(x);
    if (x->w_last && x->w_lastcount == n) {
      record(x, s, argc, argv, n);
      done = true;
    }
  }
  if (!done) {
    auto *made = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    if (!made) return;  // out of memory: the message goes unrecorded
    t_atom *old = nullptr;
    {
      Locked lock(x);
      old = x->w_last;
      x->w_last = made;
      x->w_lastcount = static_cast<t_int32>(n);
      record(x, s, argc, argv, n);
    }
    if (old) sysmem_freeptr(old);
  }
  object_notify(&x->w_ob, names().attr_modified, s_lastmessage_attr);
}

t_yol_err attr_lastmessage_get(t_wiretap *x, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  Locked lock(x);
  const t_atom_long n = x->w_lastcount;
  if (n <= 0 || !x->w_last) {
    *argc = 0;
    return YOL_ERR_NONE;
  }
  char alloced = 0;
  if (atom_alloc_array(n, argc, argv, &alloced) != YOL_ERR_NONE || *argc < n) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(*argv, x->w_last, static_cast<size_t>(n) * sizeof(t_atom));
  *argc = n;
  return YOL_ERR_NONE;
}
t_yol_err attr_lastmessage_set(t_wiretap *, t_object *, t_atom_long, t_atom *) { return YOL_ERR_NONE; }

t_yol_err attr_flags_set(t_wiretap *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && argv) wiretap_setflags(x, atom_getlong(argv));
  return YOL_ERR_NONE;
}

void wiretap_free(t_wiretap *x) {
  freeid(x->w_id);
  x->w_id = 0;
  if (x->w_last) sysmem_freeptr(x->w_last);
  x->w_last = nullptr;
  x->w_lastcount = 0;
  if (s_list) linklist_chuckobject(s_list, x);
  if (x->w_history) object_free(x->w_history);
  x->w_history = nullptr;
  // The kernel tells the rows "free" after this.
}

// Attaches the watchpoint as the connection's monitor with the flags, while no send of the
// scheduler's thread (in overdrive) goes through it.
void attach(t_outlet *o, t_wiretap *x, t_object *receiver, t_atom_long flags) {
  TimerRegion region;
  outlet_addmonitor(o, &x->w_ob, receiver, names().monitor, flags);
}

// Flags hold the watch and break bits only: the connection's flag word takes them as they are.
t_atom_long cut_flags(t_atom_long flags) { return flags & (WIRETAP_WATCH | WIRETAP_BREAK); }

void cord_changed(t_wiretap *x) {
  if (x->w_cord) jpatchline_notifychanged(reinterpret_cast<t_jpatchline *>(x->w_cord));
}

}  // namespace

YOL_BEGIN_C

void wiretap_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    names();
    t_class *h = class_new("history", yol_method(history_alloc), yol_method(history_free), sizeof(t_history),
                           nullptr, A_CANT, 0);
    class_register(CLASS_NOBOX, h);
    s_history_class = h;

    t_class *c = class_new("wiretap", nullptr, yol_method(wiretap_free), sizeof(t_wiretap), nullptr, 0);
    class_addmethod(c, yol_method(wiretap_monitor), "monitor", A_CANT, 0);
    class_addmethod(c, yol_method(wiretap_remove), "remove", 0);
    // Set by code only: none of them is shown to the user as settable.
    const t_atom_long flags = ATTR_SET_OPAQUE_USER;
    class_addattr(c, attribute_new("lastmessage", gensym("atom"), flags, yol_method(attr_lastmessage_get),
                                   yol_method(attr_lastmessage_set)));
    class_addattr(c, attr_offset_new("id", gensym("long"), flags, nullptr, nullptr,
                                     static_cast<t_ptr_int>(offsetof(t_wiretap, w_id))));
    class_addattr(c, attr_offset_new("flags", gensym("long"), flags, nullptr, yol_method(attr_flags_set),
                                     static_cast<t_ptr_int>(offsetof(t_wiretap, w_flags))));
    class_register(CLASS_NOBOX, c);
    s_class = c;
    s_lastmessage_attr = class_attr_get(c, names().lastmessage);

    s_list = linklist_new();
    linklist_flags(s_list, CONTAINER_FLAG_REF);
    std::memset(s_ids, 0, sizeof s_ids);
  });
}

t_wiretap *wiretap_new(t_outlet *outlet, t_object *source, t_object *destination, t_object *receiver,
                       t_object *patcher, t_object *cord, t_atom_long id, t_atom_long flags) {
  wiretap_initclass();
  flags = cut_flags(flags);
  auto *x = static_cast<t_wiretap *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->w_history = static_cast<t_history *>(history_new(0));
  if (!x->w_history) {
    object_free(x);
    return nullptr;
  }
  x->w_id = newid(id);
  x->w_patcher = patcher;
  x->w_outlet = outlet;
  x->w_senderclass = source ? object_classname(source) : names().empty;
  x->w_historyon = 1;
  x->w_count = 0;
  x->w_source = source;
  x->w_destination = destination;
  x->w_cord = cord;
  x->w_receiver = receiver;
  if (outlet) attach(outlet, x, receiver, flags);
  object_register(CLASS_NOBOX, symbol_unique(), x);
  t_atom_long at = 0;
  const t_atom_long n = linklist_getsize(s_list);
  while (at < n && static_cast<t_wiretap *>(linklist_getindex(s_list, at))->w_id <= x->w_id) ++at;
  if (at < n)
    linklist_insertindex(s_list, x, at);
  else
    linklist_append(s_list, x);
  x->w_flags = static_cast<t_int32>(flags);
  if (s_ui.addrow) s_ui.addrow(x);
  return x;
}

void wiretap_remove(t_wiretap *x) {
  if (!x || !x->w_outlet) return;
  TimerRegion region;  // no send of the scheduler's thread is going through the connection meanwhile
  outlet_removemonitor(x->w_outlet, x->w_receiver, names().monitor, x->w_flags);
}

void wiretap_dispose(t_object *x) {
  if (!x) return;
  // The cord, its ends and its patcher may go at once; a row still showing the watchpoint until it
  // is freed finds none of them.
  if (s_class && object_class(x) == s_class) {
    auto *w = reinterpret_cast<t_wiretap *>(x);
    w->w_outlet = nullptr;
    w->w_cord = nullptr;
    w->w_patcher = nullptr;
    w->w_source = nullptr;
    w->w_destination = nullptr;
    w->w_receiver = nullptr;
  }
  outlet_freemonitor(x);
}

void wiretap_setflags(t_wiretap *x, t_atom_long flags) {
  if (!x) return;
  flags = cut_flags(flags);
  if (x->w_outlet) attach(x->w_outlet, x, x->w_receiver, flags);
  x->w_flags = static_cast<t_int32>(flags);
  cord_changed(x);
}

t_atom_long wiretap_count(void) { return s_list ? linklist_getsize(s_list) : 0; }

t_wiretap *wiretap_getindex(t_atom_long index) {
  return s_list ? static_cast<t_wiretap *>(linklist_getindex(s_list, index)) : nullptr;
}

void wiretap_redraw(void) {
  for (t_atom_long i = 0, n = wiretap_count(); i < n; ++i) cord_changed(wiretap_getindex(i));
  if (s_ui.redrawlist) s_ui.redrawlist();
}

void wiretap_removeall(void) {}

void wiretap_setuihooks(const t_wiretap_uihooks *hooks) { s_ui = hooks ? *hooks : t_wiretap_uihooks{}; }

void wiretap_resetcount(t_wiretap *x) {
  if (!x) return;
  Locked lock(x);
  x->w_count = 0;
}

void wiretap_lastmessagetext(t_wiretap *x, char *buffer, t_atom_long size) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!x) return;
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  if (object_attr_getvalueof(&x->w_ob, names().lastmessage, &argc, &argv) != YOL_ERR_NONE) return;
  if (argc > 0 && argv) {
    t_ptr_size textsize = static_cast<t_ptr_size>(size);
    atom_gettext(argc, argv, &textsize, &buffer, 0);
  }
  if (argv) sysmem_freeptr(argv);
}

// ---- history ----

t_history *history_new(t_atom_long capacity) {
  wiretap_initclass();
  return static_cast<t_history *>(history_alloc(capacity));
}

void history_appendatom(t_history *x, const t_atom *a) {
  if (!x || !a || !x->h_atoms || x->h_capacity <= 0) return;
  if (x->h_start + x->h_count < x->h_capacity) {
    x->h_atoms[x->h_count++] = *a;
    return;
  }
  x->h_atoms[x->h_start] = *a;
  if (++x->h_start >= x->h_capacity) x->h_start = 0;
}

t_atom_long history_getatom(t_history *x, t_atom_long i, t_atom *a) {
  if (!x || !a || i < 0 || i >= x->h_count) return -1;
  t_atom_long at = x->h_start + i;
  if (at >= x->h_capacity) at -= x->h_capacity;
  *a = x->h_atoms[at];
  return 0;
}

void history_clear(t_history *x) {
  if (!x) return;
  x->h_start = 0;
  x->h_count = 0;
}

void history_textrecent(t_history *x, t_atom_long n, t_atom_long size, char *buffer) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!x || x->h_count < 2) return;
  if (n == 0) n = 3;
  if (n > HISTORY_RECENTMAX) n = HISTORY_RECENTMAX;
  if (n < 0) return;
  const t_atom_long m = n < x->h_count - 1 ? n : x->h_count - 1;
  t_atom atoms[HISTORY_RECENTMAX];
  for (t_atom_long i = 0; i < m; ++i) history_getatom(x, x->h_count - 2 - i, atoms + i);
  t_ptr_size textsize = static_cast<t_ptr_size>(size);
  atom_gettext(m, atoms, &textsize, &buffer, 0);
}

char *history_totext_count(t_history *x, t_atom_long *length) {
  if (length) *length = 0;
  if (!x || x->h_count <= 0) return nullptr;
  auto *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(x->h_count) * sizeof(t_atom)));
  if (!atoms) return nullptr;
  history_inorder(x, atoms);
  char *text = nullptr;
  t_ptr_size textsize = 0;
  if (atom_gettext(x->h_count, atoms, &textsize, &text, 0) != YOL_ERR_NONE) text = nullptr;
  sysmem_freeptr(atoms);
  if (text && length) *length = static_cast<t_atom_long>(std::strlen(text)) + 1;
  return text;
}

char *history_totext(t_history *x) { return history_totext_count(x, nullptr); }

char *wiretap_historytext(t_wiretap *x, t_atom_long *length) {
  if (length) *length = 0;
  if (!x) return nullptr;
  Locked lock(x);
  return history_totext_count(x->w_history, length);
}

void wiretap_historyrecent(t_wiretap *x, t_atom_long n, t_atom_long size, char *buffer) {
  if (!x) {
    copy_out(buffer, size, "");
    return;
  }
  Locked lock(x);
  history_textrecent(x->w_history, n, size, buffer);
}

t_atom_long wiretap_historycount(t_wiretap *x) {
  if (!x) return 0;
  Locked lock(x);
  return x->w_history ? x->w_history->h_count : 0;
}

void wiretap_historyclear(t_wiretap *x) {
  if (!x) return;
  Locked lock(x);
  history_clear(x->w_history);
}

YOL_END_C
