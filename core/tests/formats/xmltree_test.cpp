// The XML document tree: parsing into nodes, writing back, tree editing, values, character data,
// attributes and the failures of reading.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "../files/path_fixture.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_xmltree.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;
using yoltest::T;

// The cast is unchecked. It works because elements, attributes, character nodes and the document
// itself begin with the node part, so one helper serves them all.
t_xmltree_node *N(void *x) { return static_cast<t_xmltree_node *>(x); }

// Accepts a null node or a node without a name, so a failed comparison prints "(null)" and does
// not crash the test run.
std::string name_of(t_xmltree_node *n) { return n && n->name ? n->name->s_name : "(null)"; }

// Pass text, comment or cdata nodes only, since the pointer is reinterpreted without a look at the
// type. The string is cut by the stored length, not by a terminator, so a wrong length shows up in
// the comparison. A node without data gives "".
std::string data_of(t_xmltree_node *n) {
  auto *c = reinterpret_cast<t_xmltree_charnode *>(n);
  return c->data ? std::string(c->data, static_cast<size_t>(c->length)) : "";
}

// A size of 0 with a null pointer asks the getter to allocate the text, which then has to be
// released here with sysmem_freeptr. Passing a buffer and its size instead makes the getter fill
// that buffer.
std::string value_string(t_xmltree_node *n) {
  t_atom_long size = 0;
  char *text = nullptr;
  EXPECT_EQ(xmltree_node_getnodevalasstring(n, &size, &text), 0);
  std::string s = text ? text : "";
  if (text) sysmem_freeptr(text);
  return s;
}

// Follows the nextsibling links only, so the result says nothing about the back links or the
// children list; expect_consistent compares those.
std::vector<t_xmltree_node *> children(t_xmltree_node *n) {
  std::vector<t_xmltree_node *> v;
  for (t_xmltree_node *c = n->firstchild; c; c = c->nextsibling) v.push_back(c);
  return v;
}

// Checks that the sibling links, first and last child, parents and the children list agree.
void expect_consistent(t_xmltree_node *n) {
  // The same children are reached in three ways: forward links, backward links and the indexed
  // list. An edit that updates only one of them leaves the tree looking right from one side, so
  // tests call this after each kind of change.
  std::vector<t_xmltree_node *> forward = children(n);
  std::vector<t_xmltree_node *> backward;
  // Inserting at the front turns the backward walk into forward order, so the two vectors can be
  // compared directly.
  for (t_xmltree_node *c = n->lastchild; c; c = c->previoussibling) backward.insert(backward.begin(), c);
  EXPECT_EQ(forward, backward);
  // A node that never had children may have no list at all, which counts as size 0.
  const t_atom_long size = n->childnodes ? linklist_getsize(n->childnodes) : 0;
  // A fatal check, because the loop below indexes the list by the forward count. It ends only this
  // helper; the calling test goes on.
  ASSERT_EQ(static_cast<size_t>(size), forward.size());
  for (size_t i = 0; i < forward.size(); i++) {
    EXPECT_EQ(linklist_getindex(n->childnodes, static_cast<t_atom_long>(i)), forward[i]);
    EXPECT_EQ(forward[i]->parent, n);
  }
}

// Gives each test a fresh empty document and a temporary folder. Whatever is attached to the
// document is freed with it in TearDown, so a test must free by hand only the nodes it leaves
// detached.
class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override { doc_ = xmltree_document_new(); }
  void TearDown() override { object_free(doc_); }

  // The length is passed explicitly, so the text may hold any bytes. Tests that look at the tree
  // of a second parse empty the document first, whereas read replaces the old tree by itself.
  t_yol_err parse(const std::string &text) {
    return xmltree_document_read_frombuffer(doc_, text.data(), static_cast<t_atom_long>(text.size()));
  }
  t_xmltree_element *element(const char *name) { return xmltree_document_createelement(doc_, gensym(name)); }
  // The declaration and the processing instruction are kept in fields of the document, not as
  // children, so the first child is the root element. Null while the document is empty.
  t_xmltree_node *root() { return doc_->node.firstchild; }

  // Each call writes to the same out.xml and returns its raw bytes, so a second call overwrites
  // the first result. Tests that read the output back open tree_.at("out.xml") after calling this.
  std::string write() {
    const std::string path = tree_.at("out.xml");
    t_atom a = S(path.c_str());
    EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 1, &a), 0);
    return slurp(path);
  }
  // Binary mode keeps line ends and encoded bytes as they are on disk, which the byte-for-byte
  // comparisons depend on.
  static std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  t_yol_err read(const std::string &path) {
    t_atom a = S(path.c_str());
    return xmltree_document_read(doc_, gensym("read"), 1, &a);
  }

  pathtest::TempTree tree_;
  t_xmltree_document *doc_ = nullptr;
};

// ---- Writing -------------------------------------------------------------------------------------

TEST_F(XmlTest, WritesDeclarationElementsAttributesAndChildren) {
  // Without this call the document is written with no declaration line, as the tests that expect
  // output starting at the root element show.
  xmltree_document_createheader(doc_, gensym("utf-8"));
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  xmltree_element_setattribute_long(a, gensym("x"), 1);
  xmltree_node_appendchild(a, element("b"));
  EXPECT_EQ(write(),
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
            "<a x=\"1\">\n\t<b />\n</a>\n");
  // The document was given a full path but keeps only the last part of it as its file name.
  EXPECT_EQ(std::string(doc_->filename->s_name), "out.xml");
}

TEST_F(XmlTest, WritesTextEscapedLineByLineAndCommentsAndCdataUnchanged) {
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  // All four special characters must be escaped here: the quotes would end the attribute value
  // early, and the others would read as markup.
  xmltree_element_setattribute_sym(a, gensym("q"), gensym("say \"hi\" & <go>"));
  xmltree_node_appendchild(a, N(xmltree_document_createtextnode(doc_, "a<b&c")));
  t_xmltree_element *b = element("b");
  xmltree_node_appendchild(a, b);
  // Traced through the writer: the empty first line is dropped, leading blanks of each line give
  // way to two tabs of indentation, CR LF counts as one line end, the two blanks after "second
  // line" stay, and the last line, only white space, is dropped.
  xmltree_node_appendchild(b, N(xmltree_document_createtextnode(doc_, "\n   first line\r\n    second line  \n\t ")));
  xmltree_node_appendchild(b, N(xmltree_document_createtextnode(doc_, " \n\t ")));  // white space only: nothing
  // Comment and CDATA content must go out unescaped, since entities are not recognised inside them
  // and "&lt;" would come back as four literal characters.
  xmltree_node_appendchild(a, N(xmltree_document_createcomment(doc_, " a<b ")));
  xmltree_node_appendchild(a, N(xmltree_document_createcdatasection(doc_, "x<y&z")));
  // The instruction is not appended anywhere: creating it records it on the document, and the
  // writer puts it ahead of the root element even though it was made last.
  xmltree_document_createprocessinginstruction(doc_, gensym("app"), gensym("v=1"));
  EXPECT_EQ(write(),
            "<?app v=1?>\n\n"
            "<a q=\"say &quot;hi&quot; &amp; &lt;go&gt;\">\n"
            "\ta&lt;b&amp;c\n"
            "\t<b>\n\t\tfirst line\n\t\tsecond line  \n\t</b>\n"
            "\t<!-- a<b -->\n"
            "\t<![CDATA[x<y&z]]>\n"
            "</a>\n");
}

