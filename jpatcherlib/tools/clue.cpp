// The Clue window: the hint the program writes (kept while no window is open), the window object
// that shows it in two comment boxes of a locked, floating patcher, and the "Clue" preferences.
#include <cstdarg>
#include <string>

#include "tools/clue_internal.h"
#include "tools/tool_prefs.h"
#include "tools/tool_window.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jvalues.h"

// Keeps the latest hint and shows it in a single floating window with a headline box and a text
// box. jclue_initclass comes first, since jclue_show does nothing without the class. Writers go
// through jclue_writetext, which copies the strings into one shared Hint and refreshes the window
// if it is open, so a window opened later shows the same hint. jclue_show creates the window and
// queues the attachment to its view; from then on notifications drive the layout, the saving of
// the place and the destruction. Place and colours live outside the window, so the preferences
// work with or without one.
YOL_BEGIN_C
char g_clue_startupwind = 0;
YOL_END_C

namespace {

t_class *s_class = nullptr;
// Set by jclue_show and cleared by jclue_free. Code that runs later compares against it to learn
// whether its window still exists.
t_jclue *s_window = nullptr;

// The hint shown last: owned copies and the user-text flag.
struct Hint {
  std::string head, text;
  char user = 0;
};
Hint &hint() {
  // Built on first use, so a hint can be written at any time; jclue_initclass empties it again.
  static Hint h;
  return h;
}

// The window settings, changed through the preferences.
t_rect s_rect{200, 200, 140, 300};
// This background goes with program hints, the next one with user texts; the hint's user flag
// picks between them.
t_jrgba s_systembg{250 / 255., 1, 206 / 255., 1};
t_jrgba s_annotationbg{1, 227 / 255., 167 / 255., 1};
t_jrgba s_textcolor{0, 0, 0, 1};

constexpr double kHeadHeight = 18;
constexpr double kTextGap = 2;

struct Names {
  t_symbol *free, *attr_modified, *rect, *getname, *yol, *activewindow, *bringtofront, *vis, *owner,
      *listwindow, *quitting, *window, *textcolor, *fontname, *getwind, *floating, *sendbehind;
};
const Names &names() {
  // The initialisers are matched by position, so their order must follow the declaration of Names
  // exactly. A symbol added to one list needs its place in the other.
  static const Names n{gensym("free"),         gensym("attr_modified"), gensym("rect"),
                       gensym("getname"),      gensym("yol"),           gensym("activewindow"),
                       gensym("bringtofront"), gensym("vis"),           gensym("owner"),
                       gensym("listwindow"),   gensym("quitting"),      gensym("window"),
                       gensym("textcolor"),    gensym("fontname"),      gensym("getwind"),
                       gensym("floating"),     gensym("sendbehind")};
  return n;
}

// Null while nothing is bound to the symbol; callers test for that.
t_object *app() { return names().yol->s_thing; }

const char *or_empty(const char *s) { return s ? s : ""; }

// A stored text takes a new one unless it is handed its own text back.
void store(std::string &stored, const char *text) {
  // cluehint_get hands out these very pointers, so a caller may pass one back and nothing needs
  // copying. A null text is stored as an empty string.
  if (text == stored.c_str()) return;
  stored = std::string(or_empty(text));  // a copy first: the text may lie inside the stored one
}

void set_textcolor(t_object *box) {
  if (!box) return;
  t_atom av[4];
  jrgba_to_atoms(&s_textcolor, av);
  object_attr_setvalueof(box, names().textcolor, 4, av);
}

// The headline across the top of the view, the text below it to the view's height.
void layout(t_jclue *x) {
  t_rect v;
  if (!toolwindow_viewplace(x->view, &v)) return;
  const t_rect head{0, 0, v.width, kHeadHeight};
  if (x->headbox) jbox_set_patching_rect(x->headbox, &head);
  // In a view of 140 by 300 the headline covers 0 to 18 and the text starts at 20. The text box
  // gets the full view height of 300, so it reaches beyond the lower edge.
  const t_rect text{head.x, head.y + head.height + kTextGap, head.width, v.height};
  if (x->textbox) jbox_set_patching_rect(x->textbox, &text);
}

void show_hint(t_jclue *x) {
  const Hint &h = hint();
  t_jrgba bg = h.user ? s_annotationbg : s_systembg;
  jpatcher_setbgcolor(reinterpret_cast<t_jpatcher *>(x->patcher), &bg);
  // Records which background is in use, so the colour setters can tell whether their change
  // affects the window.
  x->user = h.user;
  if (x->headbox) jbox_settext(reinterpret_cast<t_jbox *>(x->headbox), h.head.c_str());
  if (x->textbox) jbox_settext(reinterpret_cast<t_jbox *>(x->textbox), h.text.c_str());
  // Before attach_deferred has run there is no view to measure; it calls layout itself once it has
  // one.
  if (x->listening) layout(x);
}

t_object *comment_box(t_object *patcher, const t_rect &r, const char *face) {
  t_symbol *font = preferences_getsym("system_fontname");
  // The face argument lands directly before @bgcolor, so a non-empty one must end in a space. The
  // box background has zero alpha, which lets the patcher's hint colour show through.
  t_object *box = newobject_sprintf(patcher,
                                    "@yolclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" "
                                    "\t\t@fontsize 12.76 %s@bgcolor 1. 1. 1. 0.",
                                    r.x, r.y, r.width, r.height, font ? font->s_name : "", face);
  set_textcolor(box);
  return box;
}

t_jclue *jclue_new() {
  auto *x = static_cast<t_jclue *>(object_alloc(s_class));
  if (!x) return nullptr;
  // Cleared before anything can fail: object_free on the error path runs jclue_free, which reads
  // the view and patcher fields.
  x->patcher = x->textbox = x->headbox = x->view = nullptr;
  x->listening = x->user = 0;
  x->patcher = toolwindow_newpatcher(&x->header, s_rect, {"Clue", s_systembg, "\"\"", nullptr});
  if (!x->patcher) {
    object_free(x);
    return nullptr;
  }
  t_atom av[2];
  atom_setsym(av, gensym("flags"));
  atom_setsym(av + 1, gensym("float"));
  object_method_typed(x->patcher, names().window, 2, av, nullptr);
  atom_setsym(av, gensym("exec"));
  object_method_typed(x->patcher, names().window, 1, av, nullptr);
  object_method(x->patcher, gensym("noedit"));
  x->headbox = comment_box(x->patcher, t_rect{0, 0, s_rect.width, kHeadHeight}, "@fontface 1 ");
  // With the starting size of 140 by 300 this is 282 high; layout replaces it when the view is
  // attached.
  x->textbox = comment_box(x->patcher, t_rect{0, 20, s_rect.width, s_rect.height - kHeadHeight}, "");
  return x;
}

void jclue_free(t_jclue *x) {
  toolwindow_letgo(&x->header, {&x->view});
  toolwindow_free(&x->header, &x->patcher, {});
  // A window that failed during jclue_new was never stored in s_window, hence the comparison.
  if (s_window == x) s_window = nullptr;
}

// The view goes: its place is kept for the next window.
void forget_view(t_jclue *x) {
  // The place is read while the view is still held, since the next call lets go of it.
  toolwindow_viewplace(x->view, &s_rect);
  toolwindow_letgo(&x->header, {&x->view});
  x->listening = 0;
}

// The patcher goes (its window closed, or the program quits): the window's place is kept, and the
// start-up option is turned off unless the program is quitting.
void closed(t_jclue *x) {
  forget_view(x);
  toolwindow_patchergone(&x->header, &x->patcher, {});
  // The boxes were created inside the patcher that is going, so their pointers must not be used
  // again.
  x->headbox = x->textbox = nullptr;
  t_object *yol = app();
  // jclue_show sets the option and a close by the user clears it. Quitting leaves it at 1, so a
  // window open at that moment still counts as wanted at start-up.
  if (!yol || !object_attr_getlong(yol, names().quitting)) g_clue_startupwind = 0;
  object_free(x);
}

void jclue_notify(t_jclue *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == names().free && sender && (sender == x->patcher || sender == x->view)) {
    // Losing the view only detaches from it, and the record lives on. Losing the patcher ends in
    // closed, which frees x, so nothing may touch x after that call.
    if (sender == x->view) {
      forget_view(x);
      return;
    }
    closed(x);
    return;
  }
  // Of the view's attribute changes only rect matters here, because the boxes are fitted to the
  // view's size.
  if (msg == names().attr_modified && sender && sender == x->view && data &&
      static_cast<t_symbol *>(object_method(data, names().getname)) == names().rect)
    layout(x);
}

