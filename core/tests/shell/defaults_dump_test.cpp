// Definition dumps: "dumpclass" writes a class's default-able attributes as a definition file named
// after the class's file, which the next start reads back; its errors.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "defaults_fixture.h"
#include "yol/ext_json.h"

namespace defaultstest {
namespace {

class Dump : public DefaultsTest {
 protected:
  static void dump(std::vector<t_atom> av) {
    typedmess(defs(), gensym("dumpclass"), static_cast<t_atom_long>(av.size()), av.data());
  }
  static std::string file(const std::string &name) {
    std::ifstream in(tree().at("default-definitions/" + name));
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<none>";
  }
};

TEST_F(Dump, WritesTheClassAsGivenIntoAFileNamedAfterItsFile) {
  t_class *c =
      thing_class("dd_dial", {{"color", {"defaultname=0.5 0.5 0.5 1.", "label=Colour", "style=rgba"}},
                              {"mode", {"defaultname=fast", "enumvals=fast slow"}},
                              {"plain", {"default=3"}}});
  c->c_filename = gensym("dd_dialfile");  // as class_setname gives a class of a file of its own
  thing_class("dd_none", {{"plain", {"default=3"}}});

  // No folder yet: the error, and the search is made again next time.
  dump({S("dd_dial"), S("nobox")});
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>{"defaults dump: no default-definitions folder"});
  folder("default-definitions");
  console.clear();

  dump({S("dd_dial")});  // among box classes it is unknown
  dump({S("dd_nosuch"), S("nobox")});
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"defaults dump: unknown class dd_dial",
                                      "defaults dump: unknown class dd_nosuch"}));
  console.clear();
  dump({S("dd_dial"), S("nobox")});
  dump({S("dd_none"), S("nobox")});  // no default-able attribute: nothing written, no message
  EXPECT_TRUE(console.texts().empty());
  EXPECT_EQ(file("dd_dial.yoldefines"), "<none>");
  EXPECT_EQ(file("dd_none.yoldefines"), "<none>");
  const std::string written = file("dd_dialfile.yoldefines");
  ASSERT_NE(written, "<none>");
  EXPECT_EQ(written.find('\r'), std::string::npos);
  // In each definition, the keys in the order definitions are written.
  size_t at = 0;
  for (const char *key : {"\"default\"", "\"class\"", "\"attr\"", "\"label\"", "\"style\""}) {
    const size_t next = written.find(key, written.find("[ 0.5") - 12);
    EXPECT_GT(next, at) << key << "\n" << written;
    at = next;
  }

  // Its definitions, with only the attributes each has.
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("dd_dialfile.yoldefines", folder("default-definitions"), &d), 0);
  t_object *list = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("definitions"), &list), 0);
  auto *aa = reinterpret_cast<t_atomarray *>(list);
  std::vector<std::string> entries;
  for (t_atom_long i = 0; i < aa->count; ++i) {
    std::string line;
    for (const std::string &p : entries_of(reinterpret_cast<t_dictionary *>(atom_getobj(aa->atoms + i))))
      line += (line.empty() ? "" : " ") + p;
    entries.push_back(line);
  }
  object_free(d);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "attr=color class=dd_dial default=0.5 0.5 0.5 1 label=Colour style=rgba",
                         "attr=mode class=dd_dial default=fast enumvals=fast slow",
                     }));

  // Read back at the next start, it defines the class's defaults.
  defaults_getdefinitions();
  EXPECT_EQ(own("dd_dial_mode", "label"), " (dd_dial)");
  EXPECT_EQ(own("dd_dial_color", "label"), "Colour (dd_dial)");
  EXPECT_EQ(value("dd_dial_mode"), "fast");
}

TEST_F(Dump, AFileThatCannotBeWrittenIsReported) {
  thing_class("dd_locked", {{"n", {"defaultname=1"}}});
  folder("default-definitions");
  tree().dir("default-definitions/dd_locked.yoldefines");  // a folder where the file goes
  dump({S("dd_locked"), S("nobox")});
  const std::vector<std::string> errors = console.texts(POST_KIND_ERROR);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("error ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(" writing dd_locked.yoldefines"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace defaultstest
