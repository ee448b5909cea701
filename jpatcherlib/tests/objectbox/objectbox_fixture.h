// What the object-box tests share: a patcher to put boxes in, boxes made from text or
// dictionaries, and the keys of a saved box entry.
#ifndef YOL_JPATCHER_TESTS_OBJECTBOX_FIXTURE_H
#define YOL_JPATCHER_TESTS_OBJECTBOX_FIXTURE_H

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jtextfield.h"

namespace objectboxtest {

// The set-up calls each part's registration through weak references, which do not pull the parts
// out of the static library; these strong ones do.
inline void keep_part_inits() {
  static void (*volatile inits[])(void) = {jpatcher_classinit, jbox_classinit, jobjectbox_classinit,
                                           jpatchline_classinit, jpatcherapi_classinit};
  (void)inits[0];
}

class ObjectBoxFixture : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    keep_part_inits();
    t_dictionary *pd = dictionary_new();
    t_atom a;
    atom_setobj(&a, pd);
    patcher_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(pd);
    ASSERT_NE(patcher_, nullptr);
  }
  // The patcher frees its boxes with itself.
  void TearDown() override {
    if (patcher_) object_free(patcher_);
    patcher_ = nullptr;
  }

  // A box made directly by its class from the dictionary, with "#P" added.
  t_object *make(const char *classname, t_dictionary *d) {
    dictionary_appendobject_flags(d, gensym("#P"), patcher_, DICTIONARY_ENTRY_REF);
    t_atom a;
    atom_setobj(&a, d);
    auto *b = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(classname), 1, &a));
    dictionary_chuckentry(d, gensym("#P"));
    return b;
  }
  // An object box of that text (and the further "@key value" settings of extra).
  t_jnewobj *objbox(const char *text, const char *extra = nullptr) {
    t_dictionary *d = extra ? dictionary_fromtext(extra) : dictionary_new();
    dictionary_appendstring(d, gensym("text"), text);
    auto *b = reinterpret_cast<t_jnewobj *>(make("newobj", d));
    object_free(d);
    return b;
  }
  // The saved entry of a box.
  static t_dictionary *saved(t_object *box) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(reinterpret_cast<t_jbox *>(box), d);
    return d;
  }
  static std::string string_of(t_dictionary *d, const char *key) {
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) == 0 && s) return s;
    t_symbol *sym = nullptr;
    if (dictionary_getsym(d, gensym(key), &sym) == 0 && sym) return sym->s_name;
    return "<none>";
  }
  static std::string box_text(t_jbox *b) {
    const char *t = b && b->b_textfield ? textfield_getptr(b->b_textfield) : nullptr;
    return t ? t : "";
  }
  static std::vector<std::string> outlettypes(t_object *box) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (object_attr_getvalueof(box, gensym("outlettype"), &ac, &av) == 0) {
      for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getsym(av + i)->s_name);
    }
    if (av) sysmem_freeptr(av);
    return out;
  }

// A cord from outlet of one box to inlet of another, as a file describes it.
  t_object *connect(t_jbox *a, t_atom_long outlet, t_jbox *b, t_atom_long inlet) {
    t_dictionary *line = dictionary_new();
    t_atom src[2], dst[2];
    atom_setsym(src, a->b_id);
    atom_setlong(src + 1, outlet);
    atom_setsym(dst, b->b_id);
    atom_setlong(dst + 1, inlet);
    dictionary_appendatoms(line, gensym("source"), 2, src);
    dictionary_appendatoms(line, gensym("destination"), 2, dst);
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, gensym("patchline"), reinterpret_cast<t_object *>(line));
    t_atom a1, rv;
    atom_setobj(&a1, wrap);
    atom_setobj(&rv, nullptr);
    object_method_typed(patcher_, gensym("newpatchline"), 1, &a1, &rv);
    object_free(wrap);
    return static_cast<t_object *>(atom_getobj(&rv));
  }

  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(patcher_); }

  t_object *patcher_ = nullptr;
};

}  // namespace objectboxtest

#endif
