// The window object "jwind": its messages, attributes and the window-list functions. What it asks
// of its top-level window goes through jwind_window.cpp, which does nothing for a null window.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "jwind_internal.h"
#include "obj/console.h"
#include "obj/selectorcall.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_recent.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jmenu.h"
#include "yol/jvalues.h"

namespace {

// Null until jwind_initclass has finished, which makes a second registration a no-op; jwind_new
// allocates its objects from it.
t_class *s_class = nullptr;
t_int32 s_untitled = 0;  // the untitled names' counter: never reset, never reused

// Symbols interned once, so that script words and attribute names can be compared by pointer
// instead of by text. The member flt stands for the word "float", which C++ reserves.
struct Names {
  // The window-script words.
  t_symbol *grow, *nogrow, *flt, *nofloat, *title, *notitle, *zoom, *nozoom, *close, *noclose, *minimize,
      *nominimize, *menu, *nomenu, *maximize, *restore;
  t_symbol *window, *invalidatetoolbar;
  // Attributes and messages.
  t_symbol *hasgrow, *hashorizscroll, *hasvertscroll, *hastitlebar, *haszoom, *hasminimize, *hasclose,
      *floating, *zoomed, *hasmenu, *flags, *constrain, *size, *exec, *exec_w, *rect, *windowrect, *dirty,
      *filename, *name, *filepath, *savefilepath, *attr_modified, *getname, *refcountoverride, *forbidclose,
      *hidewindow, *okclose, *saveto, *getdeftype, *gettypelist, *getdefext, *scrollto, *atbclick,
      *activewindow, *yol, *bringtofront, *getsyswind, *closemsg, *thispatcher_out, *empty;
};

// Built on the first call and not at load time, because gensym needs the kernel's symbol table to
// be up. The table is constant afterwards, so references into it stay valid for the life of the
// process.
const Names &names() {
  static const Names n = [] {
    Names m{};
    m.grow = gensym("grow");
    m.nogrow = gensym("nogrow");
    m.flt = gensym("float");
    m.nofloat = gensym("nofloat");
    m.title = gensym("title");
    m.notitle = gensym("notitle");
    m.zoom = gensym("zoom");
    m.nozoom = gensym("nozoom");
    m.close = gensym("close");
    m.noclose = gensym("noclose");
    m.minimize = gensym("minimize");
    m.nominimize = gensym("nominimize");
    m.menu = gensym("menu");
    m.nomenu = gensym("nomenu");
    m.maximize = gensym("maximize");
    m.restore = gensym("restore");
    m.window = gensym("window");
    m.invalidatetoolbar = gensym("invalidatetoolbar");
    m.hasgrow = gensym("hasgrow");
    m.hashorizscroll = gensym("hashorizscroll");
    m.hasvertscroll = gensym("hasvertscroll");
    m.hastitlebar = gensym("hastitlebar");
    m.haszoom = gensym("haszoom");
    m.hasminimize = gensym("hasminimize");
    m.hasclose = gensym("hasclose");
    m.floating = gensym("floating");
    m.zoomed = gensym("zoomed");
    m.hasmenu = gensym("hasmenu");
    m.flags = gensym("flags");
    m.constrain = gensym("constrain");
    m.size = gensym("size");
    m.exec = gensym("exec");
    m.exec_w = gensym("jw_exec");
    m.rect = gensym("rect");
    m.windowrect = gensym("windowrect");
    m.dirty = gensym("dirty");
    m.filename = gensym("filename");
    m.name = gensym("name");
    m.filepath = gensym("filepath");
    m.savefilepath = gensym("savefilepath");
    m.attr_modified = gensym("attr_modified");
    m.getname = gensym("getname");
    m.refcountoverride = gensym("refcountoverride");
    m.forbidclose = gensym("forbidclose");
    m.hidewindow = gensym("hidewindow");
    m.okclose = gensym("okclose");
    m.saveto = gensym("saveto");
    m.getdeftype = gensym("getdeftype");
    m.gettypelist = gensym("gettypelist");
    m.getdefext = gensym("getdefext");
    m.scrollto = gensym("scrollto");
    m.atbclick = gensym("atbclick");
    m.activewindow = gensym("activewindow");
    m.yol = gensym("yol");
    m.bringtofront = gensym("bringtofront");
    m.getsyswind = gensym("getsyswind");
    m.closemsg = gensym("close");
    m.thispatcher_out = gensym("g_thispatcher_out");
    m.empty = gensym("");
    return m;
  }();
  return n;
}

// A null symbol and an empty name count as the same thing, which lets the callers chain fallbacks
// such as "filepath" and then "savefilepath".
bool blank(t_symbol *s) { return !s || !s->s_name[0]; }
t_object *obj(t_jwind *x) { return &x->ob; }
// The cast holds because ob is the first member of t_jwind. An object of another class gives null,
// so functions that take a plain t_object can be handed a window object or something else and
// simply do nothing for the latter.
t_jwind *as_jwind(t_object *o) {
  return o && object_classname(o) == gensym("jwind") ? reinterpret_cast<t_jwind *>(o) : nullptr;
}

// A message to the owner whose answer is a long (its word cut to 32 bits, as the callers return it).
template <typename... A>
t_atom_long ask(t_object *o, t_symbol *s, A... args) {
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(o, s, args...)));
}

// ---- The window list ----

t_atom_long (*s_listcount)() = nullptr;
t_jwind *(*s_listat)(t_atom_long) = nullptr;

// The count and the lookup each test their own override, so the two overrides must be set as a
// pair; otherwise an index counted in one list would be looked up in the other.
t_atom_long list_count() { return s_listcount ? s_listcount() : jwindwin::count(); }
t_jwind *list_at(t_atom_long i) { return s_listat ? s_listat(i) : jwindwin::at(i); }

// ---- Creation and freeing ----

void *jwind_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  // Creation fails with null unless the first atom is a non-null object; further atoms are
  // ignored.
  if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ || !atom_getobj(argv)) return nullptr;
  auto *owner = static_cast<t_object *>(atom_getobj(argv));
  auto *x = static_cast<t_jwind *>(object_alloc(s_class));
  if (!x) return nullptr;
  // A unique name lets any number of window objects be registered in the same namespace without
  // colliding.
  object_register(CLASS_NOBOX, symbol_unique(), x);
  x->hasmenu = 1;
  x->sizepending = 0;
  x->owner = owner;
  x->window = nullptr;
  x->refcount = 0;
  x->pendingcount = 0;
  // Attaching to the owner is what brings its "attr_modified" notices to jwind_notify; jwind_free
  // detaches again.
  object_attach_byptr(x, owner);
  t_rect r{};
  object_attr_get_rect(owner, names().windowrect, &r);
  // A side with nothing to show (a file's "rect" of 0 0 0 0, a negative or missing number) opens at
  // the documents' default size, 640 by 480, instead of as a window of one pixel.
  if (!(r.width >= 1)) r.width = 640;
  // The test is a negated comparison so that NaN is caught too: NaN >= 1 is false, and the side
  // becomes 480.
  if (!(r.height >= 1)) r.height = 480;
  x->window = jwindwin::make(x, owner);
  if (x->window) {
    // An origin of exactly 0, 0 means that no place was given. A "windowrect" of 0 0 300 200 sets
    // the size 300 by 200 where the window already stands, while 10 0 300 200 sets the full
    // rectangle. An owner that leaves r untouched ends up here with 640 by 480.
    if (r.x == 0 && r.y == 0)
      jwindwin::setsize(x->window, r.width, r.height);  // the cascade keeps its place
    else
      jwindwin::setrect(x->window, r);
  }
  return x;
}

