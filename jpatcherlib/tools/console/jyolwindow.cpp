// The console window (class "jyolwindow"): a locked patcher holding one "yolviewer" box, the
// owner of its view (the commands, saving the rows as text, what is hidden and where), the console
// font, and the preferences "yolwindow_rect", "yolwindow_fontname" and "yolwindow_fontsize" with
// the column widths kept in "yolwindow.yolpref".
#include <cstdio>
#include <cstring>
#include <string>

#include "obj/appflags.h"
#include "obj/console.h"
#include "obj/selectorcall.h"
#include "tools/console/console_internal.h"
#include "tools/tool_prefs.h"
#include "tools/tool_window.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jconsole.h"
#include "yol/jdataview.h"
#include "yol/jfontpanel.h"
#include "yol/jgraphics.h"
#include "yol/jobject_reveal.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace {

// Null until jyolwindow_initclass has registered the class; jyolwindow_make refuses to build a
// window before that.
t_class *s_class = nullptr;

// The window's place, and the console font, kept between windows and in the preferences.
t_rect s_rect{730, 100, 475, 480};
t_symbol *s_fontname = nullptr;  // "Arial"
double s_fontsize = 12.0;

constexpr const char *kPrefFile = "yolwindow.yolpref";

struct Names {
  t_symbol *owner, *listwindow, *vis, *imbed, *defrect, *quitting, *yol, *getwind, *order, *yolatstartup;
};
// The symbols are looked up once, at the first call, and not while static objects are being built.
const Names &names() {
  static const Names n{gensym("owner"),    gensym("listwindow"), gensym("vis"),     gensym("imbed"),
                       gensym("defrect"),  gensym("quitting"),   gensym("yol"),     gensym("getwind"),
                       gensym("order"),    gensym("yolatstartup")};
  return n;
}

t_object *obj(t_jyolwindow *x) { return &x->ob; }

// Null unless the current viewer is the very box this window holds, so a viewer elsewhere is never
// acted on. Callers have to expect null: the box may be gone while the window object lives on.
t_object *dataview(t_jyolwindow *x) {
  t_yolviewer *v = yolviewer_get();
  return v && reinterpret_cast<t_object *>(v) == x->box ? v->dv : nullptr;
}

// The console-at-startup option of the application ("yolatstartup").
void set_atstartup(t_atom_long on) {
  // Until the application object is bound to its symbol the option goes straight into the global;
  // afterwards it is set through the attribute.
  if (t_object *yol = names().yol->s_thing)
    object_attr_setchar(yol, names().yolatstartup, static_cast<char>(on));
  else
    g_yol_startupwind = static_cast<t_uint8>(on);
}

// The column widths kept in the preferences folder; a file there that is no dictionary is reported.
t_dictionary *read_widths() {
  return toolprefs_readdictionary(kPrefFile, "the console's columns keep their widths");
}

// ---- The window patcher ----

void make_patcher(t_jyolwindow *x) {
  x->patcher = toolwindow_newpatcher(
      obj(x), s_rect, {"Yol", {0.999, 0.999, 0.999, 1.}, "yolwindow", "@defaultfocusbox theyolviewer"});
  // Without a patcher the window object stays usable as a queue: x->patcher remains null and
  // jyolwindow_show tries again.
  if (!x->patcher) return;
  const t_rect r = toolwindow_defrect(x->patcher, s_rect);
  // The box fills the window's rectangle and gets its font and row height as creation arguments.
  // s_fontname is dereferenced here, so it has to be set before the first window is made.
  x->box = toolwindow_newbox(obj(x), x->patcher, "yolviewer",
                             "@patching_rect 0. 0. %.6f %.6f @fontname \"%s\" @fontsize %.2f @rowheight %d "
                             "@varname theyolviewer",
                             r.width, r.height, s_fontname->s_name, s_fontsize,
                             static_cast<int>(console_rowheight(s_fontname, s_fontsize)));
  fontpanel_clientwindow_setfontinfo(obj(x), s_fontname, s_fontsize, 0);
}

