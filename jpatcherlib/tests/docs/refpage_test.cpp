// Reference pages: page names, the page read into a dictionary (the lists, the attributes left out,
// the defaults, missing and malformed pages, pages past the reader's limits), the flattening of
// mixed text, the documented messages with their order, display and type names, and the class
// information kept from the pages.
#include <fstream>
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "temp_tree.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jrefpage.h"

namespace refpagetest {
namespace {

// Each test of the page reader writes its pages into a temporary folder that stands in as the
// default folder, asks for a page by object name and compares the dictionary that comes back
// through small lookup helpers. Those helpers turn a missing entry into a marker, so a lookup that
// fails shows up in the compared value. The remaining tests flatten XML fragments, filter the
// messages of classes built here and check name mappings. Class information is kept between calls,
// so the fixture forgets it before and after each of its tests.
t_symbol *S(const char *s) { return gensym(s); }

// Pages are found by name in the test's folder, made the default folder.
class RefPages : public patchertest::PatcherFixture {
 protected:
  // The folder's path number is obtained by resolving a file inside it, which is why a placeholder
  // is written first. The old default is saved before the assertion, since TearDown runs even when
  // SetUp fails and must have the right value to restore.
  void SetUp() override {
    saved_ = path_getdefault();
    write("placeholder.txt", "");
    char name[YOL_PATH_CHARS];
    short path = 0;
    ASSERT_EQ(path_frompathname(tree_.at("placeholder.txt").c_str(), &path, name), 0);
    path_setdefault(path, 0);
    // Forgetting with null clears kept pages and kept absences alike, so nothing read in an
    // earlier test can answer for this folder.
    object_refpage_forget(nullptr);
  }
  void TearDown() override {
    path_setdefault(saved_, 0);
    object_refpage_forget(nullptr);
  }
  void write(const std::string &file, const std::string &text) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the reader opens it. Writing the same name again replaces the content, which the class
    // information test relies on.
    std::ofstream(tree_.at(file), std::ios::binary) << text;
  }
  void page(const std::string &name, const std::string &body) {
    write(name + ".yolref.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body);
  }
  // Owns a dictionary returned by the reader and accepts null, so a failed read can be wrapped
  // too. Copying is disabled because two owners would free the same dictionary.
  struct Dict {
    t_dictionary *d;
    explicit Dict(t_dictionary *x) : d(x) {}
    ~Dict() {
      if (d) object_free(d);
    }
    Dict(const Dict &) = delete;
    Dict &operator=(const Dict &) = delete;
  };

  yoltest::TempTree tree_{"refpages"};
  short saved_ = 0;
};

// Null in gives null out, so lookups can be chained without checks, as in sub(sub(methods,
// "bang"), "args"). The result belongs to its parent and must not be wrapped in a Dict.
t_dictionary *sub(t_dictionary *d, const char *key) {
  t_object *o = nullptr;
  return d && dictionary_getdictionary(d, S(key), &o) == 0 ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}
// The marker keeps a missing entry apart from one that is present but empty.
std::string str(t_dictionary *d, const char *key) {
  const char *s = nullptr;
  return d && dictionary_getstring(d, S(key), &s) == 0 && s ? s : "<none>";
}
std::string symtext(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  return d && dictionary_getsym(d, S(key), &s) == 0 && s ? s->s_name : "<none>";
}
// The start value of -99 is none of the numbers the tests expect, so an absent entry cannot pass
// for a default of 0.
t_atom_long lng(t_dictionary *d, const char *key) {
  t_atom_long n = -99;
  if (d) dictionary_getlong(d, S(key), &n);
  return n;
}
// Only longs are printed as digits; any other atom is read as a symbol. It therefore suits values
// such as "1 2" but not lists holding floats.
std::string atoms(t_dictionary *d, const char *key) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (!d || dictionary_getatoms(d, S(key), &ac, &av) != 0) return "<none>";
  std::string s;
  for (t_atom_long i = 0; i < ac; ++i) {
    if (i) s += ' ';
    s += av[i].a_type == A_LONG ? std::to_string(av[i].a_w.w_long) : atom_getsym(&av[i])->s_name;
  }
  return s;
}
// Keys come in dictionary order and are compared as ordered vectors, so the tests fix the order as
// well as the set. A null dictionary gives an empty list.
std::vector<std::string> keys(t_dictionary *d) {
  std::vector<std::string> v;
  for (t_atom_long i = 0; d && dictionary_keyatindex(d, i); ++i) v.push_back(dictionary_keyatindex(d, i)->s_name);
  return v;
}

// One page that holds the cases the reader treats specially: a name with a space, an empty name, a
// repeated method, missing type and optional values, and attributes described by a nested
// attribute list. It is also saved under the name "jbox" to show what changes for that page.
const char *kFullPage = R"(<?xml-stylesheet href="./_hv9_ref.xsl" type="text/xsl"?>
<hv9object name="rpthing" category="x">
  <digest>
    Makes   things
  </digest>
  <description>Makes things <m>well</m> , quickly</description>
  <objarglist>
    <objarg name="first one" type="int" optional="1">
      <digest>The first</digest>
    </objarg>
    <objarg name="" type="float"><digest>nameless</digest></objarg>
    <objarg name="second"><description>Second</description></objarg>
  </objarglist>
  <methodlist>
    <method name="bang"><digest>Go</digest></method>
    <method name="set" inlet="1 2">
      <arglist>
        <arg id="0" name="value" type="int" optional="0" />
        <arg id="1" name="other" type="symbol" optional="1" />
      </arglist>
      <digest>Set</digest>
    </method>
    <method name="bang"><digest>Go again</digest></method>
  </methodlist>
  <attributelist>
    <attribute name="color" get="1" set="1" type="float" size="4">
      <digest>Colour</digest>
      <attributelist>
        <attribute name="default" get="1" set="1" type="atom" size="4" value="0 0 0 1" />
      </attributelist>
    </attribute>
    <attribute name="hidden" type="int"><attributelist><attribute name="invisible" /></attributelist></attribute>
    <attribute name="oldcolor" type="int"><attributelist><attribute name="alias" value="color" /></attributelist></attribute>
    <attribute name="patching_rect" type="float64" size="4">
      <attributelist><attribute name="jboxattr" value="1" /></attributelist>
    </attribute>
  </attributelist>
  <seealsolist>
    <seealso name="other thing" />
    <seealso name="more" />
  </seealsolist>
</hv9object>
)";