// The menus drop this object as their target while it is still valid, then the notices from the
// owner stop, and then the window goes. The pointer is nulled so that a late call finds a missing
// window instead of a destroyed one. The owner itself is not freed here.
void jwind_free(t_jwind *x) {
  jmenu_cleartargetwind(obj(x));
  if (x->owner) object_detach_byptr(x, x->owner);
  jwindwin::destroy(x->window);
  x->window = nullptr;
}

// Keeps the window in step with its owner: data is the changed attribute, asked for its name, and
// a change of "dirty" or "title" is passed to the window. Notices from other senders, of other
// kinds or without data are ignored.
void jwind_notify(t_jwind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (sender != x->owner || msg != names().attr_modified || !data) return;
  auto *attrname = static_cast<t_symbol *>(object_method(data, names().getname));
  if (attrname == names().dirty)
    jwindwin::updatedirty(x->window);
  else if (attrname == names().title)
    jwindwin::updatetitle(x->window);
}

// ---- Saving ----

t_atom_long saveto(t_jwind *x, char *name, short path, t_atom_long flag) {
  // The short and the long are widened to pointer size because object_method passes its arguments
  // on untyped. The flag is 1 when the path came from the owner's "savefilepath" and 0 otherwise.
  return ask(x->owner, names().saveto, name, static_cast<t_ptr_int>(path), static_cast<t_ptr_int>(flag));
}

// Whether the window object is still one of the window list's.
bool listed(const t_jwind *x) {
  // Compares addresses and does not read through x, so the question may be asked about an object
  // that may already have been freed.
  for (t_atom_long i = 0, n = list_count(); i < n; ++i)
    if (list_at(i) == x) return true;
  return false;
}

// Asks the owner for its file types, proposes a folder and a name, runs the dialog and has the
// owner write the file. Returns 0 when the owner reports success or when there is no owner, -1
// when the dialog ends without a choice or the window went away meanwhile, and otherwise the
// owner's own failure answer.
t_atom_long jwind_saveas(t_jwind *x) {
  if (!x->owner) return 0;
  const Names &n = names();
  char name[YOL_FILENAME_CHARS] = "";
  char ext[64] = "";
  t_fourcc type = 0;
  t_fourcc *types = nullptr;
  short count = 0;
  dialog_setkey(YOL_FOURCC('m', 's', 'a', 'v'));
  // The owner answers these three messages by writing through the pointers. What it leaves
  // untouched keeps the zero or empty start value given above.
  object_method(x->owner, n.getdeftype, &type);
  object_method(x->owner, n.gettypelist, &count, &types);
  object_method(x->owner, n.getdefext, ext);
  // The owner filled this buffer, so its last byte is forced to zero before the string functions
  // below read it.
  ext[sizeof ext - 1] = 0;
  // Keeps the count and the pointer in agreement: without a list there are no types to walk.
  if (!types) count = 0;

  short folder = 0;
  bool named = false;
  t_symbol *filepath = object_attr_getsym(x->owner, n.filepath);
  // A document that already has a file starts the dialog in that file's folder with its name. If
  // the path cannot be split, or splits into an empty name, named stays false and a name is made
  // up below.
  if (!blank(filepath) && path_frompathname(filepath->s_name, &folder, name) == 0) {
    saveasdialog_pathset(folder, 1);
    named = name[0] != 0;
  }
  if (!named) {
    // A path may have given a folder but no file name; that folder is dropped here so that it does
    // not reach the dialog with a made-up name.
    folder = 0;
    t_symbol *given = object_attr_getsym(x->owner, n.filename);
    if (blank(given)) given = object_attr_getsym(x->owner, n.name);
    if (!blank(given)) {
      strncpy_zero(name, given->s_name, sizeof name);
      char suffix[64] = "";
      // The default extension is added only when no suffix from the type list was found in the
      // name. With a default of ".abc", a plain "draft" becomes "draft.abc", while a name with a
      // recognised suffix is left as it is.
      fileformat_typesuffix(name, suffix, types, count);
      if (!suffix[0]) strncat_zero(name, ext, sizeof name);
    } else {
      // This proposal carries no number and does not use up one from jwind_nextuntitled.
      std::snprintf(name, sizeof name, "Untitled%s", ext);
    }
  }
  t_atom_long result = -1;
  // The owner is remembered before the dialog runs, to be compared afterwards. The check after the
  // dialog asks listed(x) first, because x->owner may be read only once x is known to exist still.
  t_object *owner = x->owner;
  if (saveasdialog_extended(name, &folder, &type, types, count) == 0) {
    // The dialog's modal loop may have closed the window (a patch, a timer): then nothing is saved.
    if (!listed(x) || x->owner != owner) {
      if (types) sysmem_freeptr(types);
      return -1;
    }
    // By now name and folder hold the user's choice, since the dialog writes back through them.
    // The flag is 0 because this is the document's own place.
    result = saveto(x, name, folder, 0);
    if (result == 0)
      recent_add(name, folder, type, 0);
    else  // the user chose where to save: that it failed must not pass unseen
      object_error(x->owner, "could not save \"%s\"", name);
  }
  // The type list belongs to this function once the owner has handed it over, so both ways out
  // after the dialog have to free it.
  if (types) sysmem_freeptr(types);
  return result;
}

// Saves without a dialog when the owner knows a path: "filepath" with flag 0, or failing that
// "savefilepath" with flag 1. With neither it becomes a Save As. Returns 0 on success; another
// answer tells jwind_close to keep the document open.
t_atom_long jwind_save(t_jwind *x) {
  if (!x->owner) return 0;
  const Names &n = names();
  t_atom_long flag = 0;
  t_symbol *path = object_attr_getsym(x->owner, n.filepath);
  if (blank(path)) {
    path = object_attr_getsym(x->owner, n.savefilepath);
    flag = 1;
  }
  if (blank(path)) return jwind_saveas(x);
  short folder = 0;
  char name[YOL_FILENAME_CHARS] = "";
  // The dialog is also the fallback for a path that cannot be split, one without a file name, and
  // a write the owner reports as failed, so that the user can pick another place.
  if (path_frompathname(path->s_name, &folder, name) == 0 && name[0] && saveto(x, name, folder, flag) == 0)
    return 0;
  return jwind_saveas(x);
}

// ---- Closing ----

// Sends the owner "close" (which, as a rule, frees the owner's view and with it this object).
t_atom_long close_owner(t_object *owner) {
  // Works on the owner alone, because the window object may be gone when this call returns.
  // Callers hand the result straight back and do not touch x again. The answer is 0, whatever the
  // owner replied.
  object_method(owner, names().closemsg);
  return 0;
}

