// Which of a class's messages a reference page documents: the class's method entries without the
// plumbing every object answers, without methods marked undocumented, once per selector. The box
// quick reference lists the same messages.
#include <cstring>

#include "obj/obex_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jrefpage.h"
#include "docs/refpage_internal.h"

namespace {

// The selectors the filters compare against. gensym gives one pointer per name, so an entry's
// symbol can be tested by pointer alone, without comparing strings.
struct Sels {
  t_symbol *undocumented = gensym("undocumented");
  t_symbol *obsolete = gensym("obsolete");
  t_symbol *undocumentedfor = gensym("undocumentedfor");
  t_symbol *documentable = gensym("documentable");
  t_symbol *helpname = gensym("helpname");
  t_symbol *nsiginlets = gensym("nsiginlets");
  t_symbol *signal = gensym("signal");
  t_symbol *input[9] = {gensym("input1"),   gensym("dblclick"),  gensym("mousedoubleclick"),
                        gensym("mousedown"), gensym("mousedrag"), gensym("mouseup"),
                        gensym("dropfiles"), gensym("acceptsdrag_unlocked"), gensym("acceptsdrag_locked")};
  t_symbol *hidden[6] = {gensym("assist"), gensym("preset"),  gensym("userconnect"),
                         gensym("enable"), gensym("sendbox"), gensym("stdargs")};
  t_symbol *strict[7] = {gensym("message"),  gensym("help"),        gensym("reference"), gensym("openquery"),
                         gensym("subpatcher"), gensym("understands"), gensym("bfixwidth")};
  t_symbol *pel[7] = {gensym("pel_matrix"), gensym("outputmatrix"),  gensym("getattributes"), gensym("getstate"),
                      gensym("summary"),    gensym("exportsummary"), gensym("register")};
  t_symbol *mop[2] = {gensym("clear"), gensym("bang")};
  t_symbol *ob3d[6] = {gensym("bang"),        gensym("draw"),           gensym("drawraw"),
                       gensym("drawimmediate"), gensym("rebuild_geometry"), gensym("pel_gl_texture")};
  t_symbol *attrs[2] = {gensym("importattrs"), gensym("exportattrs")};
};

// Built on the first call and not at program load, so gensym does not run during static
// initialisation.
const Sels &sels() {
  static const Sels s;
  return s;
}

// method_false stands in for a method the object lacks, so a non-null pointer alone does not prove
// that the message is answered.
bool has_method(t_object *x, t_symbol *s) {
  method m = x ? object_getmethod(x, s) : nullptr;
  return m && m != reinterpret_cast<method>(method_false);
}

// The method object of the selector in the class's "methods" table, or null.
t_object *method_object(t_class *c, t_symbol *s) { return c ? class_getmethod_object(c, s) : nullptr; }

bool cant(const t_messlist *m) { return static_cast<unsigned char>(m->m_type[0]) == A_CANT; }

// Whether the video/matrix extension says the selector reads or writes an attribute of the object
// it wraps.
bool pel_is_attr(t_object *x, t_symbol *s) {
  if (!x || !obex_pel_init()) return false;
  const t_pel_entrypoints *pel = obex_pel_entrypoints();
  if (!pel || !pel->method_is_attr) return false;
  return selector_call<t_atom_long (*)(t_object *, t_symbol *)>(pel->method_is_attr, x, s) != 0;
}

// Decides whether one entry is documented. Entries of type A_CANT and ordinary messages pass
// separate tests first; the extension's sets and the attribute import and export messages are then
// taken out of both.
bool listed(t_class *c, t_object *x, t_messlist *m, t_atom_long flags) {
  const Sels &k = sels();
  t_object *mo = method_object(c, m->m_sym);
  if (cant(m)) {
    if (!(flags & REFPAGE_MESSLIST_CANT)) return false;
    // The input selectors are listed unless marked undocumented. Any other A_CANT entry must be
    // marked documentable on its method object, so one without a method object is left out.
    if (among(m->m_sym, k.input)) {
      if (mo && object_refpage_method_is_undocumented(x, mo)) return false;
    } else if (!mo || !object_attr_getlong(mo, k.documentable)) {
      return false;
    }
  } else {
    // Ordinary messages need an object, because whether they are documented can depend on its
    // answers. With a null object only A_CANT entries can be listed.
    if (!x) return false;
    if (object_refpage_filter_message(x, m, flags & REFPAGE_MESSLIST_STRICT)) return false;
    if (mo && object_refpage_method_is_undocumented(x, mo)) return false;
  }
  if (flags & REFPAGE_MESSLIST_PEL) {
    if (pel_is_attr(x, m->m_sym) || among(m->m_sym, k.pel)) return false;
    // The no-category flag brings back the matrix and 3D messages, but the attributes and the
    // general set above stay out.
    if (!(flags & REFPAGE_MESSLIST_NOCATEGORY)) {
      if ((flags & REFPAGE_MESSLIST_MOP) && among(m->m_sym, k.mop)) return false;
      if ((flags & REFPAGE_MESSLIST_OB3D) && among(m->m_sym, k.ob3d)) return false;
    }
  }
  return !among(m->m_sym, k.attrs);
}

}  // namespace