TEST_F(XmlTest, RewritingAFileCutsItAtTheNewEnd) {
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  for (int i = 0; i < 20; i++) xmltree_node_appendchild(a, element("child"));
  // Twenty lines of 11 bytes plus the 9 bytes of the opening and closing tag lines give 229 bytes.
  // The second write is 6 bytes long, so without a cut at the new end the rest of the old text
  // would follow it.
  EXPECT_GT(write().size(), 100u);
  xmltree_node_removeallchildren(a);
  EXPECT_EQ(write(), "<a />\n");
}

TEST_F(XmlTest, ReadWriteRoundTripKeepsBytes) {
  // The input already has the writer's own layout: tab indentation, a blank line after the
  // declaration and text on lines of its own. Only such text can come back byte for byte; other
  // layouts are reindented.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
      "<patch version=\"2\">\n\t<box id=\"obj-1\" text=\"metro 100\" />\n\t<!-- note -->\n"
      "\t<desc>\n\t\tcaf\xC3\xA9 &amp; more &lt;stuff&gt;\n\t</desc>\n\t<![CDATA[raw <b>]]>\n</patch>\n";
  const std::string path = tree_.file("in.xml", text);
  ASSERT_EQ(read(path), 0);
  EXPECT_EQ(write(), text);
}

TEST_F(XmlTest, AttributeLineBreaksAndTabsSurviveARoundTrip) {
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  xmltree_element_setattribute_sym(a, gensym("v"), gensym("one\ntwo\tthree\r"));
  // An XML parser turns a raw tab or line break in an attribute value into a space, so they are
  // written as the references 10, 9 and 13 to survive the reading.
  EXPECT_EQ(write(), "<a v=\"one&#10;two&#9;three&#13;\" />\n");
  ASSERT_EQ(read(tree_.at("out.xml")), 0);
  EXPECT_EQ(value_string(N(xmltree_element_getattributenode(root(), gensym("v")))), "one\ntwo\tthree\r");
}

// ---- Encodings -----------------------------------------------------------------------------------

TEST_F(XmlTest, Iso88591DeclarationIsKeptAndWrittenInThatEncoding) {
  // In ISO-8859-1 the single byte E9 is e acute. The tree holds UTF-8 whatever the file used, so
  // the checks below expect the two bytes C3 A9.
  const std::string path = tree_.file(
      "latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a t=\"\xE9t\xE9\">caf\xE9</a>\n");
  ASSERT_EQ(read(path), 0);
  EXPECT_EQ(doc_->header, 1);
  // The name was declared in upper case and is kept in lower case, which is also how it is written
  // back.
  EXPECT_EQ(doc_->encoding, gensym("iso-8859-1"));
  EXPECT_EQ(data_of(root()->firstchild), "caf\xC3\xA9");
  EXPECT_EQ(xmltree_element_getattribute_sym(root(), gensym("t")), gensym("\xC3\xA9t\xC3\xA9"));
  const std::string out = write();
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n"
            "<a t=\"\xE9t\xE9\">\n\tcaf\xE9\n</a>\n");
  // Reading it back into the same document gives the same text (no second conversion).
  ASSERT_EQ(read(tree_.at("out.xml")), 0);
  // The line breaks and the tab are the layout the writer put around the text. On reading they
  // become part of the data, and the next write strips and adds them again.
  EXPECT_EQ(data_of(root()->firstchild), "\n\tcaf\xC3\xA9\n");
}

TEST_F(XmlTest, CharactersAnEncodingCannotHoldAreWrittenAsReferences) {
  xmltree_document_createheader(doc_, gensym("us-ascii"));
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  // The e acute is U+00E9, so it is written as reference 233; the euro sign below is U+20AC,
  // reference 8364. The ampersand is still written as an entity, and the references' own
  // ampersands must not be escaped a second time.
  xmltree_element_setattribute_sym(a, gensym("t"), gensym("\xC3\xA9&"));
  xmltree_node_appendchild(a, N(xmltree_document_createtextnode(doc_, "x\xE2\x82\xACy")));
  EXPECT_EQ(write(),
            "<?xml version=\"1.0\" encoding=\"us-ascii\" standalone=\"yes\"?>\n\n"
            "<a t=\"&#233;&amp;\">\n\tx&#8364;y\n</a>\n");
  ASSERT_EQ(read(tree_.at("out.xml")), 0);
  EXPECT_EQ(data_of(root()->firstchild), "\n\tx\xE2\x82\xACy\n");
  EXPECT_EQ(value_string(N(xmltree_element_getattributenode(root(), gensym("t")))), "\xC3\xA9&");
  // Changing the header touches the output only, not the tree. The same e acute now fits into one
  // byte, E9, while the euro sign has no place in this encoding and stays a reference.
  xmltree_document_createheader(doc_, gensym("iso-8859-1"));
  EXPECT_EQ(write(),
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>\n\n"
            "<a t=\"\xE9&amp;\">\n\tx&#8364;y\n</a>\n");
}

TEST_F(XmlTest, Utf16DocumentRoundTrips) {
  xmltree_document_createheader(doc_, gensym("utf-16"));
  t_xmltree_element *a = element("a");
  xmltree_node_appendchild(N(doc_), a);
  xmltree_node_appendchild(a, N(xmltree_document_createtextnode(doc_, "\xE2\x82\xAC")));
  const std::string out = write();
  ASSERT_GE(out.size(), 4u);
  // The output is big-endian with no byte order mark: "<" is 00 3C. The length 4 is needed because
  // the expected string holds zero bytes and would otherwise end at the first one.
  EXPECT_EQ(out.substr(0, 4), std::string("\0<\0?", 4));
  t_xmltree_document *again = xmltree_document_new();
  // The size has to come from the string, as the text is full of zero bytes and cannot be measured
  // by a terminator.
  EXPECT_EQ(xmltree_document_read_frombuffer(again, out.data(), static_cast<t_atom_long>(out.size())), 0);
  ASSERT_NE(again->node.firstchild, nullptr);
  EXPECT_EQ(data_of(again->node.firstchild->firstchild), "\n\t\xE2\x82\xAC\n");
  EXPECT_EQ(again->encoding, gensym("utf-16"));
  object_free(again);
}