// Answers 0 when closing went ahead or the window was merely hidden, and -1 when it was refused or
// cancelled; jwind_closeall stops on the latter. The order of questions matters: modal block,
// holds, the owner's veto, and only then unsaved changes.
t_atom_long jwind_close(t_jwind *x) {
  if (!x || !x->owner) return 0;
  const Names &n = names();
  if (x->window && jwindwin::modalblocks(x->window)) return -1;
  t_object *owner = x->owner;
  // A held window is hidden, not closed, unless the owner answers "refcountoverride" with nonzero.
  // After one "retain" the count is 1, so "close" hides and returns 0 with the owner still alive;
  // after "release" the count is 0 and the next "close" goes on to the steps below. An owner with
  // a "hidewindow" method does the hiding itself.
  if (ask(owner, n.refcountoverride) == 0 && x->refcount > 0) {
    if (my_object_getmethod(owner, n.hidewindow))
      object_method(owner, n.hidewindow);
    else
      jwindwin::makeinvisible(x->window);
    return 0;
  }
  // The veto comes before the check for unsaved changes, so the user is not asked about a document
  // that will stay open anyway.
  if (ask(owner, n.forbidclose) != 0) return -1;
  if (!object_attr_getchar(owner, n.dirty)) return close_owner(owner);

  // The window comes forward first, so that the user can see which document the question is about.
  jwindwin::tofront(x->window);
  t_symbol *docname = object_attr_getsym(owner, n.filename);
  if (blank(docname)) docname = object_attr_getsym(owner, n.name);
  if (blank(docname)) docname = object_attr_getsym(owner, n.title);
  char prompt[YOL_FILENAME_CHARS + 64];
  // The fixed text takes 34 characters and the terminator one, so the 64 extra bytes leave room
  // for a full-length file name; a longer title is cut by snprintf, not written past the end.
  std::snprintf(prompt, sizeof prompt, "Save changes to \"%s\" before closing?",
                docname ? docname->s_name : "");
  // An owner with "okclose" may settle the question itself: 3 closes with the dirty flag as it is,
  // 4 keeps the window open, 2 discards the changes. Another value, including the 0 set
  // beforehand, leads to the standard dialog below.
  if (my_object_getmethod(owner, n.okclose)) {
    t_int16 answer = 0;
    object_method(owner, n.okclose, prompt, &answer);
    switch (answer) {
      case 3:
        return close_owner(owner);
      case 4:
        return -1;
      case 2:
        // The flag is cleared before the close, so that the owner no longer counts as having
        // unsaved changes when "close" reaches it.
        object_attr_setchar(owner, n.dirty, 0);
        return close_owner(owner);
      default:
        break;
    }
  }
  // The prompt goes in as an argument to "%s" because it contains the document's name, and a
  // percent sign there would otherwise be read as a format. Answer 1 saves and then closes, 2
  // discards and closes, 3 cancels.
  switch (wind_advise(obj(x), "%s", prompt)) {
    case 1:
      // A -1 also comes back when the window went away while the Save As dialog was up. Returning
      // at once then matters, because the remembered owner may no longer exist.
      if (jwind_save(x) != 0) return -1;  // the document stays open and dirty
      return close_owner(owner);
    case 2:
      object_attr_setchar(owner, n.dirty, 0);
      return close_owner(owner);
    case 3:
      return -1;
    default:
      return close_owner(owner);
  }
}

// ---- Simple messages ----

void jwind_minimize(t_jwind *x) {
  // Hidden windows and floating ones (style bit 1024, the one get_floating reads) are left alone.
  if (x->window && jwindwin::isvisible(x->window) && !(jwindwin::styleflags(x->window) & 1024))
    jwindwin::setminimized(x->window, true);
}
void jwind_restore(t_jwind *x) { jwindwin::setminimized(x->window, false); }
void jwind_zoomwindow(t_jwind *x) { jwindwin::togglemaximized(x->window); }
void jwind_refresh(t_jwind *x) { jwindwin::refresh(x->window); }
void jwind_bringtofront(t_jwind *x) { jwindwin::tofront(x->window); }
void jwind_sendtoback(t_jwind *x) { jwindwin::toback(x->window); }
void jwind_vis(t_jwind *x) { jwindwin::makevisible(x->window); }
void jwind_invis(t_jwind *x) { jwindwin::makeinvisible(x->window); }
void jwind_repaint(t_jwind *x) { jwindwin::repaint(x->window); }
void jwind_moveifoffdisplay(t_jwind *x) { jwindwin::moveifoffdisplay(x->window); }
void jwind_movetomainscreen(t_jwind *x) { jwindwin::movetomainscreen(x->window); }
// A value counts as on when it is above zero, so a negative number turns the mode off, as it does
// for the attributes that go through first_on.
void jwind_fullscreen(t_jwind *x, t_atom_long on) { jwindwin::setfullscreen(x->window, on > 0); }
void jwind_topmost(t_jwind *x, t_atom_long on) { jwindwin::settopmost(x->window, on > 0); }

// Goes one window up in the front-to-back order and wraps around at the top. With A in front, then
// B, then C, it brings A forward when sent to B, and C when sent to A, which has nothing above it.
void jwind_previouswindow(t_jwind *x) {
  t_object *above = jwind_getprev(obj(x));
  if (!above) above = jwind_getbottomwindow();
  if (above) object_method(above, names().bringtofront);
}

// The neighbour must be looked up before this window is sent back, since that changes the order.
// With A, B, C from front to back, the message to A finds B, moves A behind C and brings B
// forward, giving B, C, A. Sent to C, it wraps around to A.
void jwind_nextwindow(t_jwind *x) {
  t_object *below = jwind_getnext(obj(x));
  if (!below) below = jwind_gettopwindow();
  jwind_sendtoback(x);
  if (below) object_method(below, names().bringtofront);
}

// Ignores objects of other classes, the window itself, and either side having no toolkit window.
void jwind_sendbehind(t_jwind *x, t_object *other) {
  t_jwind *o = as_jwind(other);
  if (!o || o == x || !x->window || !o->window) return;
  jwindwin::tobehind(x->window, o->window);
}

// Success is -1 and failure 0, the reverse of jwind_close, so the two results must not be tested
// in the same way.
t_atom_long jwind_getrect(t_jwind *x, t_rect *r) {
  if (!x->window || !r || !jwindwin::getrect(x->window, r)) return 0;
  return -1;
}

t_atom_long jwind_setrect(t_jwind *x, t_rect *r) {
  if (!x->window || !r) return 0;
  jwindwin::setrect(x->window, *r);
  return -1;
}

