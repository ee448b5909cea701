// The console's rows (class "postrow"): one per shown line, kept by the viewer in the order made and
// handed to its data view in batches.
#include <cstring>
#include <string>

#include "tools/console/console_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"

namespace {

t_class *s_class = nullptr;
t_atom_long s_counter = 0;  // the order of the next row

// A row forgets its object when that object says it goes.
void postrow_notify(t_postrow *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // The sender is compared with the object the row still points to, so a "free" from anything else
  // leaves the row alone. Dropping the row clears its object but keeps its text, name and place in
  // the list.
  if (msg == gensym("free") && sender && sender == x->object) console_weak_droprow(x);
}

}  // namespace

// Takes n bytes and adds the ending zero itself: "abc" with n = 3 gives a block of 4 bytes. Null
// when memory runs out; otherwise the caller owns the block and frees it with sysmem_freeptr.
char *console_copytext(const char *text, size_t n) {
  auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

void postrow_initclass() {
  if (s_class) return;
  t_class *c = class_new("postrow", nullptr, nullptr, sizeof(t_postrow), nullptr, 0, 0);
  class_addmethod(c, yol_method(postrow_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

// Null without a viewer, before the class is registered or when memory runs out. The caller keeps
// its own hold in ref and still has to release it.
t_postrow *postrow_make(const t_consoleref &ref, t_symbol *name, const char *text, t_atom_long kind) {
  t_yolviewer *v = yolviewer_get();
  if (!v || !s_class) return nullptr;
  auto *row = static_cast<t_postrow *>(object_alloc(s_class));
  if (!row) return nullptr;
  // The text is copied before the row is linked anywhere, so on failure the bare row can be freed
  // without touching the viewer's list.
  row->text = console_copytext(text, std::strlen(text));
  if (!row->text) {
    object_free(row);
    return nullptr;
  }
  static t_symbol *const jpatcher = gensym("jpatcher");
  row->viewer = v;
  row->name = name == jpatcher ? gensym("patcher") : name ? name : gensym("");
  row->kind = kind;
  row->order = s_counter++;
  // Links the row only if the table still has a record with the id in ref. An object that went
  // while its line was waiting leaves the row with a null object, and the row is shown all the
  // same.
  console_weak_addrow(row, ref);
  row->next = nullptr;
  row->prev = v->last;
  if (v->last)
    v->last->next = row;
  else
    v->first = row;
  v->last = row;
  v->nrows++;
  // The write has no bounds check of its own: flushing as soon as the count reaches
  // CONSOLE_PENDINGROWS is what makes room for the next row.
  v->pending[v->npending++] = row;
  if (v->npending == CONSOLE_PENDINGROWS) yolviewer_flush(v);
  return row;
}

// Flushes first, so that the data view has been given the row before it is asked to redraw it. The
// new block holds both texts, a blank and the zero: "foo" and "bar" need 3 + 1 + 3 + 1 = 8 bytes.
// When it cannot be had, the row keeps its old text.
void postrow_append(t_postrow *row, const char *text) {
  t_yolviewer *v = row->viewer;
  if (v) yolviewer_flush(v);
  const size_t old = std::strlen(row->text), n = std::strlen(text);
  auto *joined = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(old + 1 + n + 1)));
  if (!joined) return;
  std::memcpy(joined, row->text, old);
  joined[old] = ' ';
  std::memcpy(joined + old + 1, text, n);
  joined[old + 1 + n] = 0;
  sysmem_freeptr(row->text);
  row->text = joined;
  if (v && v->dv) jdataview_redrawrow(v->dv, row);
}

// Unlinks the row, then clears each pointer to it that is kept elsewhere: the window's open row
// and the object's record. The viewer's pending batch is not searched, so a row still waiting
// there has to be flushed first.
void postrow_free(t_postrow *row) {
  // A missing neighbour means the row was the first or the last, and then the viewer's own end
  // pointer moves instead.
  if (t_yolviewer *v = row->viewer) {
    (row->prev ? row->prev->next : v->first) = row->next;
    (row->next ? row->next->prev : v->last) = row->prev;
    v->nrows--;
  }
  if (t_jyolwindow *w = jyolwindow_get(); w && w->openrow == row) w->openrow = nullptr;
  console_weak_droprow(row);
  sysmem_freeptr(row->text);
  row->text = nullptr;
  object_free(row);
}
