// Links with the schemes "yol:" and "yolmessage:" turned into messages: the atoms of a link text,
// the message out of the box's outlet and the one to the application receiver.
#include <string>
#include <vector>

#include "docs/webview/web_fixture.h"

namespace {

using namespace webtest;

// The atoms of a link text as text, one entry per atom with its type.
std::vector<std::string> atoms_of(const char *text) {
  std::vector<t_atom> av(JWEB_LINK_MAXATOMS);
  const t_atom_long n = jweb_link_atoms(text, av.data(), JWEB_LINK_MAXATOMS);
  std::vector<std::string> out;
  for (t_atom_long i = 0; i < n; ++i) {
    const t_atom &a = av[static_cast<size_t>(i)];
    switch (atom_gettype(&a)) {
      case A_LONG: out.push_back("L" + std::to_string(atom_getlong(&a))); break;
      case A_FLOAT: out.push_back("F" + std::to_string(atom_getfloat(&a))); break;
      default: out.push_back("S" + std::string(atom_getsym(&a)->s_name)); break;
    }
  }
  return out;
}

TEST(WebLinkAtoms, PiecesBecomeSymbolsAndNumbers) {
  const struct {
    const char *text;
    std::vector<std::string> atoms;
  } cases[] = {
      {"open/a%20b/1.5/-3/x", {"Sopen", "Sa b", "F1.500000", "L-3", "Sx"}},
      {"openfilefront/a/a", {"Sopenfilefront", "Sa", "Sa"}},
      {"", {"S"}},                          // one empty piece
      {"/", {}},                            // no piece at all
      {"a/", {"Sa"}},                       // nothing after a final slash
      {"/a/b", {"S/a", "Sb"}},              // the first character never splits
      {"a\\/b/c", {"Sa\\/b", "Sc"}},        // an escaped slash stays in its piece, backslash too
      {"a%2Fb/c", {"Sa/b", "Sc"}},          // a percent-escaped slash is a slash of the atom
      {"a//b", {"Sa", "S", "Sb"}},
      {"-/./1-2/-.5/7/x%zz", {"S-", "S.", "S1-2", "F-0.500000", "L7", "Sx%zz"}},
      {"1.2.3/99999999999", {"S1.2.3", "L2147483647"}},
  };
  for (const auto &c : cases) EXPECT_EQ(atoms_of(c.text), c.atoms) << c.text;
}

TEST(WebLinkAtoms, MakeAtomAnswersZeroOnlyForTheEmptyText) {
  t_atom a;
  EXPECT_EQ(jweb_make_atom(&a, ""), 0);
  EXPECT_EQ(atom_getsym(&a), gensym(""));
  EXPECT_EQ(jweb_make_atom(&a, "5"), 1);
  EXPECT_EQ(atom_getlong(&a), 5);
}

TEST(WebLinkAtoms, LongTextsStayWithinTheirLimits) {
  // 2000 pieces: only the first 1024 become atoms; a piece of 3000 bytes is cut to 1023.
  std::string many;
  for (int i = 0; i < 2000; ++i) many += "p/";
  EXPECT_EQ(atoms_of(many.c_str()).size(), size_t(JWEB_LINK_MAXATOMS));
  const std::string longpiece(3000, 'z');
  const std::vector<std::string> one = atoms_of(longpiece.c_str());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 1u + 1023u);
  // A cut never splits a UTF-8 character.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
  const std::vector<std::string> cut = atoms_of(accents.c_str());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ((cut[0].size() - 1) % 2, 0u);
  EXPECT_LE(cut[0].size() - 1, 1023u);
}

class WebLinks : public WebFixture {};

TEST_F(WebLinks, AYolMessageLinkGoesOutOfTheOutlet) {
  t_jweb *x = web();
  jweb_yolmessage(x, 1, "open/a%20b/1.5/-3/x");
  EXPECT_EQ(received(), (std::vector<std::string>{"yolmessage open \"a b\" 1.5 -3 x"}));
  EXPECT_TRUE(yolreceived().empty());
}

TEST_F(WebLinks, AYolLinkSendsItsMessageToTheApplication) {
  t_jweb *x = web();
  jweb_yolmessage(x, 0, "openfilefront/a/a");
  EXPECT_EQ(yolreceived(), (std::vector<std::string>{"openfilefront a a"}));
  EXPECT_TRUE(received().empty());
  jweb_yolmessage(x, 0, "/");  // no atom: nothing is sent
  EXPECT_EQ(yolreceived().size(), 1u);
}

// A page is outside input: its links reach only the application messages documents use.
TEST_F(WebLinks, AYolLinkCannotSendOtherApplicationMessages) {
  t_jweb *x = web();
  for (const char *text : {"quit", "setpref/a/b", "3/x"}) jweb_yolmessage(x, 0, text);
  EXPECT_TRUE(yolreceived().empty());
  EXPECT_EQ(console.count(POST_KIND_ERROR), 3u);
}

}  // namespace
