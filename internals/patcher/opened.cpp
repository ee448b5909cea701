// The opened object: reports the documents the application opens by drop or open request (type,
// file name and full path name), optionally opening a patcher of its own each time. The objects
// form one chain, newest first; the loader tells them through opened_load.
#include <mutex>
#include <vector>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_filetype.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

#include "files/loader_internal.h"

namespace {

const t_fourcc kAnyType = YOL_FOURCC('-', '-', '-', '-');

struct t_opened {
  t_object ob;
  t_qelem *qelem;  // outputs the stored values on the main thread
  t_symbol *pathname;
  t_symbol *filename;
  t_symbol *type;  // the four type characters
  t_outlet *out_path;
  t_outlet *out_file;
  t_outlet *out_type;
  t_fourcc filter;        // "----": any type
  t_symbol *patchername;  // opened with each report; empty: none
  t_opened *next;
};

t_messlist *s_class = nullptr;
t_opened *s_chain = nullptr;

void send_symbol(t_outlet *o, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  outlet_anything(o, ps_symbol, 1, &a);
}

void opened_bang(t_opened *x) {
  send_symbol(x->out_type, x->type);
  send_symbol(x->out_file, x->filename);
  send_symbol(x->out_path, x->pathname);
}

void opened_output(t_opened *x) {
  const short saved = lockout_set(1);
  opened_bang(x);
  lockout_set(saved);
}

void opened_assist(t_opened *, void *, t_atom_long io, t_atom_long index, char *dst) {
  static const char *const outlets[] = {" Pathname", " Filename", " Four-character Type Code"};
  const char *text = io == 1 ? (index == 0 ? " bang Reports Opened Filename and Type" : nullptr)
                             : (index >= 0 && index < 3 ? outlets[index] : nullptr);
  if (text) strncpy_zero(dst, text, ASSIST_STRING_MAX);
}

void opened_free(t_opened *x) {
  for (t_opened **p = &s_chain; *p; p = &(*p)->next) {
    if (*p == x) {
      *p = x->next;
      break;
    }
  }
  qelem_free(x->qelem);
}

void opened_setup(t_atom_long) {
  c_new(gensym("opened"), yol_method(opened_free), sizeof(t_opened), 0, 0);
  c_addmess(yol_method(opened_bang), ps_bang, 0);
  c_addmess(yol_method(opened_assist), ps_assist, A_CANT, 0);
}

void *opened_new(t_symbol *filter, t_symbol *patchername) {
  auto *x = static_cast<t_opened *>(box_obj_new(&s_class, opened_setup));
  if (!x) return nullptr;
  t_symbol *empty = gensym("");
  x->qelem = qelem_new(x, yol_method(opened_output));
  x->pathname = x->filename = x->type = empty;
  x->out_type = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->out_file = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->out_path = static_cast<t_outlet *>(outlet_new(x, nullptr));
  // The filter is the first four bytes of its text, zeros past a shorter one.
  char f[4] = {0, 0, 0, 0};
  for (int i = 0; filter && i < 4 && filter->s_name[i]; ++i) f[i] = filter->s_name[i];
  x->filter = f[0] ? YOL_FOURCC(f[0], f[1], f[2], f[3]) : kAnyType;
  x->patchername = patchername ? patchername : empty;
  x->next = s_chain;
  s_chain = x;
  return x;
}

void opened_report(t_opened *x, const char *name, short path, t_fourcc type) {
  x->filename = gensym(name);
  char full[YOL_PATH_CHARS];
  x->pathname = gensym(path_topathname(path, name, full) == 0 ? full : "");
  const char t[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                     static_cast<char>(type >> 8), static_cast<char>(type), 0};
  x->type = gensym(t);
  if (x->patchername->s_name[0]) {
    char file[YOL_PATH_CHARS];
    strncpy_zero(file, x->patchername->s_name, sizeof file);
    const t_fourcc types[] = {YOL_FOURCC('y', 'o', 'l', 'b'), YOL_FOURCC('T', 'E', 'X', 'T')};
    short folder = 0;
    t_fourcc found = 0;
    if (locatefile_extended(file, &folder, &found, types, 2) == 0) {
      if (void *p = fileload(file, folder)) object_method(p, gensym("front"));
    } else {
      object_error(&x->ob, "can't open %s", x->patchername->s_name);
    }
  }
  qelem_set(x->qelem);
}

bool in_chain(const t_opened *x) {
  for (const t_opened *o = s_chain; o; o = o->next)
    if (o == x) return true;
  return false;
}

void opened_hook(const char *name, short path, t_fourcc type) { opened_load(name, path, type); }

}  // namespace

YOL_BEGIN_C

t_atom_long opened_load(const char *name, short path, t_fourcc type) {
  if (!name) return 0;
  // The patcher a report opens may make or free opened objects: each listener found first is
  // told only while it is still in the chain.
  std::vector<t_opened *> listeners;
  for (t_opened *x = s_chain; x; x = x->next)
    if (x->filter == type || x->filter == kAnyType) listeners.push_back(x);
  for (t_opened *x : listeners)
    if (in_chain(x)) opened_report(x, name, path, type);
  return listeners.empty() ? 0 : 1;
}

void opened_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    objmaker_addmess(yol_method(opened_new), "opened", A_DEFSYM, A_DEFSYM, 0);
    t_loader_hooks h;
    loader_gethooks(&h);
    h.opened_load = opened_hook;
    loader_sethooks(&h);
  });
}

YOL_END_C