void jclue_updatelookandfeel(t_jclue *x) {
  t_symbol *font = preferences_getsym("system_fontname");
  for (t_object *box : {x->headbox, x->textbox})
    if (box && font) object_attr_setsym(box, names().fontname, font);
}

// Attaching to the view waits for the low-priority queue; a window gone by then is left alone.
void attach_deferred(t_jclue *x, t_symbol *, short, t_atom *) {
  // The comparison with s_window comes first because x may already be freed, and a freed record
  // must not be read. The listening test covers several jclue_show calls that each queued an
  // attachment.
  if (x != s_window || x->listening || !x->patcher) return;
  t_object *view = jpatcher_get_firstview(x->patcher);
  // On failure listening stays 0, so the next jclue_show queues another attempt.
  if (!view || object_attach_byptr_register(x, view, CLASS_NOBOX) != YOL_ERR_NONE) return;
  x->view = view;
  x->listening = 1;
  layout(x);
}

// ---- Preferences ----

t_yol_err get_colour(const t_jrgba &c, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  // The count is checked after the allocation call as well: fewer than four atoms could not hold
  // the colour.
  if (!argc || !argv || atom_alloc_array(4, argc, argv, &alloc) != YOL_ERR_NONE || *argc < 4)
    return YOL_ERR_GENERIC;
  jrgba_to_atoms(&c, *argv);
  return YOL_ERR_NONE;
}