void jyolwindow_free(t_jyolwindow *x) {
  // Withdrawing the window comes first. The pointer changes under the console's lock, so a thread
  // that is filling the ring finishes before this returns, and later lines go to the waiting list.
  // Freeing the queue any earlier would let a posting thread write into a freed ring.
  console_setwindow(nullptr);
  toolwindow_free(obj(x), &x->patcher, {&x->box});
  console_queue_free(x);
  if (x->widths) object_free(x->widths);
  x->widths = nullptr;
}

void jyolwindow_notify(t_jyolwindow *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  // The box and the patcher can be freed by others while the window object lives. The matching
  // pointers are let go here, so that dataview answers null and the next show builds a new
  // patcher.
  switch (toolwindow_freeing(msg, sender, x->patcher, x->box)) {
    case t_toolwindow_part::box:
      toolwindow_letgo(obj(x), {&x->box});
      break;
    case t_toolwindow_part::patcher:
      toolwindow_patchergone(obj(x), &x->patcher, {&x->box});
      // Cleared so that the next show sends "imbed" again for the new patcher.
      x->announced = 0;
      break;
    case t_toolwindow_part::other:
      break;
  }
}

// The view is being hidden: its place and the column widths are kept.
void jyolwindow_patcherview_invis(t_jyolwindow *x, t_object *view) {
  x->announced = 0;
  // The place lands in s_rect, which outlives the window and is what the preference reports; the
  // patcher gets the same rectangle as its default.
  if (toolwindow_viewplace(view, &s_rect) && x->patcher) {
    double r[4] = {s_rect.x, s_rect.y, s_rect.width, s_rect.height};
    object_attr_setdouble_array(x->patcher, names().defrect, 4, r);
  }
  if (t_object *dv = dataview(x)) {
    // The former dictionary is freed and its pointer cleared before the data view fills in a new
    // one. The result is put back by the next show and written to disk at shutdown.
    if (x->widths) object_free(x->widths);
    x->widths = nullptr;
    jdataview_savecolumnwidths(dv, &x->widths);
  }
  t_object *yol = names().yol->s_thing;
  // Hiding the window turns the startup option off, except while the application is quitting: a
  // window still open at that moment leaves the option on, so the console is opened at the next
  // start.
  if (!yol || !object_attr_getlong(yol, names().quitting)) set_atstartup(0);
}

// ---- Rows as text ----

// The text of the rows (a null-ended array), order column hidden by default: "name: message\r" a
// row. Null when there is none; the caller frees it.
char *text_of(t_jyolwindow *x, void **rows) {
  // A null array is turned away here, so callers can pass on the result of all_rows or of an empty
  // selection unchecked.
  t_object *dv = dataview(x);
  if (!dv || !rows) return nullptr;
  char *text = nullptr;
  char separator[] = ": ";
  jdataview_gettextinrows(dv, rows, separator, &text);
  return text;
}

// Every row of the data view in its order, null-ended (null without any).
void **all_rows(t_object *dv) {
  const t_atom_long n = dv ? jdataview_getnumrows(dv) : 0;
  if (n <= 0) return nullptr;
  // One slot more than there are rows, and cleared, so the array ends in null: 3 rows take 4
  // slots. The caller frees the array, not the rows.
  auto **rows = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>((n + 1) * sizeof(void *))));
  if (!rows) return nullptr;
  for (t_atom_long i = 0; i < n; ++i) rows[i] = jdataview_id2row(dv, i);
  return rows;
}