TEST_F(XmlTest, OtherDeclaredEncodingsAreReadAndWrittenBackAsUtf8) {
  // Sets a header beforehand so that the checks after the parse show it being reset, not merely a
  // fresh document's defaults.
  xmltree_document_createheader(doc_, gensym("iso-8859-1"));
  // Shift_JIS: the two characters of "Japan"; Mac Roman: 0x8E is e acute.
  ASSERT_EQ(parse("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a t=\"\x93\xFA\">\x96\x7B</a>"), 0);
  // The declared encoding is used for reading only. The header flag is cleared and the encoding
  // becomes utf-8, so the write below has no declaration line.
  EXPECT_EQ(doc_->header, 0);
  EXPECT_EQ(doc_->encoding, gensym("utf-8"));
  EXPECT_EQ(value_string(N(xmltree_element_getattributenode(root(), gensym("t")))), "\xE6\x97\xA5");
  EXPECT_EQ(data_of(root()->firstchild), "\xE6\x9C\xAC");
  EXPECT_EQ(write(), "<a t=\"\xE6\x97\xA5\">\n\t\xE6\x9C\xAC\n</a>\n");
  xmltree_node_removeallchildren(N(doc_));
  ASSERT_EQ(parse("<?xml version=\"1.0\" encoding=\"macroman\"?><a>caf\x8E</a>"), 0);
  EXPECT_EQ(data_of(root()->firstchild), "caf\xC3\xA9");
  ConsoleCapture cap;
  xmltree_node_removeallchildren(N(doc_));
  // An encoding that no converter knows fails the whole parse and posts an error; the text is not
  // taken as UTF-8 instead.
  EXPECT_EQ(parse("<?xml version=\"1.0\" encoding=\"klingon\"?><a/>"), -1);
  EXPECT_TRUE(cap.contains("unknown encoding")) << cap.last();
}

TEST(XmlHeader, CreateHeaderAcceptsFourEncodings) {
  t_xmltree_document *d = xmltree_document_new();
  for (const char *e : {"utf-8", "utf-16", "iso-8859-1", "us-ascii"}) {
    // A name outside the four clears the flag and falls back to utf-8. Doing this on each pass
    // keeps the header of the previous pass from satisfying the checks that follow.
    xmltree_document_createheader(d, gensym("macroman"));
    EXPECT_EQ(d->header, 0);
    EXPECT_EQ(d->encoding, gensym("utf-8"));
    xmltree_document_createheader(d, gensym(e));
    EXPECT_EQ(d->header, 1) << e;
    EXPECT_EQ(d->encoding, gensym(e));
    // The text is allocated for the caller, who frees it. It includes the blank line that
    // separates the declaration from the content.
    char *h = xmltree_document_gen_header(d);
    EXPECT_EQ(std::string(h), std::string("<?xml version=\"1.0\" encoding=\"") + e + "\" standalone=\"yes\"?>\n\n");
    sysmem_freeptr(h);
  }
  object_free(d);
}

// ---- Parsing -------------------------------------------------------------------------------------

TEST_F(XmlTest, ParseBuildsTheTree) {
  // One input covers each kind of node. The root has five children: the text up to the comment,
  // the comment, the element k, the text after it and the CDATA section. The entity in "hello
  // &lt;" must not split that text into two nodes.
  ASSERT_EQ(parse("<?xml version=\"1.0\"?><?target some data?><root a=\"1\" b=\"x &amp; y\">"
                  "hello &lt;<!--c--><k/>tail<![CDATA[<raw>]]></root>"),
            0);
  EXPECT_EQ(doc_->header, 1);
  EXPECT_EQ(doc_->encoding, gensym("utf-8"));
  EXPECT_EQ(doc_->pi, 1);
  EXPECT_EQ(doc_->pitarget, gensym("target"));
  EXPECT_EQ(doc_->pidata, gensym("some data"));
  t_xmltree_node *r = root();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, gensym("element"));
  EXPECT_EQ(r->ownerdocument, doc_);
  EXPECT_EQ(r->parent, N(doc_));
  ASSERT_EQ(linklist_getsize(r->attributes), 2);
  auto *b = xmltree_element_getattributenode(r, gensym("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->specified, 1);
  // A parsed attribute keeps its value as text. It is turned into another type when asked for,
  // which is how attribute a can answer 1 as a number below.
  EXPECT_EQ(b->node.v_kind, XMLTREE_VALUE_TEXT);
  EXPECT_EQ(value_string(&b->node), "x & y");
  EXPECT_EQ(xmltree_element_getattribute_long(r, gensym("a")), 1);
  std::vector<std::string> kinds;
  for (t_xmltree_node *c : children(r)) kinds.push_back(std::string(c->type->s_name) + ":" + name_of(c));
  EXPECT_EQ(kinds, (std::vector<std::string>{"text:text", "comment:comment", "element:k", "text:text", "cdata:cdata"}));
  std::vector<t_xmltree_node *> c = children(r);
  EXPECT_EQ(data_of(c[0]), "hello <");
  EXPECT_EQ(data_of(c[1]), "c");
  EXPECT_EQ(data_of(c[3]), "tail");
  EXPECT_EQ(data_of(c[4]), "<raw>");
  expect_consistent(r);
}

TEST_F(XmlTest, LongCharacterDataIsKeptWhole) {
  // Parsers may hand over long character data in several pieces, so the pieces must be joined into
  // one node. If they were not, the first child would hold only the beginning.
  const std::string big(5000, 'q');
  ASSERT_EQ(parse("<a>" + big + "</a>"), 0);
  ASSERT_NE(root()->firstchild, nullptr);
  EXPECT_EQ(data_of(root()->firstchild), big);
  // 140001 characters with a line break in the middle, since a line end is another place where a
  // parser may split the data.
  const std::string many = std::string(70000, 'r') + "\n" + std::string(70000, 's');
  xmltree_node_removeallchildren(N(doc_));
  ASSERT_EQ(parse("<a><![CDATA[" + many + "]]></a>"), 0);
  EXPECT_EQ(data_of(root()->firstchild), many);
}

TEST_F(XmlTest, EntitiesOfADoctypeAreNotExpanded) {
  ConsoleCapture cap;
  // The result is left unchecked on purpose of the test's scope: only the tree counts. Entity f
  // refers to e four times, so an expanding reader would put four copies of the word into the text
  // node.
  parse("<!DOCTYPE a [<!ENTITY e \"EXPANDED\"><!ENTITY f \"&e;&e;&e;&e;\">]><a>&f;x</a>");
  ASSERT_NE(root(), nullptr);
  for (t_xmltree_node *c : children(root()))
    if (c->type == gensym("text")) {
      EXPECT_EQ(data_of(c).find("EXPANDED"), std::string::npos);
    }
}

TEST_F(XmlTest, ParseErrorsArePostedWithOffsetAndLine) {
  ConsoleCapture cap;
  // The first two lines take 4 bytes each, so the closing tag starts at offset 8 and its name at
  // 10. The error points at the name, and the second message quotes the third line from there on.
  EXPECT_EQ(parse("<a>\n<b>\n</a> trailing"), -1);
  std::vector<std::string> t = cap.texts(POST_KIND_ERROR);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "xmltree_document: error reading buffer at byte offset 10 / mismatched tag");
  EXPECT_EQ(t[1], "line (3): a> trailing");
  // What was built before the error stays.
  ASSERT_NE(root(), nullptr);
  EXPECT_EQ(name_of(root()), "a");
}

