// Editing in the inspector: a value change between its begin and end (one undoable transaction when
// the inspector edits boxes), the tools of the tool column, renaming, adding and removing attributes
// of single instances, and copying and pasting an attribute as a dictionary.
#include <cstdio>
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"
#include "yol/jwind.h"

namespace {

t_attreditor *R(void *row) { return static_cast<t_attreditor *>(row); }

bool is_patcher(t_object *o) { return o && object_classname(o) == gensym("jpatcher"); }

// The editing controller of the first inspectee's patcher (of the patcher itself for a patcher).
t_object *controller_of(t_jinspector *x, bool patcheronly) {
  t_object *first = objectlist_first(x->inspectees);
  if (!first) return nullptr;
  if (is_patcher(first)) return jpatcher_get_controller(first);
  // With patcheronly a box gives no controller, so a change to something that is neither box nor
  // patcher runs without a transaction.
  if (patcheronly) return nullptr;
  t_object *p = inspector_patcherof(first);
  return p ? jpatcher_get_controller(p) : nullptr;
}

// Objects without this attribute are skipped. inspector_beginchange switches it on and
// inspector_endchange off, for boxes only.
void set_editactive(t_jinspector *x, t_atom_long on) {
  for (t_int32 i = 0; x->inspectees && i < x->inspectees->count; ++i)
    if (object_attr_get(x->inspectees->objects[i], gensym("editactive")))
      object_attr_setlong(x->inspectees->objects[i], gensym("editactive"), on);
}

// These three receive the messages of the value column; the row arrives as an untyped pointer and
// the column's symbol is not needed.
void m_value_beginchange(t_jinspector *x, t_symbol *, void *r) { inspector_beginchange(x, R(r)); }
void m_value_setvalue(t_jinspector *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  inspector_setvalue(x, R(r), argc, argv);
}
void m_value_endchange(t_jinspector *x, t_symbol *, void *) { inspector_endchange(x); }

// The first atom is the number of the tool, as inspector_runtool takes it; a message without atoms
// is ignored.
void m_tool_setvalue(t_jinspector *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  inspector_runtool(x, R(r), atom_getlong(argv));
}

// Renaming an added attribute: the value moves to an attribute of the new name.
void m_name_setvalue(t_jinspector *x, t_symbol *, void *r, t_atom_long argc, t_atom *argv) {
  t_attreditor *row = R(r);
  if (!row || argc < 1 || !argv || atom_gettype(argv) != A_SYM) return;
  t_symbol *newname = atom_getsym(argv);
  t_symbol *old = row->name;
  // An unchanged or empty name does nothing, and only attributes added to the instance can be
  // renamed, not those of its class.
  if (newname == old || !newname->s_name[0] || !object_attr_instanceattr(attreditor_first(row), old)) return;
  if (inspector_row(x, newname, row->objectrow != 0)) return;  // the name is taken
  t_atom names[2];
  atom_setsym(names, old);
  atom_setsym(names + 1, newname);
  // Sent while the old attribute still exists, with the old name first and the new one second, so
  // that a listener can carry over what it keeps under the old name.
  objectlist_notify(row->list, gensym("attr_renamed"), names);
  // A copy of the value, taken before the old attribute is deleted; the new attribute is made from
  // it.
  std::vector<t_atom> value = attr_value(attreditor_first(row), old);
  objectlist_addattr(row->list, newname, static_cast<t_atom_long>(value.size()), value.data());
  objectlist_deleteattr(row->list, old);
  t_hashtab *table = row->objectrow ? x->objrows : x->ownrows;
  // The row is keyed by its name, so it is taken out under the old name and stored again under the
  // new one. The row itself lives on.
  hashtab_chuckkey(table, old);
  row->name = newname;
  // The old attribute object is gone, so the pointer is fetched again under the new name.
  row->attr = object_attr_get(attreditor_first(row), newname);
  hashtab_store(table, newname, reinterpret_cast<t_object *>(row));
  if (x->dv) jdataview_redrawrow(x->dv, row);
}

}  // namespace

