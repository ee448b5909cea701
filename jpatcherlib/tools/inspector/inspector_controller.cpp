// The shared inspector window (class "inspectorcontroller", one instance): an inspector of the boxes
// selected in the patcher view of the front window, rebuilt when that selection or the front window
// changes, with the commands of the Inspector menu. Its window is made by the first setup with boxes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "obj/selectorcall.h"
#include "tools/inspector/inspector_internal.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jobject_reveal.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jmenu.h"

namespace {

// State of the one controller. The window's patcher, the inspector box and the tab box are watched
// rather than trusted to stay: controller_notify clears each pointer when its object reports
// "free", so every use has to allow for null.
struct t_inspectorcontroller {
  t_object ob;
  // Owned here and replaced as a whole, never edited in place; inspectorcontroller_setup compares
  // a new selection with it to tell whether a rebuild is needed.
  t_objectlist *inspectees;
  t_object *patcher;
  t_object *inspector;
  t_object *application;
  // The view whose selection is followed. Change it through set_activeview, which keeps the
  // attachment in step; the one exception is a view that is itself being freed.
  t_object *activeview;
  t_object *tabbox;
  // While this is set, changes of "selectedboxes" are passed over, so that a drag leads to one
  // rebuild at its end and not to one at each step.
  t_atom_long dragging;
  // Name of the tab last made active. It is applied again at each "redraw" of the inspector, which
  // would otherwise lose the filter.
  t_symbol *category;
  double tabheight;
  // Column widths taken from a closing window and given to the next inspector. Owned here; null
  // until a first window with an inspector has closed.
  t_dictionary *widths;
};

t_class *s_class = nullptr;
// Set by inspectorcontroller_initclass and cleared by controller_free. The public functions work
// through it and do nothing, or answer null, without it.
t_inspectorcontroller *s_controller = nullptr;
t_rect s_rect{0, 0, 0, 0};  // where the next window opens (none yet: the default)
// The last tab chosen in an inspector that keeps its tab, whatever it was showing. It comes after
// the tabs remembered for the object and for its class.
t_symbol *s_lasttab = nullptr;

t_object *O(void *x) { return static_cast<t_object *>(x); }
// The class is checked before the cast, so a box of another kind gives null just as a missing one
// does. The commands reach the inspector's fields through this.
t_jinspector *box_of(t_inspectorcontroller *x) {
  return x->inspector && is_inspector(x->inspector) ? reinterpret_cast<t_jinspector *>(x->inspector)
                                                    : nullptr;
}

bool live(t_object *o) { return o && o->o_magic == OB_MAGIC; }

// For "attr_modified" the notification's data is the attribute object. Without data the result is
// null, which equals none of the names it is compared with.
t_symbol *attr_name(void *attr) {
  return attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
}

t_object *first_view(t_object *patcher) { return patcher ? jpatcher_get_firstview(patcher) : nullptr; }

void set_title(t_inspectorcontroller *x, const char *title) {
  if (x->patcher) jpatcher_settitle(reinterpret_cast<t_jpatcher *>(x->patcher), gensym(title));
}

// Frees the inspector box and the tab box of the window.
void drop_boxes(t_inspectorcontroller *x) {
  // Detaching first keeps the box's own "free" from coming back as a notification, and clearing
  // the pointer before the deletion means that code called meanwhile finds no inspector rather
  // than one that is half gone. The tab box below is treated the same way.
  if (x->inspector) {
    object_detach_byptr(x, x->inspector);
    t_object *box = x->inspector;
    x->inspector = nullptr;
    if (x->patcher) jpatcher_deleteobj(x->patcher, box);
  }
  if (x->tabbox) {
    object_detach_byptr(x, x->tabbox);
    t_object *tab = x->tabbox;
    x->tabbox = nullptr;
    if (x->patcher) jpatcher_deleteobj(x->patcher, tab);
  }
}

// Returning early on the same view keeps the controller from attaching to it twice. The old view
// must still exist here, since it is detached from.
void set_activeview(t_inspectorcontroller *x, t_object *view) {
  if (x->activeview == view) return;
  if (x->activeview) object_detach_byptr(x, x->activeview);
  x->activeview = view;
  if (view) object_attach_byptr_register(x, view, CLASS_NOBOX);
}

// "vis": the window made when there is none, then shown (or only owned when show is 0).
void vis(t_inspectorcontroller *x, t_atom_long show, t_atom_long editname) {
  if (!x->patcher) {
    x->patcher = inspector_makepatcher(O(x), toolwindow_isplace(s_rect) ? s_rect : t_rect{200, 200, 500, 400},
                                       gensym("inspectorwindow"));
  }
  if (!x->patcher) return;
  if (!show) {
    // Without show the view merely learns its owner; nothing is brought to the front, so the
    // user's patcher keeps its place.
    if (t_object *v = first_view(x->patcher)) object_attr_setobj(v, gensym("owner"), O(x));
  } else {
    object_method(x->patcher, gensym("ownervis"), x);
  }
  // The name row is on the first tab, so that tab is chosen before the cell is opened. This serves
  // an inspector that already exists; for a new one inspectorcontroller_setup passes 0 and opens
  // the cell itself once the boxes are made.
  if (editname) {
    inspector_selecttabindex(x->tabbox, 0);
    if (t_jinspector *box = box_of(x)) inspector_editattr(box, gensym("varname"), true);
  }
}

// The name of the inspectees for the title: the class of each (of the object in an object box).
t_symbol *inspectee_name(t_objectlist *l) {
  t_symbol *name = nullptr;
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_object *o = l->objects[i];
    // A box marked b_inspectbox is named by its own class, because there the box itself is what is
    // inspected.
    t_object *inside =
        inspector_isbox(o) && !reinterpret_cast<t_jbox *>(o)->b_inspectbox ? jbox_get_object(o) : nullptr;
    t_symbol *c = object_classname(inside ? inside : o);
    if (name && c != name) return gensym("multiple objects");
    name = c;
  }
  return name ? name : gensym("");
}

