/*
 * Checks the common symbols table by sample positions, by the full list of texts it is built from,
 * and by its named fields. The table is read both as a struct and as an array of words, so these
 * checks pin down its binary layout. Word 0 is the version and the symbols start at word 1.
 * Symbols are compared by pointer with what gensym returns, which relies on one symbol per text.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "obj/symtab_internal.h"
#include "yol/commonsyms.h"

namespace {

// The texts the kernel builds the table from, in word order.
const char *const kTexts[] = {
#include "common_symbols_table.inc"
};

// The table as plug-ins see it: an array of pointer-sized words.
t_symbol *word(const t_common_symbols_table *table, std::size_t i) {
  return reinterpret_cast<t_symbol *const *>(table)[i];
}

TEST(CommonSymbols, PositionsHoldTheirSymbols) {
  const t_common_symbols_table *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->version, 500);
  struct Case {
    std::size_t position;
    const char *text;
  };
  // Repeated texts keep separate words: 269 and 270 both hold "delete" and point at the same
  // symbol.
  const Case cases[] = {
      {1, "_preset"}, {85, "bang"},  {108, "box"},    {161, ","},      {162, "-"},      {163, ";"},
      {164, " "},     {175, "classname"}, {269, "delete"}, {270, "delete"}, {450, "free"},
      {569, "lines"}, {781, "lines"}, {812, "yol"},   {903, "nobox"},  {921, ""},       {1454, "Sans Serif"},
  };
  for (const Case &c : cases) {
    t_symbol *s = word(table, c.position);
    ASSERT_NE(s, nullptr) << c.position;
    EXPECT_STREQ(s->s_name, c.text) << c.position;
    EXPECT_EQ(s, gensym(c.text)) << c.position;
  }
  EXPECT_EQ(word(table, 921), ps_);
  EXPECT_EQ(word(table, 85), ps_bang);
}

TEST(CommonSymbols, EveryWordIsTheInternedSymbolOfItsText) {
  static_assert(std::size(kTexts) == COMMON_SYMBOLS_COUNT);
  static_assert(COMMON_SYMBOLS_COUNT == 1454);
  // One version word and 1454 symbols make 1455 words.
  static_assert(sizeof(t_common_symbols_table) == 1455 * sizeof(void *));
  const t_common_symbols_table *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  for (std::size_t i = 1; i <= COMMON_SYMBOLS_COUNT; i++) {
    ASSERT_NE(word(table, i), nullptr) << i;
    // kTexts has no entry for the version, so word 1 pairs with kTexts[0] and word 1454 with
    // kTexts[1453].
    EXPECT_EQ(word(table, i), gensym(kTexts[i - 1])) << i << " \"" << kTexts[i - 1] << '"';
  }
}

TEST(CommonSymbols, NamedFieldsMatchTheirPositions) {
  static_assert(offsetof(t_common_symbols_table, s_classname) == 175 * sizeof(void *));
  static_assert(offsetof(t_common_symbols_table, s_Sans_Serif) == 1454 * sizeof(void *));
  static_assert(COMMON_SYMBOLS_POS_nobox == 903);
  static_assert(COMMON_SYMBOLS_POS_delete2 == 270);
  const t_common_symbols_table *table = common_symbols_gettable();
  EXPECT_EQ(_sym_classname, word(table, 175));
  EXPECT_EQ(_sym_free, gensym("free"));
  EXPECT_EQ(_sym_nothing, ps_);
  EXPECT_EQ(_sym_space, gensym(" "));
  EXPECT_EQ(_sym_comma, gensym(","));
  EXPECT_EQ(_sym_semicolon, gensym(";"));
  EXPECT_EQ(_sym_delete, _sym_delete2);
  EXPECT_EQ(_sym_insert, _sym_insert2);
  EXPECT_EQ(_sym_lines, _sym_lines2);
  EXPECT_EQ(_sym_pound_N, gensym("#N"));
  EXPECT_EQ(_sym_angle_default, gensym("<default>"));
  EXPECT_EQ(_sym_underscore_preset, gensym("_preset"));
}

TEST(CommonSymbols, TableIsBuiltOnce) {
  t_common_symbols_table *table = common_symbols_gettable();
  // Another init must keep the existing table, since pointers to it have already been handed out.
  common_symbols_init();
  EXPECT_EQ(common_symbols_gettable(), table);
  EXPECT_EQ(_common_symbols, table);
}

}  // namespace
