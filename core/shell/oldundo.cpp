// The old one-level undo record.
#include "yol/ext_oldundo.h"

#include <cstring>

#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"

namespace {

// A class of its own with no messages, registered in no namespace.
t_class *undo_class() {
  // The class is made on the first call and reused after that. Because undo_free is its free
  // method, freeing a record also sends its callback UNDO_CODE_CLEAR.
  static t_class *c = class_new("undo", nullptr, yol_method(undo_free), sizeof(t_undo), nullptr, 0);
  return c;
}

void copy_name(t_undo *x, const char *name) { strncpy_zero(x->u_name, name ? name : "", UNDO_NAME_CHARS); }

}  // namespace

YOL_BEGIN_C

t_undo *undo_new(t_object *owner) {
  auto *x = static_cast<t_undo *>(object_alloc(undo_class()));
  if (!x) return nullptr;
  x->u_name[0] = 0;
  x->u_fn = nullptr;
  x->u_owner = owner;
  x->u_state = 0;
  std::memset(x->u_data, 0, sizeof x->u_data);
  std::memset(x->u_extra, 0, sizeof x->u_extra);
  return x;
}

void undo_clear(t_undo *x) {
  // The callback runs before the fields are reset, so it can still read the name, the state and
  // the data it has to release.
  if (x->u_fn) x->u_fn(x->u_owner, x, UNDO_CODE_CLEAR);
  x->u_name[0] = 0;
  x->u_state = 0;
  x->u_fn = nullptr;
}

t_int32 undo_set(t_undo *x, const char *name, t_undofn fn) {
  if (x->u_fn) undo_clear(x);
  x->u_fn = fn;
  copy_name(x, name);
  x->u_state = 0;
  return fn ? fn(x->u_owner, x, UNDO_CODE_SET) : 0;
}

// Undo and redo are the same call. A fresh record with the opposite state collects the present
// situation, the old one is applied, and the fresh contents move into x, so the caller's pointer
// stays good and the next call goes the other way.
void undo_undo(t_undo *x) {
  if (!x->u_fn) return;
  t_undo *fresh = undo_new(x->u_owner);
  if (!fresh) return;
  copy_name(fresh, x->u_name);
  fresh->u_fn = x->u_fn;
  fresh->u_extra[1] = x->u_extra[1];
  fresh->u_state = x->u_state == 0 ? 1 : 0;
  const t_undofn fn = x->u_fn;
  fn(x->u_owner, fresh, UNDO_CODE_SET);
  fn(x->u_owner, x, UNDO_CODE_OLD);
  fn(x->u_owner, fresh, UNDO_CODE_FRESH);
  fn(x->u_owner, x, UNDO_CODE_DONE);
  // The fresh record's fields replace the record's; the object header stays the record's own.
  std::memcpy(x->u_name, fresh->u_name, sizeof x->u_name);
  x->u_fn = fresh->u_fn;
  x->u_owner = fresh->u_owner;
  x->u_state = fresh->u_state;
  std::memcpy(x->u_data, fresh->u_data, sizeof x->u_data);
  std::memcpy(x->u_extra, fresh->u_extra, sizeof x->u_extra);
  // The data now belongs to x. With u_fn still set, undo_free would send UNDO_CODE_CLEAR for it.
  fresh->u_fn = nullptr;
  freeobject(&fresh->u_ob);
}

void undo_free(t_undo *x) {
  if (x->u_fn) x->u_fn(x->u_owner, x, UNDO_CODE_CLEAR);
}

void undo_setitem(t_undo *x, char *item, t_atom_long flag) {
  if (!x->u_fn || (x->u_state != 0) != (flag != 0)) return;
  // Five bytes go in without a terminator; strncpy_zero ends the string, so item needs room for
  // UNDO_ITEM_CHARS.
  std::memcpy(item, x->u_state ? "Redo " : "Undo ", 5);
  strncpy_zero(item + 5, x->u_name, UNDO_ITEM_CHARS - 5);
}

t_int32 noundo(t_object *, t_undo *, t_int32) { return 0; }

YOL_END_C