bool is_category(t_jinspector *box, t_symbol *name) {
  for (t_attreditor *row : inspector_rows(box))
    if (inspector_rowcategory(row) == name) return true;
  return false;
}

// The first tab of a new inspector: remembered on the object or for the class when kept.
void choose_first_tab(t_inspectorcontroller *x, t_jinspector *box, bool editname) {
  if (!x->tabbox) return;
  const bool objrows = box && hashtab_getsize(box->objrows) > 0;
  // With rows of a contained object the second tab (index 1) opens, otherwise the first (index 0).
  // Naming forces index 0 even when there are object rows, since the name belongs to the box.
  const t_atom_long rule = objrows && !editname ? 1 : 0;
  if (!box || !box->savelasttab || editname) {
    inspector_selecttabindex(x->tabbox, rule);
    return;
  }
  // A remembered name gives a tab only when this inspector lists it (a tab kept for the class of
  // object boxes may name another object's class).
  const std::vector<t_symbol *> tabs = inspector_tablist(box, nullptr);
  auto gives = [&tabs](t_symbol *t) { return t && std::find(tabs.begin(), tabs.end(), t) != tabs.end(); };
  // A tab stored on an object counts only when it is inspected alone; with two or more objects
  // their stored tabs could disagree.
  if (x->inspectees->count == 1)
    if (t_symbol *t = object_obex_lookup_symbol(x->inspectees->objects[0], gensym("inspector_tab")); gives(t)) {
      inspector_selecttabname(x->tabbox, t);
      return;
    }
  if (t_symbol *cls = inspector_sharedclass(x->inspectees))
    if (t_symbol *t = inspector_tabforclass(cls); gives(t)) {
      inspector_selecttabname(x->tabbox, t);
      return;
    }
  if (s_lasttab) {
    // The last tab may come from an object of another class, so with object rows it is not looked
    // up by name: its mere presence leads to index 1.
    if (objrows) {
      inspector_selecttabindex(x->tabbox, 1);
      return;
    }
    // Without object rows the name is used only if some row is in that category; otherwise the tab
    // would show an empty list.
    if (is_category(box, s_lasttab)) {
      inspector_selecttabname(x->tabbox, s_lasttab);
      return;
    }
  }
  inspector_selecttabindex(x->tabbox, rule);
}