// Opens a change that inspector_endchange must close. In between, inspector_setvalue may run many
// times, as when a value is dragged, and all of it is undone in one step.
void inspector_beginchange(t_jinspector *x, t_attreditor *row) {
  if (!row) return;
  x->inchange = 1;
  // Captured once only, so that Revert leads back to the value before the first edit: after 10, 20
  // and 30 it gives 10. Rows with several objects capture nothing, as their values may differ.
  if (!row->captured && row->list && row->list->count == 1) attreditor_capture(row);
  t_object *&open = x->txncontroller;
  // Cleared first and set only when a transaction really began (result 0), so inspector_endchange
  // never ends one that was not opened here.
  open = nullptr;
  if (x->boxtarget) {
    if (t_object *c = controller_of(x, false);
        c && jpatchercontroller_begintransaction(c, "Attribute Change") == 0)
      open = c;
    set_editactive(x, 1);
  } else if (t_object *c = controller_of(x, true);
             c && jpatchercontroller_begintransaction(c, "Patcher Attribute Change") == 0) {
    open = c;
  }
}

// Sets the value on every object of the row, through the patcher's controller where possible so
// that it can be undone. An empty value (argc 0) is allowed, even without an array.
void inspector_setvalue(t_jinspector *x, t_attreditor *row, t_atom_long argc, t_atom *argv) {
  if (!row || !row->list || argc < 0 || (argc && !argv)) return;
  // Held while the values are set and released at the end; a return added in between would leave
  // the lock on.
  jwind_setlockactivewindow(1);
  if (x->boxtarget) {
    t_object *c = controller_of(x, false);
    for (t_int32 i = 0; i < row->list->count; ++i) {
      t_atom o;
      atom_setobj(&o, row->list->objects[i]);
      // Without a controller, or when it refuses, the attribute is set directly. This is decided
      // for each object, so one refusal does not keep the others from changing.
      if (!c || jpatchercontroller_setattr(c, 1, &o, row->name, argc, argv) != 0)
        object_attr_setvalueof(row->list->objects[i], row->name, argc, argv);
    }
  } else {
    for (t_int32 i = 0; i < row->list->count; ++i) {
      t_object *o = row->list->objects[i];
      // Each patcher is changed through its own controller, not through that of the first
      // inspectee.
      t_object *c = is_patcher(o) ? jpatcher_get_controller(o) : nullptr;
      if (!c || jpatchercontroller_setpatcherattr(c, row->name, argc, argv) != 0)
        object_attr_setvalueof(o, row->name, argc, argv);
    }
    // Only when no boxes are edited does the listener hear which attribute changed; it is told
    // once, after all objects have their value.
    if (x->changelistener) object_method(x->changelistener, gensym("inspectorchange"), row->name);
  }
  jwind_setlockactivewindow(0);
}

// Does nothing unless a change is open, so it may be called twice: front_window_changed can close
// a change whose cell still reports its end afterwards.
void inspector_endchange(t_jinspector *x) {
  if (!x->inchange) return;
  t_object *&open = x->txncontroller;
  // The controller stored at the beginning is used rather than looked up again, so the transaction
  // ends where it began.
  if (open) jpatchercontroller_endtransaction(open);
  open = nullptr;
  if (x->boxtarget) set_editactive(x, 0);
  x->inchange = 0;
}

