// The old undo record: its item texts, the calls of its undo function and their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yol/ext_obj.h"
#include "yol/ext_oldundo.h"

namespace {

// Which record (by name) each call reached, and with which code.
std::vector<std::string> g_calls;
t_undo *g_record = nullptr;
t_int32 recording(t_object *, t_undo *r, t_int32 code) {
  g_calls.push_back(std::string(r == g_record ? "old " : "fresh ") + std::to_string(code));
  if (code == UNDO_CODE_FRESH) r->u_data[0] = 42;  // what the function keeps in the fresh record
  return 7;
}
t_int32 other(t_object *, t_undo *, t_int32 code) {
  g_calls.push_back("other " + std::to_string(code));
  return 0;
}

std::string item(t_undo *u, t_atom_long flag) {
  char text[UNDO_ITEM_CHARS] = "unchanged";
  undo_setitem(u, text, flag);
  return text;
}

class OldUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    u = undo_new(nullptr);
    g_record = u;
  }
  void TearDown() override {
    if (u) freeobject(&u->u_ob);
  }
  t_undo *u = nullptr;
};

TEST_F(OldUndo, ANewRecordHasNothingToUndoOrShow) {
  undo_undo(u);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(item(u, 0), "unchanged");
  EXPECT_EQ(item(u, 1), "unchanged");
}

TEST_F(OldUndo, UndoAndRedoAlternateInTheItemText) {
  EXPECT_EQ(undo_set(u, "Typing", recording), 7);
  u->u_extra[1] = 9;
  EXPECT_EQ(item(u, 0), "Undo Typing");
  EXPECT_EQ(item(u, 1), "unchanged");
  g_calls.clear();
  undo_undo(u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fresh 0", "old 1", "fresh 3", "old 2"}));
  EXPECT_EQ(item(u, 1), "Redo Typing");
  EXPECT_EQ(item(u, 0), "unchanged");
  EXPECT_EQ(u->u_data[0], 42);  // the fresh record's data replace the record's
  EXPECT_EQ(u->u_extra[1], 9);  // the carried word
  undo_undo(u);
  EXPECT_EQ(item(u, 0), "Undo Typing");
  EXPECT_EQ(g_calls.size(), 8u);  // the fresh records freed with no function call nothing more
}

TEST_F(OldUndo, SettingClearingAndFreeing) {
  undo_set(u, nullptr, recording);
  EXPECT_EQ(item(u, 0), "Undo ");
  g_calls.clear();
  undo_set(u, std::string(60, 'n').c_str(), other);  // the old function is told first
  EXPECT_EQ(g_calls, (std::vector<std::string>{"old 4", "other 0"}));
  EXPECT_EQ(item(u, 0), "Undo " + std::string(39, 'n'));
  g_calls.clear();
  undo_clear(u);
  undo_clear(u);
  EXPECT_EQ(g_calls, std::vector<std::string>{"other 4"});
  EXPECT_EQ(item(u, 0), "unchanged");
  undo_set(u, "Move", other);
  g_calls.clear();
  freeobject(&u->u_ob);
  u = nullptr;
  EXPECT_EQ(g_calls, std::vector<std::string>{"other 4"});
  EXPECT_EQ(noundo(nullptr, nullptr, 0), 0);
}

}  // namespace
