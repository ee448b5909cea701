// Class records: the registry by namespace and name, and kernel classes built from C code.
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr const char kPluginSuffix[] = ".ylo";

// What the registry keeps beside each class record it has seen.
struct ClassInfo {
  t_symbol *name_space = nullptr;
  short pathid = 0;
};

struct Registry {
  std::shared_mutex lock;
  std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, t_mclass *>> spaces;
  std::unordered_map<t_mclass *, ClassInfo> info;
};

// Lives for the whole program, like the classes it holds.
Registry &registry() {
  static Registry *r = new Registry;
  return *r;
}

t_symbol *sym_nobox() {
  static t_symbol *s = gensym("nobox");
  return s;
}
t_symbol *sym_box() {
  static t_symbol *s = gensym("box");
  return s;
}

void *sendbox_none(void *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
std::atomic<method> s_sendbox{reinterpret_cast<method>(sendbox_none)};

t_mclass *lookup(t_symbol *name_space, t_symbol *name) {
  Registry &r = registry();
  std::shared_lock<std::shared_mutex> hold(r.lock);
  auto space = r.spaces.find(name_space);
  if (space == r.spaces.end()) return nullptr;
  auto it = space->second.find(name);
  return it == space->second.end() ? nullptr : it->second;
}

// Reads the type codes of a variadic call into types (cap bytes, the rest zeroed): the first code,
// then the following ones up to and including the first 0, at most max codes.
void read_types(char *types, t_ptr_size cap, t_ptr_size max, short first, va_list ap) {
  std::memset(types, 0, cap);
  t_ptr_size n = 0;
  int code = first;
  while (n < max) {
    types[n++] = static_cast<char>(code);
    if (code == 0) break;
    if (n < max) code = va_arg(ap, int);
  }
}

// Appends an entry to a class's method list, moving the terminator one place on.
t_yol_err append_entry(t_mclass *c, const t_messlist &entry) {
  t_ptr_size count = static_cast<t_ptr_size>(c->c_messcount);
  t_messlist *grown = static_cast<t_messlist *>(sysmem_newptr((count + 1) * sizeof(t_messlist)));
  if (!grown) {
    cpost("out of memory while creating a class");
    return YOL_ERR_OUT_OF_MEM;
  }
  std::memcpy(grown, c->c_messlist, (count - 1) * sizeof(t_messlist));
  grown[count - 1] = entry;
  std::memset(&grown[count], 0, sizeof(t_messlist));
  sysmem_freeptr(c->c_messlist);
  c->c_messlist = grown;
  c->c_messcount = static_cast<t_int32>(count + 1);
  return YOL_ERR_NONE;
}

}  // namespace

YOL_BEGIN_C

void class_stripsuffix(const char *name, char *dst, t_ptr_size cap) {
  if (!dst || cap == 0) return;
  if (!name) name = "";
  strncpy_zero(dst, name, cap);
  t_ptr_size n = std::strlen(dst);
  t_ptr_size k = sizeof(kPluginSuffix) - 1;
  if (n > k) {
    bool match = true;
    for (t_ptr_size i = 0; i < k; ++i) {
      char a = dst[n - k + i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (a != kPluginSuffix[i]) match = false;
    }
    if (match) dst[n - k] = 0;
  }
}

t_yol_err class_doregister(t_symbol *name_space, t_mclass *c) {
  if (!c || !c->c_sym) return YOL_ERR_INVALID_PTR;
  if (!name_space) name_space = sym_nobox();
  if (g_yol_debug) post("registering class %s in %s", c->c_sym->s_name, name_space->s_name);

  t_symbol *previous = nullptr;
  {
    Registry &r = registry();
    std::unique_lock<std::shared_mutex> hold(r.lock);
    auto &space = r.spaces[name_space];
    if (space.count(c->c_sym)) return YOL_ERR_DUPLICATE;
    space.emplace(c->c_sym, c);
    if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
      ClassInfo &info = r.info[c];
      previous = info.name_space;
      info.name_space = name_space;
    }
  }
  if (previous)
    post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
         previous->s_name, name_space->s_name);
  if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
    short path = install_loadingpath();
    if (path) class_setpath(c, path);
  }
  return YOL_ERR_NONE;
}

t_mclass *class_getifloaded(t_symbol *name_space, t_symbol *classname) {
  if (!classname) return nullptr;
  if (!name_space) name_space = sym_nobox();
  if (t_mclass *c = lookup(name_space, classname)) return c;
  char stripped[512];
  class_stripsuffix(classname->s_name, stripped, sizeof(stripped));
  if (std::strcmp(stripped, classname->s_name) == 0) return nullptr;
  return lookup(name_space, gensym(stripped));
}

