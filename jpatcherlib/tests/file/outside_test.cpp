// What the writer takes from services outside the patcher model, with small stand-ins: a view
// (its rectangle and visibility) and the object database (the "metadata" entry).
#include <cstring>

#include "file_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/jpatcher_api.h"

namespace filetest {
namespace {

// ---- A view: "visible" and "rect" -------------------------------------------------------------------

struct View {
  t_object ob;
  t_atom_long visible;
  double rect[4];
};

void *view_new() { return object_alloc(class_findbyname(gensym("nobox"), gensym("filetest_view"))); }

t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("filetest_view", yol_method(view_new), nullptr, sizeof(View), nullptr, 0);
    class_addattr(k,
                  attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(View, visible)));
    class_addattr(
        k, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0, offsetof(View, rect)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

View *make_view(t_object *patcher, bool visible) {
  view_class();
  auto *v = static_cast<View *>(object_new(gensym("nobox"), gensym("filetest_view")));
  v->visible = visible ? 1 : 0;
  const double r[4] = {5, 6, 700, 500};
  std::memcpy(v->rect, r, sizeof r);
  jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher), &v->ob);
  return v;
}

// The views outlive their patchers, as a view layer's would: they are freed after them.
class Outside : public FileFixture {
 protected:
  View *add_view(t_object *patcher, bool visible) {
    views_.push_back(make_view(patcher, visible));
    return views_.back();
  }
  void TearDown() override {
    FileFixture::TearDown();
    for (View *v : views_) object_free(v);
  }
  std::vector<View *> views_;
};

TEST_F(Outside, TheViewGivesTheRectangleAndASubpatcherItsVisibility) {
  t_object *p = own(patcherharness::load(data("nested.yolpat")));
  ASSERT_NE(p, nullptr);
  t_jpatcher *x = reinterpret_cast<t_jpatcher *>(p);
  t_object *sub = jbox_get_object(jpatcher_getboxfromid(x, gensym("obj-1")));
  ASSERT_NE(sub, nullptr);
  t_jpatcher *s = reinterpret_cast<t_jpatcher *>(sub);
  if (!s->p_box) s->p_box = jpatcher_getboxfromid(x, gensym("obj-1"));  // as the box embeds it
  add_view(sub, true);

  // Written inside its box while its view is visible: "visible" 1 and the view's rectangle.
  t_object *inner = nullptr;
  ASSERT_EQ(dictionary_getdictionary(entries(written(p), "boxes", "box")[0], gensym("patcher"), &inner), 0);
  t_dictionary *spd = reinterpret_cast<t_dictionary *>(inner);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(spd, gensym("visible"), &v), 0);
  EXPECT_EQ(v, 1);
  t_atom_long n = 0;
  t_atom *r = nullptr;
  ASSERT_EQ(dictionary_getatoms(spd, gensym("defrect"), &n, &r), 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_getfloat(r + 2), 700);
  ASSERT_EQ(dictionary_getatoms(spd, gensym("rect"), &n, &r), 0);
  EXPECT_EQ(atom_getfloat(r), 5);

  // Written as the outermost patcher of a write it is not "visible"; nor with a hidden view.
  EXPECT_FALSE(dictionary_hasentry(written(sub), gensym("visible")));
  reinterpret_cast<View *>(jpatcher_getfirstview(s))->visible = 0;
  ASSERT_EQ(dictionary_getdictionary(entries(written(p), "boxes", "box")[0], gensym("patcher"), &inner), 0);
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(inner), gensym("visible")));
}

// A patcher shown in a "bpatcher" box is written without "visible", whatever its view shows.
TEST_F(Outside, APatcherInABoxIsNeverWrittenVisible) {
  t_object *p = from_json(R"({"boxes": [{"box": {"yolclass": "bpatcher", "id": "obj-1", "embed": 1}}]})");
  t_object *inner =
      jbox_get_object(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-1")));
  ASSERT_TRUE(jpatcher_is_patcher(inner));
  add_view(inner, true);
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(entries(written(p), "boxes", "box")[0], gensym("patcher"), &saved), 0);
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), gensym("visible")));
  EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(saved), gensym("rect")));
}

