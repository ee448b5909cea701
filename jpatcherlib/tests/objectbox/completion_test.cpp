// The completion list of an object box: the typed prefix reaches the object database only as a
// bound pattern, and only names that begin with the prefix come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectbox_fixture.h"

namespace {

using objectboxtest::ObjectBoxFixture;

// A stand-in for the outside query object: it records the statement and the bound pattern and
// answers a result set of the rows the test gives.
struct FakeRow {
  t_object ob;
  t_symbol *name;
};
struct FakeResult {
  t_object ob;
  t_atom_long n;
  t_atom rows[8];
};
struct FakeQuery {
  t_object ob;
};
t_class *s_row = nullptr, *s_result = nullptr, *s_query = nullptr;
std::string g_statement, g_pattern;
std::vector<const char *> g_rows;
FakeResult *g_result = nullptr;

void row_getindex(FakeRow *x, t_atom_long, t_atom *out) { atom_setsym(out, x->name); }
void *result_getsize(FakeResult *x) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->n)); }
void result_getatoms(FakeResult *x, t_atom_long *n, t_atom **atoms) {
  *n = x->n;
  *atoms = x->rows;
}
void result_free(FakeResult *x) {
  for (t_atom_long i = 0; i < x->n; ++i) object_free(atom_getobj(x->rows + i));
}
void *query_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(s_query); }
t_yol_err query_sqlstring(FakeQuery *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  g_statement = argc > 0 ? atom_getsym(argv)->s_name : "";
  g_pattern = argc > 1 ? atom_getsym(argv + 1)->s_name : "";
  auto *r = static_cast<FakeResult *>(object_alloc(s_result));
  for (const char *name : g_rows) {
    auto *row = static_cast<FakeRow *>(object_alloc(s_row));
    row->name = gensym(name);
    atom_setobj(r->rows + r->n++, row);
  }
  if (g_result) object_free(g_result);
  g_result = r;
  atom_setobj(rv, r);
  return 0;
}

class Completion : public ObjectBoxFixture {
 protected:
  static void SetUpTestSuite() {
    ObjectBoxFixture::SetUpTestSuite();
    if (s_query) return;
    s_row = class_new("fakerow", nullptr, nullptr, sizeof(FakeRow), nullptr, 0);
    class_addmethod(s_row, yol_method(row_getindex), "getindex", A_CANT, 0);
    class_register(CLASS_NOBOX, s_row);
    s_result = class_new("fakeresult", nullptr, yol_method(result_free), sizeof(FakeResult), nullptr, 0);
    class_addmethod(s_result, yol_method(result_getsize), "getsize", A_CANT, 0);
    class_addmethod(s_result, yol_method(result_getatoms), "getatoms", A_CANT, 0);
    class_register(CLASS_NOBOX, s_result);
    s_query = class_new("ezquery", yol_method(query_new), nullptr, sizeof(FakeQuery), nullptr, A_GIMME, 0);
    class_addmethod(s_query, yol_method(query_sqlstring), "sqlstring", A_GIMMEBACK, 0);
    class_register(CLASS_BOX, s_query);
  }
  static void TearDownTestSuite() {
    if (g_result) object_free(g_result);
    g_result = nullptr;
  }
  std::vector<std::string> complete(const char *prefix) {
    t_jnewobj *x = objbox("+ 1");
    t_atom_long count = -1;
    t_symbol **names = nullptr;
    EXPECT_EQ(jnewobj_autocompletion_query(x, prefix, &count, &names), 0);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < count; ++i) out.push_back(names[i]->s_name);
    if (names) sysmem_freeptr(names);
    return out;
  }
};

TEST_F(Completion, PrefixIsBoundDataAndFiltersTheRows) {
  struct Case {
    const char *prefix;
    std::vector<const char *> rows;
    const char *pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"me", {"message", "metro", "mtof"}, "me%", {"message", "metro"}},
      // A percent sign is escaped: only names starting with "m%" survive.
      {"m%", {"m%x", "metro", "m%"}, "m?%%", {"m%x", "m%"}},
      // A quote reaches the query as part of the bound pattern, never in the statement.
      {"it's", {"it's"}, "it's%", {"it's"}},
      {"zz", {}, "zz%", {}},
  };
  std::string statement;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.prefix);
    g_rows = c.rows;
    EXPECT_EQ(complete(c.prefix), c.names);
    EXPECT_EQ(g_pattern, c.pattern);
    // The statement is the same whatever was typed.
    if (statement.empty()) statement = g_statement;
    EXPECT_EQ(g_statement, statement);
  }
  EXPECT_NE(statement.find("ESCAPE '?'"), std::string::npos);
}

}  // namespace
