// The text editor window (class "jed"): the object, its attributes, messages, commands, owner hooks
// and preferences.
#include <unordered_map>

#include "files/loader_internal.h"
#include "obj/selectorcall.h"
#include "tools/texteditor/jed_internal.h"
#include "tools/tool_prefs.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jfontpanel.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jvalues.h"

namespace {

// jed_new returns null while this is null, so no window exists before jed_initclass has run.
t_class *s_class = nullptr;
// The window made last. When it is freed this becomes null and does not fall back to the one
// before it.
t_jed *s_newest = nullptr;
// The font for new windows. It follows the last font set in any window as well as the preference.
t_symbol *s_fontname = nullptr;  // "Lucida Grande"
double s_fontsize = 12.0;

struct Names {
  t_symbol *empty = gensym(""), *jwind = gensym("jwind"), *vis = gensym("vis"), *invis = gensym("invis"),
           *close = gensym("close"), *getrect = gensym("getrect"), *setrect = gensym("setrect"),
           *getwindowrect = gensym("getwindowrect"), *setwindowrect = gensym("setwindowrect"),
           *okclose = gensym("okclose"), *edclose = gensym("edclose"),
           *updatecommand = gensym("updatecommand"), *gettypelist = gensym("gettypelist"),
           *getdefext = gensym("getdefext"), *getdeftype = gensym("getdeftype"), *save = gensym("save"),
           *saveas = gensym("saveas"), *dirty = gensym("dirty");
};
const Names &names() {
  // Built at the first call and not while the program loads, so gensym is not needed before the
  // symbol table is ready. Later calls return the same symbols.
  static const Names n;
  return n;
}

t_object *obj(t_jed *x) { return &x->ob; }

// The owner's method of that name, looked up on its class (no message dispatch); null when none.
method owner_hook(t_jed *x, t_symbol *name) {
  return x->owner ? my_object_getmethod(x->owner, name) : nullptr;
}

// ---- Rectangles ----

using t_recthook = t_atom_long (*)(t_object *, t_object *, t_rect *);

// Answers 0 when there is no owner, when it has no such method, and when the method declines.
// Callers take all three to mean that the window must do the work itself.
t_atom_long call_recthook(t_jed *x, t_symbol *name, t_rect *r) {
  method m = owner_hook(x, name);
  return m ? selector_call<t_recthook>(m, x->owner, obj(x), r) : 0;
}

// The four numbers are x, y, width and height, not the corners.
t_rect stored(const t_jed *x) { return t_rect{x->rect[0], x->rect[1], x->rect[2], x->rect[3]}; }
void store(t_jed *x, const t_rect &r) {
  x->rect[0] = r.x;
  x->rect[1] = r.y;
  x->rect[2] = r.width;
  x->rect[3] = r.height;
}

// Three sources in turn: the owner, the window object, then the stored copy. The copy counts only
// when the first two give nothing.
t_rect query_rect(t_jed *x) {
  t_rect r{};
  if (call_recthook(x, names().getrect, &r)) return r;
  if (x->wind && reinterpret_cast<t_ptr_int>(object_method(x->wind, names().getrect, &r))) return r;
  return stored(x);
}

// When the owner has no answer for "getwindowrect", its "getrect" is still tried through
// query_rect before the window object.
t_rect query_windowrect(t_jed *x) {
  t_rect r{};
  if (call_recthook(x, names().getwindowrect, &r)) return r;
  return query_rect(x);
}

// The rectangle is passed by value, so the owner's method may adjust it, and the adjusted one is
// stored. When the window object takes it the stored copy is left alone, since query_rect asks the
// window object first.
void set_rect(t_jed *x, t_rect r) {
  if (call_recthook(x, names().setrect, &r))
    store(x, r);
  else if (x->wind)
    object_method(x->wind, names().setrect, &r);
  else
    store(x, r);
}

// The stored copy is not touched here. The window object gets the same "setrect" message as in
// set_rect.
void set_windowrect(t_jed *x, t_rect r) {
  if (call_recthook(x, names().setwindowrect, &r)) return;
  if (x->wind) object_method(x->wind, names().setrect, &r);
}

t_yol_err rect_get(t_jed *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return toolprefs_putrect(query_rect(x), argc, argv);
}
t_yol_err windowrect_get(t_jed *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return toolprefs_putrect(query_windowrect(x), argc, argv);
}
// The setters of "rect" and "windowrect": four numbers or nothing.
template <void (*Set)(t_jed *, t_rect)>
t_yol_err rect_setter(t_jed *x, t_object *, t_atom_long argc, t_atom *argv) {
  t_rect r{};
  // Input that cannot be read as a rectangle is refused before Set runs, so the old rectangle
  // stays.
  if (toolprefs_takerect(&r, argc, argv) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  Set(x, r);
  return YOL_ERR_NONE;
}

// ---- Other attributes ----

void jed_vis(t_jed *x);
void jed_invis(t_jed *x);

// Goes through the two methods instead of writing the field, so that the window on screen follows
// the attribute.
t_yol_err visible_set(t_jed *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  if (atom_getlong(argv))
    jed_vis(x);
  else
    jed_invis(x);
  return YOL_ERR_NONE;
}

t_yol_err filepath_get(t_jed *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  t_symbol *s = names().empty;
  const bool named = x->filename && x->filename->s_name[0];
  char full[YOL_PATH_CHARS];
  // The folder is resolved only for a negative path number. With "notes.txt" and path 0, the value
  // jed_new sets, the bare "notes.txt" is answered, and the same happens when the conversion
  // fails. A window without a file name answers the empty symbol.
  if (named && x->path < 0 && path_topathname(static_cast<short>(x->path), x->filename->s_name, full) == 0)
    s = gensym(full);
  else if (named)
    s = x->filename;
  atom_setsym(a, s);
  return YOL_ERR_NONE;
}

// ---- Font ----

void jed_setfont(t_jed *x) {
  if (x->editor) {
    int style = juce::Font::plain;
    // Face 1 is bold, 2 italic and 3 both, so 3 passes this test and the next; 0 stays plain.
    if (x->fontface == 1 || x->fontface == 3) style |= juce::Font::bold;
    if (x->fontface == 2 || x->fontface == 3) style |= juce::Font::italic;
    // The size in the object is unscaled, and only the font given to the editor is multiplied:
    // size 12 at a scale of 1.5 is drawn at 18.
    const juce::Font font(x->fontname ? x->fontname->s_name : "", static_cast<float>(x->fontsize * jgraphics_getfontscale()),
                          style);
    x->editor->setFont(font);
  }
  // Windows made later start with this name and size. The face is not remembered, and new windows
  // start plain.
  if (x->fontname && x->fontname->s_name[0]) s_fontname = x->fontname;
  if (x->fontsize > 0) s_fontsize = x->fontsize;
}

// An empty name or a size of 0 from the font panel keeps what the window has.
void jed_fontinfochanged(t_jed *x) {
  t_symbol *name = nullptr;
  double size = 0;
  t_atom_long face = 0;
  fontpanel_clientwindow_getfontinfo(obj(x), &name, &size, &face);
  if (name && name->s_name[0]) x->fontname = name;
  if (size > 0) x->fontsize = size;
  // Keeps the two low bits, because jed_setfont knows only faces 0 to 3; a 7 becomes 3, bold and
  // italic.
  x->fontface = static_cast<char>(face & 3);
  jed_setfont(x);
}

// ---- Showing, hiding, closing ----

void jed_vis(t_jed *x) {
  if (x->wind) object_method(x->wind, names().vis);
  // Test this only for zero or not: whether it reads as -1 or 255 depends on the signedness of
  // char.
  x->visible = static_cast<char>(0xFF);
  // JUCE expects a component to be on screen before it takes the keyboard focus, hence the test
  // after the window has been shown.
  if (x->editor && x->editor->isShowing()) x->editor->shown().grabKeyboardFocus();
}

void jed_invis(t_jed *x) {
  // Hiding a hidden window sends nothing to the window object.
  if (!x->visible) return;
  if (x->wind) object_method(x->wind, names().invis);
  x->visible = 0;
}

// Frees the window at once, so x is gone when this returns. jed_wclose below only asks the window
// object to close.
void jed_close(t_jed *x) { object_free(x); }
void jed_wclose(t_jed *x) {
  if (x->wind) object_method(x->wind, names().close);
}

void jed_okclose(t_jed *x, char *prompt, t_int16 *result) {
  // The default is written before the owner is asked, so the owner's method can replace it or
  // leave it alone.
  if (result) *result = x->scratch ? 3 : 0;
  if (method m = owner_hook(x, names().okclose))
    selector_call<void (*)(t_object *, char *, t_int16 *)>(m, x->owner, prompt, result);
}

// ---- Text ----

// The answers of the messages are pointer-sized words that callers read as signed numbers.
t_ptr_int jed_settext(t_jed *x, const char *text, t_symbol *encoding) {
  return jed::put_text(x, text, encoding, true, true);
}
t_ptr_int jed_inserttext(t_jed *x, const char *text, t_symbol *encoding) {
  return jed::put_text(x, text, encoding, false, false);
}
// Messages pass the path as a pointer-sized word, which is narrowed here to the short that paths
// use.
void jed_filename(t_jed *x, char *name, t_ptr_int path) { jed::set_filename(x, name, static_cast<short>(path)); }

// ---- File types: the owner's answer, else plain text ----
// The owner's hooks are called on the owner (its own record first), as the window object calls the
// same messages on its owner.

t_ptr_int jed_gettypelist(t_jed *x, short *count, t_fourcc **list) {
  // An owner that has the method has the last word: its answer is returned even when it is 0, and
  // the plain text list is not tried. The two methods below work the same way.
  if (method m = owner_hook(x, names().gettypelist))
    return selector_call<t_atom_long (*)(t_object *, short *, t_fourcc **)>(m, x->owner, count, list);
  return toolwindow_texttypelist(count, list);
}

t_ptr_int jed_getdefext(t_jed *x, char *ext) {
  if (method m = owner_hook(x, names().getdefext))
    return selector_call<t_atom_long (*)(t_object *, char *)>(m, x->owner, ext);
  return toolwindow_textext(ext);
}

t_ptr_int jed_getdeftype(t_jed *x, t_fourcc *type) {
  if (method m = owner_hook(x, names().getdeftype))
    return selector_call<t_atom_long (*)(t_object *, t_fourcc *)>(m, x->owner, type);
  return toolwindow_texttype(type);
}

t_ptr_int jed_saveto_m(t_jed *x, char *name, t_ptr_int path) {
  return jed::saveto(x, name, static_cast<short>(path));
}

void *jed_getwind(t_jed *x) { return x->wind; }
// The cast to juce::Component comes before the conversion to void, so a receiver that casts back
// to juce::Component gets the right address even if the frame has several base classes.
void *jed_getcomponent(t_jed *x) { return static_cast<juce::Component *>(x->frame); }

// ---- Commands ----

bool has_selection(t_jed *x) { return x->editor && !x->editor->getHighlightedRegion().isEmpty(); }

// The enablers allow for a missing editor and then answer that the command is not available.
void *en_selection(t_jed *x, t_symbol *) { return toolwindow_answer(has_selection(x)); }
// Patcher data on the clipboard can be pasted as well as text.
void *en_paste(t_jed *, t_symbol *) { return toolwindow_answer((jclipboard_datatypes() & (JCLIPBOARD_TEXT | JCLIPBOARD_PATCHER)) != 0); }
void *en_undo(t_jed *x, t_symbol *) { return toolwindow_answer(x->editor && x->editor->canUndo()); }
void *en_redo(t_jed *x, t_symbol *) { return toolwindow_answer(x->editor && x->editor->canRedo()); }

void cmd_copy(t_jed *x, t_symbol *, void *, void *, void *) { jed::copy_selection(x); }
void cmd_clr(t_jed *x, t_symbol *, void *, void *, void *) {
  // Inserting an empty string at the caret replaces the highlighted text, which deletes it.
  if (has_selection(x)) x->editor->insertTextAtCaret(juce::String());
}
void cmd_cut(t_jed *x, t_symbol *s, void *a, void *b, void *c) {
  if (!has_selection(x)) return;
  // The copy has to come first, because clearing removes the selection it reads.
  cmd_copy(x, s, a, b, c);
  cmd_clr(x, s, a, b, c);
}
void cmd_paste(t_jed *x, t_symbol *, void *, void *, void *) { jed::paste(x); }
void cmd_selectall(t_jed *x, t_symbol *, void *, void *, void *) {
  if (x->editor) x->editor->selectAll();
}
void cmd_windsave(t_jed *x, t_symbol *, void *, void *, void *) {
  // Saving is left to the window object.
  if (x->wind) object_method(x->wind, names().save);
}
void cmd_windsaveas(t_jed *x, t_symbol *, void *, void *, void *) {
  if (x->wind) object_method(x->wind, names().saveas);
}
void cmd_undo(t_jed *x, t_symbol *, void *, void *, void *) {
  // The argument gives the direction: true goes back, and false, as in cmd_redo, goes forward.
  if (x->editor) x->editor->stepHistory(true);
}
void cmd_redo(t_jed *x, t_symbol *, void *, void *, void *) {
  if (x->editor) x->editor->stepHistory(false);
}
void cmd_find(t_jed *x, t_symbol *, void *, void *, void *) {
  if (x->frame) x->frame->setFindVisible(true);
}
void cmd_findnext(t_jed *x, t_symbol *, void *, void *, void *) { jed::find_next(x); }
void cmd_findprev(t_jed *x, t_symbol *, void *, void *, void *) { jed::find_prev(x); }

// Every command: the owner's method of that name first, when it answers 0 with a nonzero long;
// otherwise the window's own.
t_yol_err jed_command(t_jed *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (x->owner && owner_hook(x, s)) {
    // The owner answers into an atom of its own, so rv stays untouched when the owner declines and
    // the window's own command runs.
    t_atom r;
    atom_setlong(&r, 0);
    // The send must succeed and the answer must be a long other than 0. An owner that answers 0,
    // or a symbol, is taken to have declined.
    if (object_method_typed(x->owner, s, argc, argv, &r) == YOL_ERR_NONE && atom_gettype(&r) == A_LONG &&
        atom_getlong(&r)) {
      if (rv) *rv = r;
      return YOL_ERR_NONE;
    }
  }
  return toolwindow_command(obj(x), s, argc, argv, rv);
}

void *jed_updatecommand(t_jed *x, t_symbol *name, t_atom_long *handled) {
  if (method m = owner_hook(x, names().updatecommand)) {
    // The flag, not the returned pointer, says whether the owner dealt with the command. With the
    // flag set even a null result is passed on; without it the owner's result is dropped.
    t_atom_long ownerhandled = 0;
    void *r = selector_call<void *(*)(t_object *, t_symbol *, t_atom_long *)>(m, x->owner, name, &ownerhandled);
    if (ownerhandled) {
      if (handled) *handled = 1;
      return r;
    }
  }
  return toolwindow_updatecommand(obj(x), name, handled);
}

// ---- Find bar ----

void jed_findnext(t_jed *x) { jed::find_next(x); }
void jed_findprev(t_jed *x) { jed::find_prev(x); }
void jed_finddone(t_jed *x) {
  if (x->frame) x->frame->setFindVisible(false);
}
// Takes the messages of the find bar that call for no action here.
void jed_findnothing(t_jed *) {}

// ---- Creation and freeing ----

void *jed_new_m(t_object *owner, t_ptr_int flags) { return jed_new(owner, static_cast<t_atom_long>(flags)); }

// ---- The owner's watch ----
// The window hears its owner go without registering it: a mark in the owner's extension table under
// the window's name, freed with the table after the owner's own free method, forgets the owner. So an
// owner that frees its window in its free method still hears "edclose", and whatever name the owner
// is registered under, now or later, changes nothing. Once the owner is gone the window is on its own
// and never calls it.

struct t_ownermark {
  // First in the struct, so the mark's own address and the object pointer kept in the owner's
  // table are the same.
  t_object ob;
  t_jed *editor;  // null once the window went first
};
t_class *s_markclass = nullptr;
// Lets a window reach its mark without reading the owner. An entry lasts only while the mark's
// editor field points back at the window.
std::unordered_map<t_jed *, t_ownermark *> s_marks;  // the mark of each watched window

// With a live editor this means that the owner is going: the entry is dropped and the window's
// owner cleared, after which owner_hook finds nothing to call. With a null editor the mark was
// never armed or the window let go first, and nothing is touched.
void ownermark_free(t_ownermark *m) {
  if (!m->editor) return;
  s_marks.erase(m->editor);
  m->editor->owner = nullptr;
}

// The window's unique registered name serves as the key, so one owner can hold the marks of
// several windows. It works only while the window is registered.
t_symbol *mark_key(t_jed *x) {
  t_symbol *name = nullptr;
  return object_findregisteredbyptr(nullptr, &name, x) == YOL_ERR_NONE ? name : nullptr;
}

// False when the owner can hold no mark.
bool watch_owner(t_jed *x) {
  t_symbol *key = mark_key(x);
  auto *m = key && s_markclass ? static_cast<t_ownermark *>(object_alloc(s_markclass)) : nullptr;
  if (!m) return false;
  // The editor stays null until the owner has taken the mark. If storing fails, object_free runs
  // ownermark_free, which then returns at once and leaves the window and the map alone.
  m->editor = nullptr;
  if (object_obex_store(x->owner, key, &m->ob) != YOL_ERR_NONE) {
    object_free(m);
    return false;
  }
  m->editor = x;
  s_marks[x] = m;
  return true;
}

// The window's side of the parting; ownermark_free is the owner's. Calling it for a window without
// a mark only clears the owner.
void forget_owner(t_jed *x) {
  if (auto it = s_marks.find(x); it != s_marks.end()) {
    t_ownermark *m = it->second;
    // The entry and the back pointer are cleared before the mark is freed, so ownermark_free has
    // nothing left to do.
    s_marks.erase(it);
    m->editor = nullptr;
    // Taken out of the owner's table; a table being freed (its owner going) frees the mark itself.
    t_symbol *key = mark_key(x);
    t_object *kept = nullptr;
    // The table entry is removed only if it is this very mark.
    if (x->owner && key && object_obex_lookup(x->owner, key, &kept) == YOL_ERR_NONE && kept == &m->ob) {
      object_obex_chuck(x->owner, key);
      object_free(m);
    }
  }
  x->owner = nullptr;
}

// The order matters: the owner is told while the editor still has its text, the mark is taken out
// while the window is still registered, and only then do the frame and the window object go.
void jed_free(t_jed *x) {
  if (s_newest == x) s_newest = nullptr;
  if (x->wind) object_method(x->wind, names().invis);
  x->visible = 0;
  if (x->owner) {
    t_atom_long length = 0;
    if (t_handle h = jed::text_handle(x, &length)) {
      // The handle is freed right after this call, so an owner that wants the text must copy it
      // while it hears "edclose". The length travels as a pointer-sized word to suit the untyped
      // call.
      object_method(x->owner, names().edclose, h, reinterpret_cast<void *>(static_cast<t_ptr_int>(length)));
      sysmem_freehandle(h);
    } else {
      error("jed_free: error allocating memory");
    }
  }
  forget_owner(x);  // also when the owner went while it heard "edclose"
  delete x->frame;
  x->frame = nullptr;
  // The editor came from the frame, so it is only cleared here and not deleted.
  x->editor = nullptr;
  if (x->wind) object_free(x->wind);
  x->wind = nullptr;
  // Must follow forget_owner, which finds the mark's key through this registration.
  object_unregister(x);
}

// ---- Preferences ----

t_yol_err pref_fontname_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  atom_setsym(a, s_fontname);
  return YOL_ERR_NONE;
}
t_yol_err pref_fontname_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) return YOL_ERR_GENERIC;
  // An empty name is ignored without an error. Only windows made afterwards use the new font; open
  // ones keep theirs.
  if (t_symbol *s = atom_getsym(argv); s && s->s_name[0]) s_fontname = s;
  return YOL_ERR_NONE;
}
t_yol_err pref_fontsize_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  // The fraction is cut off, so a stored 12.5 reads as 12.
  atom_setlong(a, static_cast<t_atom_long>(s_fontsize));
  return YOL_ERR_NONE;
}
t_yol_err pref_fontsize_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  // Read as a whole number, so 10.7 sets 10. Zero and negative sizes are ignored without an error.
  if (const t_atom_long size = atom_getlong(argv); size > 0) s_fontsize = static_cast<double>(size);
  return YOL_ERR_NONE;
}

