// The key and keyup objects made by name, fed through the application's key routing: who takes a
// key, the four values and their order, objects freed, the values a key event becomes, and the
// key input of a hosting program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "typed_fixture.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_keyboard.h"

namespace {

using V = std::vector<std::string>;

V log() { return internalstest::IntLog::take(); }
t_class *rec_class() { return internalstest::IntLog::rec_class(); }

class KeyTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    key_initclass();
    keyup_initclass();
  }
  void SetUp() override { log(); }
  // Made by name; recorders tagged tag * 10 + outlet on its four outlets.
  t_object *make(const char *text, int tag) {
    t_object *x = typed(text);
    if (!x) return nullptr;
    made_.push_back(x);
    for (t_atom_long i = 0; i < outlet_count(x); ++i)
      listen(rec_class(), x, i, tag * 10 + static_cast<int>(i));
    return x;
  }
  void drop(t_object *x) {
    for (auto it = cords_.begin(); it != cords_.end();) {
      if (outlet_nth(x, 0) == it->from || outlet_nth(x, 1) == it->from || outlet_nth(x, 2) == it->from ||
          outlet_nth(x, 3) == it->from)
        it = cords_.erase(it);
      else
        ++it;
    }
    for (auto &m : made_)
      if (m == x) m = nullptr;
    object_free(x);
  }
};

// The key objects' lifetime in one test: the routing answers 0 only until the first object of the
// class was made, whatever is freed later.
TEST_F(KeyTest, KeysReachEveryKeyObjectFromTheFirstOneOn) {
  EXPECT_EQ(yol_unicodekeydown('a', 0, 0, 'a'), 0);  // nobody takes it
  EXPECT_EQ(yol_unicodekeyup('a', 0, 0, 'a'), 0);
  EXPECT_EQ(plug_dokey(65, 0, 0), 0);

  t_object *a = make("key", 1);
  t_object *b = make("key", 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(outlet_count(a), 4);
  EXPECT_EQ(inlet_count(a), 0);

  // Command held, the character "a": each object hears the four values right to left.
  EXPECT_EQ(yol_unicodekeydown('a', 0, 1, 97), 1);
  V got = log();
  ASSERT_EQ(got.size(), 8u);
  V first, second;
  for (const std::string &l : got) (l[0] == '1' ? first : second).push_back(l.substr(1));
  EXPECT_EQ(first, (V{"3:97", "2:256", "1:0", "0:97"}));
  EXPECT_EQ(second, (V{"3:97", "2:256", "1:0", "0:97"}));
  EXPECT_EQ(yol_unicodekeyup('a', 0, 1, 97), 0);  // no keyup object yet

  drop(a);
  EXPECT_EQ(yol_unicodekeydown('b', 11, 0, 98), 1);
  EXPECT_EQ(log(), (V{"23:98", "22:0", "21:11", "20:98"}));
  drop(b);
  EXPECT_EQ(yol_unicodekeydown('b', 11, 0, 98), 1);  // taken, by nobody
  EXPECT_TRUE(log().empty());

  t_object *up = make("keyup", 3);
  ASSERT_TRUE(up);
  EXPECT_EQ(yol_unicodekeyup('c', 8, 2, 99), 1);
  EXPECT_EQ(log(), (V{"33:99", "32:512", "31:8", "30:99"}));
  EXPECT_EQ(yol_unicodekeydown('c', 8, 2, 99), 1);  // presses do not reach keyup objects
  EXPECT_TRUE(log().empty());
}

// What one key event sends, in order, into the four outlets.
TEST_F(KeyTest, AKeyEventBecomesTheClassicValues) {
  t_object *x = make("key", 4);
  ASSERT_TRUE(x);
  struct Case {
    const char *what;
    t_atom_long character, keycode, modifiers, picode;
    V out;
  };
  for (const Case &c : {
           Case{"control with no character sends the code less 96",
                0,
                97,
                4,
                1,
                {"3:1", "2:4096", "1:97", "0:1"}},
           Case{"every modifier", 'x', 7, 1 | 2 | 4 | 8 | 256, 120, {"3:120", "2:7936", "1:7", "0:120"}},
           Case{"mouse buttons are dropped",
                'x',
                7,
                16 | 32 | 64 | 128,
                120,
                {"3:120", "2:0", "1:7", "0:120"}},
           Case{"no key code", 'x', -1, 0, 120, {"3:120", "2:0", "0:120"}},
           Case{"no key code and no character", 0, -1, 4, 5, {"3:5", "2:4096"}},
           Case{"no character without control", 0, 97, 0, 5, {"3:5", "2:0", "1:97"}},
       }) {
    SCOPED_TRACE(c.what);
    yol_unicodekeydown(c.character, c.keycode, c.modifiers, c.picode);
    V want;
    for (const std::string &o : c.out) want.push_back("4" + o);  // the object's recorders: 40 to 43
    EXPECT_EQ(log(), want);
  }
  // A hosting program's key: the modifiers as given, the code 255, the character.
  EXPECT_EQ(plug_dokey(65, 0, 2048), 1);
  EXPECT_EQ(log(), (V{"42:2048", "41:255", "40:65"}));
  EXPECT_EQ(plug_dokey(0x1ff, 0, 0), 1);  // only the low byte is the character
  EXPECT_EQ(log(), (V{"42:0", "41:255", "40:255"}));
}

TEST_F(KeyTest, AssistanceTexts) {
  t_object *k = make("key", 5);
  t_object *u = make("keyup", 6);
  ASSERT_TRUE(k && u);
  const char *what[4] = {"ASCII Code", "Platform-Specific Keyboard Code", "Modifier Keys",
                         "Platform-Independent Keyboard Code"};
  for (t_atom_long i = 0; i < 4; ++i) {
    EXPECT_EQ(assist(k, 2, i), std::string(what[i]) + " of Key Pressed");
    EXPECT_EQ(assist(u, 2, i), std::string(what[i]) + " of Key Released");
  }
  // The class takes the keyboard.
  EXPECT_EQ(object_method(k, gensym("(keyboard)")), reinterpret_cast<void *>(1));
}

}  // namespace