// One counter serves "retain" and "imbed", and likewise "release" and "unimbed". The holds nest,
// so each one needs its own release before "close" closes again.
void jwind_retain(t_jwind *x) { ++x->refcount; }
void jwind_release(t_jwind *x) { --x->refcount; }
t_object *jwind_getassoc(t_jwind *x) { return x->owner; }
t_object *jwind_getwind(t_jwind *x) { return obj(x); }
void *jwind_getsyswind(t_jwind *x) { return jwindwin::syswind(x->window); }
// Shared answer for "focusonvis" and "paintsbackground", which are both yes for these windows.
t_atom_long jwind_one(t_jwind *) { return 1; }

void jwind_screentocanvas(t_jwind *x, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  jwindwin::screentocanvas(x->window, sx, sy, cx, cy);
}
void jwind_canvastoscreen(t_jwind *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  jwindwin::canvastoscreen(x->window, cx, cy, sx, sy);
}
// The two arguments are passed on as uninterpreted pointer-sized words; what they mean is up to
// the owner.
void jwind_scrollto(t_jwind *x, void *a, void *b) {
  if (x->owner) object_method(x->owner, names().scrollto, a, b);
}

// ---- The window script ----

void queue_word(t_jwind *x, t_symbol *s) {
  // Words beyond the first JWIND_MAXPENDING (20) are dropped, which keeps pendingcount within the
  // array until jw_exec empties it.
  if (x->pendingcount < JWIND_MAXPENDING) x->pendingflags[x->pendingcount++] = s;
}

// Reads through the attribute and not a field, because these values live in the toolkit window or
// with the owner.
char attr_flag(t_jwind *x, t_symbol *attr) { return object_attr_getchar(obj(x), attr); }

// Writes the window's state as script lines that jwind_window can take back: flags, limits if
// there are any, size, title bar and finally "exec". The last line has to come last, because the
// flag, title and size lines are merely stored until it arrives.
void jwind_savewindow(t_jwind *x, t_binbuf *b, t_symbol *s) {
  if (!x->window || !b) return;
  const Names &n = names();
  binbuf_vinsert(b, "sssssssss", s, n.window, n.flags, attr_flag(x, n.hasgrow) ? n.grow : n.nogrow,
                 attr_flag(x, n.hasclose) ? n.close : n.noclose, attr_flag(x, n.haszoom) ? n.zoom : n.nozoom,
                 attr_flag(x, n.floating) ? n.flt : n.nofloat, x->hasmenu ? n.menu : n.nomenu,
                 attr_flag(x, n.hasminimize) ? n.minimize : n.nominimize);
  t_atom_long limits[4];
  // A window without limits gets no "constrain" line.
  if (jwindwin::getlimits(x->window, limits))
    binbuf_vinsert(b, "sssllll", s, n.window, n.constrain, limits[0], limits[1], limits[2], limits[3]);
  t_rect r{};
  jwindwin::getrect(x->window, &r);
  // The script stores edges, not a size: a window at 100, 50 measuring 640 by 480 is written as
  // 100 50 740 530. Fractions are cut off by the casts.
  binbuf_vinsert(b, "sssllll", s, n.window, n.size, static_cast<t_atom_long>(r.x),
                 static_cast<t_atom_long>(r.y), static_cast<t_atom_long>(r.x + r.width),
                 static_cast<t_atom_long>(r.y + r.height));
  binbuf_vinsert(b, "sss", s, n.window, attr_flag(x, n.hastitlebar) ? n.title : n.notitle);
  binbuf_vinsert(b, "sss", s, n.window, n.exec);
}

// Turns the first word into a message name and passes on the rest: "window flags grow close"
// arrives as "jw_flags" with the two atoms grow and close. For a single word the count is 0 and
// argv + 1 points past the end, so the handlers must check the count before they read an atom.
void jwind_window(t_jwind *x, t_object *patcher, t_ptr_int argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) {
    error("patcher: window: bad arguments");
    return;
  }
  const std::string word = std::string("jw_") + atom_getsym(argv)->s_name;
  object_method(x, gensym(word.c_str()), patcher, static_cast<t_ptr_int>(argc - 1), argv + 1);
}

// Reading stops at the first atom that is not a symbol: grow close 5 zoom queues grow and close,
// and zoom is lost.
void jw_flags(t_jwind *x, t_object *, t_ptr_int argc, t_atom *argv) {
  for (t_ptr_int i = 0; i < argc && argv && atom_gettype(argv + i) == A_SYM; ++i)
    queue_word(x, atom_getsym(argv + i));
}
void jw_title(t_jwind *x) { queue_word(x, names().title); }
void jw_notitle(t_jwind *x) { queue_word(x, names().notitle); }
void jw_menu(t_jwind *x) { queue_word(x, names().menu); }
void jw_nomenu(t_jwind *x) { queue_word(x, names().nomenu); }

// Queues "maximize" or "restore", which act on the window's state. The words "zoom" and "nozoom"
// are something else: they switch the zoom button. A missing argument counts as 0 and restores.
void jw_zoom(t_jwind *x, t_object *, t_ptr_int argc, t_atom *argv) {
  const bool on = argc > 0 && argv && atom_getlong(argv) != 0;
  queue_word(x, on ? names().maximize : names().restore);
}

// Needs exactly four atoms, the edges that jwind_savewindow writes, and turns them into place and
// size: 100 50 740 530 becomes 100, 50, 740 - 100 = 640 and 530 - 50 = 480. A later "size"
// replaces an earlier one that is still waiting.
void jw_size(t_jwind *x, t_object *, t_ptr_int argc, t_atom *argv) {
  if (argc != 4 || !argv) return;
  const t_atom_long left = atom_getlong(argv), top = atom_getlong(argv + 1);
  atom_setlong(x->pendingrect, left);
  atom_setlong(x->pendingrect + 1, top);
  atom_setlong(x->pendingrect + 2, atom_getlong(argv + 2) - left);
  atom_setlong(x->pendingrect + 3, atom_getlong(argv + 3) - top);
  x->sizepending = 1;
}

// Unlike the flags and the size, limits take effect at once and do not wait for "jw_exec".
void jw_constrain(t_jwind *x, t_object *, t_ptr_int argc, t_atom *argv) {
  t_atom_long limits[4];
  jwindtest::constrainlimits(static_cast<t_atom_long>(argc), argv, limits);
  jwindwin::setlimits(x->window, limits);
}