// Answers 0 only when the whole text has been written. A missing name, a console without rows and
// a failed file operation all give -1, but only the file failures post an error.
t_atom_long jyolwindow_saveto(t_jyolwindow *x, char *filename, t_ptr_int path) {
  if (!filename) return -1;
  void **rows = all_rows(dataview(x));
  char *text = text_of(x, rows);
  sysmem_freeptr(rows);
  if (!text) return -1;
  const t_atom_long length = static_cast<t_atom_long>(std::strlen(text));
  t_filehandle fh = nullptr;
  t_atom_long result = -1;
  if (path_createsysfile(filename, static_cast<short>(path), kToolwindowText, &fh) != 0 || !fh) {
    object_error(obj(x), "%s: could not create the file", filename);
  } else {
    t_atom_long count = length;
    // sysfile_write puts the number of bytes written into count, so a short write is caught even
    // when the call reports success. Setting the end of file to length makes the file stop where
    // the text does.
    if (sysfile_write(fh, &count, text) != 0 || count != length || sysfile_seteof(fh, length) != 0)
      object_error(obj(x), "%s: could not write the file", filename);
    else
      result = 0;
    sysfile_close(fh);
  }
  sysmem_freeptr(text);
  return result;
}

t_atom_long jyolwindow_gettypelist(t_jyolwindow *, t_object *, short *count, t_fourcc **list) {
  return toolwindow_texttypelist(count, list);
}
t_atom_long jyolwindow_getdefext(t_jyolwindow *, t_object *, char *ext) { return toolwindow_textext(ext); }
t_atom_long jyolwindow_getdeftype(t_jyolwindow *, t_object *, t_fourcc *type) { return toolwindow_texttype(type); }
t_atom_long jyolwindow_caninspect(t_jyolwindow *) { return 1; }

// ---- Commands ----

t_atom_long selected_count(t_jyolwindow *x) {
  t_object *dv = dataview(x);
  return dv ? jdataview_selectedrowcount(dv) : 0;
}

// The object of the one selected row, while it lives; null otherwise.
t_object *single_object(t_jyolwindow *x) {
  t_object *dv = dataview(x);
  if (!dv || jdataview_selectedrowcount(dv) != 1) return nullptr;
  // The array belongs to this function, the rows in it to the viewer. The object is read through
  // the weak table, which answers null once it has been freed.
  void **rows = jdataview_getselectedrows(dv);
  t_object *o = rows && rows[0] ? console_weak_rowobject(static_cast<t_postrow *>(rows[0])) : nullptr;
  sysmem_freeptr(rows);
  return o && o->o_magic == OB_MAGIC ? o : nullptr;
}

void *en_selection(t_jyolwindow *x, t_symbol *) { return toolwindow_answer(selected_count(x) > 0); }
// Exactly one selected row with a living object enables "reveal" and "dialog". Both commands ask
// again when they run, because the object may go between the two moments.
void *en_single(t_jyolwindow *x, t_symbol *) { return toolwindow_answer(single_object(x) != nullptr); }

// The row array can be freed as soon as the text is made, since the text is a block of its own.
// The length handed to the clipboard leaves out the ending zero.
void cmd_copy(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  t_object *dv = dataview(x);
  void **rows = dv ? jdataview_getselectedrows(dv) : nullptr;
  char *text = text_of(x, rows);
  sysmem_freeptr(rows);
  if (!text) return;
  if (auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")))) {
    object_method(cb, gensym("setdata"), reinterpret_cast<void *>(static_cast<t_ptr_int>(std::strlen(text))),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), text);
    object_free(cb);
  }
  sysmem_freeptr(text);
}

void cmd_clr(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  t_object *dv = dataview(x);
  void **rows = dv ? jdataview_getselectedrows(dv) : nullptr;
  if (!rows) return;
  // The rows are fetched before the selection is emptied, since they could not be found through it
  // afterwards. Emptying it before the deletion keeps the data view from holding a selection of
  // rows that are gone.
  jdataview_selectnone(dv);
  yolviewer_deleterows(yolviewer_get(), rows);
  sysmem_freeptr(rows);
}

void cmd_cut(t_jyolwindow *x, t_symbol *s, void *a, void *b, void *c) {
  // Copying has to come first: the text is read from the rows that the next call deletes.
  cmd_copy(x, s, a, b, c);
  cmd_clr(x, s, a, b, c);
}

void cmd_selectall(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  if (t_object *dv = dataview(x)) jdataview_selectall(dv);
}

