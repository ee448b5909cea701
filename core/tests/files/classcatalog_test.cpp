// The class catalogue: categories sorted ignoring case, found by exact name; the classes of a
// category; the categories of a class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

std::vector<std::string> names(t_atom_long n, t_symbol **a) {
  std::vector<std::string> out;
  for (t_atom_long i = 0; i < n; ++i) out.push_back(a[i]->s_name);
  if (a) sysmem_freeptr(a);
  return out;
}

std::vector<std::string> categories() {
  t_atom_long n = 0;
  t_symbol **a = nullptr;
  finder_getcategories(&n, &a);
  return names(n, a);
}

std::vector<std::string> classes(const char *category) {
  t_atom_long n = -1;
  t_symbol **a = nullptr;
  finder_getclasses(gensym(category), &n, &a);
  return names(n, a);
}

void add(const char *category, const char *cls) {
  finder_symaddclass(gensym(category), gensym(cls), nullptr);
}

// Kept first: it needs the catalogue as start-up leaves it (each test also runs on its own).
TEST(ClassCatalog, EmptyCatalogueAnswersNothing) {
  t_atom_long n = 7;
  t_symbol *sentinel[1] = {gensym("x")};
  t_symbol **a = sentinel;
  finder_getcategories(&n, &a);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(a, sentinel);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("x"), &n, &a), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(a, nullptr);
  yoltest::ConsoleCapture cap;
  finder_test();
  EXPECT_EQ(cap.count(), 0u);
}

TEST(ClassCatalog, CategoriesAndClassesSortIgnoringCase) {
  add("Math", "zmap");
  add("lists", "zl");
  add("Audio", "dac~");
  add("Math", "Expr");
  add("Math", "abs");
  add("Math", "abs");  // listed twice
  EXPECT_EQ(categories(), (std::vector<std::string>{"Audio", "lists", "Math"}));
  EXPECT_EQ(classes("Math"), (std::vector<std::string>{"abs", "abs", "Expr", "zmap"}));
  EXPECT_TRUE(classes("math").empty());  // found by exact name
  EXPECT_TRUE(classes("Nothing").empty());

  // Names equal ignoring case are distinct categories, kept in their order of arrival.
  add("MATH", "x");
  EXPECT_EQ(categories(), (std::vector<std::string>{"Audio", "lists", "Math", "MATH"}));

  yoltest::ConsoleCapture cap;
  finder_test();
  std::vector<std::string> expected = {"cat: Audio", " dac~", "cat: lists", " zl",       "cat: Math", " abs",
                                       " abs",       " Expr", " zmap",      "cat: MATH", " x"};
  EXPECT_EQ(cap.texts(), expected);
}

TEST(ClassCatalog, CategoriesOfAClass) {
  add("Timing", "metro");
  add("Control", "metro");
  add("Control", "toggle");
  t_atom_long n = 0;
  t_symbol **a = nullptr;
  EXPECT_EQ(finder_getcategories_forclassname(gensym("metro"), &n, &a), 0);
  EXPECT_EQ(names(n, a), (std::vector<std::string>{"Control", "Timing"}));
  n = 3;
  a = reinterpret_cast<t_symbol **>(&n);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("unknown"), &n, &a), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("metro"), nullptr, &a), -1);
  EXPECT_EQ(finder_getcategories_forclassname(gensym("metro"), &n, nullptr), -1);
  finder_addclass("Control", "ignored");
  EXPECT_EQ(classes("Control"), (std::vector<std::string>{"metro", "toggle"}));
}

}  // namespace