YOL_BEGIN_C

t_atom_long object_refpage_filter_message(t_object *x, t_messlist *entry, t_atom_long mode) {
  // A result of 1 means leave the message out, 0 means keep it. A missing entry or selector counts
  // as filtered.
  if (!entry || !entry->m_sym) return 1;
  const Sels &k = sels();
  t_symbol *s = entry->m_sym;
  if (cant(entry)) return 1;
  // Signal input is documented only for an object that reports a nonzero number of signal inlets.
  if (s == k.signal)
    return has_method(x, k.nsiginlets) && reinterpret_cast<t_ptr_int>(object_method(x, k.nsiginlets)) != 0 ? 0 : 1;
  if (among(s, k.hidden)) return 1;
  if (mode == 1 && among(s, k.strict)) return 1;
  return 0;
}

t_atom_long object_refpage_method_is_undocumented(t_object *x, t_object *m) {
  if (!m) return 0;
  const Sels &k = sels();
  if (object_attr_getlong(m, k.undocumented) || object_attr_getlong(m, k.obsolete)) return 1;
  // One class can serve several object names, and undocumentedfor lists those for which the method
  // is hidden. If it holds bar, the method is undocumented for an object whose help name is bar
  // and documented for one whose help name is foo.
  t_symbol *names[32];
  const t_atom_long n = object_attr_getsym_array(m, k.undocumentedfor, 32, names);
  if (n <= 0 || !has_method(x, k.helpname)) return 0;
  char help[YOL_PATH_CHARS];
  help[0] = 0;
  object_method(x, k.helpname, help);
  help[sizeof help - 1] = 0;
  if (!help[0]) return 0;
  t_symbol *h = gensym(help);
  // The bound of 32 keeps the loop inside the array even if the count returned is larger.
  for (t_atom_long i = 0; i < n && i < 32; ++i)
    if (names[i] == h) return 1;
  return 0;
}

// Appends the documented entries to the caller's list. The list is made only when the first entry
// passes, so *out can still be null on success. A list passed in is extended, and its selectors
// count as already present. The entries point into ml, which must outlive the list.
t_yol_err object_refpage_messlist(t_class *c, t_object *x, t_messlist *ml, t_atom_long count, t_linklist **out,
                                  t_atom_long flags) {
  if (!ml || count <= 0 || !out) return YOL_ERR_GENERIC;
  for (t_atom_long i = 1; i < count && ml[i].m_sym; ++i) {
    t_messlist *m = &ml[i];
    if (!listed(c, x, m, flags)) continue;
    t_messlist *found = nullptr;
    // Only the first listed entry of a selector is kept; later ones with the same symbol are
    // skipped.
    if (*out && linklist_findfirst(*out, reinterpret_cast<void **>(&found), object_refpage_find_by_messlistsym,
                                   m->m_sym) >= 0)
      continue;
    if (!*out) {
      *out = linklist_new();
      if (!*out) return YOL_ERR_GENERIC;
      // The items are plain method entries, not objects, and the flag tells the list to treat them
      // as data.
      linklist_flags(*out, CONTAINER_FLAG_DATA);
    }
    linklist_append(*out, m);
  }
  return YOL_ERR_NONE;
}

// The outputs are cleared before any test, so a class without attributes, or one that turns off
// attribute messages, gives a count of 0 and null names with no error.
t_yol_err class_attr_getnames(t_class *c, t_atom_long *count, t_symbol ***names) {
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (!c || !count || !names || !c->c_attributes || (c->c_flags & CLASS_FLAG_NO_ATTRIBUTE_MESSAGES))
    return YOL_ERR_NONE;
  hashtab_getkeys(c->c_attributes, count, names);
  return YOL_ERR_NONE;
}

void object_gethelpfilename(t_object *, char *) {}

YOL_END_C