// Goes from the patcher's first view to the window that holds it. With no view there is no window
// to ask, and the message is dropped.
void send_window(t_jyolwindow *x, const char *message) {
  t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
  auto *wind = view ? static_cast<t_object *>(object_method(view, names().getwind)) : nullptr;
  if (wind) object_method(wind, gensym(message));
}
void cmd_windsaveas(t_jyolwindow *x, t_symbol *, void *, void *, void *) { send_window(x, "saveas"); }
void cmd_windsave(t_jyolwindow *x, t_symbol *, void *, void *, void *) { send_window(x, "save"); }

void cmd_sortbytime(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  t_object *dv = dataview(x);
  if (!dv) return;
  // The rows are sorted here, whether or not a table shows them; the tables show the sort.
  jdataview_sort(dv, names().order, 1);
  jdataview_sortcolumn(dv, names().order, 1);
  jdataview_redrawrow(dv, nullptr);
}

void cmd_reveal(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  // object_show takes a count and an array; the address of the single pointer serves as an array
  // of one.
  if (t_object *o = single_object(x)) object_show(1, &o);
}
void cmd_dialog(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  if (t_object *o = single_object(x)) object_inspect(1, &o);
}

void cmd_clearall(t_jyolwindow *x, t_symbol *, void *, void *, void *) {
  t_object *dv = dataview(x);
  if (!dv) return;
  // Takes all rows, selected or not. Lines still waiting in the ring are not touched and appear
  // with the next drain.
  void **rows = all_rows(dv);
  jdataview_selectnone(dv);
  yolviewer_deleterows(yolviewer_get(), rows);
  sysmem_freeptr(rows);
  // With no open row, text that would have continued a deleted line starts a row of its own.
  x->openrow = nullptr;
}

// "selectedboxes": the box of the first selected row's object.
t_yol_err selectedboxes_get(t_jyolwindow *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_object *dv = dataview(x);
  void **rows = dv ? jdataview_getselectedrows(dv) : nullptr;
  t_object *o = rows && rows[0] ? console_weak_rowobject(static_cast<t_postrow *>(rows[0])) : nullptr;
  sysmem_freeptr(rows);
  t_object *box = nullptr;
  // The object is looked up for its box under "#B"; an object that is not in a patcher has none.
  // Each failure here returns before the output atom is asked for, so argc and argv stay as they
  // were.
  if (!o || o->o_magic != OB_MAGIC || object_obex_lookup(o, gensym("#B"), &box) != YOL_ERR_NONE || !box)
    return YOL_ERR_GENERIC;
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  atom_setobj(a, box);
  return YOL_ERR_NONE;
}

// ---- Fonts ----

void jyolwindow_fontinfochanged(t_jyolwindow *x) {
  t_symbol *name = nullptr;
  double size = 0;
  fontpanel_clientwindow_getfontinfo(obj(x), &name, &size, nullptr);
  // An empty name or a size of 0 or less keeps the former value. The statics are updated even when
  // no data view exists, so the next window is made with the new font.
  if (name && name->s_name[0]) s_fontname = name;
  if (size > 0) s_fontsize = size;
  t_object *dv = dataview(x);
  if (!dv) return;
  jdataview_setfontname(dv, s_fontname);
  jdataview_setfontsize(dv, s_fontsize);
  // The row height is derived from the font, so it has to be set again whenever name or size
  // changes, or taller text would not fit its row.
  jdataview_setheight(dv, console_rowheight(s_fontname, s_fontsize));
}

// ---- Preferences ----