t_yol_err get_rect(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_rect r = s_rect;
  // An open window reports where it is now, otherwise the stored place is returned.
  if (s_window) toolwindow_viewplace(s_window->view, &r);
  return toolprefs_putrect(r, argc, argv);
}
t_yol_err set_rect(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  // Only the stored place changes. An open window stays put, and its own place is stored over this
  // one when its view goes.
  return toolprefs_takeplace(&s_rect, argc, argv);
}

t_yol_err get_bgcolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(s_systembg, argc, argv);
}
t_yol_err set_bgcolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  const t_yol_err err = atoms_to_jrgba(argc, argv, &s_systembg);
  // A window showing a user text has the annotation background and needs no refresh; set_anncolor
  // is the mirror case.
  if (err == YOL_ERR_NONE && s_window && !s_window->user) show_hint(s_window);
  return err;
}
t_yol_err get_anncolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(s_annotationbg, argc, argv);
}
t_yol_err set_anncolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  const t_yol_err err = atoms_to_jrgba(argc, argv, &s_annotationbg);
  if (err == YOL_ERR_NONE && s_window && s_window->user) show_hint(s_window);
  return err;
}
t_yol_err get_textcolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(s_textcolor, argc, argv);
}
t_yol_err set_textcolor_pref(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  const t_yol_err err = atoms_to_jrgba(argc, argv, &s_textcolor);
  // The colour is an attribute of the two boxes, so it is set on them directly; a window created
  // later takes it in comment_box.
  if (err == YOL_ERR_NONE && s_window) {
    set_textcolor(s_window->headbox);
    set_textcolor(s_window->textbox);
  }
  return err;
}