// A setup with no boxes drops the inspector and its tabs but leaves the window open, and goes on
// following the same view.
void empty_window(t_inspectorcontroller *x) { inspectorcontroller_setup(x->activeview, 0, nullptr, 0, 0); }

// The selection of the active view (or of a window owner that answers "selectedboxes").
void read_selection(t_inspectorcontroller *x) {
  t_object *view = x->activeview;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  if (view) object_attr_getvalueof(view, gensym("selectedboxes"), &n, &av);
  if (n > 0 && av) {
    if (!objectlist_matches(x->inspectees, n, av)) {
      if (x->inspectees && x->inspectees->count > 0) empty_window(x);
      inspectorcontroller_setup(view, n, av, 0, 0);
    }
  } else {
    empty_window(x);
  }
  // The array was allocated for this call by object_attr_getvalueof and is freed on both paths.
  // The setup above reads it, so this has to stay last.
  if (av) sysmem_freeptr(av);
}

void front_window_changed(t_inspectorcontroller *x) {
  // When the front window changes during a value change, the change is only closed. Rebuilding
  // here would delete the rows that the change is still working on.
  if (t_jinspector *box = box_of(x); box && box->inchange) {
    inspector_endchange(box);
    return;
  }
  t_object *window = x->application ? object_attr_getobj(x->application, gensym("activewindow")) : nullptr;
  // Not every window answers "getassoc", so this is looked up before it is called.
  t_object *assoc = window && zgetfn(window, gensym("getassoc"))
                        ? static_cast<t_object *>(object_method(window, gensym("getassoc")))
                        : nullptr;
  // Bringing the inspector's own window to the front must not empty it, and returning to the view
  // already followed needs no new reading. Before the first window is made there is nothing to
  // keep up to date.
  if (!x->patcher || (assoc && assoc == first_view(x->patcher)) || (assoc && assoc == x->activeview)) return;
  if (assoc && object_classname(assoc) == gensym("patcherview")) {
    set_activeview(x, assoc);
    read_selection(x);
  } else {
    // A front window that is no patcher has no boxes to offer: the controller stops following a
    // view and the inspector is emptied.
    set_activeview(x, nullptr);
    inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
  }
}

// Sorts the message by its sender. The branches for the view, the inspector and the tab box let
// "free" pass, so that it reaches the last branch, where the pointers are cleared.
t_yol_err controller_notify(t_inspectorcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  if (!from) return 0;
  t_symbol *attr = msg == gensym("attr_modified") ? attr_name(data) : nullptr;
  if (from == x->application) {
    if (attr == gensym("activewindow")) front_window_changed(x);
  } else if (from == x->activeview && msg != gensym("free")) {
    if (attr == gensym("selectedboxes") && !x->dragging)
      read_selection(x);
    else if (msg == gensym("startdrag"))
      x->dragging = 1;
    else if (msg == gensym("enddrag")) {
      // Cleared before the selection is read, so that changes reported from here on are followed
      // one by one again.
      x->dragging = 0;
      read_selection(x);
    }
  } else if (from == x->inspector && msg != gensym("free")) {
    if (msg == gensym("redraw")) {
      // Puts the filter of the active tab back on the rows after the inspector has redrawn itself.
      if (t_jinspector *box = box_of(x)) inspector_selectcategory(box, x->category);
    } else if (attr == gensym("patching_size") || attr == gensym("patching_rect")) {
      // The tab box has no size of its own; it is fitted to the inspector whenever that is moved
      // or resized.
      inspector_resizetab(x->tabbox, x->inspector, x->tabheight);
    }
  } else if (from == x->tabbox && msg != gensym("free")) {
    if (attr == gensym("activetab")) {
      t_symbol *name = inspector_activetabname(x->tabbox);
      if (name) {
        // Kept even when there is no inspector to filter, so that the next "redraw" has the name
        // at hand.
        x->category = name;
        if (t_jinspector *box = box_of(x)) {
          inspector_selectcategory(box, name);
          if (box->savelasttab) s_lasttab = name;
        }
      }
    }
  } else if (msg == gensym("free")) {
    if (from == x->inspector) {
      x->inspector = nullptr;
    } else if (from == x->tabbox) {
      x->tabbox = nullptr;
    } else if (from == x->patcher) {
      // The place is read first, while the patcher still has its view; the next window opens
      // there.
      toolwindow_viewplace(first_view(x->patcher), &s_rect);
      // Both boxes live in this patcher and go with it, so their pointers are handed over along
      // with the patcher's.
      toolwindow_patchergone(O(x), &x->patcher, {&x->tabbox, &x->inspector});
      set_activeview(x, nullptr);
      if (x->inspectees) object_free(x->inspectees);
      // The list must be emptied with the window. If it still held the old boxes, a setup with the
      // same ones would count as a match and stop after vis, leaving a new window without an
      // inspector.
      x->inspectees = objectlist_new(0, nullptr);
    } else if (from == x->activeview) {
      // Set directly and not through set_activeview, which would detach from a view that is
      // already being freed.
      x->activeview = nullptr;
      empty_window(x);
    }
  }
  return 0;
}

