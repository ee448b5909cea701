// The web view box "jweb": its record, attributes and messages, its web component in every view,
// painting in unlocked views, autosize, the find bar's messages, drops, and the page's callbacks.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "docs/webview/jweb_internal.h"
#include "docs/webview/web_component.h"
#include "docs/webview/web_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdrag.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

using yol::web::WebComponent;

namespace {

// Runs the web view box by driving one WebComponent for each patcher view. Messages, the "url"
// attribute, drops and history steps meet in read_url, which records the new URL and the former
// one and then has perform pass the operation to the components. The pages answer through the
// callbacks, where only the first view's component may change the box's title, URL and history. A
// URL read before a view exists waits in pendingurl. The views own the components, so box and
// component must cut their link to each other whichever goes first.
t_class *s_class = nullptr;

constexpr t_atom_long kBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOOUTLINE | JBOX_GROWBOTH | JBOX_CANHILITE;  // 0x143
constexpr t_atom_long kClassFlags = JBOX_COLOR | JBOX_FONTATTR;
// The floor for autosize, applied in boxViewResized.
constexpr double kMinWidth = 80, kMinHeight = 60;
constexpr size_t kCallbackTextBytes = 1023;  // of a text a page reports
constexpr t_atom_long kPendingDelay = 500;   // ms from the first view to a URL read before it

// Symbols are interned, so comparing a symbol with this by pointer tests for empty text.
t_symbol *empty() { return gensym(""); }
t_object *as_object(t_jweb *x) { return reinterpret_cast<t_object *>(x); }

// ---- Web components -------------------------------------------------------------------------------

std::vector<WebComponent *> components(t_jweb *x) {
  std::vector<WebComponent *> out;
  if (!x->components) return out;
  const t_atom_long n = linklist_getsize(x->components);
  for (t_atom_long i = 0; i < n; ++i) out.push_back(static_cast<WebComponent *>(linklist_getindex(x->components, i)));
  return out;
}

bool has_components(t_jweb *x) { return x->components && linklist_getsize(x->components) > 0; }

// Null when the view has no component in this box; the callers test for it.
WebComponent *component_for(t_jweb *x, t_object *view) {
  for (WebComponent *c : components(x))
    if (c->getView() == view) return c;
  return nullptr;
}

// Declared ahead because read_url and perform call each other.
void read_url(t_jweb *x, t_symbol *url);

// A page operation on every web component in turn. A history step is taken once for the box, and
// the URL it yields is read (which navigates every component).
void perform(t_jweb *x, char action) {
  // Calls nest, so the former action is restored at the end. For a step back, action becomes BACK,
  // read_url sees it and clears pushflag, and its own perform sets NAVIGATE and puts BACK back.
  // Only then does the outer call restore what stood before.
  const char before = x->action;
  x->action = action;
  if (action == JWEB_ACTION_BACK || action == JWEB_ACTION_FORWARD) {
    t_symbol *url = action == JWEB_ACTION_BACK ? jweb_history_back(x) : jweb_history_forward(x);
    // Null means there is no page in that direction, and the box stays as it is.
    if (url) read_url(x, url);
  } else {
    for (WebComponent *c : components(x)) {
      switch (action) {
        case JWEB_ACTION_NAVIGATE: c->navigate(); break;
        case JWEB_ACTION_RELOAD: c->reload(); break;
        case JWEB_ACTION_HIDE: c->makeInvisible(); break;
        case JWEB_ACTION_FINDNEXT: c->searchNext(x->findtext); break;
        case JWEB_ACTION_FINDPREV: c->searchPrev(x->findtext); break;
        default: break;
      }
    }
  }
  x->action = before;
}

void read_url(t_jweb *x, t_symbol *url) {
  if (!url) return;
  // 0 during a history step, 1 for a fresh read. This depends on perform having set the action
  // before it calls here.
  x->pushflag = x->action == JWEB_ACTION_BACK || x->action == JWEB_ACTION_FORWARD ? 0 : 1;
  // Kept for cb_error, which puts this pair back when the page fails to load. One step is
  // remembered, so a second read overwrites it.
  x->prevurl = x->url;
  x->prevtitle = x->title;
  x->url = url;
  x->title = empty();
  if (has_components(x)) {
    perform(x, JWEB_ACTION_NAVIGATE);
  } else {
    // Without a component nothing can load yet. A later read replaces the waiting URL, so the last
    // one wins.
    x->pendingurl = url;
  }
}

// The URL of a file read by name (or asked for with the open dialog when there is none).
void read_file(t_jweb *x, t_symbol *name) {
  char file[YOL_PATH_CHARS];
  if (!name || name == empty()) {
    short path = 0;
    t_fourcc type = 0;
    char chosen[YOL_FILENAME_CHARS] = "";
    // A cancelled dialog ends here with the box unchanged.
    if (open_dialog(chosen, &path, &type, nullptr, 0) != 0) return;
    if (path_topathname(path, chosen, file) != 0) return;
  } else {
    strncpy_zero(file, name->s_name, sizeof file);
  }
  // An escaped byte takes three characters, hence the factor 3; the 16 extra leave room for the
  // scheme and the final zero.
  char url[YOL_PATH_CHARS * 3 + 16];
  // A file that is not found leaves the present page and history alone.
  if (jweb_path_tourl(file, url, sizeof url) != 0) return;
  read_url(x, gensym(url));
}

// ---- Messages -----------------------------------------------------------------------------------

void m_read(t_jweb *x, t_symbol *url) { read_url(x, url); }
void m_readfile(t_jweb *x, t_symbol *name) { read_file(x, name); }

// Holds the global critical region for the whole operation. perform must return normally, since
// the exit call follows it directly.
void guarded(t_jweb *x, char action) {
  critical_enter(CRITICAL_GLOBAL);
  perform(x, action);
  critical_exit(CRITICAL_GLOBAL);
}
void m_back(t_jweb *x) { guarded(x, JWEB_ACTION_BACK); }
void m_forward(t_jweb *x) { guarded(x, JWEB_ACTION_FORWARD); }
void m_reload(t_jweb *x) { guarded(x, JWEB_ACTION_RELOAD); }
void m_gethistory(t_jweb *x) { jweb_history_get(x); }
void m_writehistory(t_jweb *x, t_symbol *s, t_atom_long argc, t_atom *argv) { jweb_history_write(x, s, argc, argv); }

// ---- Views ----------------------------------------------------------------------------------------

void read_pending(t_jweb *x, t_symbol *, short argc, t_atom *argv) {
  if (argc > 0) read_url(x, atom_getsym(argv));
}

void m_patcherview_vis(t_jweb *x, t_object *view) {
  if (x->pendingurl) {
    t_atom a;
    atom_setsym(&a, x->pendingurl);
    // Cleared as soon as the read is scheduled, so a second view that appears within the delay
    // does not schedule it again. The URL travels in the atom.
    x->pendingurl = nullptr;
    schedule_defer(x, yol_method(read_pending), kPendingDelay, nullptr, 1, &a);
  }
  // View and box point at each other from here on. m_freepatcherview and jweb_free each undo the
  // side that would otherwise dangle.
  if (x->enablefind && view) {
    object_attr_setobj(view, gensym("findmaster"), as_object(x));
    x->findmaster = view;
  }
}

void m_patcherview_invis(t_jweb *, t_object *) {}

void show_for_lock(t_jweb *x, WebComponent *c, t_object *view) {
  c->boxScreenRectChanged();
  // The page is visible in a locked view only; in an unlocked one m_paint draws the URL and title
  // in its place.
  c->setVisible(view && patcherview_get_locked(view));
  (void)x;
}

void m_newpatcherview(t_jweb *x, t_object *view) {
  if (!view) return;
  auto *viewComponent = static_cast<juce::Component *>(object_method(view, gensym("getcomponent")));
  auto *c = new WebComponent(x, view, viewComponent);
  // The cast matters because object_method passes the pointer untyped: the receiver reads it as a
  // juce::Component, and a bare WebComponent pointer need not have the same address.
  object_method(view, gensym("setcontainedcomponent"), x, static_cast<juce::Component *>(c));
  if (!x->components) {
    x->components = linklist_new();
    // The entries are C++ components owned by their views, so the list must treat them as plain
    // data and not as objects to free.
    if (x->components) linklist_flags(x->components, CONTAINER_FLAG_DATA);
  }
  if (x->components) linklist_append(x->components, c);
  show_for_lock(x, c, view);
  // Comes after the component is in the list, so that a pending URL finds it when the delayed read
  // runs.
  m_patcherview_vis(x, view);
}

// The view destroys its contained component itself.
void m_freepatcherview(t_jweb *x, t_object *view) {
  if (WebComponent *c = component_for(x, view)) {
    // The component leaves the list and forgets the box, so neither can reach the other while the
    // view destroys it.
    linklist_chuckobject(x->components, c);
    c->forgetOwner();
  }
  // Without this the box would later send find messages to a freed view.
  if (view && x->findmaster == view) x->findmaster = nullptr;
}

void m_notify_locked(t_jweb *x, t_object *view) {
  if (WebComponent *c = component_for(x, view)) show_for_lock(x, c, view);
}

t_yol_err m_notify(t_jweb *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (sender == x && msg == gensym("attr_modified") && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    // Only hiding is handled here. A box that is shown again gets its page back from m_paint,
    // which makes an invisible component visible.
    if (name == gensym("hidden") && jbox_get_hidden(as_object(x)) && has_components(x))
      perform(x, JWEB_ACTION_HIDE);
  }
  // Every notification goes on to the box's own handler, including the one treated above.
  return jbox_notify(&x->box, nullptr, msg, sender, data);
}

// ---- Painting -------------------------------------------------------------------------------------

void paint_info(t_jweb *x, t_object *view) {
  auto *g = static_cast<t_jgraphics *>(patcherview_get_jgraphics(view));
  if (!g) return;
  t_rect r;
  jbox_get_rect_for_view(as_object(x), view, &r);
  t_jrgba colour{0.9, 0.9, 0.9, 1.};
  set_jrgba_from_palette_index(21, &colour);
  colour.alpha = 1.;
  jgraphics_set_source_jrgba(g, &colour);
  // Leaves one unit free on each side: a box of 320 by 240 is filled over 318 by 238.
  jgraphics_rectangle(g, 1., 1., r.width - 2., r.height - 2.);
  jgraphics_fill(g);
  t_symbol *fontname = preferences_getsym("system_fontname");
  t_jfont *font = jfont_create(fontname && fontname->s_name[0] ? fontname->s_name : "Arial", 0, 0, 10.);
  if (!font) return;
  const char *url = x->url && x->url->s_name[0] ? x->url->s_name : "jweb";
  const char *title = x->title ? x->title->s_name : "";
  const struct {
    const char *text;
    // The URL stands in the band from 10 to 30 and the title in that from 20 to 50, so their
    // centres lie at 20 and 35.
    double y, h;
  } lines[] = {{url, 10, 20}, {title, 20, 30}};
  for (const auto &line : lines) {
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &colour);
    // Skips just this line of text, so the font is still destroyed after the loop.
    if (!layout) continue;
    jtextlayout_set(layout, line.text, font, 0, line.y, r.width, line.h, JGRAPHICS_JUSTIFY_CENTRED,
                    JGRAPHICS_TEXTLAYOUT_ONELINE | JGRAPHICS_TEXTLAYOUT_ELLIPSIS);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  jfont_destroy(font);
}

void m_paint(t_jweb *x, t_object *view) {
  WebComponent *c = component_for(x, view);
  const bool locked = view && patcherview_get_locked(view);
  // With a live page in a locked view the component draws itself, and this branch returns without
  // painting over it.
  if (c && c->delegate() && locked) {
    if (jbox_get_hidden(as_object(x)) || c->isShown()) return;
    c->makeVisible();
    // Compares the URL with the one painting last loaded. A new one is navigated to, while an
    // unchanged one is only reloaded when the page becomes visible again.
    if (x->url != x->lastloaded) {
      x->lastloaded = x->url;
      c->navigate();
    } else {
      c->reload();
    }
    return;
  }
  // The component would cover the drawing, so it is hidden before the URL and title are painted. A
  // locked view whose component has no delegate gets the painted text as well.
  if (c && !locked) c->makeInvisible();
  paint_info(x, view);
}

void m_getdrawparams(t_jweb *, t_object *, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_inletheight = p->d_outletheight = 3;
  p->d_inletoffset = p->d_outletoffset = 0;
  p->d_cornersize = 0;
  p->d_borderthickness = 0;
  // A transparent border and fill keep the box's standard drawing from showing around the page.
  p->d_bordercolor.alpha = 0;
  p->d_boxfillcolor.alpha = 0;
}

// ---- Edits: none on a page --------------------------------------------------------------------------

template <bool (WebComponent::*ask)() const>
void m_can(t_jweb *x, char *out) {
  if (!out) return;
  *out = 0;
  // One function is made for each question, chosen by the member pointer. Only the first view's
  // component is asked, and a box without components answers 0.
  if (has_components(x)) *out = (components(x).front()->*ask)() ? 1 : 0;
}
template <void (WebComponent::*act)()>
void m_edit(t_jweb *x) {
  // Acts on the same component that m_can asked, so the answer and the edit agree.
  if (has_components(x)) (components(x).front()->*act)();
}

// ---- The find bar -------------------------------------------------------------------------------------

void m_showfind(t_jweb *x, t_atom_long *out) {
  if (out) *out = x->enablefind;
  // Opening the find bar forgets the old text, so next and previous do nothing until
  // m_findtextchanged brings a new one.
  if (x->findtext) sysmem_freeptr(x->findtext);
  x->findtext = nullptr;
}

void m_findtextchanged(t_jweb *x) {
  if (!x->findmaster) return;
  char *text = nullptr;
  object_method(x->findmaster, gensym("getfindtext"), &text);
  if (!text) return;
  const size_t n = std::strlen(text);
  // The box keeps its own copy, which it can free whatever becomes of the text it was given. The
  // old copy goes only after the new one exists, so a failed allocation keeps the former search.
  char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
  if (!copy) return;
  std::memcpy(copy, text, n + 1);
  if (x->findtext) sysmem_freeptr(x->findtext);
  x->findtext = copy;
}

void m_findnext(t_jweb *x) {
  // The text is null until something has been typed, and the components are then not asked to
  // search.
  if (x->findtext) perform(x, JWEB_ACTION_FINDNEXT);
}
void m_findprev(t_jweb *x) {
  if (x->findtext) perform(x, JWEB_ACTION_FINDPREV);
}
void m_finddone(t_jweb *x) {
  if (x->findmaster) object_method(x->findmaster, gensym("finddoneclicked"));
}
t_atom_long m_find_enableselectall(t_jweb *) { return 0; }

// ---- Drops -------------------------------------------------------------------------------------------

t_atom_long m_candropfiles(t_jweb *) { return 1; }

t_atom_long m_dropfiles(t_jweb *x, t_object *, t_pt, t_atom_long argc, t_atom *argv) {
  // Exactly one file is accepted; two dropped files, or an atom that is not a symbol, answer 0 and
  // change nothing.
  if (argc != 1 || !argv || atom_gettype(argv) != A_SYM) return 0;
  read_file(x, atom_getsym(argv));
  return 1;
}

t_atom_long m_acceptsdrag(t_jweb *x, t_jdrag *drag, t_object *) {
  // These roles are declined, so the box offers no action for them; any other item is offered as a
  // page to load.
  for (const char *role : {"patcher", "helpfile", "object", "prototype", "clipping"})
    if (jdrag_matchdragrole(drag, gensym(role), 0)) return 0;
  const std::string item = jdrag_getitemstring(drag, 0, 0, 0);
  const std::string description = "Load " + item + " in web browser";
  jdrag_add(drag, as_object(x), gensym("drag_drag"), description.c_str(), nullptr);
  return 1;
}

void m_drag_drag(t_jweb *x, t_jdrag *drag, void *, t_object *, void *) {
  std::string item = jdrag_getitemstring(drag, 0, 0, 0);
  // These items carry a bare name, so the ending is added before the search: a tutorial "intro"
  // becomes "intro.yoltut.xml".
  if (jdrag_matchdragrole(drag, gensym("tutorial"), 0)) item += ".yoltut.xml";
  else if (jdrag_matchdragrole(drag, gensym("vignette"), 0)) item += ".yolvig.xml";
  read_file(x, gensym(item.c_str()));
}

void m_canback(t_jweb *x, char *out) { jweb_history_canback(x, out); }
void m_canforward(t_jweb *x, char *out) { jweb_history_canforward(x, out); }

// ---- Attributes --------------------------------------------------------------------------------------

t_yol_err set_autosize(t_jweb *x, void *, t_atom_long argc, t_atom *argv) {
  const t_atom_long v = argc && argv ? atom_getlong(argv) : 0;
  x->autosize = v > 0 ? 1 : 0;
  // Switching off leaves the margins as they were; they are measured again at the next switch on.
  if (!x->autosize) return YOL_ERR_NONE;
  for (WebComponent *c : components(x)) {
    t_rect box, visible{0, 0, 0, 0};
    jbox_get_rect_for_view(as_object(x), c->getView(), &box);
    object_method(c->getView(), gensym("getvisiblecanvasrect"), &visible);
    // Keeps the distance from the box to the right and bottom edges of the view. A box at 20, 20
    // of 400 by 300 in a view of 800 by 600 gives 380 and 280. With several views the last one
    // measured sets both values.
    x->rightmargin = visible.width - (box.x + box.width);
    x->bottommargin = visible.height - (box.y + box.height);
  }
  return YOL_ERR_NONE;
}

t_yol_err set_scrollbars(t_jweb *x, void *, t_atom_long argc, t_atom *argv) {
  const t_atom_long v = argc && argv ? atom_getlong(argv) : 0;
  // Any value above 0 counts as on; zero and negative values count as off.
  x->scrollbars = v > 0 ? 1 : 0;
  for (WebComponent *c : components(x))
    if (c->delegate()) c->delegate()->setScrollbars(x->scrollbars != 0);
  return YOL_ERR_NONE;
}

t_yol_err set_url(t_jweb *x, void *, t_atom_long argc, t_atom *argv) {
  t_symbol *s = argc && argv ? atom_getsym(argv) : nullptr;
  // The setter stores nothing itself, since read_url sets the field. An empty URL is ignored, so
  // restoring a box saved without a page starts no load.
  if (s && s != empty()) read_url(x, s);
  return YOL_ERR_NONE;
}

// ---- The page's callbacks ------------------------------------------------------------------------------

std::string cut(const char *text) { return yol::web::utf8Cut(text ? text : "", kCallbackTextBytes); }

void patcher_title(t_jweb *x) {
  if (!x->patcher_title) return;
  t_object *patcher = nullptr;
  // The patcher attached under "#P" is preferred; the box's own patcher is the fallback. Without a
  // patcher or a first view no title is set.
  object_obex_lookup(x, gensym("#P"), &patcher);
  if (!patcher) patcher = jbox_get_patcher(as_object(x));
  t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
  if (!patcher || !view) return;
  std::string prefix;
  if (x->patcher_title_prefix && x->patcher_title_prefix != empty())
    prefix = std::string(x->patcher_title_prefix->s_name) + ": ";
  t_symbol *title = gensym((prefix + (x->title ? x->title->s_name : "")).c_str());
  // The patcher's "title" attribute would take the text as atoms and quote a title with a blank.
  object_method(patcher, gensym("settitle"), title);
  // The view holds a title attribute of its own, so it is set beside the patcher's.
  object_attr_setsym(view, gensym("title"), title);
}

// The box a page reports to. With the box in several views only the page of its first view
// reports, so that every load counts once in the history and on the outlet; the links of every page
// are followed.
t_jweb *reporting(void *context) {
  auto *c = static_cast<WebComponent *>(context);
  t_jweb *x = c ? c->owner() : nullptr;
  // The owner is null once forgetOwner has run, so a late callback from a page whose box is gone
  // ends here.
  if (!x || !has_components(x) || components(x).front() != c) return nullptr;
  return x;
}

void cb_title(void *context, const char *text) {
  t_jweb *x = reporting(context);
  if (!x) return;
  // Stored before the outlet call, because cb_history and patcher_title both take the title from
  // the box.
  x->title = gensym(cut(text).c_str());
  t_atom a;
  atom_setsym(&a, x->title);
  outlet_anything(static_cast<t_outlet *>(x->outlet), gensym("title"), 1, &a);
  patcher_title(x);
}

void cb_resource(void *context, t_atom_long count, t_atom_long failed, t_atom_long completed) {
  t_jweb *x = reporting(context);
  if (!x) return;
  // Progress is reported only when the "res_report" attribute is on.
  if (!x->res_report) return;
  t_atom av[3];
  atom_setlong(av, count);
  atom_setlong(av + 1, failed);
  atom_setlong(av + 2, completed);
  outlet_anything(static_cast<t_outlet *>(x->outlet), gensym("resource"), 3, av);
}

void cb_history(void *context, const char *url) {
  t_jweb *x = reporting(context);
  if (!x) return;
  const std::string text = cut(url);
  t_jweb_history *e = jweb_history_add(x, text.c_str(), x->title);
  // The entry's URL is preferred because jweb_history_add may add a final "/" to it; without an
  // entry the page's own text is used.
  x->url = e ? e->url : gensym(text.c_str());
  t_atom a;
  atom_setsym(&a, x->url);
  outlet_anything(static_cast<t_outlet *>(x->outlet), gensym("url"), 1, &a);
  jbox_redraw(&x->box);
}

void cb_error(void *context, const char *description) {
  t_jweb *x = reporting(context);
  if (!x) return;
  // Undoes the change read_url made in advance, so the box again shows the URL and title from
  // before the failed read. Null means nothing has been read yet.
  if (x->prevurl) x->url = x->prevurl;
  if (x->prevtitle) x->title = x->prevtitle;
  jbox_redraw(&x->box);
  t_atom a;
  atom_setsym(&a, gensym(cut(description).c_str()));
  outlet_anything(static_cast<t_outlet *>(x->outlet), gensym("error"), 1, &a);
}

void cb_yolurl(void *context, t_atom_long kind, char *text) {
  auto *c = static_cast<WebComponent *>(context);
  if (c && c->owner()) jweb_yolmessage(c->owner(), kind, text);
  // The text is handed over to this callback, so it is freed even when the component has no box
  // any more.
  sysmem_freeptr(text);
}

// ---- Life ------------------------------------------------------------------------------------------------

void *jweb_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *x = static_cast<t_jweb *>(object_alloc(s_class));
  if (!x) return nullptr;
  // These values must stand before the attributes are processed below, because set_url runs
  // read_url, which reads the URL, the title and the component list.
  x->url = empty();
  x->title = empty();
  x->lastloaded = nullptr;
  x->components = nullptr;
  x->action = 0;
  x->pushflag = 1;
  x->findmaster = nullptr;
  x->findtext = nullptr;
  x->pendingurl = nullptr;
  x->prevurl = x->prevtitle = nullptr;
  x->patcher_title_prefix = empty();
  const t_yol_err err = jbox_new(&x->box, kBoxFlags, argc, argv);
  x->box.b_firstin = as_object(x);
  x->outlet = outlet_new(x, nullptr);
  object_attach_byptr_register(x, x, CLASS_BOX);
  // Runs before any view exists, so a saved "url" ends in pendingurl and loads after the first
  // view appears.
  attr_dictionary_process(x, d);
  if (err == YOL_ERR_NONE) jbox_ready(&x->box);
  return x;
}

