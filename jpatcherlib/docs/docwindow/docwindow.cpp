// The documentation window: its styles and their rectangle preferences, opening (a new window or
// the reused one), resizing, closing and the browser commands of its view.
#include <cstring>
#include <string>

#include "docs/docwindow/docwindow_internal.h"
#include "tools/tool_prefs.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_loader.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherview.h"
#include "yol/jpopupmenu.h"
#include "yol/jweb.h"

namespace {

// Keeps one rectangle for each window style, opens a documentation window at that place and writes
// its last position back. docwindow_new either shows the page in s_reused or allocates a window
// and lets make_window build the patcher, the web box and, where its class exists, the search
// field. Messages from the patcher, the view and the search field come together in
// docwindow_notify, which frees, resizes or searches. The browser commands read x->url to know the
// shown document and act on the web box or send the yol object a message. docwindow_initclass has
// to run first, since docwindow_new returns null without s_class.
t_class *s_class = nullptr;
t_class *s_style_class = nullptr;
t_docwindow *s_reused = nullptr;
bool s_prefs_read = false;

// Height of the strip above the web box; make_window and layout both take it off the page's
// height, so the two stay in step.
constexpr double kSearchHeight = 24;

// ---- Styles -----------------------------------------------------------------------------------------

struct t_docstyle {
  t_object ob;
  t_symbol *name;
  double rect[4];  // a copy of the stored rectangle
  // Points at the StyleInfo's own array in s_styles, which is static and so outlives the record.
  double *stored;
  double bgcolor[4];
};

// The stored array is the working value; the record, once docwindow_initclass has made it, holds a
// copy that refresh brings up to date.
struct StyleInfo {
  const char *name;
  double stored[4];
  const char *preference;
  const char *label;
  t_docstyle *record;
};
// Rectangles are x, y, width, height. The first entry doubles as the fallback of style_info, so
// "document" has to stay first. The table is changed at run time by store.
StyleInfo s_styles[] = {
    {"document", {100, 100, 500, 400}, "docwindow_docrect", "Document Window Location", nullptr},
    {"toc", {100, 100, 500, 400}, "docwindow_tocrect", "TOC Window Location", nullptr},
    {"tutorial", {600, 100, 300, 500}, "docwindow_tutrect", "Tutorials Window Location", nullptr},
    {"reference", {500, 100, 400, 500}, "docwindow_refrect", "Reference Window Location", nullptr},
    {"search", {100, 100, 500, 400}, "docwindow_searchrect", "Search Window Location", nullptr},
};

// Returns a reference into s_styles for a null or unknown name too, so callers need no check but
// can't tell a fallback from a real match.
StyleInfo &style_info(t_symbol *s) {
  for (StyleInfo &i : s_styles)
    if (s && std::strcmp(s->s_name, i.name) == 0) return i;
  return s_styles[0];
}

void refresh(StyleInfo &i) {
  if (i.record) std::memcpy(i.record->rect, i.stored, sizeof i.record->rect);
}

// Changes to a stored rectangle go through here, because writing the array alone would leave the
// style record's copy behind.
void store(StyleInfo &i, const t_rect &r) {
  const double v[4] = {r.x, r.y, r.width, r.height};
  std::memcpy(i.stored, v, sizeof v);
  refresh(i);
}

// One getter and one setter serve the preferences of all the styles; the attribute's name tells
// which style is meant. Null comes back for a missing attribute or a name outside the table.
StyleInfo *style_of_preference(t_object *attr) {
  auto *name = attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
  for (StyleInfo &i : s_styles)
    if (name && std::strcmp(name->s_name, i.preference) == 0) return &i;
  return nullptr;
}

t_yol_err pref_get(t_object *, t_object *attr, t_atom_long *argc, t_atom **argv) {
  StyleInfo *i = style_of_preference(attr);
  if (!i) return YOL_ERR_GENERIC;
  return toolprefs_putrect(t_rect{i->stored[0], i->stored[1], i->stored[2], i->stored[3]}, argc, argv);
}

t_yol_err pref_set(t_object *, t_object *attr, t_atom_long argc, t_atom *argv) {
  StyleInfo *i = style_of_preference(attr);
  t_rect r;
  // The rectangle is stored only after the atoms have passed toolprefs_takeplace, so a refused
  // value leaves the old place untouched.
  if (!i || toolprefs_takeplace(&r, argc, argv) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  store(*i, r);
  return YOL_ERR_NONE;
}

// The first time a window is made, each preference that holds four numbers making a place replaces
// its rectangle.
void read_preferences() {
  if (s_prefs_read) return;
  // Set before the yol object is looked up, so the preferences are read at most once. A later read
  // would overwrite positions that store_rect has saved since.
  s_prefs_read = true;
  t_object *yol = gensym("yol")->s_thing;
  if (!yol) return;
  for (StyleInfo &i : s_styles) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_rect r;
    if (object_attr_getvalueof(yol, gensym(i.preference), &ac, &av) == YOL_ERR_NONE &&
        toolprefs_takeplace(&r, ac, av) == YOL_ERR_NONE)
      store(i, r);
    // The atoms are freed whether or not they made a place; av starts as null, so a preference
    // that gave nothing is skipped.
    if (av) sysmem_freeptr(av);
  }
}

// The view's rectangle into the stored rectangle of the window's style.
void store_rect(t_docwindow *x) {
  if (!x->view) return;
  t_symbol *style = x->style;
  bool known = false;
  for (const char *n : {"document", "toc", "tutorial", "reference"}) known = known || (style && std::strcmp(style->s_name, n) == 0);
  // "search" is absent from the list above because this fallback covers it: a style outside the
  // four names is filed under the search rectangle.
  StyleInfo &i = style_info(known ? style : gensym("search"));
  t_rect r;
  if (toolwindow_viewplace(x->view, &r)) store(i, r);
}

// Null and the empty symbol both mean "document". Comparing pointers is enough because gensym
// gives one symbol for one text.
t_symbol *style_or_default(t_symbol *style) { return style && style != gensym("") ? style : gensym("document"); }

// A file name without "://" becomes the URL of the file found by that name (left as it is, and posted,
// when none).
t_symbol *document_url(t_symbol *doc) {
  if (!doc) return gensym("");
  if (std::strstr(doc->s_name, "://")) return doc;
  // Three characters for each path character leave room for a path escaped throughout as %XX, with
  // 16 to spare.
  char url[YOL_PATH_CHARS * 3 + 16];
  if (jweb_path_tourl(doc->s_name, url, sizeof url) == 0) return gensym(url);
  // The window shows nothing then: the console says why.
  if (doc->s_name[0]) error("docwindow: %s not found", doc->s_name);
  return doc;
}

// Enablers return their yes or no as an integer carried in the pointer result.
void *answer(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }
char ask_char(t_object *box, const char *message) {
  // The box writes its answer through the pointer. Starting at 0 makes a missing box, or one that
  // writes nothing, count as "no".
  char c = 0;
  if (box) object_method(box, gensym(message), &c);
  return c;
}

// ---- Life -------------------------------------------------------------------------------------------

void layout(t_docwindow *x, t_object *view, bool creation) {
  // Width and height come from x->rect, so the caller has to update it first. With a 500 by 400
  // window the web box gets 0, 24, 500, 376 and the search field the 24 above it.
  const double w = x->rect[2], h = x->rect[3];
  if (x->webbox) {
    const t_rect r{0, kSearchHeight, w, h - kSearchHeight};
    jbox_set_rect_for_view(x->webbox, view, &r);
  }
  if (x->searchbox && !creation) {
    const t_rect r{0, 0, w, kSearchHeight};
    jbox_set_rect_for_view(x->searchbox, view, &r);
  }
}

void make_window(t_docwindow *x, t_symbol *url, t_symbol *style) {
  // Has to come before the rectangle is picked below, or the first window would open at the
  // built-in place instead of the preferred one.
  read_preferences();
  x->style = style_or_default(style);
  StyleInfo &i = style_info(x->style);
  const double *r = i.stored;
  x->patcher = toolwindow_newpatcher(&x->ob, t_rect{r[0], r[1], r[2], r[3]},
                                     {"Documentation", {1., 1., 1., 1.}, "docwindow", nullptr});
  // The caller recognises failure by the null patcher and frees the object; nothing else has been
  // built by then.
  if (!x->patcher) return;
  std::memcpy(x->rect, r, sizeof x->rect);
  object_method(x->patcher, gensym("vis"));
  x->url = document_url(url);
  const double w = x->rect[2], h = x->rect[3];
  // The URL is outside text: it is set as the attribute's one symbol, never parsed into the box's
  // creation text (where a blank or an "@" in it would make other attributes).
  x->webbox = newobject_sprintf(x->patcher,
                                "@yolclass jweb @patching_rect %.2f %.2f %.2f %.2f @scrollbars 1 "
                                "@mirroractive 1 @patcher_title 1 @patcher_title_prefix Documentation @enablefind 1",
                                0., kSearchHeight, w, h - kSearchHeight);
  if (x->webbox) object_attr_setsym(x->webbox, gensym("url"), x->url);
  // The search field is an outside class: a program without it has no search.
  t_symbol *font = preferences_getsym("system_fontname");
  if (class_findbyname(CLASS_BOX, gensym("searchentry")))
    x->searchbox = newobject_sprintf(
      x->patcher,
      "@yolclass searchentry @emptytext \"Search Documentation\" @patching_rect %.6f %.6f %.6f %.6f "
      "@fontname \"%s\" @fontsize 11.6 @output_on_keypress 0 @repetitious 1",
      1., 1., w - 2., kSearchHeight - 2., font && font->s_name[0] ? font->s_name : "Arial");
  // Registering for the search field and, below, the view is what brings their messages to
  // docwindow_notify, where the sender is compared with these two fields.
  if (x->searchbox) object_attach_byptr_register(x, x->searchbox, CLASS_BOX);
  x->view = jpatcher_get_firstview(x->patcher);
  if (x->view) {
    object_attach_byptr_register(x, x->view, CLASS_NOBOX);
    object_attr_setobj(x->view, gensym("owner"), &x->ob);
  }
}

void *docwindow_make(t_symbol *, t_atom_long argc, t_atom *argv) {
  // Arguments are URL, style and the new-window flag, each optional. Without the flag the value is
  // 0, which asks for the reused window.
  t_symbol *url = argc > 0 ? atom_getsym(argv) : gensym("");
  t_symbol *style = argc > 1 ? atom_getsym(argv + 1) : nullptr;
  const t_atom_long newwindow = argc > 2 ? atom_getlong(argv + 2) : 0;
  return docwindow_new(url, style, newwindow);
}

void docwindow_free(t_docwindow *x) {
  // The position has to be saved first, while x->view can still be asked for it.
  store_rect(x);
  // Cleared so that docwindow_new can't hand out a window that is being freed.
  if (s_reused == x) s_reused = nullptr;
  toolwindow_free(&x->ob, &x->patcher, {&x->view, &x->searchbox});
  x->webbox = nullptr;
}

void docwindow_notify(t_docwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (toolwindow_freeing(msg, sender, x->patcher, nullptr) == t_toolwindow_part::patcher) {
    // The window's patcher goes (the user closed it): the window goes with it.
    store_rect(x);
    toolwindow_patchergone(&x->ob, &x->patcher, {&x->view, &x->searchbox});
    x->webbox = nullptr;
    object_free(x);
    // x is gone after object_free, so nothing below may run.
    return;
  }
  // The view can go while the patcher stays. This is the last moment to read its place, and
  // letting go of it keeps later code from using a freed view.
  if (msg == gensym("free") && sender && sender == x->view) {
    store_rect(x);
    toolwindow_letgo(&x->ob, {&x->view});
    return;
  }
  // Moving or resizing the view updates x->rect and the boxes, but not the style's stored
  // rectangle; that is written by store_rect when the window closes, loses its view or is reused.
  if (msg == gensym("attr_modified") && sender == x->view && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    if (name == gensym("rect")) {
      t_rect r;
      if (patcherview_get_rect(x->view, &r) == YOL_ERR_NONE) {
        const double v[4] = {r.x, r.y, r.width, r.height};
        std::memcpy(x->rect, v, sizeof v);
        layout(x, x->view, false);
      }
    }
    return;
  }
  if (msg == gensym("searchtext") && sender && sender == x->searchbox && data) {
    auto *text = static_cast<t_symbol *>(data);
    // An empty field starts no search, so the page on show stays.
    if (text->s_name[0]) yol::docs::search(x, text);
  }
}

// ---- Commands -----------------------------------------------------------------------------------------

void *en_fwd(t_docwindow *x, t_symbol *) { return answer(ask_char(x->webbox, "canforward") != 0); }
void *en_back(t_docwindow *x, t_symbol *) { return answer(ask_char(x->webbox, "canback") != 0); }
void *en_webbox(t_docwindow *x, t_symbol *) { return answer(x->webbox != nullptr); }
// Tells only whether there are related documents at all; cmd_related checks whether the shown page
// has some. The first call with a web box present builds the whole table, which reads the head of
// many files.
void *en_related(t_docwindow *x, t_symbol *) { return answer(x->webbox && !yol::docs::relatedEmpty()); }
void *en_patch(t_docwindow *x, t_symbol *) {
  return answer(x->webbox && !yol::docs::patchFor(x->url ? x->url->s_name : "").empty());
}
// Pages loaded from disk qualify, but onlineFor can still find no address for one, and cmd_web
// then does nothing.
void *en_web(t_docwindow *x, t_symbol *) { return answer(x->url && std::strstr(x->url->s_name, "file://")); }
template <const char *ask>
void *en_edit(t_docwindow *x, t_symbol *) {
  return answer(ask_char(x->webbox, ask) != 0);
}
// Named arrays are needed because a string literal can't be a template argument; each array gives
// its own instance of en_edit or cmd_edit.
constexpr char kCanCut[] = "cancut", kCanCopy[] = "cancopy", kCanPaste[] = "canpaste", kCanSelectAll[] = "canselectall";

void to_webbox(t_docwindow *x, const char *message) {
  if (x->webbox) typedmess(x->webbox, gensym(message), 0, nullptr);
}
void cmd_fwd(t_docwindow *x, t_symbol *, void *, void *, void *) { to_webbox(x, "forward"); }
void cmd_back(t_docwindow *x, t_symbol *, void *, void *, void *) { to_webbox(x, "back"); }
// The view's find bar opens with the web box, the view's find master, as its target.
void cmd_find(t_docwindow *x, t_symbol *, void *, void *, void *) {
  // The command is enabled at all times, so the check for a box and a view is made here.
  if (x->webbox && x->view) patcherview_find(x->view);
}
void cmd_home(t_docwindow *x, t_symbol *, void *, void *, void *) {
  if (!x->webbox) return;
  // The start page is chosen by the yol object, which is asked through its symbol; without that
  // object the command does nothing.
  if (t_object *yol = gensym("yol")->s_thing) typedmess(yol, gensym("docintro"), 0, nullptr);
}
template <const char *message>
void cmd_edit(t_docwindow *x, t_symbol *, void *, void *, void *) {
  if (x->webbox) object_method(x->webbox, gensym(message));
}
constexpr char kBcut[] = "bcut", kBcopy[] = "bcopy", kBpaste[] = "bpaste", kSelectAll[] = "selectall";

// Shows the documents of the shown page's folder as a menu at the mouse and opens the chosen one
// through the yol object.
void cmd_related(t_docwindow *x, t_symbol *, void *, void *, void *) {
  const yol::docs::RelatedRecord *rec =
      x->url ? yol::docs::relatedFind(gensym(yol::docs::relatedKey(x->url->s_name).c_str())) : nullptr;
  if (!rec || rec->entries.empty()) return;
  t_jpopupmenu *menu = jpopupmenu_create();
  t_symbol *fontname = preferences_getsym("system_fontname");
  t_jfont *font = jfont_create(fontname && fontname->s_name[0] ? fontname->s_name : "Arial", 0, 1, 11.5);
  if (font) jpopupmenu_setfont(menu, font);
  // Item ids start at 1, so 0 can't be taken for an entry. The id less one is the index into
  // rec->entries, which holds because items are added in that order.
  t_atom_long id = 1;
  for (const yol::docs::RelatedEntry &e : rec->entries)
    jpopupmenu_additem(menu, id++, (e.title ? e.title : e.name)->s_name, nullptr, 0, 0, nullptr);
  t_atom_long mx = 0, my = 0;
  jmouse_getposition_global(&mx, &my);
  const t_atom_long chosen = jpopupmenu_popup(menu, t_pt{static_cast<double>(mx), static_cast<double>(my)}, 0);
  jpopupmenu_destroy(menu);
  if (font) jfont_destroy(font);
  if (chosen < 1 || chosen > static_cast<t_atom_long>(rec->entries.size())) return;
  // Entries are kept without their suffix, so it is put back: "metro" with ".yolref.xml" asks for
  // "metro.yolref.xml".
  const std::string doc = std::string(rec->entries[static_cast<size_t>(chosen - 1)].name->s_name) + rec->suffix->s_name;
  t_atom a;
  atom_setsym(&a, gensym(doc.c_str()));
  if (t_object *yol = gensym("yol")->s_thing) typedmess(yol, gensym("showdoc"), 1, &a);
}

void cmd_patch(t_docwindow *x, t_symbol *, void *, void *, void *) {
  const std::string file = yol::docs::patchFor(x->url ? x->url->s_name : "");
  if (file.empty()) return;
  short err = 0;
  nameload_unique(file.c_str(), 0, nullptr, 1, 0, &err);
}

void cmd_web(t_docwindow *x, t_symbol *, void *, void *, void *) {
  t_symbol *host = preferences_getsym("docwindow_webhost");
  // An empty or missing host preference falls back to the built-in host.
  const std::string url = yol::docs::onlineFor(x->url ? x->url->s_name : "",
                                               host && host->s_name[0] ? host->s_name : "https://www.halvane.invalid");
  if (url.empty()) return;
  t_atom a;
  atom_setsym(&a, gensym(url.c_str()));
  if (t_object *yol = gensym("yol")->s_thing) typedmess(yol, gensym("launchbrowser"), 1, &a);
}

// Only the window's own commands are its: it leaves the others to whoever is asked next.
void *docwindow_updatecommand(t_docwindow *x, t_symbol *name, t_atom_long *handled) {
  method m = nullptr;
  // A command without an enabler in this class is answered with 0 and handled is left alone.
  if (object_getenabler(&x->ob, name, &m) != YOL_ERR_NONE || !m) return answer(0);
  return toolwindow_updatecommand(&x->ob, name, handled);
}

void add_commands(t_class *c) {
  const method always = yol_method(toolwindow_always);
  toolwindow_addcommands(
      c, yol_method(toolwindow_command),
      {
          {"browser_fwd", yol_method(cmd_fwd), yol_method(en_fwd)},
          {"browser_back", yol_method(cmd_back), yol_method(en_back)},
          {"find", yol_method(cmd_find), always},
          {"browser_home", yol_method(cmd_home), yol_method(en_webbox)},
          {"browser_related", yol_method(cmd_related), yol_method(en_related)},
          {"browser_patch", yol_method(cmd_patch), yol_method(en_patch)},
          {"browser_web", yol_method(cmd_web), yol_method(en_web)},
          {"cut", yol_method(cmd_edit<kBcut>), yol_method(en_edit<kCanCut>)},
          {"copy", yol_method(cmd_edit<kBcopy>), yol_method(en_edit<kCanCopy>)},
          {"paste", yol_method(cmd_edit<kBpaste>), yol_method(en_edit<kCanPaste>)},
          {"selectall", yol_method(cmd_edit<kSelectAll>), yol_method(en_edit<kCanSelectAll>)},
      });
}

// Returns null, so no style record comes from the constructor; docwindow_initclass allocates them
// directly with object_alloc.
void *style_new() { return nullptr; }

}  // namespace