// Applies what the script has stored: first the rectangle, then the queued words in order of
// arrival, so that of two opposite words the later one wins. Both stores are emptied, and a second
// "jw_exec" without new words changes nothing.
void jw_exec(t_jwind *x) {
  const Names &n = names();
  if (x->sizepending) {
    // The rectangle is set on the owner, not on the window; without an owner it is dropped.
    if (x->owner) object_attr_setvalueof(x->owner, n.rect, 4, x->pendingrect);
    x->sizepending = 0;
  }
  // Held on for the whole loop, because the words below may each change the window's style. It has
  // to be switched off again after the loop, so no early return belongs in between.
  jwindwin::setrecreatedisabled(x->window, true);
  t_object *o = obj(x);
  for (t_int32 i = 0; i < x->pendingcount; ++i) {
    t_symbol *w = x->pendingflags[i];
    // True for the positive word of a pair, so each branch below serves both words with one value.
    // "maximize" is not in this list and is compared separately in its own branch.
    const bool on = w == n.grow || w == n.flt || w == n.title || w == n.zoom || w == n.close ||
                    w == n.minimize || w == n.menu;
    if (w == n.grow || w == n.nogrow) {
      // The size box and both scroll bars follow the same word. The scroll bar attributes are
      // forwarded to the owner, while "hasgrow" acts on the window.
      object_attr_setchar(o, n.hasgrow, on);
      object_attr_setchar(o, n.hashorizscroll, on);
      object_attr_setchar(o, n.hasvertscroll, on);
    } else if (w == n.flt || w == n.nofloat) {
      object_attr_setchar(o, n.floating, on);
    } else if (w == n.title || w == n.notitle) {
      object_attr_setchar(o, n.hastitlebar, on);
    } else if (w == n.zoom || w == n.nozoom) {
      object_attr_setchar(o, n.haszoom, on);
    } else if (w == n.close || w == n.noclose) {
      object_attr_setchar(o, n.hasclose, on);
    } else if (w == n.minimize || w == n.nominimize) {
      object_attr_setchar(o, n.hasminimize, on);
    } else if (w == n.menu || w == n.nomenu) {
      object_attr_setchar(o, n.hasmenu, on);
    } else if (w == n.maximize || w == n.restore) {
      jwindwin::setmaximized(x->window, w == n.maximize);
    }
  }
  jwindwin::setrecreatedisabled(x->window, false);
  x->pendingcount = 0;
}

// The symbol's s_thing holds the address of an outlet pointer, not the outlet itself, hence the
// two steps. Either one may be null; the query functions below then send no reply.
t_outlet *script_outlet() {
  auto *place = reinterpret_cast<void **>(names().thispatcher_out->s_thing);
  return place ? static_cast<t_outlet *>(*place) : nullptr;
}

void jw_gettitle(t_jwind *x) {
  t_outlet *out = script_outlet();
  if (!out || !x->window) return;
  t_atom a;
  // Bit 2048 means a plain border, so a set bit reports "notitle"; get_hastitlebar inverts it in
  // the same way.
  atom_setsym(&a, (jwindwin::styleflags(x->window) & 2048) ? names().notitle : names().title);
  outlet_anything(out, names().window, 1, &a);
}

// Replies with "window flags" and five words read from the style bits: 16 grow, 128 close, 64
// zoom, 1024 float, 32 minimize. A value of 240 (128 + 64 + 32 + 16) gives grow close zoom nofloat
// minimize. The menu word is not reported.
void jw_getflags(t_jwind *x) {
  t_outlet *out = script_outlet();
  if (!out || !x->window) return;
  const Names &n = names();
  const t_atom_long f = jwindwin::styleflags(x->window);
  t_atom a[6];
  atom_setsym(a, n.flags);
  atom_setsym(a + 1, (f & 16) ? n.grow : n.nogrow);
  atom_setsym(a + 2, (f & 128) ? n.close : n.noclose);
  atom_setsym(a + 3, (f & 64) ? n.zoom : n.nozoom);
  atom_setsym(a + 4, (f & 1024) ? n.flt : n.nofloat);
  atom_setsym(a + 5, (f & 32) ? n.minimize : n.nominimize);
  outlet_anything(out, n.window, 6, a);
}

// Works without a toolkit window: the rectangle comes from the owner, or from the patcher's
// default rectangle when there is no owner. The reply holds left, top, right and bottom, the form
// that jw_size accepts.
void jw_getsize(t_jwind *x, t_object *patcher) {
  t_outlet *out = script_outlet();
  if (!out) return;
  t_rect r{};
  if (x->owner)
    patcherview_get_rect(x->owner, &r);
  else if (patcher)
    jpatcher_get_defrect(patcher, &r);
  t_atom a[5];
  atom_setsym(a, names().size);
  atom_setlong(a + 1, static_cast<t_atom_long>(r.x));
  atom_setlong(a + 2, static_cast<t_atom_long>(r.y));
  atom_setlong(a + 3, static_cast<t_atom_long>(r.x + r.width));
  atom_setlong(a + 4, static_cast<t_atom_long>(r.y + r.height));
  outlet_anything(out, names().window, 5, a);
}

// ---- Class-level methods ----

void *jwind_closeall(void *) {
  // The first pass asks the windows that have a close button, the second asks whatever is still
  // listed. Walking down from the highest index keeps the lower indices valid when an entry
  // disappears. The first refusal or cancel ends it all with -1, and windows closed before that
  // stay closed.
  for (int pass = 0; pass < 2; ++pass) {
    for (t_atom_long i = list_count() - 1; i >= 0; --i) {
      t_jwind *w = list_at(i);
      if (!w || (pass == 0 && !attr_flag(w, names().hasclose))) continue;
      if (jwind_close(w) != 0) return reinterpret_cast<void *>(static_cast<t_ptr_int>(-1));
    }
  }
  return nullptr;
}

void *jwind_withnativehandle(void *handle) {
  if (!handle) return nullptr;
  for (t_atom_long i = 0, n = list_count(); i < n; ++i)
    if (t_jwind *w = list_at(i); w && w->window && jwindwin::syswind(w->window) == handle) return w;
  return nullptr;
}

using t_iteratefn = t_atom_long (*)(t_object *owner, void *arg, t_object *window);

// Calls fn with the owner, arg and the window object, from the highest index down, so a window
// that vanishes during its own call does not shift those still to come. The first nonzero answer
// ends the walk and is returned; null means that none was given.
void *jwind_iterate(void *, method fn, void *arg) {
  if (!fn) return nullptr;
  for (t_atom_long i = list_count() - 1; i >= 0; --i) {
    t_jwind *w = list_at(i);
    if (!w || !w->owner) continue;
    if (t_atom_long r = selector_call<t_iteratefn>(fn, w->owner, arg, obj(w)))
      return reinterpret_cast<void *>(static_cast<t_ptr_int>(r));
  }
  return nullptr;
}

// ---- Attributes ----

t_jwind *self(t_object *o) { return reinterpret_cast<t_jwind *>(o); }

// Makes room for a single atom and stores the value. The caller keeps the atoms, so nothing is
// freed here.
t_yol_err put_long(t_atom_long *argc, t_atom **argv, t_atom_long v) {
  char alloced = 0;
  if (atom_alloc(argc, argv, &alloced) != 0) return YOL_ERR_OUT_OF_MEM;
  atom_setlong(*argv, v);
  return YOL_ERR_NONE;
}

t_yol_err put_obj(t_atom_long *argc, t_atom **argv, t_object *o) {
  char alloced = 0;
  if (atom_alloc(argc, argv, &alloced) != 0) return YOL_ERR_OUT_OF_MEM;
  atom_setobj(*argv, o);
  return YOL_ERR_NONE;
}

// Above zero is on; a missing or negative value is off. This differs from jw_zoom and the
// "hasmenu" setter, where a nonzero value such as -1 counts as on.
bool first_on(t_atom_long argc, t_atom *argv) { return argc > 0 && argv && atom_getlong(argv) > 0; }

