// The assistance texts of inlets and outlets and the cold flag of inlets.
#include "yol/jassist.h"

#include <cstring>

#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"

namespace {

// Never null: a missing attribute gives "", so callers can test the first character straight away.
// The text belongs to the symbol and must not be freed or changed.
const char *attr_text(t_object *box, const char *name) {
  t_symbol *s = object_attr_getsym(box, gensym(name));
  return s && s->s_name ? s->s_name : "";
}

const char *description(t_object *box) { return attr_text(box, "description"); }
const char *scripting_name(t_object *box) { return attr_text(box, "varname"); }

bool is_patcher(t_object *x) {
  // Symbols are unique per name, so comparing pointers is enough once both names have been looked
  // up.
  static t_symbol *const jpatcher = gensym("jpatcher"), *const patcher = gensym("patcher");
  t_symbol *c = object_classname(x);
  return c == jpatcher || c == patcher;
}

}  // namespace

// Answers 1 for message names to be left out of the inlet's type list; a null or nameless symbol
// counts as one of them.
t_atom_long badsym(t_symbol *s) {
  if (!s || !s->s_name) return 1;
  static t_symbol *const preset = gensym("preset");
  if (s == preset) return 1;
  const char *n = s->s_name;
  // Catches "in" or "ft" followed by a digit: "in1" and "ft2" are left out, "int" and "float"
  // stay. The tests run left to right and stop at the first mismatch, so a short name is not read
  // past its end.
  bool prefix = (n[0] == 'i' && n[1] == 'n') || (n[0] == 'f' && n[1] == 't');
  return prefix && n[2] >= '0' && n[2] <= '9' ? 1 : 0;
}

const char *ob_intype(t_object *x, t_atom_long number) {
  // The leftmost inlet is the object itself and has no t_inlet record.
  if (number < 1) return nullptr;
  auto *in = static_cast<t_inlet *>(inlet_nth(x, number));
  // An answer equal to x is the object and not an inlet, so its i_sym must not be read.
  return in && in != static_cast<void *>(x) && in->i_sym ? in->i_sym->s_name : nullptr;
}

const char *ob_outtype(t_object *x, t_atom_long number) {
  auto *o = static_cast<t_outlet *>(outlet_nth(x, number));
  return o && o->o_sym ? o->o_sym->s_name : nullptr;
}

// text must have room for ASSIST_STRING_MAX bytes. It is emptied first, and 1 is returned only
// when a list was written.
t_atom_long ob_gathertypes(t_object *x, char *text) {
  if (!text) return 0;
  text[0] = '\0';
  if (!x || !x->o_messlist || is_patcher(x)) return 0;
  char list[ASSIST_STRING_MAX] = "";
  int names = 0;
  // The message list ends at the entry whose symbol is null.
  for (t_messlist *m = x->o_messlist; m->m_sym; ++m) {
    // A_CANT marks methods that cannot be called by a message, so they are no use to a reader.
    if (m->m_type[0] == A_CANT || badsym(m->m_sym)) continue;
    if (names > 0) strncat_zero(list, ",", sizeof list);
    strncat_zero(list, m->m_sym->s_name, sizeof list);
    // Four accepted names end the list, as in "(bang,int,float,list...)"; skipped entries do not
    // count.
    if (++names == 4) {
      strncat_zero(list, "...", sizeof list);
      break;
    }
  }
  if (names == 0) return 0;
  snprintf_zero(text, ASSIST_STRING_MAX, "(%s)", list);
  return 1;
}

void assist_boxname(char *text, t_object *box) {
  if (!text) return;
  text[0] = '\0';
  if (!box) return;
  const char *desc = description(box), *name = scripting_name(box);
  // Without a description there is no prefix at all, even when the box has a scripting name.
  if (!*desc) return;
  if (*name)
    snprintf_zero(text, ASSIST_STRING_MAX, "%s (%s): ", desc, name);
  else
    snprintf_zero(text, ASSIST_STRING_MAX, "%s: ", desc);
}

void assist_line1(t_object *box, t_atom_long kind, t_atom_long number, char *text) {
  if (!text) return;
  text[0] = '\0';
  if (!box) return;
  t_object *x = jbox_get_object(box);
  const char *desc = description(box), *name = scripting_name(box);
  char namepart[ASSIST_STRING_MAX] = "", typepart[ASSIST_STRING_MAX] = "";
  if (*name) snprintf_zero(namepart, sizeof namepart, "(%s) ", name);
  // Numbers count from 0 inside and from 1 in the text: inlet 1 of a box described as "gain" and
  // named "vol" reads "gain (vol) inlet 2 (int)".
  const long n = static_cast<long>(number + 1);
  if (kind == ASSIST_OUTLET) {
    if (!*desc) return;
    if (const char *type = ob_outtype(x, number)) snprintf_zero(typepart, sizeof typepart, "(%s)", type);
    snprintf_zero(text, ASSIST_STRING_MAX, "%s %soutlet %ld %s", desc, namepart, n, typepart);
  } else if (kind == ASSIST_INLET && number > 0) {
    if (const char *type = ob_intype(x, number)) snprintf_zero(typepart, sizeof typepart, "(%s)", type);
    snprintf_zero(text, ASSIST_STRING_MAX, "%s %sinlet %ld %s", desc, namepart, n, typepart);
  } else if (kind == ASSIST_INLET && number == 0) {
    // The leftmost inlet shows the messages the object takes, in place of a single type.
    if (ob_gathertypes(x, typepart))
      snprintf_zero(text, ASSIST_STRING_MAX, "%s %sinlet 1 %s", desc, namepart, typepart);
    else
      snprintf_zero(text, ASSIST_STRING_MAX, "%s %sinlet 1", desc, namepart);
  }
}

t_atom_long assist_getstring(t_object *box, t_atom_long kind, t_atom_long number, char *text, char *cold) {
  if (cold) *cold = 0;
  if (!text) return YOL_ERR_INVALID_PTR;
  // Emptied before the box is tested, so a failed call still leaves a valid string.
  text[0] = '\0';
  if (!box) return YOL_ERR_INVALID_PTR;
  t_object *x = jbox_get_object(box);
  // Objects without an "assist" method get the generated line, and cold stays 0 for them.
  if (!zgetfn(x, ps_assist)) {
    assist_line1(box, kind, number, text);
    return YOL_ERR_NONE;
  }
  assist_boxname(text, box);
  // Every "assist" method fills a whole buffer of its own: what fits goes after the prefix.
  char own[ASSIST_STRING_MAX] = "";
  object_method(x, ps_assist, box, reinterpret_cast<void *>(kind), reinterpret_cast<void *>(number), own);
  // Ends the string even if the method filled the buffer to its last byte.
  own[ASSIST_STRING_MAX - 1] = '\0';
  strncat_zero(text, own, ASSIST_STRING_MAX);
  static t_symbol *const inletinfo = gensym("inletinfo");
  // Asked only for inlets and only when the caller wants the flag; otherwise cold keeps the 0 set
  // at the start.
  if (kind == ASSIST_INLET && cold && zgetfn(x, inletinfo))
    object_method(x, inletinfo, box, reinterpret_cast<void *>(number), cold);
  return YOL_ERR_NONE;
}