void jweb_free(t_jweb *x) {
  object_detach_byptr(x, x);
  // The components outlive the box, since the views own them. Each must drop its pointer before
  // the record goes, and the list is needed to reach them.
  for (WebComponent *c : components(x)) c->forgetOwner();
  if (x->components) object_free(x->components);
  x->components = nullptr;
  jweb_history_free(x);
  // Takes the box out of the view's find bar, which would otherwise keep pointing at it.
  if (x->findmaster) object_attr_setobj(x->findmaster, gensym("findmaster"), nullptr);
  x->findmaster = nullptr;
  if (x->findtext) sysmem_freeptr(x->findtext);
  x->findtext = nullptr;
  // Comes last, because the steps above still use the record as a box.
  jbox_free(&x->box);
}

void attr_flag(t_class *c, const char *name, const char *attr, const char *value) {
  // The value arrives as text and is parsed as the type chosen here: a symbol for "category" and
  // "style", a number for flags such as "save" or "invisible".
  class_attr_addattr_parse(c, name, attr, gensym(std::strcmp(attr, "category") == 0 || std::strcmp(attr, "style") == 0
                                                    ? "symbol"
                                                    : "long"),
                           0, value);
}

void add_attr(t_class *c, const char *name, const char *type, size_t offset, method setter) {
  // The type name must match the field at the offset, since values are read and written there
  // directly. A null setter leaves storing to the attribute's default behaviour.
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, static_cast<t_ptr_int>(offset)));
}

