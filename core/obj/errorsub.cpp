// Error subscribers and the "error" object that listens for errors, plus the calls kept from the
// older plug-in interface.
#include "yol/ext_errorsub.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Delivers posted errors to the objects that asked for them. errorsub_init installs error_dispatch
// behind the posting code, and error_dispatch sends the objects on this list an "error" message.
// An "error" object joins or leaves the list as its input changes and passes what it receives to
// its outlet. The list owns its nodes but not the objects, so an object must unsubscribe before it
// is freed. The remaining calls serve tables, string lists and old-format boxes, or only report
// that they are gone.
t_errorsub *s_subscribers = nullptr;

// ---- The "error" object ----

struct t_errorobj {
  t_object ob;
  void *outlet;
  t_atom_long listening;
};

t_messlist *s_error_class = nullptr;

// Any nonzero n counts as 1, so 5 after 1 changes nothing. The early return keeps the object from
// joining the list twice, which would bring it each error twice and leave a node behind after a
// single unsubscribe.
void error_int(t_errorobj *x, t_atom_long n) {
  t_atom_long on = n != 0 ? 1 : 0;
  if (on == x->listening) return;
  x->listening = on;
  if (on)
    error_subscribe(&x->ob);
  else
    error_unsubscribe(&x->ob);
}

// The cast drops the fraction, so 0.5 turns listening off and 1.5 turns it on.
void error_float(t_errorobj *x, double f) { error_int(x, static_cast<t_atom_long>(f)); }

void error_error(t_errorobj *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  outlet_anything(static_cast<t_outlet *>(x->outlet), s, argc, argv);
}

void error_assist(t_errorobj *, void *, t_atom_long msg, t_atom_long, char *dst) {
  if (!dst) return;
  if (msg == 1)
    std::snprintf(dst, ASSIST_STRING_MAX, " 1 Turns Error Listening On, 0 Turns It Off");
  else if (msg == 2)
    std::snprintf(dst, ASSIST_STRING_MAX, " Error Message Output");
}

// Leaves the list before the memory goes, since error_dispatch would otherwise send a message to a
// freed object.
void error_free(t_errorobj *x) {
  if (x->listening) error_unsubscribe(&x->ob);
  x->listening = 0;
}

void error_classinit(t_atom_long) {
  c_new(gensym("error"), yol_method(error_free), static_cast<t_int16>(sizeof(t_errorobj)), 0, 0);
  addint(yol_method(error_int));
  addfloat(yol_method(error_float));
  // The name must match the symbol error_dispatch sends, or subscribed objects would not get their
  // errors here.
  addmess(yol_method(error_error), "error", A_GIMME, 0);
  addmess(yol_method(error_assist), "assist", A_CANT, 0);
}

void *error_new(t_atom_long n) {
  t_errorobj *x = static_cast<t_errorobj *>(box_obj_new(&s_error_class, error_classinit));
  if (!x) return nullptr;
  x->outlet = outlet_new(x, nullptr);
  // Must be set before error_int runs, which compares against it to decide whether to subscribe.
  x->listening = 0;
  error_int(x, n);
  return x;
}

void errordispatch_hook(t_object *x, const char *text) { error_dispatch(x, text); }

// ---- String lists ----

std::mutex s_strings_lock;
std::unordered_map<short, const void *> *s_strings = nullptr;  // made on first use

// ---- Boxes ----

inline t_atom_long long_or(const t_atom *a, t_atom_long def) { return a->a_type == A_LONG ? a->a_w.w_long : def; }

}  // namespace

YOL_BEGIN_C

t_errorsub *error_subscribe(t_object *x) {
  if (!x) return nullptr;
  t_errorsub *e = static_cast<t_errorsub *>(sysmem_newptr(sizeof(t_errorsub)));
  if (!e) return nullptr;
  e->e_obj = x;
  // New nodes go in front, so the latest subscriber hears an error first, and one added during a
  // dispatch misses the error being sent. The list is not searched for x, so subscribing twice
  // makes two nodes.
  e->e_next = s_subscribers;
  s_subscribers = e;
  return e;
}

// p points at the link that leads to the current node, so removing the first node needs no special
// case. One call removes one node, the newest for x; an object that is not on the list is ignored.
void error_unsubscribe(t_object *x) {
  for (t_errorsub **p = &s_subscribers; *p; p = &(*p)->e_next) {
    if ((*p)->e_obj == x) {
      t_errorsub *e = *p;
      *p = e->e_next;
      sysmem_freeptr(e);
      return;
    }
  }
}