TEST_F(XmlTest, ReadingAFileNamesItInErrors) {
  ConsoleCapture cap;
  const std::string path = tree_.file("bad.xml", "<a><b></a>");
  // The closing tag starts at offset 6 and its name at 8, the same counting as for a buffer.
  EXPECT_EQ(read(path), -1);
  EXPECT_TRUE(cap.contains("xmltree_document: error reading file ")) << cap.last();
  EXPECT_TRUE(cap.contains("bad.xml at byte offset 8 / mismatched tag"));
  cap.clear();
  EXPECT_EQ(read(tree_.at("missing.xml")), -1);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  cap.clear();
  // A bare name that is found nowhere gives a message of its own, with the name as it was passed.
  EXPECT_EQ(read("no_such_document_anywhere.xml"), -1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            std::vector<std::string>{"xmltree_document: can't find file no_such_document_anywhere.xml"});
  cap.clear();
  t_atom a = S(tree_.at("no/such/folder.xml").c_str());
  // The result is 0 even when the file cannot be opened. The posted message is what tells of the
  // failure, so a caller cannot learn of it from the return value.
  EXPECT_EQ(xmltree_document_write(doc_, gensym("write"), 1, &a), 0);
  EXPECT_TRUE(cap.contains("xmltree_document_write: could not open file")) << cap.last();
}

TEST_F(XmlTest, ReadReplacesTheOldTree) {
  ASSERT_EQ(parse("<old/>"), 0);
  ASSERT_EQ(read(tree_.file("n.xml", "<new/>")), 0);
  // One child, not two: the old root went away before the new one was added.
  ASSERT_EQ(children(N(doc_)).size(), 1u);
  EXPECT_EQ(name_of(root()), "new");
}

// Many attributes read as quickly as few; a caller's list that names one twice keeps the last.
TEST_F(XmlTest, AnElementWithManyAttributesKeepsEachOnce) {
  std::string text = "<a";
  // Comparing each new name with all earlier ones would take about five billion comparisons for
  // this element, so a search per attribute would make the test crawl.
  for (int i = 0; i < 100000; i++) text += " x" + std::to_string(i) + "='" + std::to_string(i) + "'";
  ASSERT_EQ(parse(text + "/>"), 0);
  t_xmltree_element *r = reinterpret_cast<t_xmltree_element *>(root());
  ASSERT_EQ(linklist_getsize(r->attributes), 100000);
  EXPECT_EQ(xmltree_element_getattribute_long(r, gensym("x99999")), 99999);
  EXPECT_EQ(name_of(N(linklist_getindex(r->attributes, 0))), "x0");
  ConsoleCapture cap;
  EXPECT_EQ(parse("<a x='1' x='2'/>"), -1) << "the parser refuses a name given twice";

  for (const int count : {4, 40}) {  // a few attributes, and more than are given one by one
    SCOPED_TRACE(count);
    // For a count of 4 the pairs are n0=0, odd=1, n2=2, odd=3. Three names remain, 4 / 2 + 1, and
    // odd holds 3, the count less one. For 40 it is 21 names and the value 39.
    std::vector<std::string> words;
    for (int i = 0; i < count; i++) {
      words.push_back(i % 2 ? "odd" : "n" + std::to_string(i));
      words.push_back(std::to_string(i));
    }
    // The pointers refer into words, so they are taken only once words is complete; a later
    // push_back could move the strings.
    std::vector<const char *> list;
    for (const std::string &w : words) list.push_back(w.c_str());
    // The null pointer ends the list, as the handler is given no count.
    list.push_back(nullptr);
    t_xmltree_document *doc = xmltree_document_new();
    // The handler is called directly because the parser rejects a repeated name before the handler
    // could see it.
    xmltree_document_xmlparse_element_start(doc, "b", list.data());
    t_xmltree_element *b = reinterpret_cast<t_xmltree_element *>(doc->node.firstchild);
    ASSERT_NE(b, nullptr);
    const t_atom_long n = linklist_getsize(b->attributes);
    EXPECT_EQ(n, count / 2 + 1);
    EXPECT_EQ(xmltree_element_getattribute_long(b, gensym("odd")), count - 1);
    EXPECT_EQ(name_of(N(linklist_getindex(b->attributes, n - 1))), "odd") << "at the place of its last";
    object_free(doc);
  }
}

TEST_F(XmlTest, DeepNestingIsRefusedNotACrash) {
  ConsoleCapture cap;
  std::string deep;
  // The tags are never closed, so the parse would return -1 in any case. The message checked below
  // is what shows that the depth limit stopped it.
  for (int i = 0; i < 20000; i++) deep += "<d>";
  EXPECT_EQ(parse(deep), -1);
  EXPECT_TRUE(cap.contains("nested deeper than")) << cap.last();
  // What was built frees without recursion trouble.
}

TEST_F(XmlTest, VeryDeepTreesAreFreedAndWrittenSafely) {
  // Built from the leaf upwards by appending the finished subtree to a new parent. This goes
  // around the parser, whose depth limit would refuse such a tree.
  t_xmltree_node *top = element("leaf");
  for (int i = 0; i < 200000; i++) {
    t_xmltree_element *up = element("d");
    ASSERT_EQ(xmltree_node_appendchild(up, top), 0);
    top = up;
  }
  xmltree_node_appendchild(N(doc_), top);
  ConsoleCapture cap;
  const std::string out = write();
  EXPECT_TRUE(cap.contains("nested deeper than")) << cap.last();
  // The upper levels are still written in the normal way: 4 bytes for the first line and 5 for the
  // indented second one. Only the levels beyond the limit are reported.
  EXPECT_EQ(out.substr(0, 9), "<d>\n\t<d>\n");
  // TearDown frees the tree without nesting a free per level.
}