TEST_F(RefPages, PageNamesFollowTheObjectNameTable) {
  // The entry carries two different names, and the expected "rphelp" shows that the page follows
  // the last one and not "rpfile".
  nametab_add(S("rp.alias"), S("rpfile"), S("rphelp"));
  const std::vector<std::pair<const char *, const char *>> cases = {
      {"jpatcher", "patcher"}, {"rp.alias", "rphelp"}, {"metro", "metro"}};
  for (auto [in, out] : cases) {
    // gensym gives one symbol per string, so comparing pointers compares names.
    EXPECT_EQ(object_refpage_objname2objname(S(in)), S(out)) << in;
    char file[YOL_PATH_CHARS];
    object_refpage_filename(S(in), file, sizeof file);
    EXPECT_EQ(std::string(file), std::string(out) + ".yolref.xml");
  }
  EXPECT_EQ(object_refpage_objname2objname(nullptr), nullptr);
  // A name that reads as a path has no page file, and no file elsewhere is read for it.
  page("rpoutside", "<hv9object name=\"rpoutside\"><digest>Elsewhere</digest></hv9object>");
  // The page exists at this very place, so a null result below comes from refusing the name and
  // not from a file that could not be found.
  const std::string outside = tree_.at("rpoutside");
  for (const std::string &in : {std::string("/"), std::string("a:b"), std::string("./rpoutside"), outside}) {
    // Starting from "x" makes sure that a refused name really empties the buffer instead of
    // leaving it alone.
    char file[YOL_PATH_CHARS] = "x";
    object_refpage_filename(S(in.c_str()), file, sizeof file);
    EXPECT_STREQ(file, "") << in;
    EXPECT_EQ(object_refpage_getdictionary(S(in.c_str())), nullptr) << in;
  }
}