// Tools 0 to 3 set a value: the captured one, the class default, the frozen one or the default. 5
// freezes and 6 unfreezes. Each value goes to all objects of the row as one complete change.
void inspector_runtool(t_jinspector *x, t_attreditor *row, t_atom_long index) {
  if (!row || !row->list) return;
  t_object *first = attreditor_first(row);
  auto as_change = [x, row](t_atom_long n, t_atom *v) {
    inspector_beginchange(x, row);
    inspector_setvalue(x, row, n, v);
    inspector_endchange(x);
    if (x->dv) jdataview_redrawcell(x->dv, gensym("value"), row);
  };
  switch (index) {
    case 0:
      if (row->captured) {
        // The tools hand over a copy, because setting the value runs code of the objects while the
        // source array may be replaced.
        std::vector<t_atom> v(row->captured, row->captured + row->capturedcount);
        as_change(static_cast<t_atom_long>(v.size()), v.data());
      }
      break;
    case 1: {
      t_atom_long n = 0;
      t_atom *v = nullptr;
      if (row->hasclassdefault && class_default(first, row->name, &n, &v)) {
        std::vector<t_atom> copy(v, v + n);
        as_change(n, copy.data());
      }
      break;
    }
    case 2:
      // The first frozen object supplies the value: with three objects of which the second and
      // third are frozen, the second's value is set on all three.
      for (t_int32 i = 0; i < row->list->count; ++i) {
        t_object *o = row->list->objects[i];
        if (!object_attr_frozen(o, row->name)) continue;
        t_atom_long n = 0;
        t_atom *v = nullptr;
        if (object_attr_getvalueof_frozen(o, row->name, 1, &n, &v) == 0) {
          std::vector<t_atom> copy(v, v + n);
          as_change(n, copy.data());
        }
        if (v) sysmem_freeptr(v);
        break;
      }
      break;
    case 3:
      // As above, the first object that has a default supplies it, and the loop ends there even if
      // no value could be read.
      for (t_int32 i = 0; i < row->list->count; ++i) {
        t_object *o = row->list->objects[i];
        if (!object_attr_hasdefault(o, row->name)) continue;
        t_atom_long n = 0;
        t_atom *v = nullptr;
        char alloc = 0;
        if (defaults_attr_getvalueof(o, row->name, &n, &v, &alloc) == 0 && n > 0) {
          std::vector<t_atom> copy(v, v + n);
          // The array is ours to free only when alloc was set; the copy above is made before that.
          if (alloc && v) sysmem_freeptr(v);
          as_change(static_cast<t_atom_long>(copy.size()), copy.data());
        } else if (alloc && v) {
          sysmem_freeptr(v);
        }
        break;
      }
      break;
    case 5:
    case 6:
      // Freezing leaves the value as it is, so no change is opened and only the cell is drawn
      // again.
      objectlist_freeze(row->list, row->name, index == 5 ? 1 : 0);
      if (x->dv) jdataview_redrawcell(x->dv, gensym("value"), row);
      break;
    // A number without a case of its own, such as 4, does nothing.
    default:
      break;
  }
}

t_symbol *inspector_addattr(t_jinspector *x) {
  if (!x->inspectees || x->inspectees->count <= 0) return nullptr;
  char name[64];
  // The counter moves on at each call, so the names differ: at 3 it gives "untitled_attr_3", and
  // the next is "untitled_attr_4".
  std::snprintf(name, sizeof name, "untitled_attr_%ld", static_cast<long>(x->addcounter++));
  t_symbol *s = gensym(name);
  objectlist_addattr(x->inspectees, s, 0, nullptr);
  // The row gets a list of its own instead of sharing the inspector's.
  inspector_makerow(x, objectlist_new(x->inspectees->count, x->inspectees->objects), s, false, true);
  return s;
}

void inspector_removeattr(t_jinspector *x, t_attreditor *row) {
  if (!row || !object_attr_instanceattr(attreditor_first(row), row->name)) return;
  // The attribute goes first, since the row supplies both the list and the name for it and is no
  // longer usable after inspector_droprow.
  objectlist_deleteattr(row->list, row->name);
  inspector_droprow(x, row);
}

// Only the first selected row is used. The array is freed here, but the rows in it belong to the
// inspector.
t_attreditor *inspector_selectedrow(t_jinspector *x) {
  if (!x || !x->dv) return nullptr;
  void **rows = jdataview_getselectedrows(x->dv);
  t_attreditor *row = rows ? R(rows[0]) : nullptr;
  if (rows) sysmem_freeptr(rows);
  return row;
}

// With own set, the row is looked for among the box's own attributes, otherwise among those of the
// object in it. No such row means nothing is opened.
void inspector_editattr(t_jinspector *x, t_symbol *name, bool own) {
  t_attreditor *row = inspector_row(x, name, !own);
  if (!row || !x->dv) return;
  jdataview_selectcell(x->dv, gensym("value"), row);
  jdataview_editcell(x->dv, gensym("value"), row);
}