// ---- Messages ----

void m_patcherview_invis(t_inspectorcontroller *x, t_object *view) {
  if (t_jinspector *box = box_of(x)) {
    // The former dictionary is freed and the pointer cleared before the new widths are written to
    // the same field.
    if (x->widths) object_free(x->widths);
    x->widths = nullptr;
    jdataview_savecolumnwidths(box->dv, &x->widths);
  }
  toolwindow_viewplace(view, &s_rect);
}

// Answers 1 when the counts are equal and each argument is an object in the list. The order does
// not matter: b, a matches a list of a, b. An argument that is no object gives 0.
t_atom_long m_matchinspectees(t_inspectorcontroller *x, t_atom_long argc, t_atom *argv) {
  if (!x->inspectees || argc != x->inspectees->count) return 0;
  for (t_atom_long i = 0; i < argc; ++i)
    if (atom_gettype(argv + i) != A_OBJ ||
        !objectlist_contains(x->inspectees, static_cast<t_object *>(atom_getobj(argv + i))))
      return 0;
  return 1;
}

t_object *m_getfontview(t_inspectorcontroller *x) { return x->activeview; }

void m_updatelookandfeel(t_inspectorcontroller *x) {
  if (x->tabbox) {
    t_symbol *font = preferences_getsym("system_fontname");
    // A preference that is missing or empty gives Arial, so the tabs are never left without a font
    // name.
    object_attr_setsym(x->tabbox, gensym("fontname"), font && font->s_name[0] ? font : gensym("Arial"));
  }
}

// ---- Commands ----

t_attreditor *selected(t_inspectorcontroller *x) {
  t_jinspector *box = box_of(x);
  return box ? inspector_selectedrow(box) : nullptr;
}

// The menu item of a command that acts on the whole attribute reads "<label> Attribute" (the menu
// gives the label back at its next update).
void name_attribute(t_symbol *command) {
  t_jcommand *c = command ? jcommand_lookup(command) : nullptr;
  if (!c || !c->label) return;
  std::string text = c->label->s_name;
  text += " Attribute";
  jmenu_command_settext(command, text.c_str());
}