void define_preferences() {
  preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0, yol_method(pref_fontname_get),
                     yol_method(pref_fontname_set), PREFERENCES_INVISIBLE);
  preferences_define("jed_fontsize", "float64", "Text Editor Font Size", nullptr, "Font", 0,
                     yol_method(pref_fontsize_get), yol_method(pref_fontsize_set), PREFERENCES_INVISIBLE);
}

// ---- Class ----

void add_attributes(t_class *c) {
  // Closed to setting both from code and by users.
  constexpr t_atom_long kReadOnly = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  class_addattr(c, attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr, offsetof(t_jed, dirty)));
  // The setter shows or hides the window; reading takes the field directly.
  class_addattr(c, attr_offset_new("visible", gensym("char"), 0, nullptr, yol_method(visible_set),
                                   offsetof(t_jed, visible)));
  class_addattr(c, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_jed, filename)));
  class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_jed, title)));
  class_addattr(c, attr_offset_new("listwindow", gensym("char"), 0, nullptr, nullptr, offsetof(t_jed, visible)));
  class_addattr(c, attr_offset_new("wind", gensym("object"), kReadOnly, nullptr, nullptr, offsetof(t_jed, wind)));
  class_addattr(c, attr_offset_new("scratch", gensym("char"), 0, nullptr, nullptr, offsetof(t_jed, scratch)));
  // Has no field behind it: the path is worked out from the file name and path number at each
  // read.
  class_addattr(c, attribute_new("filepath", gensym("symbol"), kReadOnly, yol_method(filepath_get), nullptr));
  class_addattr(c, attribute_new("rect", gensym("float64"), 0, yol_method(rect_get), yol_method(rect_setter<set_rect>)));
  class_addattr(
      c, attribute_new("windowrect", gensym("float64"), 0, yol_method(windowrect_get), yol_method(rect_setter<set_windowrect>)));
}

