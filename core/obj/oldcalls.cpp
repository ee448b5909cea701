// Short calls kept from the older plug-in interface: event serial numbers, the version number,
// assistance helpers, external-object errors and symbol objects.
#include <atomic>
#include <cstdarg>
#include <mutex>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_sched.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

namespace {

// One count serves the main thread and the other is shared by all other threads, so a number from
// one says nothing about order against the other. Relaxed access is enough because no other data
// is published through them.
std::atomic<t_atom_ulong> s_evnum_main{0};
std::atomic<t_atom_ulong> s_evnum_other{0};
std::atomic<short> s_version{0};

// Assistance strings come from the string lists the kernel keeps (sysres_getstring).
t_atom_long getstring_lists(short id, t_atom_long index, char *dst, t_ptr_size cap) {
  char text[256];  // a list's strings are at most 255 bytes
  if (sysres_getstring(id, index, text) != 0) {
    if (dst && cap) dst[0] = 0;
    return -1;
  }
  strncpy_zero(dst, text, cap);
  return 0;
}
// Holds no null: assist_setgetstring swaps null for the default, so assist_string calls it
// untested.
std::atomic<t_assist_getstringfn> s_getstring{getstring_lists};

t_mclass *s_symobject_class = nullptr;
std::once_flag s_symobject_once;

}  // namespace

YOL_BEGIN_C

void clock_xdelay(t_clock *x, t_atom_long ms) { clock_delay(x, ms); }

void clock_xset(t_clock *x, t_atom_long ms) { clock_set(x, ms); }

void clock_xunset(t_clock *x) { clock_unset(x); }

t_atom_long getschedtime(void) { return atom_float_to_long(clock_gettime()); }

t_atom_long gettime(void) { return getschedtime(); }

short defvolume(void) { return path_getdefault(); }

t_atom_long getexttime(void) { return 0; }

t_atom_long clock_getextfmt(void) { return 0; }

void wind_noworrymove(short) {}

t_yol_err wind_clean(t_object *x) {
  if (!x) return 0;
  t_object *patcher = object_attr_getobj(x, gensym("patcher"));
  if (!patcher) return 0;
  return object_attr_setlong(patcher, gensym("dirty"), 0);
}

short yolversion(void) { return s_version.load(std::memory_order_relaxed); }

void yolversion_set(short version) { s_version.store(version, std::memory_order_relaxed); }

void evnum_incr(void) {
  (systhread_ismainthread() ? s_evnum_main : s_evnum_other).fetch_add(1, std::memory_order_relaxed);
  ps_->s_thing = nullptr;
}

// Reads the calling thread's side: from the start, three evnum_incr calls on the main thread and
// one elsewhere give 3 here on the main thread and 1 on any other.
t_atom_ulong evnum_get(void) {
  return (systhread_ismainthread() ? s_evnum_main : s_evnum_other).load(std::memory_order_relaxed);
}

// Index 0 leaves *cold untouched, so the caller must set it beforehand.
void stdinletinfo(t_object *, void *, t_atom_long index, char *cold) {
  if (index != 0 && cold) *cold = 1;
}

// The release store pairs with the acquire load in assist_string: whatever the installing thread
// wrote before this call is visible when fn runs.
void assist_setgetstring(t_assist_getstringfn fn) {
  s_getstring.store(fn ? fn : getstring_lists, std::memory_order_release);
}

// With msg 2, index 1 and firstout 5, string 6 of list id is fetched. Any msg but 1 or 2 leaves
// dst empty. No size is passed, so dst must have room for ASSIST_STRING_MAX characters.
void assist_string(short id, t_atom_long msg, t_atom_long index, short firstin, short firstout, char *dst, ...) {
  if (!dst) return;
  dst[0] = 0;
  t_atom_long number;
  if (msg == 1)
    number = index + firstin;
  else if (msg == 2)
    number = index + firstout;
  else
    return;
  char format[ASSIST_STRING_MAX];
  if (s_getstring.load(std::memory_order_acquire)(id, number, format, sizeof(format)) != 0) return;
  va_list ap;
  va_start(ap, dst);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The fetched string is itself the format, so its conversions must match the arguments after
  // dst.
  vsnprintf_zero(dst, ASSIST_STRING_MAX, format, ap);
#pragma GCC diagnostic pop
  va_end(ap);
}

void exterror(const char *fmt, ...) {
  // The header's mark is a bullet (U+2022).
  error("%s external object error:", "\xE2\x80\xA2");
  char buf[POST_BUFFER_SIZE];
  buf[0] = 0;
  va_list ap;
  va_start(ap, fmt);
  if (fmt) vsnprintf_zero(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  // The text is already formatted; passing it through "%s" keeps a percent sign in it from being
  // read as a conversion.
  error("%s", buf);
}

// ---- symbol objects ----

void symobject_initclass(void) {
  std::call_once(s_symobject_once, [] {
    t_mclass *c = class_new("symobject", reinterpret_cast<method>(symobject_new), nullptr, sizeof(t_symobject),
                            nullptr, A_SYM, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    s_symobject_class = c;
  });
}

t_symobject *symobject_new(t_symbol *sym) {
  symobject_initclass();
  t_symobject *x = static_cast<t_symobject *>(object_alloc(s_symobject_class));
  if (!x) return nullptr;
  // A null sym is stored as ps_, so matching a new object against null gives 0.
  x->sym = sym ? sym : ps_;
  x->flags = 0;
  x->thing = nullptr;
  return x;
}

// Compares symbol pointers, not text; a is the list's symobject and b a bare symbol.
t_atom_long symobject_linklist_match(void *a, void *b) {
  t_symobject *x = static_cast<t_symobject *>(a);
  return (x && x->sym == static_cast<t_symbol *>(b)) ? 1 : 0;
}

YOL_END_C