TEST_F(RefPages, APageReadsIntoItsDictionary) {
  page("rpthing", kFullPage);
  Dict d(object_refpage_getdictionary(S("rpthing")));
  ASSERT_NE(d.d, nullptr);
  EXPECT_EQ(keys(d.d), (std::vector<std::string>{"hv9object", "digest", "description", "objargs", "methods",
                                                  "attributes", "seealsos"}));
  EXPECT_EQ(symtext(d.d, "hv9object"), "rpthing");
  EXPECT_EQ(str(d.d, "digest"), "Makes things");
  // The inline element adds just its text, and the space before the comma is dropped: "well</m> ,
  // quickly" becomes "well, quickly".
  EXPECT_EQ(str(d.d, "description"), "Makes things well, quickly");

  t_dictionary *args = sub(d.d, "objargs");
  EXPECT_EQ(keys(args), (std::vector<std::string>{"first", "second"}));  // the nameless one is left out
  t_dictionary *first = sub(args, "first");
  // The key is only the first word of the name, "first", while the whole name "first one" stays
  // under "fullname".
  EXPECT_EQ(str(first, "fullname"), "first one");
  EXPECT_EQ(symtext(first, "type"), "int");
  EXPECT_EQ(lng(first, "optional"), 1);
  EXPECT_EQ(str(first, "digest"), "The first");
  EXPECT_EQ(str(first, "description"), "<none>");
  t_dictionary *second = sub(args, "second");
  // This argument states neither a type nor whether it is optional. The type is then left out,
  // while "optional" is still stored as 0.
  EXPECT_EQ(symtext(second, "type"), "<none>");
  EXPECT_EQ(lng(second, "optional"), 0);
  EXPECT_EQ(str(second, "description"), "Second");

  t_dictionary *methods = sub(d.d, "methods");
  EXPECT_EQ(keys(methods), (std::vector<std::string>{"set", "bang"}));  // the later "bang" replaced the first
  EXPECT_EQ(str(sub(methods, "bang"), "digest"), "Go again");
  // Without an inlet in the page the entry is still there as 0, but a method without an argument
  // list gets no "args" at all, not an empty dictionary.
  EXPECT_EQ(lng(sub(methods, "bang"), "inlet"), 0);
  EXPECT_EQ(sub(sub(methods, "bang"), "args"), nullptr);
  t_dictionary *set = sub(methods, "set");
  EXPECT_EQ(atoms(set, "inlet"), "1 2");
  t_dictionary *setargs = sub(set, "args");
  // Arguments are keyed by their id, and the name becomes an entry inside, so two arguments may
  // share a name.
  EXPECT_EQ(keys(setargs), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(symtext(sub(setargs, "1"), "name"), "other");
  EXPECT_EQ(symtext(sub(setargs, "1"), "type"), "symbol");
  EXPECT_EQ(lng(sub(setargs, "1"), "optional"), 1);

  t_dictionary *attrs = sub(d.d, "attributes");
  // Three of the four attributes drop out: "hidden" is marked invisible, "oldcolor" is an alias of
  // "color", and "patching_rect" is marked as belonging to the box.
  EXPECT_EQ(keys(attrs), (std::vector<std::string>{"color"}));
  t_dictionary *color = sub(attrs, "color");
  EXPECT_EQ(str(color, "digest"), "Colour");
  EXPECT_EQ(symtext(color, "type"), "float");
  EXPECT_EQ(lng(color, "size"), 4);
  EXPECT_EQ(lng(color, "get"), 1);
  // The nested attribute named "default" is not listed as an attribute of its own; its value is
  // stored directly in the entry of "color".
  EXPECT_EQ(atoms(color, "default"), "0 0 0 1");

  // Unlike the arguments, these names are kept whole as keys, spaces included.
  EXPECT_EQ(keys(sub(d.d, "seealsos")), (std::vector<std::string>{"other thing", "more"}));
}

TEST_F(RefPages, TheBoxPageKeepsItsBoxAttributes) {
  page("jbox", kFullPage);
  Dict d(object_refpage_getdictionary(S("jbox")));
  // The same text read under this name keeps "patching_rect", so the choice hangs on the page
  // asked for and not on the name inside it, which is still "rpthing". Invisible attributes and
  // aliases are left out here too.
  EXPECT_EQ(keys(sub(d.d, "attributes")), (std::vector<std::string>{"color", "patching_rect"}));
}

TEST_F(RefPages, MissingAndMalformedPagesGiveNone) {
  page("rpnoroot", "<other name=\"x\"><digest>d</digest></other>");
  page("rpbroken", "<hv9object name=\"x\"><digest>d</hv9object>");
  page("rpempty", "<hv9object />");
  EXPECT_EQ(object_refpage_getdictionary(S("rpmissing")), nullptr);
  EXPECT_EQ(object_refpage_getdictionary(S("rpnoroot")), nullptr);
  EXPECT_EQ(object_refpage_getdictionary(nullptr), nullptr);
  // This has to come before "rpbroken" is read, because that page does write to the console.
  EXPECT_EQ(console.count(), 0u);  // no page and a page of another kind are no errors
  EXPECT_EQ(object_refpage_getdictionary(S("rpbroken")), nullptr);
  EXPECT_TRUE(console.contains("rpbroken.yolref.xml"));  // a page that cannot be parsed is reported
  Dict empty(object_refpage_getdictionary(S("rpempty")));
  // A root element alone is a valid page: the result is a dictionary with an empty name, not null.
  EXPECT_EQ(keys(empty.d), (std::vector<std::string>{"hv9object"}));
  EXPECT_EQ(symtext(empty.d, "hv9object"), "");
}

TEST_F(RefPages, PagesPastTheReadersLimits) {
  // A long description, a long list and nesting as deep as the reader keeps.
  std::string words;
  // Each round adds eight characters, four of them white space that must shrink to a single space.
  for (int i = 0; i < 20000; ++i) words += "word\n\t\t ";
  std::string methods;
  // The names must differ, since a later method replaces an earlier one of the same name and the
  // count would fall short of 3000.
  for (int i = 0; i < 3000; ++i) methods += "<method name=\"m" + std::to_string(i) + "\"><digest>d</digest></method>";
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<b>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</b>";
    return s;
  };
  page("rpbig", "<hv9object name=\"big\"><description>" + words + "</description><methodlist>" + methods +
                    "</methodlist><digest>" + nested(4000) + "</digest></hv9object>");
  Dict d(object_refpage_getdictionary(S("rpbig")));
  ASSERT_NE(d.d, nullptr);
  const std::string description = str(d.d, "description");
  // Each "word" keeps one space, which makes five characters, and the space after the last one is
  // trimmed: 20000 * 5 - 1 = 99999.
  EXPECT_EQ(description.size(), 20000u * 5 - 1);
  EXPECT_EQ(description.substr(0, 10), "word word ");
  EXPECT_EQ(dictionary_getentrycount(sub(d.d, "methods")), 3000);
  EXPECT_EQ(str(d.d, "digest"), "x");  // the root's own, though the messages' came first
  // 4000 levels pass without a message and 5000 are refused below, so the reader's limit lies
  // between the two. The count is checked before the deeper page adds its own message.
  EXPECT_EQ(console.count(), 0u);
  // Deeper than that the page is refused, and said so.
  page("rpdeep", "<hv9object name=\"deep\"><digest>" + nested(5000) + "</digest></hv9object>");
  EXPECT_EQ(object_refpage_getdictionary(S("rpdeep")), nullptr);
  EXPECT_TRUE(console.contains("deeper"));
}

