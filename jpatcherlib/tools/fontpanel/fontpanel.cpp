// The font panel object: its targets and the view they belong to, following the front window and
// the view's selection, telling the window their font, applying the window's choices, and the
// recent and favourite font lists.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "tools/fontpanel/fontpanel_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jvalues.h"

namespace {

// Moves font choices both ways between a set of target objects and the panel's window. Notices
// enter through fontpanel_notify: a new front window or selection ends in set_targets, which
// renews the attachments and shows the targets' font, while a font attribute changed on the
// application object goes out to the targets. The view and the targets are borrowed pointers, so
// sync_attachments must follow a change to either. The font lists are read when the instance is
// made and written by fontpanel_shutdown.
t_class *s_class = nullptr;
// The one panel, made by fontpanel_getinstance and cleared by fontpanel_free, after which the next
// request makes a new one.
t_fontpanel *s_instance = nullptr;
// Made by the first fontpanel_show that has a display, or put in place by set_window. Hiding the
// panel keeps it for the next show.
std::unique_ptr<fontpanel::Window> s_window;
// The objects the panel listens to besides the application object: the view and the targets (so
// that a target freed while targeted is forgotten, not read).
std::vector<t_object *> s_attached;
// A list changed since it was read: only then is its file written.
bool s_recentchanged = false, s_favoriteschanged = false;

struct Names {
  t_symbol *yol, *attr_modified, *free, *getname, *activewindow, *quitting, *fontpanelfontname,
      *fontpanelfontsize, *fontpanelfontface, *fontpanelfontcolor, *startdrag, *enddrag, *fonttarget,
      *selectedboxes, *editbox, *owner, *matchinspectees, *patcherview, *isclient, *getassoc, *fontname,
      *fontsize, *fontface, *textcolor, *fontinfochanged, *patcher, *empty;
};
const Names &names() {
  // The values are matched to the fields by position, so a name added or moved here must be added
  // or moved in the struct too.
  static const Names n{gensym("yol"),
                       gensym("attr_modified"),
                       gensym("free"),
                       gensym("getname"),
                       gensym("activewindow"),
                       gensym("quitting"),
                       gensym("fontpanelfontname"),
                       gensym("fontpanelfontsize"),
                       gensym("fontpanelfontface"),
                       gensym("fontpanelfontcolor"),
                       gensym("startdrag"),
                       gensym("enddrag"),
                       gensym("fonttarget"),
                       gensym("selectedboxes"),
                       gensym("editbox"),
                       gensym("owner"),
                       gensym("matchinspectees"),
                       gensym("patcherview"),
                       gensym("fontpanel_isclientwindow"),
                       gensym("getassoc"),
                       gensym("fontname"),
                       gensym("fontsize"),
                       gensym("fontface"),
                       gensym("textcolor"),
                       gensym("fontinfochanged"),
                       gensym("#P"),
                       gensym("")};
  return n;
}

// The application object is whatever is bound to the symbol "yol". It can be null, which callers
// have to test.
t_object *app() { return names().yol->s_thing; }

// A copy apart from f_targets, so it can be passed to set_targets, which frees that array.
std::vector<t_atom> target_atoms(const t_fontpanel *x) {
  std::vector<t_atom> av(static_cast<size_t>(x->f_targetcount));
  for (t_atom_long i = 0; i < x->f_targetcount; ++i)
    atom_setobj(&av[static_cast<size_t>(i)], x->f_targets[i]);
  return av;
}

// ---- Listening ----

// Attaches to the view and the targets, and detaches from whatever is neither any more: in one pass
// over each list, since the view reports every box selected or deselected one at a time.
void sync_attachments(t_fontpanel *x) {
  // The vector keeps the order and the set removes repeats: a view V with targets A, B, A gives V,
  // A, B.
  std::vector<t_object *> want;
  std::unordered_set<t_object *> wanted;
  auto add = [&](t_object *o) {
    if (o && wanted.insert(o).second) want.push_back(o);
  };
  add(x->f_view);
  for (t_atom_long i = 0; i < x->f_targetcount; ++i) add(x->f_targets[i]);
  const std::unordered_set<t_object *> had(s_attached.begin(), s_attached.end());
  for (t_object *o : s_attached)
    if (!wanted.count(o)) object_detach_byptr(x, o);
  // An object attached before is kept without attaching again. One that refuses is left out of the
  // list, so it is not detached later and is tried again at the next sync.
  std::vector<t_object *> attached;
  for (t_object *o : want)
    if (had.count(o) || object_attach_byptr_register(x, o, CLASS_NOBOX) == YOL_ERR_NONE) attached.push_back(o);
  s_attached = std::move(attached);
}

// ---- The window ----

bool showing() { return s_window && s_window->showing(); }

// Tells the window the targets' font: the first target's, or no single style when another one
// differs in name, face or size.
void update_window(t_fontpanel *x) {
  if (!showing() || x->f_targetcount < 1) return;
  const Names &n = names();
  t_object *first = x->f_targets[0];
  t_symbol *name = object_attr_getsym(first, n.fontname);
  const t_atom_long face = object_attr_getlong(first, n.fontface);
  const double size = object_attr_getfloat(first, n.fontsize);
  // Opaque black stands in when the first target does not give exactly four colour values.
  t_jrgba colour{0, 0, 0, 1};
  double c[4];
  if (object_attr_getdouble_array(first, n.textcolor, 4, c) == 4) colour = t_jrgba{c[0], c[1], c[2], c[3]};
  // One bit for each difference: 1 for the name, 2 for the face, 4 for the size. If the second
  // target differs in size and the third in name, the result is 5. At 7 there is nothing more to
  // find and the loop stops. Colour is not compared.
  int mixed = 0;
  for (t_atom_long i = 1; i < x->f_targetcount && mixed != 7; ++i) {
    t_object *t = x->f_targets[i];
    if (object_attr_getsym(t, n.fontname) != name) mixed |= 1;
    if (object_attr_getlong(t, n.fontface) != face) mixed |= 2;
    if (object_attr_getfloat(t, n.fontsize) != size) mixed |= 4;
  }
  // A first target without a font name leaves the window as it was, even when the others differ.
  if (!name) return;
  if (mixed) {
    s_window->showMixed();
    return;
  }
  if (!name->s_name[0]) return;
  s_window->showFont(fontpanel::Font{name, size, face, colour});
}

// ---- Targets and the view ----

void set_targets(t_fontpanel *x, t_atom_long argc, const t_atom *argv) {
  // The objects are collected before the old array is freed. Atoms that are not objects, or hold
  // null, are skipped.
  std::vector<t_object *> objects;
  for (t_atom_long i = 0; argv && i < argc; ++i)
    if (atom_gettype(argv + i) == A_OBJ && atom_getobj(argv + i))
      objects.push_back(static_cast<t_object *>(atom_getobj(argv + i)));
  sysmem_freeptr(x->f_targets);
  x->f_targets = nullptr;
  // Cleared together with the pointer, so that a failed allocation leaves an empty list and not a
  // count without an array.
  x->f_targetcount = 0;
  if (!objects.empty()) {
    x->f_targets =
        static_cast<t_object **>(sysmem_newptr(static_cast<t_ptr_size>(objects.size() * sizeof(t_object *))));
    if (x->f_targets) {
      std::copy(objects.begin(), objects.end(), x->f_targets);
      x->f_targetcount = static_cast<t_atom_long>(objects.size());
    }
  }
  sync_attachments(x);
  // With no targets left, the window goes on showing the last font.
  if (x->f_targetcount > 0) update_window(x);
}

void drop_targets(t_fontpanel *x) { set_targets(x, 0, nullptr); }

void targets_from_view(t_fontpanel *x) {
  if (!x->f_view) return;
  // A zero count and a null pointer ask the attribute call to allocate the atoms. They belong to
  // this function, which frees them after set_targets has copied the objects out.
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  object_attr_getvalueof(x->f_view, names().fonttarget, &argc, &argv);
  set_targets(x, argc, argv);
  sysmem_freeptr(argv);
}

bool is_clientwindow(t_object *o) { return object_attr_getchar(o, names().isclient) != 0; }

// The owner of a new view (an inspector, say) that already edits the targets keeps the view.
bool owner_matches_targets(t_fontpanel *x, t_object *view) {
  t_object *owner = object_attr_getobj(view, names().owner);
  method m = owner ? my_object_getmethod(owner, names().matchinspectees) : nullptr;
  if (!m) return false;
  std::vector<t_atom> av = target_atoms(x);
  // A yes from the owner makes set_view return early, with the old view and targets still in
  // place.
  return selector_call<t_atom_long (*)(t_object *, t_atom_long, t_atom *)>(
             m, owner, x->f_targetcount, av.empty() ? nullptr : av.data()) != 0;
}

void set_view(t_fontpanel *x, t_object *view, bool check) {
  if (x->f_view && x->f_view == view) return;
  if (view && owner_matches_targets(x, view)) return;
  // From here there are three outcomes. A null view drops the targets as well; a view that is
  // neither a patcher view nor a client window is not adopted, but the targets stay; a suitable
  // one is adopted and listened to.
  x->f_view = nullptr;
  if (!view) {
    drop_targets(x);
    return;
  }
  if (object_classname(view) != names().patcherview && !is_clientwindow(view)) {
    sync_attachments(x);
    return;
  }
  x->f_view = view;
  sync_attachments(x);
  // Callers that pass false set the targets themselves straight afterwards, so reading them from
  // the view would be wasted work.
  if (check) targets_from_view(x);
}

void front_window_changed(t_fontpanel *x) {
  // A missing step gives null for the next one. A front window without a "getassoc" method
  // therefore ends in set_view with null, which drops the targets.
  t_object *w = app() ? object_attr_getobj(app(), names().activewindow) : nullptr;
  method getassoc = w ? my_object_getmethod(w, names().getassoc) : nullptr;
  t_object *assoc = getassoc ? selector_call<t_object *(*)(t_object *)>(getassoc, w) : nullptr;
  set_view(x, assoc, true);
}

// ---- Applying the window's choices ----

t_object *patcher_of(t_object *target) {
  t_object *p = nullptr;
  if (object_obex_lookup(target, names().patcher, &p) == YOL_ERR_NONE && p) return p;
  return nullptr;
}

// Sets the attribute on every target: for boxes as one undoable step of their patcher's editing
// controller, otherwise on each directly. Whether any target changed.
bool set_attr(t_fontpanel *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
  if (x->f_targetcount < 1) return false;
  t_object *first = x->f_targets[0];
  // The first target decides for the whole list: only if it is a box whose patcher has a
  // controller does the change go through that controller.
  t_object *patcher = object_namespace(first) == CLASS_BOX ? patcher_of(first) : nullptr;
  t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
  if (controller) {
    std::vector<t_atom> boxes = target_atoms(x);
    const bool open = jpatchercontroller_begintransaction(controller, "Change Font") == YOL_ERR_NONE;
    const t_atom_long err =
        jpatchercontroller_setattr(controller, x->f_targetcount, boxes.data(), name, argc, argv);
    // Ended only if it was begun, so that begin and end stay paired. A transaction that could not
    // start does not stop the change itself.
    if (open) jpatchercontroller_endtransaction(controller);
    return err == 0;
  }
  bool changed = false;
  // One target that accepts the value is enough to report a change; those that refuse it are
  // passed over.
  for (t_atom_long i = 0; i < x->f_targetcount; ++i)
    if (object_attr_setvalueof(x->f_targets[i], name, argc, argv) == YOL_ERR_NONE) changed = true;
  return changed;
}

void font_changed(t_fontpanel *x) {
  // A target may free itself or change the targets while it hears of the change.
  std::vector<t_object *> targets(x->f_targets, x->f_targets + x->f_targetcount);
  // Walks the copy but checks each pointer against the current list before using it. A target that
  // an earlier call freed has been taken off the list by forget, so it is skipped without being
  // read.
  for (t_object *t : targets) {
    if (std::find(x->f_targets, x->f_targets + x->f_targetcount, t) == x->f_targets + x->f_targetcount)
      continue;
    if (method m = my_object_getmethod(t, names().fontinfochanged)) selector_call<void (*)(t_object *)>(m, t);
  }
}

// Declared ahead because app_changed calls it when the application quits.
void fontpanel_hide(t_fontpanel *);

void app_changed(t_fontpanel *x, t_symbol *attr) {
  const Names &n = names();
  t_object *yol = app();
  if (!yol) return;
  bool changed = false;
  t_atom a;
  // The window's choices arrive here as attributes changed on the application object, which each
  // branch reads back and hands to the targets.
  if (attr == n.activewindow) {
    front_window_changed(x);
  } else if (attr == n.fontpanelfontname) {
    t_symbol *name = object_attr_getsym(yol, attr);
    // The name counts as recent even when there is no target to apply it to.
    fontpanel_addrecent(name);
    atom_setsym(&a, name ? name : n.empty);
    changed = set_attr(x, n.fontname, 1, &a);
  } else if (attr == n.fontpanelfontsize) {
    atom_setfloat(&a, object_attr_getfloat(yol, attr));
    changed = set_attr(x, n.fontsize, 1, &a);
  } else if (attr == n.fontpanelfontface) {
    atom_setlong(&a, object_attr_getchar(yol, attr));
    changed = set_attr(x, n.fontface, 1, &a);
  } else if (attr == n.fontpanelfontcolor) {
    // Remains opaque black if the attribute cannot be read.
    double c[4] = {0, 0, 0, 1};
    object_attr_getdouble_array(yol, attr, 4, c);
    t_atom av[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(av + i, c[i]);
    // The colour is set on each target directly, boxes included, so it does not become part of the
    // "Change Font" step that set_attr opens.
    for (t_atom_long i = 0; i < x->f_targetcount; ++i)
      if (object_attr_setvalueof(x->f_targets[i], n.textcolor, 4, av) == YOL_ERR_NONE) changed = true;
  } else if (attr == n.quitting) {
    if (object_attr_getlong(yol, attr)) fontpanel_hide(x);
  }
  // Targets hear of it only after the whole list has been set, and only if at least one took the
  // value.
  if (changed) font_changed(x);
}

void forget(t_fontpanel *x, t_object *gone) {
  // Taken off the list first, so that the sync further down does not try to detach from an object
  // that is being freed.
  std::erase(s_attached, gone);
  if (gone == x->f_view) {
    // The targets came with the view, so they are dropped along with it.
    x->f_view = nullptr;
    drop_targets(x);
    return;
  }
  // Builds the list anew without the freed object, which removes it even if it was there more than
  // once. An unchanged count means it was no target, and nothing is set.
  std::vector<t_atom> av;
  for (t_atom_long i = 0; i < x->f_targetcount; ++i)
    if (x->f_targets[i] != gone) {
      av.emplace_back();
      atom_setobj(&av.back(), x->f_targets[i]);
    }
  if (static_cast<t_atom_long>(av.size()) != x->f_targetcount)
    set_targets(x, static_cast<t_atom_long>(av.size()), av.empty() ? nullptr : av.data());
}

// ---- Methods ----

void fontpanel_notify(t_fontpanel *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  const Names &n = names();
  auto *from = static_cast<t_object *>(sender);
  if (!from) return;
  if (msg == n.free) {
    // The application object is neither view nor target, so there is nothing to forget when it
    // goes.
    if (from != app()) forget(x, from);
    return;
  }
  // For a changed attribute, data is the attribute object, which is asked for its name. Other
  // messages leave this null.
  t_symbol *attr =
      msg == n.attr_modified && data ? static_cast<t_symbol *>(object_method(data, n.getname)) : nullptr;
  if (from == app()) {
    if (attr) app_changed(x, attr);
    return;
  }
  // Targets are listened to only for their freeing; other notices count only when they come from
  // the view.
  if (from != x->f_view) return;
  if (msg == n.startdrag) {
    // Selection changes during a drag are passed over, which spares reading the targets again for
    // each box the drag touches.
    x->f_dragging = 1;
  } else if (msg == n.enddrag) {
    x->f_dragging = 0;
  } else if (attr && !x->f_dragging &&
             (attr == n.fonttarget || attr == n.selectedboxes || attr == n.editbox)) {
    targets_from_view(x);
  }
}

void fontpanel_show(t_fontpanel *x) {
  if (!s_window && jpatcherlib_ui_hasdisplay()) s_window = fontpanel::make_window();
  if (!s_window) return;
  // The window must be showing before the targets are set again, because update_window does
  // nothing while it is hidden.
  if (!s_window->showing()) s_window->setShowing(true);
  // Setting the same targets again is what brings the window up to date with their font.
  std::vector<t_atom> av = target_atoms(x);
  set_targets(x, x->f_targetcount, av.empty() ? nullptr : av.data());
}

void fontpanel_hide(t_fontpanel *) {
  if (showing()) s_window->setShowing(false);
}

void fontpanel_set(t_fontpanel *x, t_atom_long argc, t_atom *argv, t_object *view) {
  // The view goes first: a null view drops the targets, which would undo the new ones if the order
  // were reversed.
  set_view(x, view, false);
  set_targets(x, argc, argv);
}

t_fontpanel *fontpanel_new(t_atom_long argc, t_atom *argv, t_object *view) {
  auto *x = static_cast<t_fontpanel *>(object_alloc(s_class));
  if (!x) return nullptr;
  // The fields need their values before set_view and set_targets run, since those read the old
  // view and free the old target array.
  x->f_targets = nullptr;
  x->f_targetcount = 0;
  x->f_view = nullptr;
  x->f_dragging = 0;
  x->f_recent = dictionary_new();
  x->f_favorites = dictionary_new();
  s_attached.clear();
  // Attached outside s_attached, so sync_attachments does not drop it; fontpanel_free detaches it
  // by hand.
  if (t_object *yol = app()) object_attach_byptr_register(x, yol, CLASS_NOBOX);
  set_view(x, view, false);
  set_targets(x, argc, argv);
  fontpanel::list_read(fontpanel::kRecentFile, x->f_recent);
  fontpanel::list_read(fontpanel::kFavoritesFile, x->f_favorites);
  // The lists now match their files, so nothing needs writing until a name is added.
  s_recentchanged = s_favoriteschanged = false;
  return x;
}

void fontpanel_free(t_fontpanel *x) {
  // With the view cleared first, drop_targets leaves nothing wanted, and its sync detaches from
  // the old view and the targets together.
  x->f_view = nullptr;
  drop_targets(x);
  if (t_object *yol = app()) object_detach_byptr(x, yol);
  // The lists go without being written, so fontpanel_shutdown has to run while the instance still
  // exists.
  if (x->f_recent) object_free(x->f_recent);
  if (x->f_favorites) object_free(x->f_favorites);
  if (s_instance == x) s_instance = nullptr;
}

void add_to(t_dictionary *list, t_symbol *name, bool &changed) {
  // A name already in the list neither moves nor marks the list as changed, so adding it twice
  // causes at most one write.
  if (!list || !name || name == names().empty || !name->s_name[0] || dictionary_hasentry(list, name)) return;
  // The key carries the font name; the value is only a filler.
  dictionary_appendsym(list, name, names().empty);
  changed = true;
}

}  // namespace

namespace fontpanel {

// The window held before, if there is one, is destroyed by the assignment.
void set_window(std::unique_ptr<Window> w) { s_window = std::move(w); }
Window *window() { return s_window.get(); }

void client_font_changed(t_object *window) {
  // Refreshes only when that window is the sole target; as one of several targets, its change is
  // not shown at once.
  if (s_instance && s_instance->f_targetcount == 1 && s_instance->f_targets[0] == window)
    update_window(s_instance);
}

}  // namespace fontpanel

YOL_BEGIN_C

t_object *fontpanel_getinstance(void) {
  if (!s_class) {
    t_class *c =
        class_new("fontpanel", nullptr, yol_method(fontpanel_free), sizeof(t_fontpanel), nullptr, 0, 0);
    class_addmethod(c, yol_method(fontpanel_notify), "notify", A_CANT, 0);
    class_addmethod(c, yol_method(fontpanel_show), "show", A_CANT, 0);
    class_addmethod(c, yol_method(fontpanel_hide), "hide", A_CANT, 0);
    class_addmethod(c, yol_method(fontpanel_set), "set", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    // Set after registration, so the class is built once however often the instance is asked for.
    s_class = c;
  }
  // If the allocation fails this stays null, and the next call tries again.
  if (!s_instance) s_instance = fontpanel_new(0, nullptr, nullptr);
  return s_instance ? &s_instance->f_ob : nullptr;
}

void fontpanel_shutdown(void) {
  if (!s_instance) return;
  // The mark is cleared only after a successful write, so a later call tries a failed one again.
  // The instance itself stays alive.
  if (s_recentchanged && fontpanel::list_write(fontpanel::kRecentFile, s_instance->f_recent) == YOL_ERR_NONE)
    s_recentchanged = false;
  if (s_favoriteschanged &&
      fontpanel::list_write(fontpanel::kFavoritesFile, s_instance->f_favorites) == YOL_ERR_NONE)
    s_favoriteschanged = false;
}

t_atom_long fontpanel_isvisible(void) { return showing() ? 1 : 0; }

// The caller borrows the list, which lives as long as the panel. Null until the instance has been
// made.
t_dictionary *fontpanel_getrecent(void) { return s_instance ? s_instance->f_recent : nullptr; }
t_dictionary *fontpanel_getfavorites(void) { return s_instance ? s_instance->f_favorites : nullptr; }

void fontpanel_addrecent(t_symbol *name) {
  // Ignored while there is no panel, because the list belongs to the instance.
  if (s_instance) add_to(s_instance->f_recent, name, s_recentchanged);
}
void fontpanel_addfavorite(t_symbol *name) {
  if (s_instance) add_to(s_instance->f_favorites, name, s_favoriteschanged);
}

t_yol_err GetFontColorEventParameter(void *, RGBColor *) { return YOL_ERR_GENERIC; }

YOL_END_C