TEST_F(XmlTest, PrintPostsTheElementStructure) {
  ASSERT_EQ(parse("<a x=\"1\"><b/>t</a>"), 0);
  ConsoleCapture cap;
  xmltree_document_print(doc_);
  // The listing shows structure, not content: the text node appears under its name and its "t" is
  // not printed. Indentation is four blanks per level, unlike the tabs of a written file.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"<a x=\"1\">", "    <b />", "    <text />", "</a>"}));
}

// ---- Children ------------------------------------------------------------------------------------

TEST_F(XmlTest, AppendInsertReplaceRemoveKeepLinks) {
  // The parent stays outside the document, so this test frees it at the end and takes its
  // remaining children with it.
  t_xmltree_element *p = element("p");
  t_xmltree_element *a = element("a"), *b = element("b"), *c = element("c"), *d = element("d");
  EXPECT_EQ(xmltree_node_haschildnodes(p), 0);
  EXPECT_EQ(xmltree_node_appendchild(p, a), 0);
  EXPECT_EQ(xmltree_node_appendchild(p, c), 0);
  // The list goes from a, c to a, b, c, and the next call puts d in front of it.
  EXPECT_EQ(xmltree_node_insertbefore(p, b, c), 0);
  EXPECT_EQ(xmltree_node_insertbefore(p, d, nullptr), 0);  // no reference: to the front
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{d, a, b, c}));
  expect_consistent(p);
  EXPECT_EQ(xmltree_node_haschildnodes(p), 1);

  t_xmltree_element *e = element("e");
  // From here on the pointer b is dead; only e may be used in its place.
  EXPECT_EQ(xmltree_node_replacechild(p, e, b), 0);  // b is freed
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{d, a, e, c}));
  expect_consistent(p);
  // Removing a child also frees it, so d and c are not freed at the end of the test. One is taken
  // from the front and one from the back, where firstchild and lastchild must move.
  EXPECT_EQ(xmltree_node_removechild(p, d), 0);
  EXPECT_EQ(xmltree_node_removechild(p, c), 0);
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{a, e}));
  expect_consistent(p);
  EXPECT_EQ(xmltree_node_removeallchildren(p), 0);
  EXPECT_EQ(p->firstchild, nullptr);
  EXPECT_EQ(p->lastchild, nullptr);
  EXPECT_EQ(xmltree_node_removechild(p, a), -1);  // no children any more (a was freed with them)
  object_free(p);
}

TEST_F(XmlTest, AppendingAnAttachedNodeMovesIt) {
  t_xmltree_element *p = element("p"), *q = element("q");
  t_xmltree_element *a = element("a"), *b = element("b");
  xmltree_node_appendchild(p, a);
  xmltree_node_appendchild(p, b);
  // A node has one parent at most, so appending it elsewhere first takes it out of p. Without
  // that, both parents would free it.
  EXPECT_EQ(xmltree_node_appendchild(q, a), 0);
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{b}));
  EXPECT_EQ(children(q), (std::vector<t_xmltree_node *>{a}));
  expect_consistent(p);
  expect_consistent(q);
  EXPECT_EQ(xmltree_node_appendchild(p, b), 0);  // to the end of its own parent: stays alone
  // Inserting moves nodes between parents too. This takes the last child from p, which must leave
  // its firstchild null.
  EXPECT_EQ(xmltree_node_insertbefore(q, b, a), 0);
  EXPECT_EQ(children(q), (std::vector<t_xmltree_node *>{b, a}));
  EXPECT_EQ(p->firstchild, nullptr);
  expect_consistent(q);
  object_free(p);
  object_free(q);  // frees a and b once each
}

TEST_F(XmlTest, ReplaceWithANonChildChangesNothing) {
  t_xmltree_element *p = element("p"), *a = element("a"), *stranger = element("s"), *n = element("n");
  xmltree_node_appendchild(p, a);
  // The old node is not a child of p, so the call reports 0 but leaves all as it was. The new node
  // stays detached and remains the caller's to free.
  EXPECT_EQ(xmltree_node_replacechild(p, n, stranger), 0);
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{a}));
  EXPECT_EQ(n->parent, nullptr);
  EXPECT_EQ(xmltree_node_removechild(p, stranger), 0);  // not a child: nothing, not freed
  EXPECT_EQ(xmltree_node_replacechild(p, nullptr, a), -1);
  t_xmltree_element *empty = element("empty");
  EXPECT_EQ(xmltree_node_replacechild(empty, n, a), -1);  // no children
  // A child of the same parent takes the old one's place.
  t_xmltree_element *b = element("b");
  xmltree_node_appendchild(p, b);
  // The new child already sits behind the old one. It is taken out of its place before it fills
  // that of a, so the list ends with one b and not two.
  EXPECT_EQ(xmltree_node_replacechild(p, b, a), 0);
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{b}));
  expect_consistent(p);
  // The nodes a and b are missing here: a was freed when it was replaced, and b goes with p.
  for (void *o : {static_cast<void *>(p), static_cast<void *>(stranger), static_cast<void *>(n),
                  static_cast<void *>(empty)})
    object_free(o);
}

TEST_F(XmlTest, CyclesAndWrongKindsOfChildrenAreRefused) {
  t_xmltree_element *a = element("a"), *b = element("b");
  xmltree_node_appendchild(a, b);
  // Here b is inside a, so accepting a as its child would close a loop in which walks over the
  // tree and the freeing never end.
  EXPECT_EQ(xmltree_node_appendchild(b, a), -1);
  EXPECT_EQ(xmltree_node_appendchild(a, a), -1);
  EXPECT_EQ(xmltree_node_insertbefore(b, a, nullptr), -1);
  t_xmltree_attribute *at = xmltree_document_createattribute(doc_, gensym("x"));
  // Attributes belong to an element's attribute list and are no children. After the refusal the
  // attribute is still the caller's, hence the separate free below.
  EXPECT_EQ(xmltree_node_appendchild(a, N(at)), -1);
  EXPECT_EQ(xmltree_node_appendchild(a, nullptr), -1);
  EXPECT_EQ(xmltree_node_appendchild(nullptr, b), -1);
  expect_consistent(a);
  object_free(at);
  object_free(a);
}

TEST_F(XmlTest, FreeingAnAttachedNodeTakesItOut) {
  t_xmltree_element *p = element("p"), *a = element("a"), *b = element("b"), *c = element("c");
  xmltree_node_appendchild(p, a);
  xmltree_node_appendchild(p, b);
  xmltree_node_appendchild(p, c);
  // The freed node must unlink itself from its parent and both neighbours; otherwise a and c would
  // point at released memory and p would free it again.
  object_free(b);
  EXPECT_EQ(children(p), (std::vector<t_xmltree_node *>{a, c}));
  expect_consistent(p);
  object_free(p);
}