// The element's text of an XML fragment.
std::string flat(const std::string &xml) {
  t_xmltree_document *doc = xmltree_document_new();
  EXPECT_EQ(xmltree_document_read_frombuffer(doc, xml.c_str(), static_cast<t_atom_long>(xml.size())), 0) << xml;
  // Starting at -1 shows that the size is written even when there is no text, where it must be 0.
  t_atom_long size = -1;
  char *t = object_refpage_xmltree_text_fromelement(doc->node.firstchild, &size);
  std::string s = t ? t : "<none>";
  // The size includes the final null character: "tab here" has 8 characters and reports 9.
  EXPECT_EQ(size, t ? static_cast<t_atom_long>(s.size() + 1) : 0);
  if (t) {
    // The length function gives an upper bound for the text, so it may be larger than the
    // flattened result but never smaller.
    EXPECT_LE(static_cast<t_atom_long>(s.size()), object_refpage_xmltree_text_length(doc->node.firstchild));
  }
  // The text is the caller's to free, apart from the document; s already holds a copy.
  if (t) sysmem_freeptr(t);
  object_free(doc);
  return s;
}

TEST(RefPageText, MixedTextFlattens) {
  // White space runs shrink to one space, also inside CDATA, where "<z>" stays as text. A line
  // break element gives one newline and a closed paragraph two. A space is put before an inline
  // element, as in "see metro", but not after it, so "bang" followed by "s" reads "bangs". A
  // comment between two letters counts as a space, and an element with nothing but white space
  // gives no text.
  const std::vector<std::pair<const char *, const char *>> cases = {
      {"<d>\n   Line one\n\t  line   two\n</d>", "Line one line two"},
      {"<d>one<br/>two</d>", "one\ntwo"},
      {"<d><p>First</p>Second</d>", "First\n\nSecond"},
      {"<d>a , b ,c</d>", "a, b,c"},
      {"<d>see<o>metro</o> and <m>bang</m>s</d>", "see metro and bangs"},
      {"<d><b>bold</b> start</d>", "bold start"},
      {"<d>tab\t\there</d>", "tab here"},
      {"<d>x<![CDATA[ y <z> ]]></d>", "x y <z>"},
      {"<d>a<!-- note -->b</d>", "a b"},
      {"<d>  </d>", "<none>"},
      {"<d/>", "<none>"},
  };
  for (auto [xml, want] : cases) EXPECT_EQ(flat(xml), want) << xml;
  EXPECT_EQ(object_refpage_xmltree_text_fromelement(nullptr, nullptr), nullptr);
}

