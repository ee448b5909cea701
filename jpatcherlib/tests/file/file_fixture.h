// What the patcher-file tests share: the model started as the harness starts it, patchers made
// from JSON text or files and written back, the keys and entries of written dictionaries, and
// temporary files for round trips through the loader.
#ifndef YOL_JPATCHER_TESTS_FILE_FIXTURE_H
#define YOL_JPATCHER_TESTS_FILE_FIXTURE_H

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "patcher_fixture.h"
#include "harness/patcher_harness.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"

namespace filetest {

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

inline std::string data(const std::string &name) { return std::string(YOL_TEST_DATA_DIR) + "/file/" + name; }

class FileFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    patchertest::PatcherFixture::SetUpTestSuite();
    patcherharness::start(false);
  }
  void TearDown() override {
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    owned_.clear();
    loadbang_clearqueue();
  }

  // Frees the object at the end of the test.
  template <class T>
  T *own(T *x) {
    if (x) owned_.push_back(reinterpret_cast<t_object *>(x));
    return x;
  }

  // The dictionary of JSON text (owned by the test).
  t_dictionary *json(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom top;
    atom_setobj(&top, nullptr);
    const bool ok = jsonreader_parse(r, text.c_str(), &top) == 0;
    object_free(r);
    EXPECT_TRUE(ok) << text;
    return ok ? own(static_cast<t_dictionary *>(atom_getobj(&top))) : nullptr;
  }
  static std::string to_json(t_dictionary *d) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string text = h && *h ? *h : "";
    object_free(w);
    return text;
  }

  // A patcher built from a patcher dictionary (its loadbang left undelivered).
  t_object *from(t_dictionary *pd) {
    t_atom a = O(pd);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    EXPECT_NE(p, nullptr);
    loadbang_clearqueue();
    return own(p);
  }
  t_object *from_json(const std::string &patcher_text) { return from(json(patcher_text)); }
  // An empty patcher.
  t_object *empty_patcher() { return from_json("{}"); }

  // The "patcher" dictionary the patcher writes (owned by the test).
  t_dictionary *written(t_object *p) {
    t_dictionary *d = own(dictionary_new());
    EXPECT_EQ(jpatcher_appendtodictionary(p, d), 0);
    t_object *pd = nullptr;
    EXPECT_EQ(dictionary_getdictionary(d, gensym("patcher"), &pd), 0);
    return reinterpret_cast<t_dictionary *>(pd);
  }

  static std::vector<std::string> keys(t_dictionary *d) {
    std::vector<std::string> v;
    for (t_atom_long i = 0; t_symbol *k = dictionary_keyatindex(d, i); ++i) v.push_back(k->s_name);
    return v;
  }
  // The inner dictionaries of an array of wrapped entries ({"box": ...} or {"patchline": ...}).
  static std::vector<t_dictionary *> entries(t_dictionary *pd, const char *array, const char *key) {
    std::vector<t_dictionary *> v;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(pd, gensym(array), &n, &av) != 0) return v;
    for (t_atom_long i = 0; i < n; ++i) {
      t_object *inner = nullptr;
      if (atom_gettype(av + i) == A_OBJ &&
          dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym(key), &inner) == 0)
        v.push_back(reinterpret_cast<t_dictionary *>(inner));
    }
    return v;
  }
  static std::string symbol_of(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 && s ? s->s_name : "";
  }
  static std::string text_of(t_dictionary *box) {
    const char *t = nullptr;
    return dictionary_getstring(box, gensym("text"), &t) == 0 && t ? t : "";
  }
  // Box ids of the written boxes, in array order.
  static std::vector<std::string> box_ids(t_dictionary *pd) {
    std::vector<std::string> v;
    for (t_dictionary *b : entries(pd, "boxes", "box")) v.push_back(symbol_of(b, "id"));
    return v;
  }
  // "src:outlet>dst:inlet" of the written cords, in array order.
  static std::vector<std::string> cord_ends(t_dictionary *pd) {
    std::vector<std::string> v;
    for (t_dictionary *l : entries(pd, "lines", "patchline")) {
      t_atom_long n = 0, m = 0;
      t_atom *s = nullptr, *d = nullptr;
      if (dictionary_getatoms(l, gensym("source"), &n, &s) || dictionary_getatoms(l, gensym("destination"), &m, &d) ||
          n < 2 || m < 2)
        continue;
      v.push_back(std::string(atom_getsym(s)->s_name) + ":" + std::to_string(atom_getlong(s + 1)) + ">" +
                  atom_getsym(d)->s_name + ":" + std::to_string(atom_getlong(d + 1)));
    }
    return v;
  }

  // The patcher's boxes (ids, back-most first) and cords (ends, newest first) as it holds them.
  static std::vector<std::string> list_ids(t_object *p) {
    std::vector<std::string> v;
    t_linklist *l = reinterpret_cast<t_jpatcher *>(p)->p_boxes;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i) {
      t_symbol *id = static_cast<t_jbox *>(linklist_getindex(l, i))->b_id;
      v.push_back(id ? id->s_name : "");
    }
    return v;
  }
  static std::vector<std::string> list_cords(t_object *p) {
    std::vector<std::string> v;
    t_linklist *l = reinterpret_cast<t_jpatcher *>(p)->p_lines;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i) {
      auto *c = static_cast<t_jpatchline *>(linklist_getindex(l, i));
      v.push_back(std::string(reinterpret_cast<t_jbox *>(c->l_box1)->b_id->s_name) + ":" +
                  std::to_string(c->l_outletnum) + ">" + reinterpret_cast<t_jbox *>(c->l_box2)->b_id->s_name + ":" +
                  std::to_string(c->l_inletnum));
    }
    return v;
  }

  // Writes the patcher as a patcher file in the temporary folder; its full path.
  std::string save(t_object *p, const std::string &name) {
    t_dictionary *file = own(dictionary_new());
    jpatcher_appendtodictionary(p, file);
    const std::string path = tmp_.at(name);
    std::ofstream(path) << to_json(file);
    return path;
  }
  // Copies a data file into the temporary folder (so that it sits beside saved files).
  std::string copy_data(const std::string &name) {
    std::ifstream in(data(name));
    const std::string path = tmp_.at(name);
    std::ofstream(path) << in.rdbuf();
    return path;
  }

  yoltest::TempTree tmp_{"yolfile"};
  std::vector<t_object *> owned_;
};

}  // namespace filetest

#endif