// Attributes read from the window: each fails without one.
template <t_atom_long (*Get)(YolTopLevelWindow *)>
t_yol_err window_get(t_object *o, t_object *, t_atom_long *argc, t_atom **argv) {
  // Get is a template argument so that each attribute has a plain function of its own to register,
  // with no need to look at the attribute's name at run time.
  if (!self(o)->window) return YOL_ERR_GENERIC;
  return put_long(argc, argv, Get(self(o)->window));
}
template <void (*Set)(YolTopLevelWindow *, bool)>
t_yol_err window_set(t_object *o, t_object *, t_atom_long argc, t_atom *argv) {
  if (!self(o)->window) return YOL_ERR_GENERIC;
  Set(self(o)->window, first_on(argc, argv));
  return YOL_ERR_NONE;
}

t_atom_long get_hasgrow(YolTopLevelWindow *w) { return (jwindwin::styleflags(w) & 16) ? 1 : 0; }
t_atom_long get_hastitlebar(YolTopLevelWindow *w) { return (jwindwin::styleflags(w) & 2048) ? 0 : 1; }
t_atom_long get_floating(YolTopLevelWindow *w) { return (jwindwin::styleflags(w) & 1024) ? 1 : 0; }
t_atom_long get_fullscreen(YolTopLevelWindow *w) { return jwindwin::isfullscreen(w) ? 1 : 0; }
t_atom_long get_zoomed(YolTopLevelWindow *w) { return jwindwin::ismaximized(w) ? 1 : 0; }
t_atom_long get_minimized(YolTopLevelWindow *w) { return jwindwin::isminimized(w) ? 1 : 0; }
template <jwindwin::Button B>
t_atom_long get_button(YolTopLevelWindow *w) {
  return jwindwin::getbutton(w, B) ? 1 : 0;
}
template <jwindwin::Button B>
void set_button(YolTopLevelWindow *w, bool on) {
  jwindwin::setbutton(w, B, on);
}
void set_minimized(YolTopLevelWindow *w, bool on) { jwindwin::setminimized(w, on); }

// When another window object is the active one, it is brought forward again after the border
// change, so that changing the title bar of a window behind does not leave it in front.
void set_hastitlebar(YolTopLevelWindow *w, bool on) {
  jwindwin::setplainborder(w, !on);
  auto *yol = names().yol->s_thing;
  t_object *active = yol ? object_attr_getobj(yol, names().activewindow) : nullptr;
  if (active && as_jwind(active) && as_jwind(active)->window != w)
    object_method(active, names().bringtofront);
}

t_yol_err rect_get(t_object *o, t_object *, t_atom_long *argc, t_atom **argv, bool whole) {
  t_rect r{};
  if (!self(o)->window || !jwindwin::getrect(self(o)->window, &r)) return YOL_ERR_GENERIC;
  char alloced = 0;
  if (atom_alloc_array(whole ? 4 : 2, argc, argv, &alloced) != 0) return YOL_ERR_OUT_OF_MEM;
  const double v[4] = {r.x, r.y, r.width, r.height};
  // One function serves "rect" and "size": for "size" the index moves by two, so the two atoms are
  // v[2], the width, and v[3], the height.
  for (int i = 0; i < (whole ? 4 : 2); ++i) atom_setfloat(*argv + i, v[whole ? i : i + 2]);
  *argc = whole ? 4 : 2;
  return YOL_ERR_NONE;
}

// Reads the current rectangle first and replaces only its last two values, so the window keeps its
// place.
t_yol_err size_set(t_object *o, t_object *, t_atom_long argc, t_atom *argv) {
  t_rect r{};
  if (!self(o)->window || argc < 2 || !argv || !jwindwin::getrect(self(o)->window, &r))
    return YOL_ERR_GENERIC;
  r.width = atom_getfloat(argv);
  r.height = atom_getfloat(argv + 1);
  jwindwin::setrect(self(o)->window, r);
  return YOL_ERR_NONE;
}

// Fewer than four numbers fail without moving the window; extra ones are ignored.
t_yol_err rect_set(t_object *o, t_object *, t_atom_long argc, t_atom *argv) {
  if (!self(o)->window || argc < 4 || !argv) return YOL_ERR_GENERIC;
  jwindwin::setrect(self(o)->window, t_rect{atom_getfloat(argv), atom_getfloat(argv + 1),
                                            atom_getfloat(argv + 2), atom_getfloat(argv + 3)});
  return YOL_ERR_NONE;
}

// An attribute that is the owner's of the same name.
t_yol_err forward_get(t_object *o, t_object *attr, t_atom_long *argc, t_atom **argv) {
  // The name is taken from the attribute object itself, so a single getter and setter pair can
  // serve every forwarded attribute.
  if (!self(o)->owner) return YOL_ERR_GENERIC;
  return object_attr_getvalueof(self(o)->owner, reinterpret_cast<t_attr *>(attr)->name, argc, argv);
}
t_yol_err forward_set(t_object *o, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!self(o)->owner) return YOL_ERR_GENERIC;
  return object_attr_setvalueof(self(o)->owner, reinterpret_cast<t_attr *>(attr)->name, argc, argv);
}

// A window at the end of the order makes the attribute fail; no null object is delivered.
t_yol_err neighbour_get(t_object *o, t_atom_long *argc, t_atom **argv, bool below) {
  t_object *w = below ? jwind_getnext(o) : jwind_getprev(o);
  if (!w) return YOL_ERR_GENERIC;
  return put_obj(argc, argv, w);
}

void add_attr(t_class *c, const char *name, const char *type, t_atom_long flags, method get, method set) {
  class_addattr(c, attribute_new(name, gensym(type), flags, get, set));
}

// A read-only attribute has no setter at all, in addition to the flags that close it to setting.
void add_forwarded(t_class *c, const char *name, const char *type, bool readonly = false) {
  add_attr(c, name, type, readonly ? ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER : 0, yol_method(forward_get),
           readonly ? nullptr : yol_method(forward_set));
}

// ---- Commands of the menus ----
// A menu command aimed at the front window comes as a typed message with the command's id. The
// window object closes, saves and brings itself forward; any other command is its owner's (the
// patcher view dispatches the edit commands to its owner and its own command table).

void *as_answer(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }
void *jwind_close_typed(t_jwind *x, t_symbol *, t_atom_long, t_atom *) { return as_answer(jwind_close(x)); }
void *jwind_save_typed(t_jwind *x, t_symbol *, t_atom_long, t_atom *) { return as_answer(jwind_save(x)); }
void *jwind_saveas_typed(t_jwind *x, t_symbol *, t_atom_long, t_atom *) { return as_answer(jwind_saveas(x)); }
void *jwind_selectwindow_typed(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
  jwind_bringtofront(x);
  return nullptr;
}

// The window objects handing a message to their owners now: an owner that hands it back to its
// own window ends there, while one window's command may still go on to another window.
std::unordered_set<const t_jwind *> &forwarding() {
  static std::unordered_set<const t_jwind *> windows;
  return windows;
}