// The functions named en_ answer whether their command is available. Some also set its check mark
// or text on the way, so they belong to the update of the menu and are more than plain queries.
void *en_inspector(t_inspectorcontroller *x, t_symbol *) { return toolwindow_answer(box_of(x) != nullptr); }
void *en_selected(t_inspectorcontroller *x, t_symbol *) { return toolwindow_answer(selected(x) != nullptr); }
void *en_showattrs(t_inspectorcontroller *x, t_symbol *name) {
  t_jinspector *box = box_of(x);
  if (box) jmenu_command_setstate(name, box->attrvisible ? 1 : 0);
  return toolwindow_answer(box != nullptr);
}
// With text selected in the cell the command copies that text and keeps its label; otherwise it
// copies the attribute and is renamed. cmd_copy makes the same choice and the two must stay in
// step.
void *en_copy(t_inspectorcontroller *x, t_symbol *name) {
  t_jinspector *box = box_of(x);
  if (!selected(x)) return toolwindow_answer(0);
  if (!jdataview_iscelltextselected(box->dv, 0)) name_attribute(name);
  return toolwindow_answer(1);
}
void *en_removeattr(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *row = selected(x);
  // Only attributes added to the instance can be removed, and the first object of the row speaks
  // for the others.
  return toolwindow_answer(row && object_attr_instanceattr(attreditor_first(row), row->name));
}
void *en_revert(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *row = selected(x);
  // A value is captured at the first change of a row with a single object, so there is nothing to
  // go back to before that.
  return toolwindow_answer(row && row->captured);
}
void *en_unfreeze(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *row = selected(x);
  return toolwindow_answer(row && objectlist_anyfrozen(row->list, row->name));
}
// The view decides: it is asked with the command's own name, which lets undo and redo share this
// function.
void *en_undo(t_inspectorcontroller *x, t_symbol *name) {
  return toolwindow_answer(live(x->activeview) &&
                object_method(x->activeview, gensym("updatecommand"), name) != nullptr);
}
void *en_cut(t_inspectorcontroller *x, t_symbol *) {
  t_jinspector *box = box_of(x);
  return toolwindow_answer(selected(x) && jdataview_iscelltextselected(box->dv, 0));
}
// A dictionary on the clipboard can be pasted on the row as a whole, while plain text needs a
// selection in the cell to go into. The clipboard object exists only for the two questions and is
// freed before the answer.
void *en_paste(t_inspectorcontroller *x, t_symbol *name) {
  t_jinspector *box = box_of(x);
  if (!selected(x)) return toolwindow_answer(0);
  auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  if (!cb) return toolwindow_answer(0);
  const bool dict = object_method(cb, gensym("hasdatatype"), toolwindow_answer(16)) != nullptr;
  const bool text = object_method(cb, gensym("hasdatatype"), toolwindow_answer(1)) != nullptr;
  object_free(cb);
  // A dictionary goes before text, as in inspector_pasteattribute, so the menu names what will
  // really be pasted.
  if (dict) name_attribute(name);
  return toolwindow_answer(dict || (text && jdataview_iscelltextselected(box->dv, 0)));
}

void cmd_addattr(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_jinspector *box = box_of(x)) inspector_addattr(box);
}
void cmd_removeattr(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_attreditor *row = selected(x)) inspector_removeattr(box_of(x), row);
}
// The inspector's own list: it loses the objects that were freed meanwhile.
void cmd_reveal(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  t_jinspector *box = box_of(x);
  if (box && box->inspectees && box->inspectees->count > 0)
    object_show(box->inspectees->count, box->inspectees->objects);
}
// Checks the captured value again rather than relying on the menu's state, since the command can
// arrive without a fresh update of the menu.
void cmd_revert(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_attreditor *row = selected(x); row && row->captured) inspector_runtool(box_of(x), row, 0);
}
void cmd_freeze(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_attreditor *row = selected(x)) inspector_runtool(box_of(x), row, 5);
}
void cmd_unfreeze(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_attreditor *row = selected(x); row && objectlist_anyfrozen(row->list, row->name))
    inspector_runtool(box_of(x), row, 6);
}
void cmd_showattrs(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  // Set through the attribute and not in the field, so that the inspector's own handling of the
  // change runs.
  if (t_jinspector *box = box_of(x))
    object_attr_setchar(box, gensym("attrvisible"), box->attrvisible ? 0 : 1);
}
void cmd_cut(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  t_jinspector *box = box_of(x);
  if (box && selected(x) && jdataview_iscelltextselected(box->dv, 0)) jdataview_cellcut(box->dv);
}
void cmd_copy(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  t_jinspector *box = box_of(x);
  t_attreditor *row = selected(x);
  if (!box || !row) return;
  if (jdataview_iscelltextselected(box->dv, 0))
    jdataview_cellcopy(box->dv);
  else
    inspector_copyattribute(row);
}
void cmd_paste(t_inspectorcontroller *x, t_symbol *, void *, void *, void *) {
  if (t_attreditor *row = selected(x)) inspector_pasteattribute(box_of(x), row);
}