YOL_BEGIN_C

t_docwindow *docwindow_reused(void) { return s_reused; }

t_docwindow *docwindow_new(t_symbol *url, t_symbol *style, t_atom_long newwindow) {
  if (!s_class) return nullptr;
  if (!newwindow && s_reused && s_reused->patcher) {
    t_docwindow *x = s_reused;
    // Has to run before x->style changes, or the present position would be saved under the new
    // style. The window itself stays where it is.
    store_rect(x);
    x->style = style_or_default(style);
    object_method(x->patcher, gensym("vis"));
    x->url = document_url(url);
    if (x->webbox) {
      t_atom a;
      atom_setsym(&a, x->url);
      typedmess(x->webbox, gensym("read"), 1, &a);
    }
    return x;
  }
  auto *x = static_cast<t_docwindow *>(object_alloc(s_class));
  if (!x) return nullptr;
  // docwindow_free and make_window's early return rely on these being null until they are filled.
  x->patcher = x->view = x->webbox = x->searchbox = nullptr;
  x->url = gensym("");
  x->style = gensym("document");
  make_window(x, url, style);
  if (!x->patcher) {
    object_free(x);
    return nullptr;
  }
  // A window asked for as new is not remembered, so the next plain request doesn't take over its
  // page.
  if (!newwindow) s_reused = x;
  return x;
}