// ---- Documented messages ----

void *rp_new() { return nullptr; }
void rp_plain(t_object *) {}
// The pointer carries a number: one signal inlet, which is what lets "signal" be listed for the
// second class.
void *rp_siginlets(t_object *) { return reinterpret_cast<void *>(1); }
// The buffer must hold at least 64 characters. Both classes answer "rpmsg", even the one named
// "rpmsg_sig", so "notforme" is dropped for both of them.
void rp_helpname(t_object *, char *buf) { std::snprintf(buf, 64, "rpmsg"); }

// A class with messages of every kind the filters sort out.
t_class *message_class(bool signal_inlets) {
  t_class *c = class_new(signal_inlets ? "rpmsg_sig" : "rpmsg", yol_method(rp_new), nullptr, sizeof(t_object),
                         nullptr, 0);
  // The expected lists follow the order in which the entries are added here, so moving a name
  // changes the results.
  for (const char *sel : {"set", "bang", "assist", "help", "signal", "importattrs", "clear", "int", "hidden",
                          "notforme", "forothers"})
    class_addmethod(c, yol_method(rp_plain), sel, 0);
  class_addmethod(c, yol_method(rp_plain), "set", A_LONG, 0);  // a second entry for "set"
  class_addmethod(c, yol_method(rp_plain), "mousedown", A_CANT, 0);
  class_addmethod(c, yol_method(rp_plain), "dblclick", A_CANT, 0);
  // Of the direct-call entries, "internal" has no mark and is left out, while "shown" is let in by
  // its "documentable" attribute. "mousedown" is listed without any mark, and "dblclick" would be
  // missing because it is marked obsolete.
  class_addmethod(c, yol_method(rp_plain), "internal", A_CANT, 0);
  class_addmethod(c, yol_method(rp_plain), "shown", A_CANT, 0);
  class_addmethod(c, yol_method(rp_helpname), "helpname", A_CANT, 0);
  if (signal_inlets) class_addmethod(c, yol_method(rp_siginlets), "nsiginlets", A_CANT, 0);
  // The marks are attributes on the method's own object, so each method must have been added
  // before its mark.
  object_addattr_parse(class_getmethod_object(c, S("hidden")), "undocumented", S("long"), 0, "1");
  object_addattr_parse(class_getmethod_object(c, S("dblclick")), "obsolete", S("long"), 0, "1");
  object_addattr_parse(class_getmethod_object(c, S("shown")), "documentable", S("long"), 0, "1");
  // The value is a list of names separated by spaces. A message is dropped when the class's help
  // name is among them: "x rpmsg" hides this one, "x y" does not hide the next.
  object_addattr_parse(class_getmethod_object(c, S("notforme")), "undocumentedfor", S("symbol"), 0, "x rpmsg");
  object_addattr_parse(class_getmethod_object(c, S("forothers")), "undocumentedfor", S("symbol"), 0, "x y");
  class_register(CLASS_NOBOX, c);
  return c;
}