void error_dispatch(t_object *x, const char *text) {
  if (!s_subscribers) return;
  // An error posted by a subscriber while it handles one is not offered again: a subscriber whose
  // handling fails would otherwise feed itself until the stack ran out.
  static thread_local bool dispatching = false;
  if (dispatching) return;
  dispatching = true;
  t_atom atoms[ERRORSUB_MAXATOMS];
  short count = 0;
  if (x) {
    char name[256];
    std::snprintf(name, sizeof name, "%s:", console_objectname(x));
    // An object named foo makes the first atom the symbol "foo:", with the words of the text after
    // it. Without an object the list holds the text alone.
    atom_setsym(&atoms[0], gensym(name));
    count = 1;
  }
  if (text && *text) {
    // textToAtoms gets the number of free slots in room and leaves the number filled there. The
    // slot used by the name must be taken off first, or a long text could run past the array.
    short room = static_cast<short>(ERRORSUB_MAXATOMS - count);
    textToAtoms(text, &room, atoms + count);
    if (room > 0) count = static_cast<short>(count + room);
  }
  static t_symbol *const s_error = gensym("error");
  short old = lockout_set(1);
  for (t_errorsub *e = s_subscribers; e;) {
    t_errorsub *next = e->e_next;  // a subscriber may unsubscribe itself while it runs
    typedmess(e->e_obj, s_error, count, atoms);
    e = next;
  }
  // Puts back the earlier state rather than 0, so a caller that had already set the lockout keeps
  // it.
  lockout_set(old);
  dispatching = false;
}

// Calls after the first do nothing. Until the first one, the "error" object cannot be made by name
// and the hook is not in place.
void errorsub_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    objmaker_addmess(yol_method(error_new), "error", A_DEFLONG, 0);
    post_seterrordispatch(errordispatch_hook);
  });
}

// ---- Tables ----

static t_object *tabledata(t_symbol *name) {
  if (!name) return nullptr;
  t_object *o = name->s_thing;
  // The symbol may be bound to something other than a table, so both the magic word and the class
  // name must match before the pointer is handed out.
  if (!o || o->o_magic != OB_MAGIC) return nullptr;
  static t_symbol *const s_tabledata = gensym("tabledata");
  return object_classname(o) == s_tabledata ? o : nullptr;
}

// Returns -1 and leaves the outputs untouched when the name has no table. Either output may be
// null when the caller wants only the other.
t_atom_long table_get(t_symbol *name, t_atom_long ***handle, t_atom_long *size) {
  t_object *o = tabledata(name);
  if (!o) return -1;
  if (handle) object_method(o, gensym("gettabhandle"), handle);
  if (size) object_method(o, gensym("getsize"), size);
  return 0;
}

t_atom_long table_dirty(t_symbol *name) {
  t_object *o = tabledata(name);
  if (!o) return -1;
  object_notify(o, gensym("modified"), nullptr);
  return 0;
}

void *tabfromhandle(t_atom_long **, t_atom_long) { return nullptr; }

// ---- String-list resources ----

static void type_chars(t_int32 type, char out[5]) {
  // The highest byte comes first, so 0x53545223 gives "STR#". The unsigned copy keeps sign bits
  // out of the shifts.
  t_uint32 t = static_cast<t_uint32>(type);
  out[0] = static_cast<char>((t >> 24) & 0xff);
  out[1] = static_cast<char>((t >> 16) & 0xff);
  out[2] = static_cast<char>((t >> 8) & 0xff);
  out[3] = static_cast<char>(t & 0xff);
  out[4] = 0;
}

short rescopy(t_int32 type, short id) {
  char t[5];
  type_chars(type, t);
  // "STR#": this system has no resource files, so no list is found and nothing is stored.
  if (std::strcmp(t, "STR#") != 0) object_bug(nullptr, "rescopy is no longer supported (called with %s %d)", t, id);
  return 0;
}

short resnamecopy(t_int32 type, const char *name) {
  char t[5];
  type_chars(type, t);
  post("resnamecopy is no longer supported (called with %s %s)", t, name ? name : "");
  return 0;
}

short residcopy(t_int32, short, short) { return 0; }

// Stores the pointer and not a copy, so the block must stay valid while it is registered and until
// a sysres_getstring that has already fetched it is done. A known number gets the new block; a
// null block removes the number.
void sysres_addstring(const void *block, short number) {
  std::lock_guard<std::mutex> g(s_strings_lock);
  if (!s_strings) s_strings = new std::unordered_map<short, const void *>();
  if (block)
    (*s_strings)[number] = block;
  else
    s_strings->erase(number);
}