TEST_F(Outside, AfterReadingTheViewShowsTheWindowRectangle) {
  t_object *p = empty_patcher();
  View *v = add_view(p, false);
  // With a view, "rect" is the view's; the window rectangle (with openrect's size) then replaces it.
  jpatcher_fromdictionary(p, json(R"({"rect": [1, 2, 300, 200], "openrect": [0, 0, 800, 600]})"));
  EXPECT_EQ(std::vector<double>(v->rect, v->rect + 4), (std::vector<double>{0, 0, 800, 600}));
}

// ---- The object database: "execstring" answers a result whose "nextrecord" gives texts -------------

struct Db {
  t_object ob;
};
struct Rows {
  t_object ob;
  int next;
};
struct DbLog {
  std::vector<std::string> args;  // of the constructor
  std::string query, param;
  bool fail = false;
  int alive = 0;
} g_db;

const char *const kRows[][2] = {{"author", "someone"}, {"tags", "test demo"}};

void *db_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  g_db.args.clear();
  for (t_atom_long i = 0; i < argc; ++i) g_db.args.push_back(atom_getsym(argv + i)->s_name);
  ++g_db.alive;
  return object_alloc(class_findbyname(gensym("nobox"), gensym("sqlite")));
}
void db_free(Db *) { --g_db.alive; }
t_yol_err db_execstring(Db *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  g_db.query = argc > 0 ? atom_getsym(argv)->s_name : "";
  g_db.param = argc > 1 ? atom_getsym(argv + 1)->s_name : "";
  if (g_db.fail) return -1;
  auto *rows = static_cast<Rows *>(object_alloc(class_findbyname(gensym("nobox"), gensym("filetest_rows"))));
  rows->next = 0;
  ++g_db.alive;
  atom_setobj(rv, rows);
  return 0;
}
void *rows_new() { return nullptr; }
void rows_free(Rows *) { --g_db.alive; }
void *rows_nextrecord(Rows *x, const char **cls, const char **data) {
  if (x->next >= 2) return nullptr;
  *cls = kRows[x->next][0];
  *data = kRows[x->next][1];
  ++x->next;
  return x;
}

void register_db() {
  if (class_findbyname(gensym("nobox"), gensym("sqlite"))) return;
  t_class *c = class_new("sqlite", yol_method(db_new), yol_method(db_free), sizeof(Db), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(db_execstring), "execstring", A_GIMMEBACK, 0);
  class_register(gensym("nobox"), c);
  t_class *r =
      class_new("filetest_rows", yol_method(rows_new), yol_method(rows_free), sizeof(Rows), nullptr, 0);
  class_addmethod(r, yol_method(rows_nextrecord), "nextrecord", A_CANT, 0);
  class_register(gensym("nobox"), r);
}

TEST_F(Outside, MetadataComesFromTheObjectDatabase) {
  register_db();
  t_object *p = empty_patcher();
  reinterpret_cast<t_jpatcher *>(p)->p_filename = gensym("it's \"mine\".yolpat");
  g_db.fail = false;
  t_dictionary *pd = written(p);
  EXPECT_EQ(g_db.args, (std::vector<std::string>{"@db", "__yol5db__"}));
  // The file name is bound as a parameter, never pasted into the statement.
  EXPECT_EQ(g_db.param, "it's \"mine\".yolpat");
  EXPECT_EQ(g_db.query.find("mine"), std::string::npos);
  EXPECT_NE(g_db.query.find("FROM metadata"), std::string::npos);
  const std::vector<std::string> k = keys(pd);
  ASSERT_GE(k.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(k.end() - 3, k.end()),
            (std::vector<std::string>{"metadata", "boxes", "lines"}));
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(pd, gensym("metadata"), &n, &av), 0);
  ASSERT_EQ(n, 2);
  auto *first = static_cast<t_dictionary *>(atom_getobj(av));
  EXPECT_EQ(symbol_of(first, "author"), "someone");
  EXPECT_EQ(symbol_of(static_cast<t_dictionary *>(atom_getobj(av + 1)), "tags"), "test demo");
  EXPECT_EQ(g_db.alive, 0);  // the database and its result are freed

  // A failing query leaves "metadata" out and the rest is written.
  g_db.fail = true;
  pd = written(p);
  EXPECT_FALSE(dictionary_hasentry(pd, gensym("metadata")));
  EXPECT_TRUE(dictionary_hasentry(pd, gensym("boxes")));
  EXPECT_EQ(g_db.alive, 0);
}

}  // namespace
}  // namespace filetest