std::vector<std::string> listed(t_class *c, t_object *x, t_atom_long flags, bool sort = false) {
  t_linklist *l = nullptr;
  EXPECT_EQ(object_refpage_messlist(c, x, c->c_messlist, c->c_messcount, &l, flags), 0);
  if (sort && l) linklist_sort(l, object_refpage_messlist_sort);
  std::vector<std::string> v;
  for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
    v.push_back(static_cast<t_messlist *>(linklist_getindex(l, i))->m_sym->s_name);
  // This frees the list but not its items, which are entries of the class's own message table.
  if (l) linklist_chuck(l);
  return v;
}

class Messages : public patchertest::PatcherFixture {};

TEST_F(Messages, TheDocumentedMessagesOfAClass) {
  // Being static, the class is built and registered once, even if the test is repeated in the same
  // process.
  static t_class *c = message_class(false);
  t_object *x = static_cast<t_object *>(object_alloc(c));
  using V = std::vector<std::string>;
  // With no flags "help" is still listed; the strict flag removes it. "set" shows up once in spite
  // of its two entries.
  EXPECT_EQ(listed(c, x, 0), (V{"set", "bang", "help", "clear", "int", "forothers"}));
  EXPECT_EQ(listed(c, x, REFPAGE_MESSLIST_STRICT), (V{"set", "bang", "clear", "int", "forothers"}));
  EXPECT_EQ(listed(c, x, REFPAGE_MESSLIST_STRICT | REFPAGE_MESSLIST_CANT),
            (V{"set", "bang", "clear", "int", "forothers", "mousedown", "shown"}));
  // Sorted, "bang" and "int" lead and the rest follows by name.
  EXPECT_EQ(listed(c, x, REFPAGE_MESSLIST_STRICT, true), (V{"bang", "int", "clear", "forothers", "set"}));
  // Without an object only the direct-call entries can be listed.
  EXPECT_EQ(listed(c, nullptr, REFPAGE_MESSLIST_CANT), (V{"mousedown", "shown"}));
  // The matrix-operator rules drop "clear" and "bang" unless the category filters are off.
  EXPECT_EQ(listed(c, x, REFPAGE_MESSLIST_PEL | REFPAGE_MESSLIST_MOP | 1), (V{"set", "int", "forothers"}));
  EXPECT_EQ(listed(c, x, REFPAGE_MESSLIST_PEL | REFPAGE_MESSLIST_MOP | REFPAGE_MESSLIST_NOCATEGORY | 1),
            (V{"set", "bang", "clear", "int", "forothers"}));
  object_free(x);

  static t_class *sig = message_class(true);
  t_object *y = static_cast<t_object *>(object_alloc(sig));
  // With a signal inlet "signal" joins the list, in the place where it was added to the class.
  EXPECT_EQ(listed(sig, y, 1), (V{"set", "bang", "signal", "clear", "int", "forothers"}));
  object_free(y);

  t_linklist *l = nullptr;
  // A missing table, a count of 0 and a missing place for the result are each refused with -1, and
  // no list is made.
  EXPECT_EQ(object_refpage_messlist(c, x, nullptr, 4, &l, 0), -1);
  EXPECT_EQ(object_refpage_messlist(c, x, c->c_messlist, 0, &l, 0), -1);
  EXPECT_EQ(object_refpage_messlist(c, x, c->c_messlist, c->c_messcount, nullptr, 0), -1);
  EXPECT_EQ(l, nullptr);
}