void add_messages(t_class *c) {
  toolwindow_addmethods(c, {
                               {"vis", yol_method(jed_vis)},
                               {"invis", yol_method(jed_invis)},
                               {"settext", yol_method(jed_settext)},
                               {"inserttext", yol_method(jed_inserttext)},
                               {"filename", yol_method(jed_filename)},
                               {"saveto", yol_method(jed_saveto_m)},
                               {"okclose", yol_method(jed_okclose)},
                               {"close", yol_method(jed_close)},
                               {"wclose", yol_method(jed_wclose)},
                               {"gettypelist", yol_method(jed_gettypelist)},
                               {"getdefext", yol_method(jed_getdefext)},
                               {"getdeftype", yol_method(jed_getdeftype)},
                               {"getwind", yol_method(jed_getwind)},
                               {"getcomponent", yol_method(jed_getcomponent)},
                               {"updatecommand", yol_method(jed_updatecommand)},
                               {"fontinfochanged", yol_method(jed_fontinfochanged)},
                               {"findnextclicked", yol_method(jed_findnext)},
                               {"findreturnkeypressed", yol_method(jed_findnext)},
                               {"findprevclicked", yol_method(jed_findprev)},
                               {"finddoneclicked", yol_method(jed_finddone)},
                               {"findselectallclicked", yol_method(jed_findnothing)},
                               {"findtextchanged", yol_method(jed_findnothing)},
                               {"findresults1clicked", yol_method(jed_findnothing)},
                               {"findresults2clicked", yol_method(jed_findnothing)},
                           });
}

