// Object allocation, the object header and freeing.
#include <atomic>
#include <cinttypes>
#include <cstddef>
#include <cstring>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr t_ptr_size kShortHeader = offsetof(t_object, o_inlet);
constexpr t_ptr_size kFullHeader = sizeof(t_object);

std::atomic<t_atom_long> s_freeing{0};
t_freeobject_hooks s_hooks{};

t_ptr_size header_size(const t_mclass *c) { return c->c_tiny ? kShortHeader : kFullHeader; }

// Free functions take the object alone; the call goes through the type they are written with.
void call_free(method fn, t_object *x) {
  reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)(void)>(fn))(x);
}

// Frees the objects of one chain (outlets or inlets), each of which unlinks itself from *head when
// it is freed. A link that stays in place would be freed again and again: it is dropped instead.
template <typename T>
void free_chain(T **head, const char *what) {
  while (T *first = *head) {
    freeobject(reinterpret_cast<t_object *>(first));
    if (*head == first) {
      bug("freeobject: %s was not unlinked from its owner", what);
      *head = nullptr;
    }
  }
}

}  // namespace

YOL_BEGIN_C

t_symbol *object_classname(void *x) {
  t_object *o = static_cast<t_object *>(x);
  if (!o || !o->o_messlist) return ps_;
  t_mclass *c = ob_class(o);
  return (c && c->c_sym) ? c->c_sym : ps_;
}

void object_zero(t_object *x) {
  if (!x || !x->o_messlist) return;
  t_mclass *c = ob_class(x);
  t_ptr_size h = header_size(c);
  t_ptr_size size = c->c_size > 0 ? static_cast<t_ptr_size>(c->c_size) : 0;
  if (size > h) std::memset(reinterpret_cast<char *>(x) + h, 0, size - h);
}

void *object_alloc(t_mclass *c) {
  if (!c) return nullptr;
  if (!c->c_messlist) {
    bug("object_alloc: %s: class has no method list", c->c_sym ? c->c_sym->s_name : "");
    return nullptr;
  }
  t_ptr_size h = header_size(c);
  if (c->c_size < 0 || static_cast<t_ptr_size>(c->c_size) < h) {
    bug("object_alloc: %s: bad instance size %d", c->c_sym ? c->c_sym->s_name : "", c->c_size);
    return nullptr;
  }
  t_object *x = static_cast<t_object *>(sysmem_newptr(static_cast<t_ptr_size>(c->c_size)));
  if (!x) return nullptr;
  obj_header(x, c->c_messlist);
  if (!(c->c_flags & CLASS_FLAG_NO_ZERO)) object_zero(x);
  // The extension table and the patcher and box being built are attached once the object
  // extensions exist.
  return x;
}

void obj_header(t_object *x, t_messlist *ident) {
  x->o_messlist = ident + 1;
  x->o_magic = OB_MAGIC;
  t_mclass *c = reinterpret_cast<t_mclass *>(ident[0].m_sym);
  if (!c || !c->c_tiny) {
    x->o_inlet = nullptr;
    x->o_outlet = nullptr;
  }
}

void *c_newobject(t_messlist *ident) {
  if (!ident) return nullptr;
  t_mclass *c = reinterpret_cast<t_mclass *>(ident[0].m_sym);
  if (!c) return nullptr;
  c->c_messlist = ident;
  return object_alloc(c);
}

t_yol_err object_free(void *x) {
  t_object *o = static_cast<t_object *>(x);
  if (!o || !o->o_messlist) return YOL_ERR_INVALID_PTR;
  freeobject(o);
  return YOL_ERR_NONE;
}

void freeobject_sethooks(const t_freeobject_hooks *hooks) {
  if (hooks)
    s_hooks = *hooks;
  else
    s_hooks = t_freeobject_hooks{};
}

void freeobject_gethooks(t_freeobject_hooks *hooks) {
  if (hooks) *hooks = s_hooks;
}

t_atom_long within_freeobject(void) { return s_freeing.load(std::memory_order_relaxed); }

void freeobject(t_object *x) {
  if (!x || x->o_magic != OB_MAGIC || !x->o_messlist) {
    post("freeobject: %" PRIxPTR ": bad object", reinterpret_cast<uintptr_t>(x));
    return;
  }
  t_mclass *c = ob_class(x);
  const t_freeobject_hooks hooks = s_hooks;

  short lockout = lockout_set(1);
  s_freeing.fetch_add(1, std::memory_order_relaxed);
  if (hooks.region_enter) hooks.region_enter();

  if (hooks.unregister && hooks.unregister(x)) {
    // Other holders still reference it: this only dropped one of them.
    if (hooks.region_leave) hooks.region_leave();
    s_freeing.fetch_sub(1, std::memory_order_relaxed);
    lockout_set(lockout);
    return;
  }

  if (c->c_freefun) call_free(c->c_freefun, x);
  if (!c->c_tiny && hooks.obex_free) hooks.obex_free(x);
  if ((c->c_flags & CLASS_FLAG_PURGE) && hooks.purge) hooks.purge(x);

  if (hooks.region_leave) hooks.region_leave();
  s_freeing.fetch_sub(1, std::memory_order_relaxed);
  lockout_set(lockout);

  if (!c->c_tiny) {
    free_chain(&x->o_outlet, "outlet");
    free_chain(&x->o_inlet, "inlet");
  }

  x->o_magic = 0;
  sysmem_freeptr(x);
}

void obj_free(t_object *x) { freeobject(x); }

YOL_END_C