void docwindow_initclass(void) {
  // A second call returns here, which keeps the classes and preferences from being registered
  // twice.
  if (s_class) return;
  t_class *c = class_new("docwindow", yol_method(docwindow_make), yol_method(docwindow_free), sizeof(t_docwindow),
                         nullptr, A_GIMME, 0);
  toolwindow_addmethods(c, {
                               {"notify", yol_method(docwindow_notify)},
                               {"updatecommand", yol_method(docwindow_updatecommand)},
                           });
  add_commands(c);
  class_register(CLASS_NOBOX, c);
  s_class = c;

  s_style_class = class_new("docstyle", yol_method(style_new), nullptr, sizeof(t_docstyle), nullptr, 0);
  class_register(CLASS_NOBOX, s_style_class);
  for (StyleInfo &i : s_styles) {
    auto *st = static_cast<t_docstyle *>(object_alloc(s_style_class));
    // Without a record the style's preference isn't defined either, but its rectangle in s_styles
    // still works.
    if (!st) continue;
    st->name = gensym(i.name);
    st->stored = i.stored;
    for (double &v : st->bgcolor) v = 1.;
    i.record = st;
    refresh(i);
    preferences_define(i.preference, "atom", i.label, "rect", "Windows", 0, yol_method(pref_get),
                       yol_method(pref_set), PREFERENCES_INVISIBLE);
  }
  preferences_define("docwindow_webhost", "symbol", "On-line Documentation Host", nullptr, "Windows", 0, nullptr,
                     nullptr, PREFERENCES_INVISIBLE);
}

YOL_END_C