TEST(RefPageNames, SortDisplayAndTypeNames) {
  // Gives 1 when the first entry may stand before the second, which includes equal names, and 0
  // when they must swap. Only the selector is filled in, as the order depends on nothing else
  // here.
  auto before = [](const char *a, const char *b) {  // null: an entry without a selector
    t_messlist ma{a ? gensym(a) : nullptr, nullptr, {}}, mb{b ? gensym(b) : nullptr, nullptr, {}};
    return object_refpage_messlist_sort(&ma, &mb);
  };
  // "list" before "anything" before "clear" is not alphabetical, so these names have fixed places
  // ahead of the others. Among the others capitals come first: "Zed" stands before "abc".
  const std::vector<std::tuple<const char *, const char *, t_atom_long>> order = {
      {"bang", "int", 1}, {"int", "bang", 0},    {"list", "anything", 1}, {"anything", "clear", 1},
      {"clear", "set", 1}, {"set", "clear", 0}, {"set", "set", 1},       {"Zed", "abc", 1},
      {"set", nullptr, 1}, {nullptr, "bang", 0}, {nullptr, nullptr, 1}};  // last, and with one another
  for (auto [a, b, want] : order) EXPECT_EQ(before(a, b), want) << (a ? a : "-") << " " << (b ? b : "-");

  const std::vector<std::pair<const char *, const char *>> display = {
      {"input1", "(MIDI)"},       {"dblclick", "(mouse)"},       {"mousedoubleclick", "(mouse)"},
      {"mouseup", "(mouse)"},     {"dropfiles", "(drag)"},       {"acceptsdrag_locked", "(drag)"},
      {"set", "set"}};
  for (auto [in, out] : display) EXPECT_EQ(object_refpage_mess2sym(gensym(in)), gensym(out)) << in;
  // This takes the display name and not the selector, so a message must go through
  // object_refpage_mess2sym first.
  for (const char *s : {"(MIDI)", "(mouse)", "(drag)"}) EXPECT_EQ(object_refpage_mess_can_have_args(gensym(s)), 0);
  EXPECT_EQ(object_refpage_mess_can_have_args(gensym("set")), 1);

  // Codes without a type name give the empty symbol, not null, so the result can be printed as it
  // is.
  const std::vector<std::pair<t_atom_long, const char *>> types = {
      {A_LONG, "int"},   {A_DEFLONG, "int"},     {A_FLOAT, "float"}, {A_DEFFLOAT, "float"}, {A_SYM, "symbol"},
      {A_DEFSYM, "symbol"}, {A_GIMME, "list"}, {A_OBJ, ""},         {A_CANT, ""},          {0, ""}};
  for (auto [code, name] : types) EXPECT_EQ(object_refpage_argtype2sym(code), gensym(name)) << code;
  const std::vector<std::pair<const char *, const char *>> attrtypes = {
      {"char", "int"}, {"long", "int"}, {"float32", "float"}, {"float64", "float"}, {"symbol", "symbol"},
      {"atom", "atom"}};
  for (auto [in, out] : attrtypes) EXPECT_EQ(object_refpage_attr2yoltype(gensym(in)), gensym(out)) << in;
}