t_yol_err get_rect(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  // Starts from the stored place, so a hidden window still has an answer; the place of a visible
  // view is written over the copy and leaves s_rect as it is.
  t_rect r = s_rect;
  t_jyolwindow *x = jyolwindow_get();
  toolwindow_viewplace(x && x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr, &r);
  return toolprefs_putrect(r, argc, argv);
}
t_yol_err set_rect(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return toolprefs_takeplace(&s_rect, argc, argv);
}
t_yol_err get_fontname(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  atom_setsym(a, s_fontname);
  return YOL_ERR_NONE;
}
t_yol_err set_fontname(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) return YOL_ERR_GENERIC;
  // Changes only the stored name. An open window keeps its font; the next patcher made takes this
  // one.
  s_fontname = atom_getsym(argv);
  return YOL_ERR_NONE;
}
t_yol_err get_fontsize(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  // The preference is a whole number, so a fraction is cut off: a size of 12.5 reads as 12.
  atom_setlong(a, static_cast<t_atom_long>(s_fontsize));
  return YOL_ERR_NONE;
}
t_yol_err set_fontsize(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  const double size = atom_getfloat(argv);
  // A size of 0 or less is ignored without an error, which keeps s_fontsize usable for making and
  // measuring fonts.
  if (size > 0) s_fontsize = size;
  return YOL_ERR_NONE;
}

void define_preferences() {
  struct Preference {
    const char *name, *type, *label, *style;
    method get, set;
  };
  const Preference table[] = {
      {"yolwindow_rect", "atom", "Yol Window Location", "rect", yol_method(get_rect), yol_method(set_rect)},
      {"yolwindow_fontname", "symbol", "Yol Window Font Name", "font", yol_method(get_fontname),
       yol_method(set_fontname)},
      {"yolwindow_fontsize", "long", "Yol Window Font Size", nullptr, yol_method(get_fontsize),
       yol_method(set_fontsize)},
  };
  for (const Preference &p : table)
    preferences_define(p.name, p.type, p.label, p.style, "Windows", 0, p.get, p.set, PREFERENCES_INVISIBLE);
}

// Every command asked of the window is the window's: its enabler answers.
void add_commands(t_class *c) {
  const method always = yol_method(toolwindow_always);
  toolwindow_addcommands(c, yol_method(toolwindow_command),
                         {
                             {"cut", yol_method(cmd_cut), yol_method(en_selection)},
                             {"copy", yol_method(cmd_copy), yol_method(en_selection)},
                             {"clr", yol_method(cmd_clr), yol_method(en_selection)},
                             {"selectall", yol_method(cmd_selectall), always},
                             {"windsaveas", yol_method(cmd_windsaveas), always},
                             {"windsave", yol_method(cmd_windsave), always},
                             {"sortbytime", yol_method(cmd_sortbytime), always},
                             {"reveal", yol_method(cmd_reveal), yol_method(en_single)},
                             {"dialog", yol_method(cmd_dialog), yol_method(en_single)},
                             {"yolclearall", yol_method(cmd_clearall), always},
                         });
}

}  // namespace

// ---- Shared with the queue and the viewer ----

t_atom_long console_rowheight(t_symbol *fontname, double fontsize) {
  double height = 0, width = 0;
  // If the font cannot be created, height stays 0 and so does the row height. The empty string is
  // enough to measure, as only the height is used.
  if (t_jfont *font = jfont_create(fontname ? fontname->s_name : "Arial", 0, 0, fontsize)) {
    jfont_text_measure(font, "", &width, &height);
    jfont_destroy(font);
  }
  return console_rowheight_for(height);
}

t_atom_long console_rowheight_for(double fontheight) {
  // Cuts to a whole number twice, before and after the factor: 15.8 becomes 15, times 1.33 is
  // 19.95, and the result is 19. Without the first cut it would be 21.
  return static_cast<t_atom_long>(static_cast<double>(static_cast<t_atom_long>(fontheight)) * 1.33);
}

t_jyolwindow *jyolwindow_make() {
  // There is one window at a time: a second call gets the existing one.
  if (t_jyolwindow *w = jyolwindow_get()) return w;
  if (!s_class) return nullptr;
  auto *x = static_cast<t_jyolwindow *>(object_alloc(s_class));
  if (!x) return nullptr;
  // A partly built queue is cleaned up by the class's free function, which checks each element
  // before freeing it.
  if (!console_queue_new(x)) {
    object_free(x);
    return nullptr;
  }
  x->widths = read_widths();
  make_patcher(x);
  // Comes last because it makes the window visible to posting threads and moves the waiting lines
  // into the ring: the ring and the queue elements have to exist by then.
  console_setwindow(x);
  return x;
}

