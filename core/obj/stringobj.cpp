// The string object: one owned NUL-terminated text as a kernel object.
#include <cstring>
#include <mutex>

#include "obj/atom_internal.h"
#include "obj/dataclasses_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"


namespace {

// The detour through void (*)(void) lets functions of different signatures be stored as a method;
// a call must still use the function's real argument types.
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// A null text stays null, so a null result means either no input or a failed allocation;
// string_setvaluetext tells the two apart by looking at its argument.
char *text_copy(const char *text) {
  if (!text) return nullptr;
  t_ptr_size n = std::strlen(text) + 1;
  char *p = static_cast<char *>(sysmem_newptr(n));
  if (p) std::memcpy(p, text, n);
  return p;
}

const char *calls_getptr(t_object *x) { return string_getptr(reinterpret_cast<t_string *>(x)); }
t_object *calls_make(const char *text) { return reinterpret_cast<t_object *>(string_new(text)); }


}  // namespace

// Between calls x->text is either null or a kernel-memory block owned by this one object; the
// setters and string_free release it with sysmem_freeptr.
YOL_BEGIN_C

t_class *g_string_class = nullptr;

t_string *string_new(const char *text) {
  // Registers the class on first use. If that failed, g_string_class stays null and later calls
  // answer null too, as the setup is not tried again.
  string_init();
  if (!g_string_class) return nullptr;
  auto *x = static_cast<t_string *>(object_alloc(g_string_class));
  if (!x) return nullptr;
  x->text = text_copy(text);
  return x;
}

void string_free(t_string *x) {
  if (!x) return;
  if (x->text) sysmem_freeptr(x->text);
  x->text = nullptr;
}

const char *string_getptr(t_string *x) { return x ? x->text : nullptr; }

// Takes over text without copying it, so it must be a block sysmem_freeptr can release. The
// pointer already held is left alone, since freeing it would leave the object with a dangling
// text.
void string_setptr(t_string *x, char *text) {
  if (!x || text == x->text) return;
  if (x->text) sysmem_freeptr(x->text);
  x->text = text;
}

t_yol_err string_setvaluetext(t_string *x, const char *text) {
  if (!x) return YOL_ERR_GENERIC;
  // Copied before the old text is freed, because text may point into it. A failed copy leaves the
  // object empty and is reported; a null text just clears it.
  char *copy = text_copy(text);
  if (x->text) sysmem_freeptr(x->text);
  x->text = copy;
  return (text && !copy) ? YOL_ERR_GENERIC : YOL_ERR_NONE;
}

t_yol_err string_getvaluetext(t_string *x, t_atom_long *size, char **text) {
  if (!x || !size || !text) return YOL_ERR_GENERIC;
  const char *src = x->text ? x->text : "";
  t_ptr_size len = std::strlen(src);
  // The caller's own buffer is filled and cut to fit: with *size 4 and "hello", n is 3 and the
  // buffer gets "hel". *size is not changed.
  if (*size > 0 && *text) {
    t_ptr_size n = static_cast<t_ptr_size>(*size) - 1;
    if (n > len) n = len;
    std::memcpy(*text, src, n);
    (*text)[n] = '\0';
    return YOL_ERR_NONE;
  }
  // Without a buffer the caller receives a new block to free, and *size counts the terminator.
  char *p = static_cast<char *>(sysmem_newptr(len + 1));
  if (!p) return YOL_ERR_GENERIC;
  std::memcpy(p, src, len + 1);
  *text = p;
  *size = static_cast<t_atom_long>(len + 1);
  return YOL_ERR_NONE;
}

t_yol_err string_getvalueof(t_string *x, t_atom_long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return YOL_ERR_GENERIC;
  return atom_setparse(count, atoms, x->text);
}

t_yol_err string_setvalueof(t_string *x, t_atom_long count, t_atom *atoms) {
  if (!x) return YOL_ERR_GENERIC;
  if (x->text) sysmem_freeptr(x->text);
  x->text = nullptr;
  // The old text is already gone here, so bad arguments leave the object empty.
  if (count < 0 || (count > 0 && !atoms)) return YOL_ERR_GENERIC;
  char *text = nullptr;
  t_ptr_size size = 0;
  t_yol_err r = atom_gettext(count, atoms, &size, &text, 0);
  x->text = text;
  return r;
}

t_string *string_clone(t_string *x) {
  if (!x) return nullptr;
  auto *y = static_cast<t_string *>(object_clone_generic(&x->ob));
  if (!y) return nullptr;
  y->text = text_copy(x->text);  // the generic copy shares the pointer: give the clone its own
  return y;
}

static void string_makeclass() {
  t_class *c = class_new("string", as_method(string_new), as_method(string_free), sizeof(t_string), nullptr,
                         A_CANT, 0);
  if (!c) return;
  struct {
    const char *selector;
    method fn;
  } const methods[] = {
      {"getptr", as_method(string_getptr)},
      {"getvalueof", as_method(string_getvalueof)},
      {"setvalueof", as_method(string_setvalueof)},
      {"getvaluetext", as_method(string_getvaluetext)},
      {"setvaluetext", as_method(string_setvaluetext)},
      {"object_clone", as_method(string_clone)},
      {"setptr", as_method(string_setptr)},
  };
  for (const auto &m : methods) class_addmethod(c, m.fn, m.selector, A_CANT, 0);
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  g_string_class = c;
  // Installed last, once g_string_class is set, because calls_make depends on it through
  // string_new.
  const t_atom_stringcalls calls = {calls_getptr, calls_make};
  atom_setstringcalls(&calls);
}

void string_init(void) {
  static std::once_flag once;
  std::call_once(once, string_makeclass);
}

YOL_END_C
