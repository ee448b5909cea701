// The entry that the video/matrix extension's group pages give an object it wraps, for a message or
// attribute the object's own page does not describe: its matrix operators read the page of
// "pel.group-mop", its 3D objects that of "pel.group-gl". Kept apart so that a program may bring
// its own.
#include "obj/obex_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jrefpage.h"
#include "docs/refpage_internal.h"

namespace {

bool live(t_object *x) { return x && x->o_messlist && x->o_magic == OB_MAGIC; }

t_dictionary *item(t_symbol *page, t_symbol *key, t_symbol *subkey) {
  t_dictionary *info = refpage_classinfo_kept(gensym(page->s_name));
  t_object *section = nullptr, *entry = nullptr;
  if (!info || dictionary_getdictionary(info, key, &section) != 0 || !section) return nullptr;
  if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(section), subkey, &entry) != 0) return nullptr;
  return reinterpret_cast<t_dictionary *>(entry);
}

}  // namespace

YOL_BEGIN_C

t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *key, t_symbol *subkey) {
  if (!live(x) || !key || !subkey || !obex_pel_init()) return nullptr;
  const t_pel_entrypoints *pel = obex_pel_entrypoints();
  if (!pel || !pel->obex_pelob_get) return nullptr;
  auto *wrapped = selector_call<t_object *(*)(t_object *)>(pel->obex_pelob_get, x);
  if (!live(wrapped)) return nullptr;
  t_dictionary *found = nullptr;
  if (class_adornment_get(object_class(x), gensym("pel_mop")) ||
      class_adornment_get(object_class(wrapped), gensym("pel_mop")))
    found = item(gensym("pel.group-mop"), key, subkey);
  t_symbol *class3d = gensym("this_is_the_pel_class3d");
  if (!found && (zgetfn(x, class3d) || zgetfn(wrapped, class3d))) found = item(gensym("pel.group-gl"), key, subkey);
  return found;
}

YOL_END_C