void add_label(t_class *c, const char *name, const char *label) {
  // Passed as one symbol, so the blanks in a label do not split it into several atoms.
  class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
}

}  // namespace

namespace yol::web {

const Callbacks &boxCallbacks() {
  // Filled by position, so the order here must follow the members of Callbacks.
  static const Callbacks c{cb_title, cb_resource, cb_history, cb_error, cb_yolurl};
  return c;
}

void boxViewResized(t_jweb *x, t_object *view) {
  if (!x || !view || !x->autosize) return;
  t_rect box, visible{0, 0, 0, 0};
  jbox_get_rect_for_view(as_object(x), view, &box);
  object_method(view, gensym("getvisiblecanvasrect"), &visible);
  t_rect r = box;
  // Keeps the margins set_autosize measured. With the margins 380 and 280 and a box at 20, 20, a
  // view grown to 1000 by 700 gives 600 by 400. A very small view stops at 80 by 60.
  r.width = std::max(visible.width - box.x - x->rightmargin, kMinWidth);
  r.height = std::max(visible.height - box.y - x->bottommargin, kMinHeight);
  // The rectangle is set only when the size really changes, so a resize without effect sends
  // nothing on.
  if (r.width != box.width || r.height != box.height) jbox_set_rect_for_view(as_object(x), view, &r);
}

void boxComponentGone(t_jweb *x, WebComponent *c) {
  // Unlinks without freeing, as the component is not the box's to destroy. A null box means the
  // link was already cut.
  if (x && x->components) linklist_chuckobject(x->components, c);
}

}  // namespace yol::web