// Sends the command's name, "undo" or "redo", to the patcher view as a message. The edits made
// here are transactions of that patcher, so its history is the one to step through.
void cmd_toview(t_inspectorcontroller *x, t_symbol *s, void *, void *, void *) {
  if (live(x->activeview)) object_method_typed(x->activeview, s, 0, nullptr, nullptr);
}

// Each entry gives the name of a command, the function that carries it out and the one that tells
// whether it is available.
void add_commands(t_class *c) {
  inspector_addcommands(c, {
                               {"addattr", yol_method(cmd_addattr), yol_method(en_inspector)},
                               {"removeattr", yol_method(cmd_removeattr), yol_method(en_removeattr)},
                               {"attr_reveal", yol_method(cmd_reveal), yol_method(en_inspector)},
                               {"revert", yol_method(cmd_revert), yol_method(en_revert)},
                               {"freeze", yol_method(cmd_freeze), yol_method(en_selected)},
                               {"unfreeze", yol_method(cmd_unfreeze), yol_method(en_unfreeze)},
                               {"showattrs", yol_method(cmd_showattrs), yol_method(en_showattrs)},
                               {"undo", yol_method(cmd_toview), yol_method(en_undo)},
                               {"redo", yol_method(cmd_toview), yol_method(en_undo)},
                               {"cut", yol_method(cmd_cut), yol_method(en_cut)},
                               {"copy", yol_method(cmd_copy), yol_method(en_copy)},
                               {"paste", yol_method(cmd_paste), yol_method(en_paste)},
                           });
}

void controller_free(t_inspectorcontroller *x) {
  if (x->application) object_detach_byptr(x, x->application);
  set_activeview(x, nullptr);
  // Its views still answer to the controller while the patcher goes: their "patcherview_invis" keeps
  // the window's place.
  if (t_object *p = x->patcher) {
    // The pointers are let go before the patcher is freed, and p alone keeps it for the call, so
    // nothing reaches the boxes through the controller while they disappear.
    toolwindow_letgo(O(x), {&x->patcher, &x->inspector, &x->tabbox});
    object_free(p);
  }
  // Freed after the patcher, because messages that its views send while closing are still answered
  // from the controller's fields.
  if (x->inspectees) object_free(x->inspectees);
  if (x->widths) object_free(x->widths);
  if (s_controller == x) s_controller = nullptr;
}

}  // namespace