void define_preferences() {
  struct Preference {
    const char *name, *type, *label, *style;
    method get, set;
    t_atom_long flags;
  };
  const Preference table[] = {
      {"cluewindow_rect", "atom", "Clue Window Location", "rect", yol_method(get_rect), yol_method(set_rect),
       PREFERENCES_INVISIBLE},
      {"cluewindow_bgcolor", "atom", "Clue Window Background Color", "rgba", yol_method(get_bgcolor),
       yol_method(set_bgcolor), 0},
      {"cluewindow_textcolor", "atom", "Clue Window Text Color", "rgba", yol_method(get_textcolor),
       yol_method(set_textcolor_pref), 0},
      {"cluewindow_anncolor", "atom", "Clue Window Annotation Color", "rgba", yol_method(get_anncolor),
       yol_method(set_anncolor), 0},
  };
  for (const Preference &p : table)
    preferences_define(p.name, p.type, p.label, p.style, "Clue", 0, p.get, p.set, p.flags);
  // The option is bound to the variable itself, the one that jclue_show and closed write.
  preferences_defineoption("cluewindow_startup", "Clue Window at Startup", "Clue", &g_clue_startupwind,
                           nullptr, PREFERENCES_INVISIBLE);
}

}  // namespace

t_jclue *jclue_window() { return s_window; }

t_cluehint cluehint_get() { return t_cluehint{hint().head.c_str(), hint().text.c_str(), hint().user}; }

YOL_BEGIN_C

void jclue_initclass(void) {
  // A second call must stop here, or it would register the class again and wipe the current hint.
  if (s_class) return;
  t_class *c = class_new("jclue", nullptr, yol_method(jclue_free), sizeof(t_jclue), nullptr, 0, 0);
  class_addmethod(c, yol_method(jclue_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(jclue_updatelookandfeel), "updatelookandfeel", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
  hint() = Hint{};
  cluetable_readinterfaces();
  define_preferences();
}

void jclue_writetext(t_atom_long kind, const char *head, const char *text) {
  Hint &h = hint();
  store(h.head, head);
  store(h.text, text);
  // Any positive kind counts as a user text. A negative one keeps the flag, so jclue_clear after a
  // user text empties the boxes but leaves the annotation background.
  if (kind >= 0) h.user = kind ? 1 : 0;
  if (s_window) show_hint(s_window);
}

void jclue_clear(void) { jclue_writetext(-1, "", ""); }

void jclue_writemessage(const char *classname, const char *id, ...) {
  // Null names and unknown elements leave the current hint as it is.
  const t_clueelement *e = classname && id ? cluetable_lookup(gensym(classname), gensym(id)) : nullptr;
  if (e) jclue_writetext(0, e->head->s_name, e->text->s_name);
}

void jclue_show(void) {
  if (!s_class) return;
  if (!s_window) s_window = jclue_new();
  t_jclue *x = s_window;
  if (!x) return;
  t_object *yol = app();
  // Read before the window is made visible, since showing it may change which window is active;
  // that window is raised again below.
  t_object *front = yol ? object_attr_getobj(yol, names().activewindow) : nullptr;
  object_method(x->patcher, names().vis);
  t_object *view = jpatcher_get_firstview(x->patcher);
  if (front) {
    object_method(front, names().bringtofront);
    // Raising reorders the toolkit's desktop windows only when the display reports it, which one
    // without a window manager need not do in time: behind a floating window (the Clue window's own
    // layer) the new window goes at once.
    t_object *wind = view ? static_cast<t_object *>(object_method(view, names().getwind)) : nullptr;
    // Reordering applies only when the active window is a different, floating one and the new
    // window understands the message.
    if (wind && wind != front && object_attr_getlong(front, names().floating) &&
        object_getmethod(wind, names().sendbehind))
      object_method(wind, names().sendbehind, front);
  }
  if (view) {
    object_attr_setobj(view, names().owner, &x->header);
    object_attr_setchar(view, names().listwindow, 0);
    // Until the queued call runs, show_hint sets the texts and colour without a layout.
    if (!x->listening) defer_low(x, yol_method(attach_deferred), nullptr, 0, nullptr);
  }
  if (s_window) show_hint(s_window);
  g_clue_startupwind = 1;
}

YOL_END_C
