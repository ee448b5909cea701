// The class information of reference pages: each class's page dictionary, read on first request
// and kept from kernel start-up to shutdown. The kernel's quick reference lists a box's messages
// through the rules of documented messages from start-up on.
#include <unordered_set>

#include "obj/obex_internal.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jrefpage.h"
#include "docs/refpage_internal.h"

namespace {

t_hashtab *g_pages = nullptr;                // class name → its page dictionary
std::unordered_set<t_symbol *> g_nopage;     // class names known to have no page

}  // namespace

YOL_BEGIN_C

void object_refpage_init(void) {
  if (g_pages) return;
  g_pages = hashtab_new(0);
  t_obex_hooks h;
  obex_gethooks(&h);
  h.refpage_messlist = object_refpage_messlist;
  obex_sethooks(&h);
}

void object_refpage_free(void) {
  t_obex_hooks h;
  obex_gethooks(&h);
  if (h.refpage_messlist == object_refpage_messlist) {
    h.refpage_messlist = nullptr;
    obex_sethooks(&h);
  }
  if (g_pages) object_free(g_pages);
  g_pages = nullptr;
  g_nopage.clear();
  if (t_object *yol = gensym("yol")->s_thing) object_method(yol, gensym("killjargon"));
}

void object_refpage_forget(t_symbol *classname) {
  if (!classname) {
    if (g_pages) hashtab_clear(g_pages);
    g_nopage.clear();
    return;
  }
  if (g_pages) hashtab_delete(g_pages, classname);
  g_nopage.erase(classname);
}

t_dictionary *object_refpage_get_class_info(t_symbol *classname, t_object *) {
  return refpage_classinfo_copy(classname);
}

YOL_END_C

t_dictionary *refpage_classinfo_kept(t_symbol *classname) {
  if (!g_pages || !classname || !classname->s_name[0] || g_nopage.count(classname)) return nullptr;
  t_object *page = nullptr;
  if (hashtab_lookup(g_pages, classname, &page) != 0 || !page) {
    t_dictionary *d = object_refpage_getdictionary(classname);
    if (!d) {
      g_nopage.insert(classname);
      return nullptr;
    }
    hashtab_store(g_pages, classname, reinterpret_cast<t_object *>(d));
    page = reinterpret_cast<t_object *>(d);
  }
  return reinterpret_cast<t_dictionary *>(page);
}

t_dictionary *refpage_classinfo_copy(t_symbol *classname) {
  if (!classname || !classname->s_name[0]) return nullptr;
  if (!g_pages) return object_refpage_getdictionary(classname);  // nothing kept before start-up
  t_dictionary *kept = refpage_classinfo_kept(classname);
  return kept ? dictionary_clone(kept) : nullptr;
}
