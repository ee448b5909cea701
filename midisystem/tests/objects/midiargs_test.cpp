// The MIDI objects' creation arguments: an optional port (a name, a letter, or an unreplaced
// argument marker) and up to two integers; anything else is refused with one error and no object.
#include <sstream>

#include "console_capture.h"
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::MidiObjects;
using midiobjtest::Strings;

// What the builder was called with, as "portid n1 n2 count abbrev found".
std::string g_built;
void *record_builder(t_atom_long portid, t_atom_long n1, t_atom_long n2, t_atom_long count,
                     t_atom_long abbrev, t_atom_long found) {
  std::ostringstream s;
  s << portid << " " << n1 << " " << n2 << " " << count << " " << abbrev << " " << found;
  g_built = s.str();
  return &g_built;
}

// Atoms from words: integers, floats (with a point) and symbols, "#1" kept as the symbol it is.
std::vector<t_atom> atoms(const std::string &text) {
  std::vector<t_atom> v;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    t_atom a;
    char *end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (*end == 0)
      atom_setlong(&a, static_cast<t_atom_long>(n));
    else if (w.find('.') != std::string::npos &&
             (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-'))
      atom_setfloat(&a, std::strtod(w.c_str(), nullptr));
    else
      atom_setsym(&a, gensym(w.c_str()));
    v.push_back(a);
  }
  return v;
}

TEST_F(MidiObjects, ArgumentsGiveThePortTheNumbersAndTheCount) {
  two_ports();  // "loopback" a at offset 0, "second" b at offset 16
  const std::string first = std::to_string(inport("loopback")->p_id);
  const std::string second = std::to_string(inport("second")->p_id);
  struct Case {
    const char *args;
    std::string built;  // "" when refused
  } cases[] = {
      {"", "0 0 0 0 0 0"},
      {"b 3", second + " 3 0 1 2 1"},
      {"second 3", second + " 3 0 1 2 1"},
      {"loopback", first + " 0 0 0 1 1"},
      {"3", "0 3 0 1 0 0"},
      {"1 2 3", "0 1 2 3 0 0"},
      {"1 2 1.5", "0 1 2 3 0 0"},          // only two numbers are read
      {"nosuch 4", first + " 4 0 1 0 0"},  // not found: the first port's id
      {"#1 5 6", "1 5 6 2 0 0"},           // a marker before two more atoms stands for port id 1
      {"#1 5", "0 1 5 2 0 0"},             // otherwise it is the number 1
      {"4 #2", "0 4 1 2 0 0"},
      {"1.5", ""},
      {"b foo", ""},
      {"3 1.5", ""},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> a = atoms(c.args);
    g_built.clear();
    yoltest::ConsoleCapture cap;
    void *made = getmidiargs(record_builder, 1, gensym("notein"), static_cast<t_atom_long>(a.size()),
                             a.empty() ? nullptr : a.data());
    EXPECT_EQ(g_built, c.built) << c.args;
    EXPECT_EQ(made != nullptr, !c.built.empty()) << c.args;
    EXPECT_EQ(cap.texts(), c.built.empty() ? Strings{"notein: bad argument"} : Strings{}) << c.args;
  }
}

TEST_F(MidiObjects, RefusedArgumentsAndTcinMakeNoBox) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(typed("notein 1.5"), nullptr);
  EXPECT_TRUE(cap.contains("notein: bad argument"));
  EXPECT_EQ(typed("noteout 2 x"), nullptr);
  EXPECT_TRUE(cap.contains("noteout: bad argument"));
  EXPECT_EQ(typed("tcin"), nullptr);
  EXPECT_EQ(typed("tcin 1"), nullptr);
  // Every other name of the family makes its object.
  for (const char *name :
       {"midiin", "midiout", "rtin", "sysexin", "notein", "ctlin", "polyin", "pgmin", "touchin", "bendin",
        "noteout", "ctlout", "polyout", "pgmout", "touchout", "bendout"}) {
    t_object *x = typed(name);
    ASSERT_NE(x, nullptr) << name;
    made_.push_back(x);
    EXPECT_EQ(object_classname(x), gensym(name));
  }
}

}  // namespace
