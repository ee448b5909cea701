// The picture data object: made and filled by older-format patcher text through "#K", the words of
// "set" kept within the block, word counts that cannot be met, and the alpha recovery.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console_capture.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_picture.h"
#include "yol/ext_symbol.h"

namespace {

// Evaluates older-format patcher text, as a loaded file's lines reach "#N" and "#K".
void eval(const std::string &text) {
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  std::string copy = text;
  char *p = copy.data();
  binbuf_text(b, &p, static_cast<t_atom_long>(copy.size()));
  binbuf_eval(b, 0, nullptr, nullptr);
  freeobject(reinterpret_cast<t_object *>(b));
}

t_qpicture *newest() { return reinterpret_cast<t_qpicture *>(gensym("#K")->s_thing); }

std::vector<t_int32> words(t_qpicture *x) {
  void *data = nullptr;
  t_atom_long count = -1;
  object_method(&x->p_ob, gensym("getpictdata"), &data, &count);
  const auto *w = static_cast<const t_int32 *>(data);
  return w ? std::vector<t_int32>(w, w + count) : std::vector<t_int32>{};
}

class Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_initclass();
    eval("#N picture;");
    x = newest();
    ASSERT_NE(x, nullptr);
    ASSERT_STREQ(object_classname(&x->p_ob)->s_name, "picture");
  }
  void TearDown() override {
    freeobject(&x->p_ob);
    EXPECT_EQ(gensym("#K")->s_thing, nullptr);  // the freed newest picture is no longer bound
  }
  t_qpicture *x = nullptr;
};

TEST_F(Picture, SetWritesWordsWithinTheBlockOnly) {
  eval("#K set 0 1 2;");  // no block yet: nothing
  EXPECT_TRUE(words(x).empty());
  eval("#K replace 3; #K set 0 9; #K set 1 7 8;");
  EXPECT_EQ(words(x), (std::vector<t_int32>{9, 7, 8}));
  eval("#K set 2 5 6; #K set -1 4 4; #K set 3 1; #K set 1 2.7;");  // past either end: not written
  EXPECT_EQ(words(x), (std::vector<t_int32>{9, 2, 5}));
  eval("#K set 0 -2147483648 -1;");
  EXPECT_EQ(words(x), (std::vector<t_int32>{INT32_MIN, -1, 5}));
  // Offsets at the ends of the long range write nothing (their sums would overflow).
  for (t_atom_long offset :
       {std::numeric_limits<t_atom_long>::max(), std::numeric_limits<t_atom_long>::min()}) {
    t_atom av[3];
    atom_setlong(av, offset);
    atom_setlong(av + 1, 1);
    atom_setlong(av + 2, 1);
    typedmess(&x->p_ob, gensym("set"), 3, av);
  }
  EXPECT_EQ(words(x), (std::vector<t_int32>{INT32_MIN, -1, 5}));
  eval("#K replace 2;");  // the first block released, a new empty one
  EXPECT_EQ(words(x), (std::vector<t_int32>{0, 0}));
  eval("#K replace 0; #K set 0 1;");
  EXPECT_TRUE(words(x).empty());
}

TEST_F(Picture, WordCountsThatCannotBeMetLeaveNoBlock) {
  for (const char *count : {"-1", "67108865", "4611686018427387904"}) {
    eval("#K replace 2;");
    yoltest::ConsoleCapture cap;
    eval(std::string("#K replace ") + count + "; #K set 0 1;");
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u) << count;
    EXPECT_EQ(x->p_data, nullptr) << count;
    EXPECT_TRUE(words(x).empty()) << count;
  }
  void *surface = &surface;
  object_method(&x->p_ob, gensym("getpictsurface"), &surface);
  EXPECT_EQ(surface, nullptr);  // no renderer of the picture format here
}

TEST(PictureAlpha, RecoveredFromTheDrawingsOnWhiteAndOnBlack) {
  // alpha, red, green, blue: opaque, transparent, half covered by black, half covered by white.
  unsigned char white[16] = {255, 10, 20, 30, 255, 255, 255, 255, 255, 128, 128, 128, 255, 255, 255, 255};
  const unsigned char black[16] = {0, 10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 127, 127};
  picture_recoveralpha(white, black, 4);
  const unsigned char expected[16] = {255, 10, 20, 30, 0, 127, 127, 127, 127, 0, 0, 0, 127, 255, 255, 255};
  // White at half cover comes to 256: kept at 255 rather than wrapped round to black.
  EXPECT_EQ(std::vector<unsigned char>(white, white + 16),
            std::vector<unsigned char>(expected, expected + 16));
}

}  // namespace
