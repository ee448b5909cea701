// What the tool windows share: their patcher, its parts, their tables of methods and commands, and
// what their list boxes answer alike.
#include "toolwindow/toolwindow.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"

namespace {

// Each view of the patcher whose owner is the window (a patcher has a handful).
template <class Fn>
void owned_views(t_object *patcher, t_object *owner, Fn fn) {
  // The next view is looked up from v after fn returns, so fn may clear v's owner but must not
  // free v. The count ends the walk after 1024 views, even if the chain loops back on itself.
  t_symbol *const key = gensym("owner");
  int guard = 0;
  for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v && guard++ < 1024;
       v = patcherview_get_nextview(v))
    if (object_attr_getobj(v, key) == owner) fn(v);
}

}  // namespace

// ---- The window ----------------------------------------------------------------------------------

t_object *toolwindow_newpatcher(t_object *owner, const t_rect &rect, const t_toolwindow_look &look) {
  const t_jrgba &bg = look.background;
  // The look's strings go into the box text unquoted, so a title of several words relies on the
  // next @ to end it. A null look.more adds neither the space nor any text.
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarid %s%s%s",
      rect.x, rect.y, rect.width, rect.height, look.title, bg.red, bg.green, bg.blue, bg.alpha,
      look.toolbarid, look.more ? " " : "", look.more ? look.more : "");
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  // Freed before the null check, so the dictionary goes whether or not the patcher was made.
  object_free(d);
  if (!patcher) return nullptr;
  jpatcher_set_locked(patcher, 1);
  object_attr_setchar(patcher, gensym("enablehscroll"), 0);
  object_attr_setchar(patcher, gensym("enablevscroll"), 0);
  // Being attached is what lets the owner hear the patcher's "free"; toolwindow_letgo undoes it.
  if (owner) object_attach_byptr_register(owner, patcher, CLASS_NOBOX);
  return patcher;
}

bool toolwindow_isplace(const t_rect &r) {
  constexpr double kFar = 100000;
  // The test is written as "not inside" because comparisons with nan are false, so nan fails here.
  // Negative positions pass: {-1200, 40, 300, 200} is a place, while {0, 0, 0, 200} gets through
  // the loop and fails on its width below.
  for (double k : {r.x, r.y, r.width, r.height})
    if (!(k >= -kFar && k <= kFar)) return false;  // also nan
  return r.width > 0 && r.height > 0;
}

namespace {

// The object's rectangle attribute of that name when it holds a place.
bool place_of(t_object *o, t_symbol *name, t_rect *place) {
  // The numbers are read into a local array first, so a short or unusable answer leaves the
  // caller's place untouched.
  double r[4] = {};
  if (!o || object_attr_getdouble_array(o, name, 4, r) != 4) return false;
  const t_rect taken{r[0], r[1], r[2], r[3]};
  if (!toolwindow_isplace(taken)) return false;
  *place = taken;
  return true;
}

}  // namespace

t_rect toolwindow_defrect(t_object *patcher, const t_rect &fallback) {
  static t_symbol *const defrect = gensym("defrect");
  t_rect r = fallback;
  // The result can be ignored: r already holds the fallback and is replaced only as a whole, never
  // number by number.
  place_of(patcher, defrect, &r);
  return r;
}

bool toolwindow_viewplace(t_object *view, t_rect *place) {
  static t_symbol *const rect = gensym("rect");
  return place_of(view, rect, place);
}

t_atom_long toolwindow_texttypelist(short *count, t_fourcc **list) {
  if (!count || !list) return -1;
  *list = static_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
  // On this failure the caller's list pointer has become null and count is unchanged.
  if (!*list) return -1;
  (*list)[0] = kToolwindowText;
  *count = 1;
  return 0;
}

t_atom_long toolwindow_textext(char *ext) {
  if (!ext) return -1;
  // Five bytes, the four characters and the closing zero, so ext needs room for at least that
  // many.
  std::memcpy(ext, ".txt", 5);
  return 0;
}

t_atom_long toolwindow_texttype(t_fourcc *type) {
  if (!type) return -1;
  *type = kToolwindowText;
  return 0;
}

t_object *toolwindow_newbox(t_object *owner, t_object *patcher, const char *yolclass, const char *format,
                            ...) {
  std::string text = "@yolclass ";
  text += yolclass;
  text += ' ';
  va_list args, again;
  va_start(args, format);
  // The text is formatted twice, once to measure and once to write. The first pass uses up args,
  // so the second needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const size_t at = text.size();
    // One byte more than the text for the zero that vsnprintf writes, cut off again afterwards.
    // "@patching_rect 0. 0. %.6f %.6f" with 200 and 100 gives n = 42: the string grows by 43, then
    // shrinks by 1.
    text.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(&text[at], static_cast<size_t>(n) + 1, format, again);
    text.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
  // Passed through "%s" so that a percent sign in the finished text is not read as a format again.
  t_object *box = patcher ? newobject_sprintf(patcher, "%s", text.c_str()) : nullptr;
  if (!box) {
    error("could not make %s", yolclass);
    return nullptr;
  }
  object_attach_byptr_register(owner, box, CLASS_NOBOX);
  return box;
}

namespace {

// The patcher's views stop asking the owner, which leaves the parts and the patcher.
void leave(t_object *owner, t_object **patcher, std::initializer_list<t_object **> parts) {
  // Must run while *patcher is still set, since the views are found through it and the last step
  // clears it.
  owned_views(patcher ? *patcher : nullptr, owner,
              [](t_object *v) { object_attr_setobj(v, gensym("owner"), nullptr); });
  toolwindow_letgo(owner, parts);
  toolwindow_letgo(owner, {patcher});
}

}  // namespace