TEST_F(Messages, AttributeNamesOfAClass) {
  // The 16 extra bytes hold the two long attributes added below, at offsets 0 and 8 past the
  // object header.
  t_class *c = class_new("rpattrs", yol_method(rp_new), nullptr, sizeof(t_object) + 16, nullptr, 0);
  t_atom_long n = -1;
  t_symbol **names = nullptr;
  EXPECT_EQ(class_attr_getnames(c, &n, &names), 0);
  EXPECT_EQ(n, 0);
  // With no attributes no array is made, so there is nothing to free.
  EXPECT_EQ(names, nullptr);
  class_addattr(c, attr_offset_new("alpha", S("long"), 0, nullptr, nullptr, sizeof(t_object)));
  class_addattr(c, attr_offset_new("beta", S("long"), 0, nullptr, nullptr, sizeof(t_object) + 8));
  EXPECT_EQ(class_attr_getnames(c, &n, &names), 0);
  ASSERT_EQ(n, 2);
  // Sorting first keeps the checks below free of the order in which the names are returned.
  symbolarray_sort(n, names);
  EXPECT_EQ(names[0], S("alpha"));
  EXPECT_EQ(names[1], S("beta"));
  // The array belongs to the caller, the symbols in it do not.
  sysmem_freeptr(names);
  // The attributes are still in the class, but with this flag set none of their names are given
  // out.
  c->c_flags |= CLASS_FLAG_NO_ATTRIBUTE_MESSAGES;
  EXPECT_EQ(class_attr_getnames(c, &n, &names), 0);
  EXPECT_EQ(n, 0);
  class_free(c);
}

// ---- Class information ----

TEST_F(RefPages, ClassInformationIsReadOnceAndCopiedForEachCaller) {
  page("rpinfo", "<hv9object name=\"rpinfo\"><digest>Kept</digest></hv9object>");
  {
    // The block frees this copy before the next request. The kept page still answers afterwards,
    // so callers never hold the kept dictionary itself.
    Dict a(object_refpage_get_class_info_fromclassname(S("rpinfo")));
    EXPECT_EQ(str(a.d, "digest"), "Kept");
  }
  page("rpinfo", "<hv9object name=\"rpinfo\"><digest>Changed</digest></hv9object>");
  {
    Dict b(object_refpage_get_class_info(S("rpinfo"), nullptr));
    EXPECT_EQ(str(b.d, "digest"), "Kept");  // the kept page, not the file
  }
  object_refpage_forget(S("rpinfo"));
  Dict c(object_refpage_get_class_info_fromclassname(S("rpinfo")));
  EXPECT_EQ(str(c.d, "digest"), "Changed");
  // A class without a page stays without one until forgotten.
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(S("rplater")), nullptr);
  page("rplater", "<hv9object name=\"rplater\"><digest>Now</digest></hv9object>");
  // The page exists by now, but the earlier failure was kept as well, so the file is not looked
  // for again.
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(S("rplater")), nullptr);
  object_refpage_forget(nullptr);
  Dict d(object_refpage_get_class_info_fromclassname(S("rplater")));
  EXPECT_EQ(str(d.d, "digest"), "Now");
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(nullptr), nullptr);
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item(nullptr, S("methods"), S("bang")), nullptr);
}

}  // namespace
}  // namespace refpagetest
