// A row of the inspector (class "attreditor"): one attribute of the objects of its list, with the
// value it had when the row was made or first edited. It is the row reference of the data view and
// the item of a drag of the row, which drops as a message box setting the attribute.
#include <cstdio>
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchercontroller.h"

namespace {

t_class *s_class = nullptr;

void attreditor_free(t_attreditor *x) {
  if (x->captured) sysmem_freeptr(x->captured);
  x->captured = nullptr;
  x->capturedcount = 0;
  if (x->list) object_free(x->list);
  x->list = nullptr;
}

t_symbol *m_getname(t_attreditor *x) { return x->name; }

// The message that sets the attribute: its "msgattrname" when it names one (an object box's "color"
// is set by "bordercolor"), else its name.
t_symbol *m_getmsgname(t_attreditor *x) {
  t_symbol *msg = attr_meta_sym(attreditor_first(x), x->name, "msgattrname");
  return msg && msg->s_name[0] ? msg : x->name;
}

t_atom_long m_selectdropped(t_attreditor *) { return 0; }

t_ptr_int m_getformat(t_attreditor *x, t_atom_long *argc, t_atom **argv) {
  t_object *o = attreditor_first(x);
  if (!o || !x->attr) return -1;
  return reinterpret_cast<t_ptr_int>(object_method(x->attr, gensym("getformat"), o, argc, argv));
}

t_yol_err m_getcurrentvalue(t_attreditor *x, t_atom_long *argc, t_atom **argv) {
  t_object *o = attreditor_first(x);
  if (!o || !argc || !argv) return -1;
  return object_attr_getvalueof(o, x->name, argc, argv);
}

// For an object box: whether the attribute is the box's rather than its object's.
t_atom_long m_sendboxattr(t_attreditor *x, t_atom_long *flag) {
  t_atom_long result = 0;
  t_object *o = attreditor_first(x);
  if (o && object_classname(o) == gensym("newobj")) {
    t_object *inside = jbox_get_object(o);
    if (object_attr_jboxattr(o, x->name))
      result = 1;
    else if (object_attr_get(o, x->name) && !(inside && object_attr_get(inside, x->name)))
      result = 1;
  }
  if (flag) *flag = result;
  return result;
}

// The drop of a dragged row: a message box "name $1" in the target's patcher, connected to the
// target box when the target is a box.
t_atom_long m_dropaction(t_attreditor *x, t_object *target, t_object *, double px, double py) {
  if (!target) return 0;
  t_symbol *role = object_attr_getsym(target, gensym("droprole"));
  t_object *patcher = nullptr, *box = nullptr;
  if (role == gensym("patcher")) {
    patcher = target;
  } else if (role == gensym("box")) {
    box = target;
    patcher = jbox_get_patcher(target);
  }
  if (!patcher) return 0;
  t_object *c = jpatcher_get_controller(patcher);
  if (!c) return 0;
  std::string text = inspector_escaped(m_getmsgname(x)->s_name);
  text += " $1";
  t_dictionary *inner = dictionary_sprintf("@yolclass message @text \"%s\" @fixwidth 1", text.c_str());
  if (!inner) return 0;
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
  t_atom a;
  atom_setobj(&a, outer);
  jpatchercontroller_setposition(c, t_pt{px, py});
  jpatchercontroller_setkeepnewobjects(c, 1);
  jpatchercontroller_newobjects(
      c, JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SELECT | JPATCHERCONTROLLER_POSITION, 1, &a);
  t_atom_long n = 0;
  t_atom *made = nullptr;
  jpatcher_getnewobjects(patcher, &n, &made);
  jpatchercontroller_setkeepnewobjects(c, 0);
  object_free(outer);
  if (box && n > 0 && made && atom_getobj(made))
    jpatchercontroller_connectobjects(c, static_cast<t_object *>(atom_getobj(made)), 0, box, 0);
  if (made) sysmem_freeptr(made);
  return 1;
}

}  // namespace

void attreditor_initclass() {
  if (s_class) return;
  t_class *c =
      class_new("attreditor", nullptr, yol_method(attreditor_free), sizeof(t_attreditor), nullptr, 0);
  class_addmethod(c, yol_method(m_dropaction), "dropaction", A_CANT, 0);
  class_addmethod(c, yol_method(m_getname), "getname", A_CANT, 0);
  class_addmethod(c, yol_method(m_getmsgname), "getmsgname", A_CANT, 0);
  class_addmethod(c, yol_method(m_selectdropped), "selectdropped", A_CANT, 0);
  class_addmethod(c, yol_method(m_getformat), "getformat", A_CANT, 0);
  class_addmethod(c, yol_method(m_getcurrentvalue), "getcurrentvalue", A_CANT, 0);
  class_addmethod(c, yol_method(m_sendboxattr), "sendboxattr", A_CANT, 0);
  class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), ATTR_SET_OPAQUE_USER, nullptr, nullptr,
                                   static_cast<t_ptr_int>(offsetof(t_attreditor, dragrole))));
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

t_attreditor *attreditor_new(t_jinspector *x, t_objectlist *list, t_symbol *name, bool objectrow) {
  if (!s_class || !list || !name) return nullptr;
  auto *row = static_cast<t_attreditor *>(object_alloc(s_class));
  if (!row) return nullptr;
  row->inspector = x;
  row->list = list;
  row->name = name;
  row->dragrole = gensym("attribute");
  row->objectrow = objectrow ? 1 : 0;
  t_object *first = objectlist_first(list);
  row->attr = first ? object_attr_get(first, name) : nullptr;
  if (list->count == 1) {
    attreditor_capture(row);
    row->hasclassdefault = class_default(first, name, nullptr, nullptr) ? 1 : 0;
  }
  return row;
}

t_object *attreditor_first(const t_attreditor *row) { return row ? objectlist_first(row->list) : nullptr; }

void attreditor_capture(t_attreditor *row) {
  if (!row || !row->list || row->list->count != 1) return;
  std::vector<t_atom> v = attr_value(attreditor_first(row), row->name);
  if (row->captured) sysmem_freeptr(row->captured);
  row->captured = nullptr;
  row->capturedcount = 0;
  if (v.empty()) return;
  row->captured = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(v.size() * sizeof(t_atom))));
  if (!row->captured) return;
  std::memcpy(row->captured, v.data(), v.size() * sizeof(t_atom));
  row->capturedcount = static_cast<t_int32>(v.size());
}

bool attreditor_differsfromcaptured(const t_attreditor *row) {
  if (!row || !row->captured) return false;
  return !atoms_equal(attr_value(attreditor_first(row), row->name), row->capturedcount, row->captured);
}