void add_commands(t_class *c) {
  // For commands that are never greyed out. Select all, the two saves and find test in their
  // handlers whether the part they need is there.
  const method always = yol_method(toolwindow_always);
  // Every command listed here is run through jed_command, which is what gives the owner the first
  // chance at it.
  toolwindow_addcommands(c, yol_method(jed_command),
                         {
                             {"cut", yol_method(cmd_cut), yol_method(en_selection)},
                             {"copy", yol_method(cmd_copy), yol_method(en_selection)},
                             {"paste", yol_method(cmd_paste), yol_method(en_paste)},
                             {"clr", yol_method(cmd_clr), yol_method(en_selection)},
                             {"selectall", yol_method(cmd_selectall), always},
                             {"windsave", yol_method(cmd_windsave), always},
                             {"windsaveas", yol_method(cmd_windsaveas), always},
                             {"undo", yol_method(cmd_undo), yol_method(en_undo)},
                             {"redo", yol_method(cmd_redo), yol_method(en_redo)},
                             {"find", yol_method(cmd_find), always},
                             {"findnext", yol_method(cmd_findnext), always},
                             {"findprev", yol_method(cmd_findprev), always},
                         });
}

}  // namespace

t_jed *jedtest::newest() { return s_newest; }

YOL_BEGIN_C