t_toolwindow_part toolwindow_freeing(t_symbol *msg, void *sender, t_object *patcher, t_object *box) {
  // With a null sender ruled out here, a box or patcher that is already null cannot match below.
  if (msg != gensym("free") || !sender) return t_toolwindow_part::other;
  if (sender == box) return t_toolwindow_part::box;
  if (sender == patcher) return t_toolwindow_part::patcher;
  return t_toolwindow_part::other;
}

void toolwindow_letgo(t_object *owner, std::initializer_list<t_object **> parts) {
  for (t_object **part : parts) {
    // Empty slots are skipped, so calling this again for the same parts does nothing.
    if (!part || !*part) continue;
    object_detach_byptr(owner, *part);
    *part = nullptr;
  }
}

void toolwindow_patchergone(t_object *owner, t_object **patcher, std::initializer_list<t_object **> parts) {
  t_object *p = patcher ? *patcher : nullptr;
  if (p && owner && object_getmethod(owner, gensym("patcherview_invis")))
    owned_views(p, owner, [owner](t_object *v) {
      // Hidden views are passed over, so the owner hears only about those still showing.
      if (object_attr_getchar(v, gensym("visible"))) object_method(owner, gensym("patcherview_invis"), v);
    });
  leave(owner, patcher, parts);
}

void toolwindow_free(t_object *owner, t_object **patcher, std::initializer_list<t_object **> parts) {
  t_object *p = patcher ? *patcher : nullptr;
  // After toolwindow_patchergone the pointer is null, so a window that then frees itself stops
  // here and the patcher is not freed twice. The parts are left as they are in that case.
  if (!p) return;
  leave(owner, patcher, parts);
  // Freed through the saved pointer, as leave has cleared the owner's. The owner is detached by
  // now, so it does not get this patcher's "free" while it is being freed itself.
  object_free(p);
}

// ---- Tables of methods and commands --------------------------------------------------------------

void toolwindow_addmethods(t_class *c, std::initializer_list<t_toolwindow_method> methods) {
  for (const t_toolwindow_method &m : methods) class_addmethod(c, m.fn, m.name, A_CANT, 0);
}

void toolwindow_addcommands(t_class *c, method handler,
                            std::initializer_list<t_toolwindow_command> commands) {
  for (const t_toolwindow_command &cmd : commands)
    class_addcommand(c, cmd.fn, cmd.enabler, handler, cmd.name);
}

t_yol_err toolwindow_command(t_object *x, t_symbol *s, t_atom_long, t_atom *, t_atom *rv) {
  object_handlecommand(x, s, nullptr, nullptr, nullptr);
  // The answer is 1 whatever the command did; its result is not looked at.
  if (rv) atom_setlong(rv, 1);
  return YOL_ERR_NONE;
}

void *toolwindow_always(t_object *, t_symbol *) { return toolwindow_answer(1); }

void *toolwindow_updatecommand(t_object *x, t_symbol *name, t_atom_long *handled) {
  // Handled is set even when the command is disabled: the return value alone tells whether it is
  // enabled.
  if (handled) *handled = 1;
  return toolwindow_answer(object_commandenabled(x, name));
}

// ---- The list box --------------------------------------------------------------------------------

void toolwindow_addrgba(t_class *c, const char *name, const char *def, size_t offset, method setter) {
  // Four doubles in a row at the offset, matching the layout of t_jrgba, so the member there must
  // be one.
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, setter, 0,
                                         static_cast<t_ptr_int>(offset)));
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, def);
}

t_object *toolviewer_newdataview(t_object *client, t_symbol *fontname, double fontsize, double rowheight,
                                 t_jrgba *selectcolor) {
  t_object *dv = jdataview_new();
  if (!dv) return nullptr;
  jdataview_setclient(dv, client);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  jdataview_setfontname(dv, fontname);
  jdataview_setfontsize(dv, fontsize);
  // The data view takes whole heights, so the fraction is dropped: 17.5 becomes 17.
  jdataview_setheight(dv, static_cast<t_atom_long>(rowheight));
  jdataview_setselectcolor(dv, selectcolor);
  jdataview_setdragenabled(dv, 0);
  return dv;
}

t_object *toolviewer_addcolumn(t_object *dv, const char *name, const char *label, t_atom_long width,
                               t_atom_long min, t_atom_long max) {
  t_object *col = jdataview_addcolumn(dv, gensym(name), nullptr, 1);
  if (!col) return nullptr;
  jcolumn_setlabel(col, gensym(label));
  jcolumn_setwidth(col, width);
  jcolumn_setminwidth(col, min);
  jcolumn_setmaxwidth(col, max);
  return col;
}

void *toolviewer_rowobject(t_object *, void *row) { return row; }
void toolviewer_nothing(t_object *) {}
t_atom_long toolviewer_notify(t_object *, t_symbol *, t_symbol *, void *, void *) { return 0; }

void toolviewer_columnclue(const char *category, t_object *col, char **head, char **text, char *ismessage) {
  // If a pointer is missing, none of the outputs is written, so the caller should set them
  // beforehand.
  if (!col || !head || !text || !ismessage) return;
  // The outputs point at the category and the symbol's own characters, not at copies. The caller
  // must not change or free them, and category must outlive their use.
  t_symbol *name = jcolumn_getname(col);
  *head = const_cast<char *>(category);
  *text = const_cast<char *>(name ? name->s_name : "");
  *ismessage = 1;
}