TEST_F(XmlTest, OwnerDocumentAndSiblingAttributes) {
  t_xmltree_element *a = element("a"), *b = element("b");
  // An element made without a document has no owner. Attaching it to a tree gives it that tree's
  // document.
  t_xmltree_element *loose = xmltree_element_new();
  EXPECT_EQ(loose->ownerdocument, nullptr);
  xmltree_node_appendchild(N(doc_), loose);
  EXPECT_EQ(loose->ownerdocument, doc_);
  xmltree_node_appendchild(loose, a);
  xmltree_node_appendchild(loose, b);
  t_atom_long n = 0;
  t_atom *v = nullptr;
  // A count of 0 and a null pointer let the getter allocate the atoms, which the caller then
  // frees. The atom holds a reference to the sibling, not a copy.
  ASSERT_EQ(object_attr_getvalueof(reinterpret_cast<t_object *>(a), gensym("nextsibling"), &n, &v), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(v), b);
  sysmem_freeptr(v);
  n = 0;
  v = nullptr;
  ASSERT_EQ(object_attr_getvalueof(reinterpret_cast<t_object *>(b), gensym("previoussibling"), &n, &v), 0);
  EXPECT_EQ(atom_getobj(v), a);
  sysmem_freeptr(v);
  // The relations cannot be set from outside.
  t_atom bad = O(nullptr);
  object_attr_setvalueof(reinterpret_cast<t_object *>(a), gensym("nextsibling"), 1, &bad);
  EXPECT_EQ(a->nextsibling, b);
}

TEST_F(XmlTest, GetElementsByTagNameIsDepthFirstFromTheNode) {
  // The ids are numbered in document order, so the expected result is 0, 1, 2, 3. A search level
  // by level would give 0, 1, 3, 2. The start node itself counts as a match.
  ASSERT_EQ(parse("<x id=\"0\"><x id=\"1\"><y/><x id=\"2\"/></x><x id=\"3\"/></x>"), 0);
  t_linklist *l = xmltree_document_getelementsbytagname(doc_, gensym("x"));
  ASSERT_NE(l, nullptr);
  std::vector<t_atom_long> ids;
  for (t_atom_long i = 0; i < linklist_getsize(l); i++)
    ids.push_back(xmltree_element_getattribute_long(N(linklist_getindex(l, i)), gensym("id")));
  EXPECT_EQ(ids, (std::vector<t_atom_long>{0, 1, 2, 3}));
  // Chucking releases the list without its items; freeing them as well would destroy nodes that
  // the tree still owns.
  linklist_chuck(l);
  // No match gives null, not an empty list, so callers test the pointer before they use it.
  EXPECT_EQ(xmltree_element_getelementsbytagname(root(), gensym("none")), nullptr);
  EXPECT_EQ(xmltree_element_getelementsbytagname(root(), nullptr), nullptr);
}

// ---- Values --------------------------------------------------------------------------------------

TEST(XmlValues, AtomsAsText) {
  t_xmltree_element *e = xmltree_element_new();
  t_object *obj = reinterpret_cast<t_object *>(linklist_new());
  struct Case {
    std::vector<t_atom> atoms;
    const char *text;
  };
  // Whole floats keep their point, so 3.0 gives "3." and does not turn into an integer when read
  // back. A semicolon atom leaves no text and no second blank. An object is shown by its class
  // name.
  const std::vector<Case> cases = {
      {{F(3.0)}, "3."},
      {{F(2.5)}, "2.5"},
      {{S("hello"), L(4)}, "hello 4"},
      {{T(A_DOLLAR, 2), yoltest::DS("1-x")}, "$2 $1-x"},
      {{S("a"), T(A_SEMI), S("b")}, "a b"},
      {{O(obj), F(-0.125)}, "linklist -0.125"},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> atoms = c.atoms;
    // Each pass replaces the value of the same node. The object appears only in the last case, as
    // a further replacement would release it.
    xmltree_node_nodevalue(e, nullptr, static_cast<t_atom_long>(atoms.size()), atoms.data());
    EXPECT_EQ(value_string(e), c.text);
  }
  // The last value holds obj; it is freed with the node (the sanitizer build sees a leak otherwise).
  object_free(e);
}

TEST(XmlValues, StringBufferAndTextParsedIntoAtoms) {
  t_xmltree_element *e = xmltree_element_new();
  xmltree_node_setnodevalasstring(e, "alpha 12 2.5 ; $1");
  // Six bytes hold "alpha" and its terminator, so the longer text is cut there and the reported
  // size is 6.
  char buf[6];
  char *p = buf;
  t_atom_long size = sizeof buf;
  EXPECT_EQ(xmltree_node_getnodevalasstring(e, &size, &p), 0);
  EXPECT_EQ(std::string(buf), "alpha");
  EXPECT_EQ(size, 6);
  t_atom_long n = 0;
  t_atom *atoms = nullptr;
  // The stored text is split into atoms on request: a symbol, an integer, a float, a semicolon and
  // a dollar argument, five in all.
  ASSERT_EQ(xmltree_node_getnodevalue(e, nullptr, &n, &atoms), 0);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(atom_getsym(atoms), gensym("alpha"));
  EXPECT_EQ(atom_getlong(atoms + 1), 12);
  EXPECT_FLOAT_EQ(static_cast<float>(atom_getfloat(atoms + 2)), 2.5f);
  EXPECT_EQ(atoms[3].a_type, A_SEMI);
  EXPECT_EQ(atoms[4].a_type, A_DOLLAR);
  sysmem_freeptr(atoms);
  t_atom two[2];
  t_atom *tp = two;
  // With an array supplied, the count is its capacity on the way in and the number of atoms filled
  // on the way out: 2 of the 5 here.
  n = 2;
  ASSERT_EQ(xmltree_node_getnodevalue(e, nullptr, &n, &tp), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(two + 1), 12);
  // No value: count and array untouched, text "".
  xmltree_node_nodevalue(e, nullptr, 0, nullptr);
  EXPECT_EQ(e->v_kind, XMLTREE_VALUE_NONE);
  n = 7;
  tp = two;
  EXPECT_EQ(xmltree_node_getnodevalue(e, nullptr, &n, &tp), 0);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(value_string(e), "");
  object_free(e);
}

