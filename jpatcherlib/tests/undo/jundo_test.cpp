// The undo stack: steps run their recorded messages against the owner, whose edits record the
// counterpart step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/jundo.h"

namespace {

// An owner with one value: "setvalue v" sets it and records the inverse as an outermost edit named
// "Move" at the undo stack's current context, as an editing controller's transaction does.
struct Owner {
  t_object ob;
  // Made and freed by the fixture; the handlers only borrow it.
  t_jundo *undo;
  t_atom_long value;
};
// Shared by the message handlers, which append to it, and the tests, which read it; SetUp empties
// it so that no test sees another's lines.
std::vector<std::string> g_log;

// Edits, undo and redo all come through here. An edit from 10 to 20 pushes "setvalue 10" on the
// undo side; undoing it runs that message, which calls this again with 20 and so leaves "setvalue
// 20" on the redo side.
void record_inverse(Owner *x, t_atom_long old) {
  t_atom a;
  atom_setlong(&a, old);
  t_jundo_commandgroup *g = jundo_commandgroup_new("Move");
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new(nullptr, gensym("setvalue"), 1, &a)));
  // The context is read at the moment of the push, since it is what sends the step to the undo or
  // the redo side. The stack takes the group over, so it is not freed here.
  jundo_pushcommand(x->undo, jundo_getcurrentcontext(x->undo), g);
}

void owner_setvalue(Owner *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Read before the write below, or the recorded step would set the new value again and undo
  // nothing.
  const t_atom_long old = x->value;
  x->value = argc ? atom_getlong(argv) : 0;
  g_log.push_back("setvalue " + std::to_string(x->value));
  record_inverse(x, old);
}

// One handler serves several messages: the selector tells them apart in the log, with the first
// argument after it if there is one, as in "a 1" or plain "b".
void owner_log(Owner *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = s->s_name;
  if (argc) line.append(" ").append(std::to_string(atom_getlong(argv)));
  g_log.push_back(line);
}

t_class *owner_class() {
  static t_class *c = [] {
    // The constructor is a stub: the fixture allocates its owner with object_alloc and fills it in
    // itself.
    t_class *k = class_new("jundo_test_owner", yol_method(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Owner), nullptr, 0);
    class_addmethod(k, yol_method(owner_setvalue), "setvalue", A_GIMME, 0);
    class_addmethod(k, yol_method(owner_log), "a", A_GIMME, 0);
    class_addmethod(k, yol_method(owner_log), "b", A_GIMME, 0);
    class_addmethod(k, yol_method(owner_log), "setdirty", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class UndoTest : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    g_log.clear();
    owner = static_cast<Owner *>(object_alloc(owner_class()));
    owner->undo = jundo_new(&owner->ob);
  }
  void TearDown() override {
    // The stack was made with the owner as its target, so it goes while the owner still exists.
    object_free(owner->undo);
    object_free(owner);
  }
  // A user edit: set the value, recording its inverse as a new step.
  void edit(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    // Sent by name, so an edit reaches the same handler as a replayed step.
    object_method_typed(&owner->ob, gensym("setvalue"), 1, &a, nullptr);
  }
  Owner *owner = nullptr;
};

TEST_F(UndoTest, UndoThenRedoRestoresAndReapplies) {
  edit(10);
  edit(20);
  ASSERT_EQ(jundo_canundo(owner->undo), 1);
  EXPECT_EQ(jundo_canredo(owner->undo), 0);
  ASSERT_EQ(jundo_undo(owner->undo), 0);
  EXPECT_EQ(owner->value, 10);
  EXPECT_EQ(jundo_insideundo(owner->undo), 0);
  // Were the context left on the redo side, the next edit would be recorded there.
  EXPECT_EQ(jundo_getcurrentcontext(owner->undo), 0);
  ASSERT_EQ(jundo_canredo(owner->undo), 1);
  EXPECT_STREQ(jundo_topname(owner->undo, 1), "Move");
  ASSERT_EQ(jundo_redo(owner->undo), 0);
  EXPECT_EQ(owner->value, 20);
  EXPECT_STREQ(jundo_topname(owner->undo, 0), "Move");
  // Still two: the redone "setvalue 20" recorded "setvalue 10" again in place of the step that
  // undo took off.
  EXPECT_EQ(jundo_commandgroup_getsize(jundo_getundostack(owner->undo, 0)), 2);
  EXPECT_EQ(jundo_canredo(owner->undo), 0);
}

TEST_F(UndoTest, NewEditAfterUndosClearsTheRedoSide) {
  edit(1);
  edit(2);
  edit(3);
  jundo_undo(owner->undo);
  jundo_undo(owner->undo);
  EXPECT_EQ(jundo_commandgroup_getsize(jundo_getundostack(owner->undo, 1)), 2);
  edit(9);
  EXPECT_EQ(jundo_canredo(owner->undo), 0);
  // Three steps less two undone leaves one, and the new edit makes two.
  EXPECT_EQ(jundo_commandgroup_getsize(jundo_getundostack(owner->undo, 0)), 2);
}

TEST_F(UndoTest, EmptyStacksRefuseAndChangeNothing) {
  EXPECT_EQ(jundo_undo(owner->undo), -1);
  EXPECT_EQ(jundo_redo(owner->undo), -1);
  EXPECT_EQ(jundo_topname(owner->undo, 0), nullptr);
  // Only 0 (undo) and 1 (redo) name a side.
  EXPECT_EQ(jundo_getundostack(owner->undo, 2), nullptr);
  EXPECT_EQ(jundo_pushcommand(owner->undo, 5, nullptr), -1);
  EXPECT_EQ(jundo_canundo(nullptr), 0);
}

// Pushed commands run last first, appended ones after them. The log shows the message names "a"
// and "b", not the labels "A" and "B".
TEST_F(UndoTest, GroupRunsInReverseOfRecordingWithAppendedLast) {
  t_atom one;
  atom_setlong(&one, 1);
  t_jundo_commandgroup *g = jundo_commandgroup_new("Edit");
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new("A", gensym("a"), 1, &one)));
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new("B", gensym("b"), 0, nullptr)));
  jundo_commandgroup_append(g, reinterpret_cast<t_object *>(jundo_command_new(nullptr, gensym("setdirty"), 0, nullptr)));
  jundo_commandgroup_execute(g, &owner->ob);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a 1", "setdirty"}));
  // This group never went on a stack, so the test frees it.
  object_free(g);
}