// Puts the first object's value on the clipboard as a dictionary with one entry, "attributes",
// which holds the value under its name. inspector_pasteattribute expects the same shape.
void inspector_copyattribute(t_attreditor *row) {
  t_object *o = attreditor_first(row);
  if (!o) return;
  t_dictionary *attrs = dictionary_new();
  t_dictionary *d = dictionary_new();
  if (!attrs || !d) {
    if (attrs) object_free(attrs);
    if (d) object_free(d);
    return;
  }
  dictionary_appendattribute(attrs, row->name, row->name, o);
  // From here on attrs belongs to d, so freeing d at the end is enough; freeing both would release
  // attrs twice.
  dictionary_appenddictionary(d, gensym("attributes"), reinterpret_cast<t_object *>(attrs));
  if (auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")))) {
    object_method(cb, gensym("fromdictionary"), d);
    object_free(cb);
  }
  object_free(d);
}

void inspector_pasteattribute(t_jinspector *x, t_attreditor *row) {
  if (!row) return;
  // Set by hand because pasting opens a transaction of its own and does not go through
  // inspector_beginchange. It keeps a change of front window from rebuilding the inspector
  // meanwhile.
  x->inchange = 1;
  auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  if (cb && object_method(cb, gensym("hasdatatype"), reinterpret_cast<void *>(static_cast<t_ptr_int>(16)))) {
    t_dictionary *d = nullptr;
    t_object *attrs = nullptr;
    // A value that is a dictionary of its own is no attribute value: it is left on the clipboard.
    if (object_method(cb, gensym("todictionary"), &d) == nullptr && d &&
        dictionary_getdictionary(d, gensym("attributes"), &attrs) == 0 && attrs &&
        !dictionary_entryisdictionary(reinterpret_cast<t_dictionary *>(attrs), row->name)) {
      t_object *first = objectlist_first(x->inspectees);
      t_object *p = inspector_patcherof(first);
      t_object *c = p ? jpatcher_get_controller(p) : nullptr;
      const bool open = c && jpatchercontroller_begintransaction(c, "Paste Attribute") == 0;
      if (open) {
        std::vector<t_atom> objects(static_cast<size_t>(row->list->count));
        for (t_int32 i = 0; i < row->list->count; ++i)
          atom_setobj(&objects[static_cast<size_t>(i)], row->list->objects[i]);
        // The present values are saved into the transaction before the new ones are applied;
        // without this an undo would have nothing to restore.
        jpatchercontroller_saveattr(c, jpatchercontroller_toptransaction(c), row->list->count, objects.data(),
                                    row->name);
      }
      // Applied even when no transaction could be opened; the paste then simply cannot be undone.
      for (t_int32 i = 0; i < row->list->count; ++i)
        dictionary_applyattributes(reinterpret_cast<t_dictionary *>(attrs), row->list->objects[i], row->name);
      if (open) jpatchercontroller_endtransaction(c);
      if (x->dv) jdataview_redrawcell(x->dv, gensym("value"), row);
    }
    // The dictionary filled in by the clipboard is freed here, and attrs with it, as a part of it.
    if (d) object_free(d);
  } else if (cb &&
             object_method(cb, gensym("hasdatatype"), reinterpret_cast<void *>(static_cast<t_ptr_int>(1))) &&
             jdataview_iscelltextselected(x->dv, 0)) {
    // Without a dictionary, plain text replaces the text selected in the cell, if there is any.
    jdataview_cellpaste(x->dv);
  }
  if (cb) object_free(cb);
  x->inchange = 0;
}

// The part before the underscore names the column. Only the value column has a beginning and an
// end; a tool or a new name arrives as a single message.
void inspector_addeditmethods(t_class *c) {
  class_addmethod(c, yol_method(m_value_beginchange), "value_beginchange", A_CANT, 0);
  class_addmethod(c, yol_method(m_value_setvalue), "value_setvalue", A_CANT, 0);
  class_addmethod(c, yol_method(m_value_endchange), "value_endchange", A_CANT, 0);
  class_addmethod(c, yol_method(m_tool_setvalue), "tool_setvalue", A_CANT, 0);
  class_addmethod(c, yol_method(m_name_setvalue), "name_setvalue", A_CANT, 0);
}