void jyolwindow_viewergone(t_yolviewer *viewer) {
  t_jyolwindow *x = jyolwindow_get();
  // The open row points to its viewer; forgetting it here keeps the next drain from appending
  // through a viewer that is gone.
  if (x && x->openrow && x->openrow->viewer == viewer) x->openrow = nullptr;
}

YOL_BEGIN_C

void jyolwindow_initclass(void) {
  if (s_class) return;
  // Set before the preferences are defined, because their getter and make_patcher both use the
  // name without checking for null.
  s_fontname = gensym("Arial");
  postrow_initclass();
  yolviewer_initclass();
  t_class *c =
      class_new("jyolwindow", nullptr, yol_method(jyolwindow_free), sizeof(t_jyolwindow), nullptr, 0, 0);
  toolwindow_addmethods(c, {
                               {"notify", yol_method(jyolwindow_notify)},
                               {"updatecommand", yol_method(toolwindow_updatecommand)},
                               {"saveto", yol_method(jyolwindow_saveto)},
                               {"patcherview_invis", yol_method(jyolwindow_patcherview_invis)},
                               {"caninspect", yol_method(jyolwindow_caninspect)},
                               {"gettypelist", yol_method(jyolwindow_gettypelist)},
                               {"getdefext", yol_method(jyolwindow_getdefext)},
                               {"getdeftype", yol_method(jyolwindow_getdeftype)},
                               {"fontinfochanged", yol_method(jyolwindow_fontinfochanged)},
                           });
  class_addattr(c, attribute_new("selectedboxes", gensym("object"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER,
                                 yol_method(selectedboxes_get), nullptr));
  add_commands(c);
  fontpanel_clientwindow_initclass(c);
  class_register(CLASS_NOBOX, c);
  s_class = c;
  define_preferences();
  // The free hook goes in before the sink. Were lines taken first, an object could post and be
  // freed unnoticed, and its record would keep a dead pointer.
  console_weak_install();
  console_setrefname(postrow_refname);
  console_setsink(console_sink, nullptr);
  post_setshowconsole(jyolwindow_show);
}

void jyolwindow_show(void) {
  if (!console_keepslines()) return;
  t_jyolwindow *x = jyolwindow_make();
  if (!x) return;
  // The patcher may be missing because making it failed before or because it was freed while the
  // window object lived on.
  if (!x->patcher) make_patcher(x);
  if (!x->patcher) {
    console_takeprepost(x);
    set_atstartup(1);
    return;
  }
  // The widths are put back only while no view exists. Showing a window that is already open would
  // otherwise undo column changes made since it was opened.
  if (!jpatcher_get_firstview(x->patcher) && x->widths)
    if (t_object *dv = dataview(x)) jdataview_restorecolumnwidths(dv, x->widths);
  object_method(x->patcher, names().vis);
  // "imbed" is sent once for each appearance: hiding the view or losing the patcher clears the
  // flag, and showing an open window again sends nothing.
  if (!x->announced) {
    jpatcher_patchernotify(reinterpret_cast<t_jpatcher *>(x->patcher), names().imbed);
    x->announced = 1;
  }
  // The view is looked up again, since it may have come into being only with "vis". As its owner,
  // the window object is the one that answers for it.
  if (t_object *view = jpatcher_get_firstview(x->patcher)) {
    object_attr_setobj(view, names().owner, obj(x));
    object_attr_setchar(view, names().listwindow, 0);
  }
  console_takeprepost(x);
  set_atstartup(1);
}

void jyolwindow_shutdown(void) {
  t_jyolwindow *x = jyolwindow_get();
  if (!x) return;
  // Written before the object is freed, because its free function drops the dictionary. These are
  // the widths read when the window was made or kept when it was last hidden.
  if (x->widths) preferences_writedictionary(x->widths, kPrefFile);
  object_free(x);
}

YOL_END_C