// The insert reports whether x was already in the set. A command the owner sends back to this
// window therefore finds x present and stops, where the two would otherwise call each other
// without end. The owner's answer is discarded and the result is null in either case.
void *jwind_anything(t_jwind *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->owner || !forwarding().insert(x).second) return nullptr;
  t_atom ignored;
  object_method_typed(x->owner, s, argc, argv, &ignored);
  forwarding().erase(x);  // by address only: the command may have freed the window
  return nullptr;
}

// Given to the posting code by jwind_initclass as the way to turn a window object into its native
// handle; objects of another class give null.
void *getsyswind_of(t_object *window) {
  return as_jwind(window) ? jwind_getsyswind(as_jwind(window)) : nullptr;
}

}  // namespace

namespace jwindtest {

// Both functions are replaced together; passing null for both returns to the toolkit's own list.
void setwindowlist(t_atom_long (*count)(), t_jwind *(*at)(t_atom_long)) {
  s_listcount = count;
  s_listat = at;
}

// Missing values come from the defaults, and the first two are raised to at least 1. The atoms 0
// 200 800 give 1, 200, 800 and 32768. The last two are taken as given, without a check against the
// first two.
void constrainlimits(t_atom_long argc, const t_atom *argv, t_atom_long out[4]) {
  const t_atom_long defaults[4] = {2, 2, 32768, 32768};
  for (int i = 0; i < 4; ++i) {
    out[i] = i < argc && argv ? atom_getlong(argv + i) : defaults[i];
    if (i < 2 && out[i] < 1) out[i] = 1;
  }
}

}  // namespace jwindtest

YOL_BEGIN_C

void jwind_initclass(void) {
  // A repeated call does nothing. s_class is set at the very end, so it becomes visible only once
  // the class is complete and registered.
  if (s_class) return;
  names();
  t_class *c =
      class_new("jwind", yol_method(jwind_new), yol_method(jwind_free), sizeof(t_jwind), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(t_jwind, obex));

  // "close", "save", "saveas" and "selectwindow" are entered twice: the A_CANT entry is for direct
  // calls from C, the typed wrapper for messages that arrive with a selector and atoms. Both lead
  // to the same function.
  class_addmethod(c, yol_method(jwind_close), "close", A_CANT, 0);
  class_addtypedwrapper(c, yol_method(jwind_close_typed), "close", A_GIMME, 0);
  class_addmethod(c, yol_method(jwind_minimize), "minimize", 0);
  class_addmethod(c, yol_method(jwind_restore), "restore", 0);
  class_addmethod(c, yol_method(jwind_zoomwindow), "zoomwindow", 0);
  class_addmethod(c, yol_method(jwind_refresh), "refresh", 0);
  class_addmethod(c, yol_method(jwind_bringtofront), "selectwindow", A_CANT, 0);
  class_addtypedwrapper(c, yol_method(jwind_selectwindow_typed), "selectwindow", A_GIMME, 0);
  class_addmethod(c, yol_method(jwind_sendtoback), "sendwindowtoback", 0);
  class_addmethod(c, yol_method(jwind_previouswindow), "previouswindow", 0);
  class_addmethod(c, yol_method(jwind_nextwindow), "nextwindow", 0);
  class_addmethod(c, yol_method(jwind_vis), "vis", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_invis), "invis", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_setrect), "setrect", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_retain), "imbed", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_retain), "retain", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_release), "unimbed", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_release), "release", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_save), "save", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_saveas), "saveas", A_CANT, 0);
  class_addtypedwrapper(c, yol_method(jwind_save_typed), "save", A_GIMME, 0);
  class_addtypedwrapper(c, yol_method(jwind_saveas_typed), "saveas", A_GIMME, 0);
  // Takes the messages this class has no method for, which is how the remaining menu commands
  // reach the owner.
  class_addmethod(c, yol_method(jwind_anything), "anything", A_GIMME, 0);
  class_addmethod(c, yol_method(jwind_savewindow), "savewindow", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_window), "window", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_fullscreen), "fullscreen", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_topmost), "topmost", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_getassoc), "getassoc", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_getwind), "getwind", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_getsyswind), "getsyswind", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_repaint), "repaint", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_screentocanvas), "screentocanvas", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_canvastoscreen), "canvastoscreen", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_moveifoffdisplay), "moveifoffdisplay", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_one), "focusonvis", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_one), "paintsbackground", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_scrollto), "scrollto", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_bringtofront), "bringtofront", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_sendtoback), "sendtoback", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_sendbehind), "sendbehind", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_movetomainscreen), "movetomainscreen", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_closeall), "closeall", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_withnativehandle), "withnativehandle", A_CANT, 0);
  class_addmethod(c, yol_method(jwind_iterate), "iterate", A_CANT, 0);
  // The "jw_" entries are reached through "window", which adds the prefix, so a new script word
  // needs a method registered here under its prefixed name.
  class_addmethod(c, yol_method(jw_flags), "jw_flags", A_CANT, 0);
  class_addmethod(c, yol_method(jw_gettitle), "jw_gettitle", A_CANT, 0);
  class_addmethod(c, yol_method(jw_getsize), "jw_getsize", A_CANT, 0);
  class_addmethod(c, yol_method(jw_getflags), "jw_getflags", A_CANT, 0);
  class_addmethod(c, yol_method(jw_title), "jw_title", A_CANT, 0);
  class_addmethod(c, yol_method(jw_notitle), "jw_notitle", A_CANT, 0);
  class_addmethod(c, yol_method(jw_zoom), "jw_zoom", A_CANT, 0);
  class_addmethod(c, yol_method(jw_menu), "jw_menu", A_CANT, 0);
  class_addmethod(c, yol_method(jw_nomenu), "jw_nomenu", A_CANT, 0);
  class_addmethod(c, yol_method(jw_size), "jw_size", A_CANT, 0);
  class_addmethod(c, yol_method(jw_constrain), "jw_constrain", A_CANT, 0);
  class_addmethod(c, yol_method(jw_exec), "jw_exec", A_CANT, 0);

  const t_atom_long ro = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  // Exposes the hold counter itself, and it can be written: setting it has the same effect on
  // "close" as that many holds.
  class_addattr(
      c, attr_offset_new("refcount", gensym("long"), 0, nullptr, nullptr, offsetof(t_jwind, refcount)));
  add_forwarded(c, "hashorizscroll", "char");
  add_forwarded(c, "hasvertscroll", "char");
  add_attr(c, "hasgrow", "char", 0, yol_method(window_get<get_hasgrow>),
           yol_method(window_set<jwindwin::setresizable>));
  add_attr(c, "hastitlebar", "char", 0, yol_method(window_get<get_hastitlebar>),
           yol_method(window_set<set_hastitlebar>));
  add_attr(c, "haszoom", "char", 0, yol_method(window_get<get_button<jwindwin::kZoom>>),
           yol_method(window_set<set_button<jwindwin::kZoom>>));
  add_attr(c, "hasminimize", "char", 0, yol_method(window_get<get_button<jwindwin::kMinimize>>),
           yol_method(window_set<set_button<jwindwin::kMinimize>>));
  add_attr(c, "hasclose", "char", 0, yol_method(window_get<get_button<jwindwin::kClose>>),
           yol_method(window_set<set_button<jwindwin::kClose>>));
  add_attr(c, "floating", "char", 0, yol_method(window_get<get_floating>),
           yol_method(window_set<jwindwin::setfloating>));
  add_attr(c, "fullscreen", "char", 0, yol_method(window_get<get_fullscreen>),
           yol_method(window_set<jwindwin::setfullscreen>));
  add_attr(c, "zoomed", "char", 0, yol_method(window_get<get_zoomed>),
           yol_method(window_set<jwindwin::setmaximized>));
  add_attr(c, "minimized", "char", 0, yol_method(window_get<get_minimized>),
           yol_method(window_set<set_minimized>));
  add_attr(c, "size", "float64", 0, yol_method(+[](t_object *o, t_object *a, t_atom_long *ac, t_atom **av) {
             return rect_get(o, a, ac, av, false);
           }),
           yol_method(size_set));
  add_attr(c, "rect", "float64", 0, yol_method(+[](t_object *o, t_object *a, t_atom_long *ac, t_atom **av) {
             return rect_get(o, a, ac, av, true);
           }),
           yol_method(rect_set));
  add_forwarded(c, "visible", "char");
  add_forwarded(c, "title", "symbol");
  class_addattr(c,
                attr_offset_new("assoc", gensym("object"), ro, nullptr, nullptr, offsetof(t_jwind, owner)));
  add_forwarded(c, "dirty", "char");
  add_attr(c, "next", "object", ro, yol_method(+[](t_object *o, t_object *, t_atom_long *ac, t_atom **av) {
             return neighbour_get(o, ac, av, true);
           }),
           nullptr);
  add_attr(c, "prev", "object", ro, yol_method(+[](t_object *o, t_object *, t_atom_long *ac, t_atom **av) {
             return neighbour_get(o, ac, av, false);
           }),
           nullptr);
  add_forwarded(c, "listwindow", "char");
  add_forwarded(c, "filepath", "symbol", true);
  class_addattr(
      c, attr_offset_new("hasmenu", gensym("char"), 0, nullptr,
                         yol_method(+[](t_object *o, t_object *, t_atom_long ac, t_atom *av) -> t_yol_err {
                           // Stores plain 0 or 1, whatever nonzero number was given. The value
                           // changes no window here; jwind_savewindow reads it to choose between
                           // "menu" and "nomenu".
                           self(o)->hasmenu = ac > 0 && av && atom_getlong(av) != 0;
                           return YOL_ERR_NONE;
                         }),
                         offsetof(t_jwind, hasmenu)));
  // Answers 1 for every window object, whatever "hasmenu" holds.
  add_attr(
      c, "reallyhasmenu", "char", ro,
      yol_method(+[](t_object *, t_object *, t_atom_long *ac, t_atom **av) { return put_long(ac, av, 1); }),
      nullptr);

  class_register(CLASS_NOBOX, c);
  post_setgetsyswind(getsyswind_of);
  s_class = c;
}

