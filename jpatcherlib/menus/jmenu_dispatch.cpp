// Command dispatch: a chosen command id travels to the command's receiver as a typed message; pop-up
// menus of menu definitions, with the window they concern published while they run.
#include <cstring>

#include "obj/selectorcall.h"
#include "menus/jmenu_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

t_object *s_targetwind = nullptr;
t_object *s_popuptarget = nullptr;

t_object *assoc_of(t_object *window, bool report) {
  method fn = report ? getfn(window, jmenu_syms().getassoc) : zgetfn(window, jmenu_syms().getassoc);
  if (!fn || fn == reinterpret_cast<method>(nullfn)) return nullptr;
  return static_cast<t_object *>(selector_call<void *(*)(t_object *)>(fn, window));
}

}  // namespace

YOL_BEGIN_C

t_atom_long jmenu_process(t_uint32 id, t_object *window) {
  const t_jmenu_syms &s = jmenu_syms();
  t_jcommand *c = jcommand_fromid(id);
  if (!c) return -1;
  t_jmenuitem *entry = jmenuitem_fromid(id);
  char text[SYSMENU_TEXTSIZE] = {0};
  if (entry && entry->menu) jmenuitem_gettext(entry, text);
  t_object *receiver = nullptr;
  if (c->target == s.window)
    receiver = window;
  else if (c->target == s.owner && window)
    receiver = assoc_of(window, true);
  else
    receiver = c->target->s_thing;
  if (!receiver) return -1;
  s_targetwind = window;
  t_atom av[2];
  // The answer is ignored, but a command method (one that answers through a result atom) runs
  // only when given one.
  t_atom ignored;
  if (c->flags & JCOMMAND_TOGGLE) {
    if (!entry) {
      s_targetwind = nullptr;
      return 0;
    }
    t_int16 mark = 0;
    jmenuitem_getcheck(entry, &mark);
    atom_setlong(av, mark ? 0 : 1);
    object_method_typed(receiver, c->message, 1, av, &ignored);
    if (!(c->flags & JCOMMAND_NOTDIRTY))
      if (t_object *yol = s.yol->s_thing) object_method_typed(yol, s.optionsdirty, 0, nullptr, nullptr);
  } else if (c->enummsg != s.empty) {
    atom_setsym(av, gensym(text));
    atom_setlong(av + 1, static_cast<t_atom_long>(id));
    object_method_typed(receiver, c->message, 2, av, &ignored);
  } else {
    t_symbol *sel =
        (c->invmsg != s.empty && std::strcmp(text, c->invlabel->s_name) == 0) ? c->invmsg : c->message;
    atom_setlong(av, static_cast<t_atom_long>(id));
    object_method_typed(receiver, sel, 1, av, &ignored);
  }
  s_targetwind = nullptr;
  return 0;
}

t_atom_long jmenu_popup(t_jmenu *menu, t_object *window, t_atom_long x, t_atom_long y, t_symbol *name) {
  if (!menu) return 0;
  t_int16 preselect = 0;
  if (t_jcommand *c = name ? jcommand_lookup(name) : nullptr) {
    for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n && !preselect; ++i) {
      t_jmenuitem *item = jmenu_getitem(menu, i);
      if (item->kind == JMENUITEM_COMMAND && item->command == c) preselect = item->index;
    }
  }
  if (window) {
    s_targetwind = window;
    s_popuptarget = assoc_of(window, false);
  }
  const t_uint32 id =
      sysmenu_cmdid_popup(menu->native, static_cast<t_int16>(y), static_cast<t_int16>(x), preselect);
  // A window freed while its menu was open cleared the target: its choice goes nowhere.
  const bool gone = window && s_targetwind != window;
  const t_atom_long result = id && !gone ? jmenu_process(id, window) : 0;
  s_targetwind = nullptr;
  s_popuptarget = nullptr;
  return result;
}

t_object *jmenu_gettargetwind(void) { return s_targetwind; }

void jmenu_cleartargetwind(t_object *window) {
  if (window && s_targetwind == window) s_targetwind = nullptr;
}

t_object *jmenu_getpopuptarget(void) { return s_popuptarget; }

YOL_END_C