t_symbol *jed_getdefaultfontname(void) { return s_fontname ? s_fontname : gensym("Lucida Grande"); }
double jed_getdefaultfontsize(void) { return s_fontsize; }

// Bit 0 of flags makes the window without showing it: 1 stays hidden, 0 and 2 are shown.
t_jed *jed_new(t_object *owner, t_atom_long flags) {
  if (!s_class) return nullptr;
  auto *x = static_cast<t_jed *>(object_alloc(s_class));
  if (!x) return nullptr;
  // Registered before watch_owner runs, because the mark's key is the registered name.
  x = static_cast<t_jed *>(object_register(CLASS_NOBOX, symbol_unique(), x));
  x->owner = owner;
  // An owner that cannot hold a mark is dropped. The window could not learn that it had been
  // freed, and would go on calling a dead pointer.
  if (owner && !watch_owner(x)) x->owner = nullptr;
  x->wind = nullptr;
  s_newest = x;
  x->frame = new JedFrameComponent(x);
  x->editor = x->frame->getJedTextEditor();
  x->filename = x->title = names().empty;
  // Matches the size given to the frame below, and answers "rect" when neither the owner nor a
  // window object does.
  store(x, t_rect{0, 0, 640, 480});
  x->path = 0;
  x->dirty = x->visible = x->scratch = 0;
  x->fontname = jed_getdefaultfontname();
  x->fontsize = s_fontsize;
  x->fontface = 0;
  x->frame->setSize(640, 480);
  // Gives the font panel's record the window's own font, so that it starts out in step with the
  // fields.
  fontpanel_clientwindow_setfontinfo(obj(x), x->fontname, x->fontsize, 0);
  t_atom a;
  atom_setobj(&a, x);
  // The window object receives this window as its argument while it is being made, so the frame,
  // the editor and the fields are set up before it.
  x->wind = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, names().jwind, 1, &a));
  // Brings the font fields into the editor, which has not been given them until now.
  jed_setfont(x);
  if (!(flags & 1)) jed_vis(x);
  return x;
}

void jed_initclass(void) {
  if (s_class) return;
  names();
  s_fontname = gensym("Lucida Grande");
  t_class *c = class_new("jed", yol_method(jed_new_m), yol_method(jed_free), sizeof(t_jed), nullptr, A_CANT, 0);
  // Tells the class where the object keeps its extension table, the one that can hold marks and
  // added attributes.
  class_obexoffset_set(c, offsetof(t_jed, obex));
  add_attributes(c);
  add_messages(c);
  add_commands(c);
  fontpanel_clientwindow_initclass(c);
  class_register(CLASS_NOBOX, c);
  // Made before s_class is set, so that watch_owner has its class by the time jed_new can make a
  // window.
  s_markclass =
      class_new("jed_ownermark", nullptr, yol_method(ownermark_free), sizeof(t_ownermark), nullptr, 0);
  class_register(CLASS_NOBOX, s_markclass);
  s_class = c;
  define_preferences();

  t_loader_hooks hooks;
  // The current hooks are read first and only two of them replaced, so whatever else is installed
  // there survives the write back.
  loader_gethooks(&hooks);
  hooks.jed_binbuf = jed_binbuf;
  hooks.jed_openfile = jed_openfile;
  loader_sethooks(&hooks);
}

YOL_END_C
