// Per-class command tables: registering commands with and without enablers and wrappers, looking
// them up, asking whether they are enabled and running them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/class_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// Gets a line from the enabler and from the cut command, so a test can see who was called and in
// what order.
std::vector<std::string> g_log;

// Logs its three arguments as numbers to show that they arrive unchanged, and returns 42 so that
// the caller's result can be told from the 0 of a missing command.
void *cmd_cut(t_object *, t_symbol *s, void *a, void *b, void *c) {
  g_log.push_back(std::string("cut ") + s->s_name + " " + std::to_string(reinterpret_cast<t_ptr_int>(a)) + " " +
                  std::to_string(reinterpret_cast<t_ptr_int>(b)) + " " +
                  std::to_string(reinterpret_cast<t_ptr_int>(c)));
  return reinterpret_cast<void *>(t_ptr_int{42});
}
void *cmd_paste(t_object *, t_symbol *, void *, void *, void *) { return reinterpret_cast<void *>(t_ptr_int{7}); }
// What the enabler answers. It is read at the time of the call, so a test can switch the command
// off between two queries.
t_atom_long g_enabled = 1;
void *en_cut(t_object *, t_symbol *s) {
  g_log.push_back(std::string("enabler ") + s->s_name);
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(g_enabled));
}
void *wrap_paste(t_object *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

struct Commands : ::testing::Test {
  // Built on the first call and kept for the whole process. The checks inside therefore run once,
  // in whichever test comes first.
  static t_class *cls() {
    static t_class *c = [] {
      t_class *k = class_new("cmd_thing", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      EXPECT_EQ(class_addcommand(k, yol_method(cmd_cut), yol_method(en_cut), nullptr, "cut"), 0);
      EXPECT_EQ(class_addcommand(k, yol_method(cmd_paste), nullptr, yol_method(wrap_paste), "paste"), 0);
      return k;
    }();
    return c;
  }
  // Has no commands at all, for the case where the class has no command tables to search.
  static t_class *bare() {
    static t_class *c = class_new("cmd_bare", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return c;
  }
  void SetUp() override {
    g_log.clear();
    g_enabled = 1;
    x = static_cast<t_object *>(object_alloc(cls()));
    y = static_cast<t_object *>(object_alloc(bare()));
  }
  void TearDown() override {
    object_free(x);
    object_free(y);
  }
  t_object *x = nullptr;
  t_object *y = nullptr;
};

TEST_F(Commands, LookupFindsCommandAndEnablerByName) {
  method f = nullptr;
  EXPECT_EQ(object_getcommand(x, gensym("cut"), &f), 0);
  EXPECT_EQ(f, yol_method(cmd_cut));
  EXPECT_EQ(object_getenabler(x, gensym("cut"), &f), 0);
  EXPECT_EQ(f, yol_method(en_cut));
  // The wrapper is the method; the table keeps the command function.
  EXPECT_EQ(object_getcommand(x, gensym("paste"), &f), 0);
  EXPECT_EQ(f, yol_method(cmd_paste));
  EXPECT_EQ(object_getmethod(x, gensym("paste")), yol_method(wrap_paste));
  EXPECT_EQ(object_getmethod(x, gensym("cut")), yol_method(cmd_cut));
  // No enabler given: none stored.
  EXPECT_EQ(object_getenabler(x, gensym("paste"), &f), -1);
  EXPECT_EQ(f, nullptr);
}

TEST_F(Commands, MissingCommandsAndTables) {
  // Starts non-null, so the null check after the failed lookup proves that the result was
  // overwritten.
  method f = yol_method(cmd_cut);
  EXPECT_EQ(object_getcommand(x, gensym("nosuch"), &f), -1);
  EXPECT_EQ(f, nullptr);
  // A missing command gives 0, the same as a command that itself returns 0; object_getcommand
  // tells the two apart.
  EXPECT_EQ(object_handlecommand(x, gensym("nosuch"), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(object_commandenabled(x, gensym("nosuch")), 0);
  // A class that never added a command has no tables.
  EXPECT_EQ(object_getcommand(y, gensym("cut"), &f), -1);
  EXPECT_EQ(object_getenabler(y, gensym("cut"), &f), -1);
  EXPECT_EQ(object_commandenabled(y, gensym("cut")), 0);
  EXPECT_EQ(object_handlecommand(y, gensym("cut"), nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_NE(class_addcommand(nullptr, yol_method(cmd_cut), nullptr, nullptr, "cut"), 0);
}

TEST_F(Commands, EnabledAsksTheEnablerAndHandleRunsTheCommand) {
  EXPECT_EQ(object_commandenabled(x, gensym("cut")), 1);
  g_enabled = 0;
  EXPECT_EQ(object_commandenabled(x, gensym("cut")), 0);
  // Without an enabler a command counts as not enabled, yet it can still be run, as the call below
  // that returns 7 shows.
  EXPECT_EQ(object_commandenabled(x, gensym("paste")), 0);  // no enabler
  EXPECT_EQ(object_handlecommand(x, gensym("cut"), reinterpret_cast<void *>(t_ptr_int{1}),
                                 reinterpret_cast<void *>(t_ptr_int{2}), reinterpret_cast<void *>(t_ptr_int{3})),
            42);
  EXPECT_EQ(object_handlecommand(x, gensym("paste"), nullptr, nullptr, nullptr), 7);
  // There are two enabler lines for the two queries about "cut" and none for running it:
  // object_handlecommand does not ask the enabler first. A caller that cares has to ask
  // object_commandenabled itself.
  EXPECT_EQ(g_log, (std::vector<std::string>{"enabler cut", "enabler cut", "cut cut 1 2 3"}));
}

}  // namespace