TEST(XmlValues, NodevalueAndFilenameAttributes) {
  t_xmltree_element *e = xmltree_element_new();
  t_atom in[] = {S("x"), L(3)};
  // Goes through the generic attribute interface, which must reach the same value that the direct
  // functions use.
  ASSERT_EQ(object_attr_setvalueof(reinterpret_cast<t_object *>(e), gensym("nodevalue"), 2, in), 0);
  EXPECT_EQ(value_string(e), "x 3");
  t_atom_long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(object_attr_getvalueof(reinterpret_cast<t_object *>(e), gensym("nodevalue"), &n, &out), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(out + 1), 3);
  sysmem_freeptr(out);
  object_free(e);
  t_xmltree_document *d = xmltree_document_new();
  t_atom name = S("notes.xml");
  object_attr_setvalueof(reinterpret_cast<t_object *>(d), gensym("filename"), 1, &name);
  EXPECT_EQ(d->filename, gensym("notes.xml"));
  // Zero atoms clear the name; they do not leave the old one in place.
  xmltree_document_filename(d, nullptr, 0, nullptr);
  EXPECT_EQ(d->filename, gensym(""));
  object_free(d);
}

TEST(XmlValues, TypedGettersAndSetters) {
  t_xmltree_element *e = xmltree_element_new();
  // A node without a value answers the typed getters with an empty symbol or 0, so a caller cannot
  // tell these from a stored empty or zero value.
  EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym(""));
  EXPECT_EQ(xmltree_node_getnodevalue_long(e), 0);
  xmltree_node_nodevalue_long(e, 42);
  EXPECT_EQ(xmltree_node_getnodevalue_long(e), 42);
  xmltree_node_nodevalue_float(e, 1.5f);
  EXPECT_FLOAT_EQ(xmltree_node_getnodevalue_float(e), 1.5f);
  xmltree_node_nodevalue_sym(e, gensym("s"));
  EXPECT_EQ(xmltree_node_getnodevalue_sym(e), gensym("s"));
  t_atom_long longs[] = {1, 2, 3, 4};
  EXPECT_EQ(xmltree_node_nodevalue_long_array(e, 4, longs), 0);
  t_atom_long out[2] = {0, 0};
  // The return value is the number of values stored, 4, while only 2 are copied. Callers must take
  // the smaller of it and their own limit before they loop over the array.
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(e, 2, out), 4);  // the value's size, beyond the limit
  EXPECT_EQ(out[1], 2);
  t_atom_float floats[] = {0.5f, 0.25f};
  xmltree_node_nodevalue_float_array(e, 2, floats);
  t_atom_float fout[4] = {};
  EXPECT_EQ(xmltree_node_getnodevalue_float_array(e, 4, fout), 2);
  EXPECT_FLOAT_EQ(fout[1], 0.25f);
  t_symbol *syms[] = {gensym("p"), gensym("q")};
  xmltree_node_nodevalue_sym_array(e, 2, syms);
  t_symbol *sout[2] = {};
  EXPECT_EQ(xmltree_node_getnodevalue_sym_array(e, 2, sout), 2);
  EXPECT_EQ(sout[1], gensym("q"));
  EXPECT_EQ(xmltree_node_nodevalue_long_array(e, 2, nullptr), -1);
  EXPECT_EQ(xmltree_node_nodevalue_long_array(nullptr, 2, longs), -1);
  // Setters report a null node with -1, but the array getter returns a count, so there it is 0.
  EXPECT_EQ(xmltree_node_getnodevalue_long_array(nullptr, 2, out), 0);
  object_free(e);
}

TEST(XmlValues, ObjectsOfTheValueAreFreedOnce) {
  t_xmltree_element *e = xmltree_element_new();
  t_object *obj = reinterpret_cast<t_object *>(linklist_new());
  t_atom one[] = {O(obj)};
  xmltree_node_nodevalue(e, nullptr, 1, one);
  // The same object is in the old value and twice in the new one. Release has to go by object and
  // not by atom, or it would be freed too early or twice.
  t_atom twice[] = {O(obj), L(1), O(obj)};
  xmltree_node_nodevalue(e, nullptr, 3, twice);  // obj stays alive: the new value keeps it
  EXPECT_EQ(value_string(e), "linklist 1 linklist");
  object_free(e);  // frees obj once
}

// ---- Character data ------------------------------------------------------------------------------

TEST(XmlCharnode, DataEditing) {
  struct Case {
    const char *op;
    t_atom_long offset, count;
    const char *text, *expect;
  };
  // The text is "abcde". Deleting 2 from offset 1 drops "bc"; a count past the end is cut; an
  // offset at the end removes nothing; a negative offset counts as 0. An insert beyond the end
  // appends, and replacing 3 from offset 1 swaps "bcd" for "XY".
  const Case cases[] = {
      {"delete", 1, 2, nullptr, "ade"},       {"delete", 4, 10, nullptr, "abcd"},
      {"delete", 5, 1, nullptr, "abcde"},     {"delete", -3, 1, nullptr, "bcde"},
      {"insert", 5, 0, "f", "abcdef"},        {"insert", 0, 0, "z", "zabcde"},
      {"insert", 99, 0, "!", "abcde!"},       {"replace", 1, 3, "XY", "aXYe"},
      {"append", 0, 0, "fg", "abcdefg"},
  };
  for (const Case &c : cases) {
    // A text node can be made without a document.
    t_xmltree_text *t = xmltree_document_createtextnode(nullptr, "abcde");
    const std::string op = c.op;
    if (op == "delete") xmltree_charnode_deletedata(t, c.offset, c.count);
    if (op == "insert") xmltree_charnode_insertdata(t, c.offset, c.text);
    if (op == "replace") xmltree_charnode_replacedata(t, c.offset, c.count, c.text);
    if (op == "append") xmltree_charnode_appenddata(t, c.text);
    EXPECT_EQ(data_of(N(t)), c.expect) << op << " " << c.offset;
    // The length is stored apart from the text, so each edit has to update both.
    EXPECT_EQ(t->length, static_cast<t_atom_long>(std::strlen(c.expect)));
    object_free(t);
  }
}