// Registers the class and makes its one instance; a second call returns at once. The class has no
// creation function, so the starting values are set here by hand.
void inspectorcontroller_initclass() {
  if (s_class) return;
  t_class *c = class_new("inspectorcontroller", nullptr, yol_method(controller_free),
                         sizeof(t_inspectorcontroller), nullptr, 0);
  class_addmethod(c, yol_method(controller_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(m_patcherview_invis), "patcherview_invis", A_CANT, 0);
  class_addmethod(c, yol_method(m_matchinspectees), "matchinspectees", A_CANT, 0);
  class_addmethod(c, yol_method(m_getfontview), "getfontview", A_CANT, 0);
  class_addmethod(c, yol_method(m_updatelookandfeel), "updatelookandfeel", 0);
  add_commands(c);
  class_register(CLASS_NOBOX, c);
  s_class = c;
  auto *x = static_cast<t_inspectorcontroller *>(object_alloc(c));
  if (!x) return;
  // An empty list instead of null lets the first setup compare against it like any later one.
  x->inspectees = objectlist_new(0, nullptr);
  x->dragging = 1;
  x->category = gensym("All");
  // The same height goes to the inspector, to the tab box and to each later resize, which keeps
  // the two boxes fitting together.
  x->tabheight = 22.0;
  s_controller = x;
  // The application object is found through the symbol it is bound to. If there is none yet, the
  // controller works but does not follow changes of the front window.
  if (t_object *yol = gensym("yol")->s_thing) {
    x->application = yol;
    object_attach_byptr_register(x, yol, CLASS_NOBOX);
  }
}

// Forgets the shared tab only; tabs remembered on objects or for classes still apply in
// choose_first_tab.
void inspectorcontroller_forgetlasttab() { s_lasttab = nullptr; }

t_object *inspectorcontroller_patcher() { return s_controller ? s_controller->patcher : nullptr; }

YOL_BEGIN_C

t_object *inspectorcontroller_get(void) { return O(s_controller); }

// Shows the given boxes. The same boxes as before keep the present inspector, no boxes empty the
// window, and others replace inspector and tabs while the window stays. With show 0 the focus is
// left alone; editname opens the name for editing.
void inspectorcontroller_setup(t_object *view, t_atom_long count, t_atom *boxes, t_atom_long show,
                               t_atom_long editname) {
  jinspector_initclass();
  t_inspectorcontroller *x = s_controller;
  if (!x) return;
  // A negative count, or a count without atoms, is taken as an empty selection.
  if (count < 0 || (count && !boxes)) count = 0;
  if (objectlist_matches(x->inspectees, count, boxes)) {
    if (count > 0) vis(x, show, editname);
    return;
  }
  // The list changes only after the boxes built from it are gone.
  drop_boxes(x);
  if (count == 0) {
    set_title(x, "inspector");
    if (x->inspectees) object_free(x->inspectees);
    x->inspectees = objectlist_new(0, nullptr);
    if (x->activeview != view) set_activeview(x, view);
    return;
  }
  if (x->inspectees) object_free(x->inspectees);
  x->inspectees = objectlist_fromatoms(count, boxes);
  // The atoms may have held nothing usable; the old boxes are gone by now, so no inspector is
  // made.
  if (!x->inspectees || x->inspectees->count == 0) return;
  vis(x, show, 0);
  if (!x->patcher) return;
  const t_jrgba stripe{0.94, 0.94, 0.94, 1};
  x->inspector = inspector_makeinspector(O(x), x->patcher, x->inspectees->count, x->inspectees->objects,
                                         stripe, x->tabheight, 1);
  t_jinspector *box = box_of(x);
  if (box) {
    object_attr_setchar(box, gensym("catcolors"), 1);
    object_attr_setchar(box, gensym("objtype"), 1);
    object_attr_setchar(box, gensym("showsaveable"), 1);
    object_attr_setlong(box, gensym("top_inset"), 1);
    object_attr_setlong(box, gensym("bottom_inset"), 1);
    object_attr_setparse(&box->box.b_ob, gensym("brgba"), "0.97 0.97 0.97 1.");
    // Must be set before choose_first_tab, which ignores every remembered tab without it.
    object_attr_setchar(box, gensym("savelasttab"), 1);
    // An inspector rebuilt only because the selection changed must not take the keyboard from the
    // patcher.
    if (show) jbox_grabfocus(&box->box);
    bool objecttabs = false;
    x->tabbox = inspector_maketab(O(x), x->patcher, box, x->tabheight, &objecttabs);
    // Attached before the first tab is chosen, so that the change of "activetab" reaches
    // controller_notify, which sets the category and filters the rows.
    if (x->tabbox) object_attach_byptr_register(x, x->tabbox, CLASS_BOX);
    choose_first_tab(x, box, editname != 0);
  }
  char title[512];
  // Two boxes holding a "metro" give "metro inspector". A name too long for the buffer is cut off,
  // still with its closing zero.
  std::snprintf(title, sizeof title, "%s inspector", inspectee_name(x->inspectees)->s_name);
  set_title(x, title);
  set_activeview(x, view);
  if (box && x->widths) jdataview_restorecolumnwidths(box->dv, x->widths);
  // Last of all, when the tab, the rows and the column widths are settled, because it opens an
  // editor in a cell.
  if (box && editname) inspector_editattr(box, gensym("varname"), true);
}

YOL_END_C