t_atom_long jwind_getcount(void) { return list_count(); }

t_object *jwind_getat(t_atom_long index) {
  // The index is checked against the current count, so callers may pass one that has become stale.
  // Null inside the range means a top-level window of another kind.
  if (index < 0 || index >= list_count()) return nullptr;
  t_jwind *w = list_at(index);
  return w ? obj(w) : nullptr;
}

t_object *jwind_getactive(void) {
  t_jwind *w = jwindwin::active();
  return w ? obj(w) : nullptr;
}

t_object *jwind_fromsyswind(void *syswind) {
  // Turned away first, because a null handle could otherwise match a window object that has no
  // native window.
  if (!syswind) return nullptr;
  for (t_atom_long i = list_count() - 1; i >= 0; --i)
    if (t_jwind *w = list_at(i); w && jwind_getsyswind(w) == syswind) return obj(w);
  return nullptr;
}

t_object *jwind_getnext(t_object *window) {
  t_jwind *w = as_jwind(window);
  t_jwind *next = w ? jwindwin::behind(w->window) : nullptr;
  return next ? obj(next) : nullptr;
}

t_object *jwind_getprev(t_object *window) {
  t_jwind *w = as_jwind(window);
  t_jwind *prev = w ? jwindwin::infront(w->window) : nullptr;
  return prev ? obj(prev) : nullptr;
}

// Starts from list index 0, whose place in the front-to-back order does not matter, and steps down
// until nothing lies below. The answer is null when that first entry is not a window object.
t_object *jwind_getbottomwindow(void) {
  t_object *w = jwind_getat(0);
  while (t_object *next = w ? jwind_getnext(w) : nullptr) w = next;
  return w;
}

t_object *jwind_gettopwindow(void) {
  t_object *w = jwind_getat(0);
  while (t_object *prev = w ? jwind_getprev(w) : nullptr) w = prev;
  return w;
}

t_atom_long jwind_canclose(t_object *window) {
  t_jwind *w = as_jwind(window);
  // The answer is 128 or 0 and not 1 or 0, so callers should test for nonzero.
  return w && w->window ? jwindwin::styleflags(w->window) & 128 : 0;
}

t_symbol *jwind_nextuntitled(void) {
  char buf[32];
  // The counter goes up before it is used, so the first name is Untitled1. Eight letters, at most
  // eleven characters of number and the terminator make 20, well within the buffer.
  std::snprintf(buf, sizeof buf, "Untitled%d", ++s_untitled);
  return gensym(buf);
}

void jwind_close_temporaries(void) { jwindwin::closetemporaries(); }

void jwind_setactivelock(t_atom_long lock) {
  for (t_atom_long i = 0, n = list_count(); i < n; ++i) {
    t_jwind *w = list_at(i);
    if (!w || !w->owner) continue;
    jwindwin::setbringtofrontonclick(w->window, lock == 0);
    object_method(w->owner, names().invalidatetoolbar);
  }
}

void jwind_setlockactivewindow(t_atom_long value) { jwindwin::setactivelock(value > 0); }
t_atom_long jwind_getlockactivewindow(void) { return jwindwin::getactivelock() ? 1 : 0; }

// Compares the pointer without reading through it, so the "yol" object does not go on naming this
// window as the active one.
void jwind_checkactive(t_object *window) {
  t_object *yol = names().yol->s_thing;
  if (yol && window && object_attr_getobj(yol, names().activewindow) == window)
    object_attr_setobj(yol, names().activewindow, nullptr);
}

void jwind_atbclick(t_object *window, t_atom_long x, t_atom_long y) {
  t_jwind *w = as_jwind(window);
  // The method is looked up before sending, so an owner that takes no title bar clicks is left
  // alone. The coordinates are widened to pointer size for the untyped call.
  if (w && w->owner && my_object_getmethod(w->owner, names().atbclick))
    object_method(w->owner, names().atbclick, static_cast<t_ptr_int>(x), static_cast<t_ptr_int>(y));
}

YOL_END_C