TEST(XmlCharnode, SubstringsClampAndEmptyNodes) {
  t_xmltree_text *t = xmltree_document_createtextnode(nullptr, "abcde");
  // A negative offset becomes 0 with the count unchanged, giving "ab". An offset past the end
  // moves back to the last character, so 9 gives "e", whereas a delete at offset 5 removes
  // nothing. A negative count gives an empty string, not null.
  struct Case {
    t_atom_long offset, count;
    const char *expect;
  } cases[] = {{1, 3, "bcd"}, {3, 10, "de"}, {-2, 2, "ab"}, {9, 2, "e"}, {0, -1, ""}};
  for (const Case &c : cases) {
    char *s = xmltree_charnode_substringdata(t, c.offset, c.count);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), c.expect);
    sysmem_freeptr(s);
  }
  EXPECT_EQ(t->node.name, gensym("text"));
  object_free(t);
  // Null text leaves the data pointer null. The calls below must cope with that: those that would
  // return something new give null, and the delete succeeds without doing anything.
  t_xmltree_comment *empty = xmltree_document_createcomment(nullptr, nullptr);
  EXPECT_EQ(empty->data, nullptr);
  EXPECT_EQ(xmltree_charnode_substringdata(empty, 0, 1), nullptr);
  EXPECT_EQ(xmltree_charnode_deletedata(empty, 0, 1), 0);
  EXPECT_EQ(xmltree_text_splittext(empty, 1), nullptr);
  EXPECT_EQ(xmltree_node_clonenode(N(empty)), nullptr);
  object_free(empty);
}

// ---- Attributes ----------------------------------------------------------------------------------

TEST_F(XmlTest, AttributesSetGetRemove) {
  t_xmltree_element *e = element("e");
  t_atom v[] = {S("a"), L(2)};
  EXPECT_EQ(xmltree_element_setattribute(e, gensym("k"), 2, v), 0);
  EXPECT_EQ(xmltree_element_setattribute_float(e, gensym("f"), 0.5f), 0);
  EXPECT_EQ(xmltree_element_getattribute_float(e, gensym("f")), 0.5f);
  t_atom_long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(xmltree_element_getattribute(e, gensym("k"), &n, &out), 0);
  EXPECT_EQ(n, 2);
  sysmem_freeptr(out);
  EXPECT_EQ(xmltree_element_setattribute_long(e, gensym("k"), 7), 0);  // replaces the value
  EXPECT_EQ(linklist_getsize(e->attributes), 2);
  EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("k")), 7);
  // The attribute took its owner document from the element, as no document was passed when it was
  // set.
  EXPECT_EQ(xmltree_element_getattributenode(e, gensym("k"))->node.ownerdocument, doc_);
  t_atom_long longs[] = {5, 6};
  xmltree_element_setattribute_long_array(e, gensym("arr"), 2, longs);
  t_atom_long lout[1];
  EXPECT_EQ(xmltree_element_getattribute_long_array(e, gensym("arr"), 1, lout), 2);
  EXPECT_EQ(lout[0], 5);
  EXPECT_EQ(xmltree_element_removeattribute(e, gensym("k")), 0);
  EXPECT_EQ(xmltree_element_removeattribute(e, gensym("k")), -1);
  n = 0;
  out = nullptr;
  EXPECT_EQ(xmltree_element_getattribute(e, gensym("k"), &n, &out), -1);
  // A missing attribute reads as an empty symbol here. Only getattribute, with its -1, tells a
  // missing attribute from an empty one.
  EXPECT_EQ(xmltree_element_getattribute_sym(e, gensym("k")), gensym(""));
  EXPECT_EQ(xmltree_element_setattribute(e, nullptr, 2, v), -1);
  object_free(e);
}

TEST_F(XmlTest, SetAttributeNodeReplacesAndMoves) {
  t_xmltree_element *e = element("e"), *other = element("o");
  xmltree_element_setattribute_long(e, gensym("x"), 1);
  t_xmltree_attribute *a = xmltree_document_createattribute(doc_, gensym("x"));
  xmltree_node_nodevalue_long(&a->node, 2);
  // The element takes over the node and drops its former "x", so the count stays 1 and the value
  // changes from 1 to 2.
  EXPECT_EQ(xmltree_element_setattributenode(e, a), 0);
  EXPECT_EQ(linklist_getsize(e->attributes), 1);
  EXPECT_EQ(xmltree_element_getattribute_long(e, gensym("x")), 2);
  EXPECT_EQ(xmltree_element_setattributenode(e, a), 0);  // already attached: nothing
  EXPECT_EQ(linklist_getsize(e->attributes), 1);
  EXPECT_EQ(xmltree_element_setattributenode(other, a), 0);  // taken out of e first
  EXPECT_EQ(linklist_getsize(e->attributes), 0);
  EXPECT_EQ(xmltree_element_getattributenode(other, gensym("x")), a);
  t_xmltree_attribute *same = xmltree_document_createattribute(doc_, gensym("x"));
  // The attribute to remove is found by name, not by pointer. The node passed in was never
  // attached, so it is still freed by the caller below.
  EXPECT_EQ(xmltree_element_removeattributenode(other, same), 0);  // removes other's "x" (a)
  EXPECT_EQ(xmltree_element_getattributenode(other, gensym("x")), nullptr);
  object_free(same);
  object_free(e);
  object_free(other);
}

// ---- Entities and classes ------------------------------------------------------------------------

TEST(XmlEntities, ConvertAndUnconvert) {
  // The count is the input length going in and the result length coming out: 8 grows to 23 here,
  // as the apostrophe is left as it is.
  t_atom_long n = 8;
  char *s = xmltree_convert_entities("a<b&\"c>'", &n);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s), "a&lt;b&amp;&quot;c&gt;'");
  EXPECT_EQ(n, static_cast<t_atom_long>(std::strlen(s)));
  t_atom_long m = n;
  char *back = xmltree_unconvert_entities(s, &m);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back), "a<b&\"c>'");
  sysmem_freeptr(s);
  sysmem_freeptr(back);
  n = 5;
  // Null means that nothing had to be converted, so the caller goes on with its own text and has
  // nothing to free.
  EXPECT_EQ(xmltree_convert_entities("plain", &n), nullptr);
  n = 8;
  // Neither the apostrophe entity nor a lone ampersand is converted, so this text also counts as
  // unchanged.
  EXPECT_EQ(xmltree_unconvert_entities("&apos; &", &n), nullptr);
}

TEST(XmlClasses, NodesAreMadeByName) {
  struct Case {
    const char *cls, *type;
  } cases[] = {{"xmltree_document", "document"}, {"xmltree_element", "element"},
               {"xmltree_attribute", "attribute"}, {"xmltree_text", "text"},
               {"xmltree_comment", "comment"},   {"xmltree_cdata", "cdata"}};
  // The classes must be registered before object_new can find them by name; this test may run
  // alone, with no earlier call having done so.
  xmltree_init();
  for (const Case &c : cases) {
    void *o = object_new(gensym("nobox"), gensym(c.cls));
    ASSERT_NE(o, nullptr) << c.cls;
    // The type differs from the class name: it is the short word that the parser's nodes carry
    // too, and the document has one as well.
    EXPECT_EQ(N(o)->type, gensym(c.type));
    EXPECT_NE(object_getmethod(o, gensym("appendchild")), nullptr);
    object_free(o);
  }
}

}  // namespace