// The block is a 16-bit count in native byte order, then the strings, each a length byte followed
// by its characters. dst needs room for 256 bytes: up to 255 characters and the closing zero. On
// failure it holds an empty string.
short sysres_copyindex(const void *block, t_atom_long index, char *dst) {
  if (!dst) return -1;
  dst[0] = 0;
  if (!block) return -1;
  const unsigned char *p = static_cast<const unsigned char *>(block);
  t_int16 count;
  std::memcpy(&count, p, sizeof count);
  // Indexes start at 1, and anything lower reads the first string. An empty list still fails on
  // the next line, because 1 is above a count of 0.
  if (index < 1) index = 1;
  if (index > count) return -1;
  p += sizeof count;
  // With the strings "ab" and "c", index 2 runs this once and moves p by 1 + 2 bytes, onto the
  // length byte of "c".
  for (t_atom_long i = 1; i < index; ++i) p += 1 + p[0];
  std::memcpy(dst, p + 1, p[0]);
  dst[p[0]] = 0;
  return 0;
}

short sysres_getstring(short number, t_atom_long index, char *dst) {
  const void *block = nullptr;
  {
    std::lock_guard<std::mutex> g(s_strings_lock);
    if (s_strings) {
      auto it = s_strings->find(number);
      if (it != s_strings->end()) block = it->second;
    }
  }
  if (!block) {
    if (dst) dst[0] = 0;
    return -1;
  }
  return sysres_copyindex(block, index, dst);
}

// ---- Old patcher-format boxes ----

static void *box_call(void *patcher, t_patchbox_maker maker, short argc, t_atom *argv, t_atom_long def, bool wide) {
  // The atoms 10 20 80 1 2 call the maker with 10, 20, 80, 1, 2, 0, 0, 0: missing values after the
  // third become 0, and a missing third becomes def.
  if (!maker) return nullptr;
  if (!argv || argc < 0) argc = 0;
  // patchbox wraps each number to 16 bits, so 70000 arrives as 4464; lpatchbox passes it whole.
  auto narrow = [wide](t_atom_long v) { return wide ? v : static_cast<t_atom_long>(static_cast<t_int16>(v)); };
  t_atom_long x = 50, y = 50;
  // x and y are taken as a pair: if either is missing or not an A_LONG, both stay at 50.
  if (argc >= 2 && argv[0].a_type == A_LONG && argv[1].a_type == A_LONG) {
    x = argv[0].a_w.w_long;
    y = argv[1].a_w.w_long;
  }
  t_atom_long w = argc >= 3 ? long_or(&argv[2], def) : def;
  t_atom_long a[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i)
    if (argc > 3 + i) a[i] = long_or(&argv[3 + i], 0);
  return maker(patcher, narrow(x), narrow(y), narrow(w), narrow(a[0]), narrow(a[1]), narrow(a[2]), narrow(a[3]),
               narrow(a[4]));
}

void *patchbox(void *patcher, t_patchbox_maker maker, short argc, t_atom *argv, short def) {
  return box_call(patcher, maker, argc, argv, def, false);
}

void *lpatchbox(void *patcher, t_patchbox_maker maker, short argc, t_atom *argv, t_atom_long def) {
  return box_call(patcher, maker, argc, argv, def, true);
}

// ---- Gone calls ----

void *ed_new(t_object *) {
  // The calls from here on only report. Those that return a pointer return null, which callers
  // must be ready for.
  error("ed_new: no longer supported");
  return nullptr;
}
void ed_settext(void *, void *, t_atom_long) { error("ed_settext: no longer supported"); }
void ed_vis(void *) { error("ed_vis: no longer supported"); }
void ed_open(void *) { object_bug(nullptr, "ed_open: need to implement"); }
void ed_openfile(void *) { object_bug(nullptr, "ed_openfile: need to implement"); }
void ed_binbuf(void *) { object_bug(nullptr, "ed_binbuf: need to implement"); }
void *off_new(void *) {
  object_bug(nullptr, "off_new: not supported");
  return nullptr;
}
void off_free(void *) { object_bug(nullptr, "off_free: not supported"); }
void off_copy(void *) { object_bug(nullptr, "off_copy: not supported"); }
void off_copyrect(void *) { object_bug(nullptr, "off_copyrect: not supported"); }
void off_tooff(void *) { object_bug(nullptr, "off_tooff: not supported"); }
void off_maxrect(void *) { object_bug(nullptr, "off_maxrect: not supported"); }
void off_size(void *) { object_bug(nullptr, "off_size: not supported"); }

YOL_END_C