t_mclass *class_findbyname(t_symbol *name_space, t_symbol *classname) {
  // Loading a class's plug-in file when it is not registered comes with the loader.
  return class_getifloaded(name_space, classname);
}

t_symbol *class_namespace(t_mclass *c) {
  if (!c) return ps_;
  Registry &r = registry();
  std::shared_lock<std::shared_mutex> hold(r.lock);
  auto it = r.info.find(c);
  return (it == r.info.end() || !it->second.name_space) ? ps_ : it->second.name_space;
}

t_atom_long class_getpath(t_mclass *c) {
  if (!c) return -1;
  Registry &r = registry();
  std::shared_lock<std::shared_mutex> hold(r.lock);
  auto it = r.info.find(c);
  return it == r.info.end() ? 0 : it->second.pathid;
}

void class_setpath(t_mclass *c, short pathid) {
  if (!c) return;
  Registry &r = registry();
  std::unique_lock<std::shared_mutex> hold(r.lock);
  r.info[c].pathid = pathid;
}

t_uint32 class_entry_tag(const t_mclass *c) {
  if (!c || !c->c_messlist) return 0;
  t_uint32 tag;
  std::memcpy(&tag, c->c_messlist[0].m_type, sizeof(tag));
  return tag;
}

void class_setsendbox(method fn) {
  s_sendbox.store(fn ? fn : reinterpret_cast<method>(sendbox_none), std::memory_order_release);
}

method class_sendbox_function(void) { return s_sendbox.load(std::memory_order_acquire); }

t_mclass *class_new_least(const char *name, method newfn, method freefn, t_ptr_size size, method menufn,
                          int type, ...) {
  if (!name) {
    error("class_new: no class name");
    return nullptr;
  }
  if (size < offsetof(t_object, o_inlet) || size > 32767) {  // at least the short header
    error("class_new: %s: bad instance size %zu", name, size);
    return nullptr;
  }
  t_mclass *c = static_cast<t_mclass *>(sysmem_newptrclear(sizeof(t_mclass)));
  if (!c) return nullptr;
  t_messlist *ctor = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  t_messlist *list = static_cast<t_messlist *>(sysmem_newptrclear(3 * sizeof(t_messlist)));
  if (!ctor || !list) {
    post("class_new: could not allocate messlist handle");
    sysmem_freeptr(ctor);
    sysmem_freeptr(list);
    sysmem_freeptr(c);
    return nullptr;
  }
  t_symbol *sym = gensym(name);
  c->c_sym = sym;
  c->c_filename = sym;
  c->c_freefun = freefn;
  c->c_size = static_cast<short>(size);
  c->c_menufun = menufn;

  ctor->m_sym = sym;
  ctor->m_fun = newfn;
  va_list ap;
  va_start(ap, type);
  read_types(ctor->m_type, MSG_MAXARG, 6, type, ap);
  va_end(ap);
  c->c_newmess = ctor;

  list[0].m_sym = reinterpret_cast<t_symbol *>(c);
  const t_uint32 tag = CLASS_TAG_OBEX;
  std::memcpy(list[0].m_type, &tag, sizeof(tag));
  list[1].m_sym = gensym("classname");
  list[1].m_fun = reinterpret_cast<method>(object_classname);
  list[1].m_type[0] = A_CANT;
  c->c_messlist = list;
  c->c_messcount = 3;
  return c;
}

t_yol_err class_addmethod_least(t_mclass *c, method fn, const char *selector, int type, ...) {
  if (!c || !c->c_messlist) return YOL_ERR_INVALID_PTR;
  if (!selector) {
    error("class_addmethod: %s: no selector", c->c_sym ? c->c_sym->s_name : "");
    return YOL_ERR_INVALID_PTR;
  }
  t_messlist entry{};
  entry.m_sym = gensym(selector);
  entry.m_fun = fn;
  va_list ap;
  va_start(ap, type);
  read_types(entry.m_type, MSG_MAXARG, 7, type, ap);
  va_end(ap);
  // Method objects and the hashed method table come with the extended classes; until then every
  // method lives in the method list.
  append_entry(c, entry);
  return YOL_ERR_NONE;
}

t_yol_err class_register_least(t_symbol *name_space, t_mclass *c) {
  if (!c) return YOL_ERR_INVALID_PTR;
  if (!name_space) name_space = sym_nobox();
  if ((c->c_flags & CLASS_FLAG_BOX) || name_space == sym_box()) {
    c->c_flags |= CLASS_FLAG_BOX;
    class_addmethod_least(c, class_sendbox_function(), "sendbox", A_GIMME, 0);
    box_class_register(c);
    return YOL_ERR_NONE;
  }
  return class_doregister(name_space, c);
}

YOL_END_C