TEST_F(UndoTest, TopMatchHandsOutTheFirstRecordedArgs) {
  t_atom v[2];
  atom_setlong(&v[0], 4);
  atom_setlong(&v[1], 5);
  t_jundo_commandgroup *g = jundo_commandgroup_new("Move");
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new(nullptr, gensym("seg"), 2, v)));
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new(nullptr, gensym("other"), 0, nullptr)));
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(jundo_commandgroup_getargsiftopmatches(g, gensym("seg"), &n, &av), 0);
  ASSERT_EQ(n, 2);
  atom_setlong(&av[1], 50);  // changed in place
  t_object *first = nullptr;
  // Index 0 is the latest push, "other", so the first recorded command is at 1.
  ASSERT_EQ(jundo_commandgroup_getindex(g, 1, &first), 0);
  t_atom_long m = 0;
  t_atom *mv = nullptr;
  jundo_command_getargs(reinterpret_cast<t_jundo_command *>(first), &m, &mv);
  EXPECT_EQ(atom_getlong(&mv[1]), 50);
  t_jundo_commandgroup *empty = jundo_commandgroup_new(nullptr);
  EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(empty, gensym("seg"), &n, &av), -1);
  object_free(empty);
  object_free(g);
}

TEST_F(UndoTest, CommandOwnsTheObjectsOfItsAtomsAndDumps) {
  t_atom av[2];
  // The command takes over the string and the dictionary, so the test keeps no pointer to free.
  atom_setobj(&av[0], string_new("text"));
  atom_setobj(&av[1], dictionary_new());
  t_jundo_commandgroup *g = jundo_commandgroup_new("Paste");
  jundo_commandgroup_push(g, reinterpret_cast<t_object *>(jundo_command_new("p", gensym("paste"), 2, av)));
  jundo_pushcommand(owner->undo, 0, g);
  t_dictionary *d = dictionary_new();
  ASSERT_EQ(jundo_appendtodictionary(owner->undo, d), 0);
  t_object *u = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("undo"), &u), 0);
  t_object *undostack = nullptr;
  EXPECT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(u), gensym("undostack"), &undostack), 0);
  object_free(d);
  // The sanitizer build checks that freeing the stack frees the string and the dictionary.
}

}  // namespace