YOL_BEGIN_C

void jweb_read(t_jweb *x, t_symbol *url) {
  if (x) read_url(x, url);
}

void jweb_initclass(void) {
  // s_class is set near the end of this function, so a second call returns here and registers
  // nothing twice.
  if (s_class) return;
  t_class *c = class_new("jweb", yol_method(jweb_new), yol_method(jweb_free), sizeof(t_jweb), nullptr, A_GIMME, 0);
  // Makes the constructor receive its arguments as a dictionary, which jweb_new needs to find or
  // it returns null.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, kClassFlags);

  class_addmethod(c, yol_method(m_read), "read", A_SYM, 0);
  class_addmethod(c, yol_method(m_readfile), "readfile", A_DEFSYM, 0);
  class_addmethod(c, yol_method(m_back), "back", 0);
  class_addmethod(c, yol_method(m_forward), "forward", 0);
  class_addmethod(c, yol_method(m_reload), "reload", 0);
  class_addmethod(c, yol_method(m_gethistory), "gethistory", 0);
  class_addmethod(c, yol_method(m_writehistory), "writehistory", A_GIMME, 0);

  struct Internal {
    const char *name;
    method fn;
  } const internal[] = {
      {"notify", yol_method(m_notify)},
      {"patcherview_vis", yol_method(m_patcherview_vis)},
      {"patcherview_invis", yol_method(m_patcherview_invis)},
      {"newpatcherview", yol_method(m_newpatcherview)},
      {"freepatcherview", yol_method(m_freepatcherview)},
      {"patcherview_notify_locked", yol_method(m_notify_locked)},
      {"boxscreenrectchanged", yol_method(m_notify_locked)},
      {"paint", yol_method(m_paint)},
      {"candropfiles", yol_method(m_candropfiles)},
      {"dropfiles", yol_method(m_dropfiles)},
      {"acceptsdrag_locked", yol_method(m_acceptsdrag)},
      {"acceptsdrag_unlocked", yol_method(m_acceptsdrag)},
      {"drag_drag", yol_method(m_drag_drag)},
      {"canback", yol_method(m_canback)},
      {"canforward", yol_method(m_canforward)},
      {"getdrawparams", yol_method(m_getdrawparams)},
      {"cancut", yol_method(m_can<&WebComponent::canCut>)},
      {"cancopy", yol_method(m_can<&WebComponent::canCopy>)},
      {"canpaste", yol_method(m_can<&WebComponent::canPaste>)},
      {"canselectall", yol_method(m_can<&WebComponent::canSelectAll>)},
      {"bcut", yol_method(m_edit<&WebComponent::cut>)},
      {"bcopy", yol_method(m_edit<&WebComponent::copy>)},
      {"bpaste", yol_method(m_edit<&WebComponent::paste>)},
      {"selectall", yol_method(m_edit<&WebComponent::selectAll>)},
      {"showfind", yol_method(m_showfind)},
      {"findnextclicked", yol_method(m_findnext)},
      {"findprevclicked", yol_method(m_findprev)},
      {"findtextchanged", yol_method(m_findtextchanged)},
      {"findreturnkeypressed", yol_method(m_findnext)},
      {"finddoneclicked", yol_method(m_finddone)},
      {"find_enableselectall", yol_method(m_find_enableselectall)},
  };
  // A_CANT keeps these methods from being called by a message in a patcher; they are reached from
  // code, with untyped arguments that must match the functions.
  for (const Internal &m : internal) class_addmethod(c, m.fn, m.name, A_CANT, 0);

  // The attributes in their order: name, type, offset, setter, category, on/off style, label, saved
  // with default 0, invisible.
  const struct {
    const char *name, *type;
    size_t offset;
    method setter;
    const char *category;
    bool onoff;
    const char *label;
    bool saved, invisible;
  } attrs[] = {
      {"autosize", "char", offsetof(t_jweb, autosize), yol_method(set_autosize), "Appearance", true,
       "Autosize to Containing View", true, false},
      {"scrollbars", "char", offsetof(t_jweb, scrollbars), yol_method(set_scrollbars), "Appearance", true,
       "Enable Scrollbars", true, false},
      {"patcher_title", "char", offsetof(t_jweb, patcher_title), nullptr, "Appearance", false, nullptr, false, true},
      {"patcher_title_prefix", "symbol", offsetof(t_jweb, patcher_title_prefix), nullptr, "Appearance", false, nullptr,
       false, true},
      {"res_report", "char", offsetof(t_jweb, res_report), nullptr, nullptr, true, "Report Resource Loading", true,
       false},
      {"enablefind", "char", offsetof(t_jweb, enablefind), nullptr, nullptr, false, nullptr, false, true},
      {"url", "symbol", offsetof(t_jweb, url), yol_method(set_url), nullptr, false, "Current URL", true, false},
  };
  for (const auto &a : attrs) {
    // The attribute has to exist before the lines below can add a category, style or label to it
    // by name.
    add_attr(c, a.name, a.type, a.offset, a.setter);
    if (a.category) attr_flag(c, a.name, "category", a.category);
    if (a.onoff) attr_flag(c, a.name, "style", "onoff");
    if (a.label) add_label(c, a.name, a.label);
    if (a.saved) {
      // Only the char attributes get a default of 0; "url" is a symbol and is saved without one.
      if (std::strcmp(a.type, "char") == 0) attr_flag(c, a.name, "default", "0");
      attr_flag(c, a.name, "save", "1");
    }
    if (a.invisible) attr_flag(c, a.name, "invisible", "1");
  }

  // This attribute and the next come with the box class, so these lines must follow
  // jbox_initclass.
  class_attr_addattr_parse(c, "ignoreclick", "invisible", gensym("long"), 1, "1");
  // Gives a new box the size 320 by 240.
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
  class_register(CLASS_BOX, c);
  s_class = c;
  jweb_history_init();
}

YOL_END_C
