// The reference page generator: the page of an object class (inlets and outlets, arguments,
// messages, attributes with their legacy aliases and meta-attributes, example and see-also), the box
// page, the colour menu item, the element operations, merging hand edits, runs over names with the
// folder choices and the text of a page for indexing.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "docs/refgen.h"
#include "files/dialog_internal.h"
#include "temp_tree.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"

namespace refgentest {
namespace {

t_symbol *S(const char *s) { return gensym(s); }

// ---- An object class with something of every kind a page lists ----

struct Thing {
  t_object ob;
  void *obex;
  t_atom_long size;
  float color[4];
  float oldcolor[4];
  t_atom_long badalias;
  t_atom_long secret;
};

void *thing_new(t_symbol *, t_atom_long, t_atom *);
void thing_plain(Thing *) {}
void thing_assist(Thing *, void *, t_atom_long io, t_atom_long n, char *s) {
  if (io == 1 && n == 0) std::strcpy(s, "Bang to go");
  if (io == 2 && n == 0) std::strcpy(s, "Things & more");
}

t_class *thing_class() {
  static t_class *c = [] {
    t_class *k = class_new("rgthing", yol_method(thing_new), nullptr, sizeof(Thing), nullptr, A_GIMME, 0);
    class_obexoffset_set(k, offsetof(Thing, obex));
    class_addmethod(k, yol_method(thing_plain), "set", A_LONG, A_SYM, 0);
    class_addmethod(k, yol_method(thing_plain), "bang", 0);
    class_addmethod(k, yol_method(thing_plain), "anything", A_GIMME, 0);
    class_addmethod(k, yol_method(thing_plain), "mousedown", A_CANT, 0);
    class_addmethod(k, yol_method(thing_assist), "assist", A_CANT, 0);
    class_addattr(k, attr_offset_new("size", S("long"), 0, nullptr, nullptr, offsetof(Thing, size)));
    class_attr_addattr_parse(k, "size", "label", S("symbol"), 0, "\"Size of it\"");
    class_addattr(k, attr_offset_array_new("color", S("float32"), 4, 0, nullptr, nullptr, 0, offsetof(Thing, color)));
    class_attr_addattr_parse(k, "color", "style", S("symbol"), 0, "rgba");
    class_addattr(k, attr_offset_array_new("oldcolor", S("float32"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(Thing, oldcolor)));
    class_attr_addattr_parse(k, "oldcolor", "alias", S("symbol"), 0, "color");
    class_addattr(k, attr_offset_new("badalias", S("long"), 0, nullptr, nullptr, offsetof(Thing, badalias)));
    class_attr_addattr_parse(k, "badalias", "alias", S("symbol"), 0, "size");
    class_addattr(k, attr_offset_new("secret", S("long"), 0, nullptr, nullptr, offsetof(Thing, secret)));
    class_attr_addattr_parse(k, "secret", "invisible", S("long"), 0, "1");
    class_register(CLASS_BOX, k);
    finder_symaddclass(S("Things"), S("rgthing"), nullptr);
    return k;
  }();
  return c;
}

void *thing_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<Thing *>(object_alloc(thing_class()));
  if (!x) return nullptr;
  inlet_new(x, nullptr);
  outlet_new(x, nullptr);
  return x;
}

// An element tree as indented lines: "tag attr=value ...", ": text" for text-only elements,
// "# text" for comments.
void outline(t_xmltree_node *n, int level, std::ostringstream &out) {
  const std::string indent(static_cast<size_t>(level) * 2, ' ');
  if (n->type == S("comment")) {
    out << indent << "# " << reinterpret_cast<t_xmltree_charnode *>(n)->data << "\n";
    return;
  }
  if (n->type != S("element")) return;
  out << indent << n->name->s_name;
  for (t_atom_long i = 0; i < linklist_getsize(n->attributes); ++i) {
    auto *a = static_cast<t_xmltree_node *>(linklist_getindex(n->attributes, i));
    t_atom_long size = 0;
    char *v = nullptr;
    xmltree_node_getnodevalasstring(a, &size, &v);
    out << " " << a->name->s_name << "=" << (v ? v : "");
    if (v) sysmem_freeptr(v);
  }
  bool text_only = n->firstchild != nullptr;
  for (t_xmltree_node *c = n->firstchild; c; c = c->nextsibling) text_only = text_only && c->type == S("text");
  if (text_only) {
    t_atom_long size = 0;
    char *t = object_refpage_xmltree_text_fromelement(n, &size);
    out << ": " << (t ? t : "") << "\n";
    if (t) sysmem_freeptr(t);
    return;
  }
  out << "\n";
  for (t_xmltree_node *c = n->firstchild; c; c = c->nextsibling) outline(c, level + 1, out);
}

std::string outline(t_xmltree_document *doc) {
  std::ostringstream out;
  for (t_xmltree_node *c = doc->node.firstchild; c; c = c->nextsibling) outline(c, 0, out);
  return out.str();
}

std::string outline_of(t_xmltree_element *e) {
  std::ostringstream out;
  if (e) outline(e, 0, out);
  return out.str();
}

// The tags of the root's child elements, in order.
std::vector<std::string> sections(t_xmltree_document *doc) {
  std::vector<std::string> v;
  t_linklist *l = xmltree_document_getelementsbytagname(doc, S("hv9object"));
  auto *root = static_cast<t_xmltree_node *>(linklist_getindex(l, 0));
  if (l) linklist_chuck(l);
  for (t_xmltree_node *c = root ? root->firstchild : nullptr; c; c = c->nextsibling)
    if (c->type == S("element")) v.push_back(c->name->s_name);
  return v;
}

t_xmltree_element *find(t_xmltree_document *doc, const char *tag, const char *name = nullptr) {
  t_linklist *l = xmltree_document_getelementsbytagname(doc, S(tag));
  t_xmltree_element *found = nullptr;
  for (t_atom_long i = 0; i < linklist_getsize(l) && !found; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    if (!name || xmltree_element_getattribute_sym(e, S("name")) == S(name)) found = e;
  }
  if (l) linklist_chuck(l);
  return found;
}

std::string text_of(t_xmltree_element *e) {
  t_atom_long size = 0;
  char *t = e ? object_refpage_xmltree_text_fromelement(e, &size) : nullptr;
  std::string s = t ? t : "<none>";
  if (t) sysmem_freeptr(t);
  return s;
}

t_xmltree_element *child_of(t_xmltree_element *e, const char *tag) {
  for (t_xmltree_node *c = e ? e->firstchild : nullptr; c; c = c->nextsibling)
    if (c->type == S("element") && c->name == S(tag)) return c;
  return nullptr;
}

struct Doc {
  t_xmltree_document *d = xmltree_document_new();
  Doc() = default;
  explicit Doc(const std::string &xml) {
    EXPECT_EQ(xmltree_document_read_frombuffer(d, xml.c_str(), static_cast<t_atom_long>(xml.size())), 0);
  }
  ~Doc() { object_free(d); }
  Doc(const Doc &) = delete;
  Doc &operator=(const Doc &) = delete;
};

// The folders the file dialogs answer, in order (an empty name: cancel).
std::vector<std::string> &dialog_answers() {
  static std::vector<std::string> v;
  return v;
}
t_atom_long answer_dialog(const t_filedialog_request *, t_filedialog_reply *reply) {
  auto &v = dialog_answers();
  if (v.empty()) return 1;
  const std::string folder = v.front();
  v.erase(v.begin());
  if (folder.empty()) return 1;
  std::snprintf(reply->fr_folder, sizeof reply->fr_folder, "%s", folder.c_str());
  reply->fr_name[0] = 0;
  return 0;
}

class RefGen : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    thing_class();
    patcher_ = static_cast<t_object *>(jpatcher_new(S("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher_, nullptr);
    filedialog_setrunner(answer_dialog);
    dialog_answers().clear();
  }
  void TearDown() override {
    filedialog_setrunner(nullptr);
    sched_dequeue();
    if (patcher_) object_free(patcher_);
  }
  t_object *thing_box() {
    t_object *box = newobject_sprintf(patcher_, "@yolclass newobj @text rgthing");
    EXPECT_NE(box, nullptr);
    return box;
  }
  short folder(const std::string &rel) {
    tree_.dir(rel);
    std::ofstream(tree_.at(rel + "/.keep")) << "";
    char name[YOL_PATH_CHARS];
    short path = 0;
    EXPECT_EQ(path_frompathname(tree_.at(rel + "/.keep").c_str(), &path, name), 0);
    return path;
  }
  std::string read(const std::string &rel) {
    std::ifstream in(tree_.at(rel));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string &rel) { return std::ifstream(tree_.at(rel)).good(); }

  t_object *patcher_ = nullptr;
  yoltest::TempTree tree_{"refgen"};
};

TEST_F(RefGen, ThePageOfAnObjectClass) {
  t_object *box = thing_box();
  Doc doc;
  ASSERT_EQ(object_refpage_generate(thing_class(), jbox_get_object(box), box, S("rgthing"), doc.d, 0), 0);
  EXPECT_EQ(outline(doc.d), R"(# Data marked TEXT_HERE, INLET_NAME, OUTLET_NAME, ARG_NAME and ARG_TYPE need to be filled in
hv9object name=rgthing
  digest: TEXT_HERE
  description: TEXT_HERE
  # METADATA
  metadatalist
    metadata name=author: Halvane
    metadata name=tag: Things
  # INLETS
  inletlist
    inlet id=0 name=INLET_NAME
      digest: Bang to go
      description: TEXT_HERE
  # OUTLETS
  outletlist
    outlet id=0 name=OUTLET_NAME
      digest: Things & more
      description: TEXT_HERE
  # ARGUMENTS
  objarglist
    objarg id=0 name=OBJARG_NAME type=OBJARG_TYPE optional=0
      digest: TEXT_HERE
      description: TEXT_HERE
  # MESSAGES
  methodlist
    method name=bang
      arglist
      digest: TEXT_HERE
      description: TEXT_HERE
    method name=anything
      arglist
        arg id=0 name=ARG_NAME type=list optional=0
      digest: TEXT_HERE
      description: TEXT_HERE
    method name=(mouse)
      digest: TEXT_HERE
      description: TEXT_HERE
    method name=set
      arglist
        arg id=0 name=ARG_NAME type=int optional=0
        arg id=1 name=ARG_NAME type=symbol optional=0
      digest: TEXT_HERE
      description: TEXT_HERE
  # ATTRIBUTES
  attributelist
    attribute name=color get=1 set=1 type=float size=4
      digest: TEXT_HERE
      description: TEXT_HERE
      attributelist
        attribute name=style get=1 set=1 type=symbol size=1 value=rgba
    attribute_rgb_legacy name=oldcolor get=1 set=1 type=float size=4
      digest: Legacy RGB alias
      description
        m: oldcolor
        at: color
        link type=vignette module=core name=yolcolor: here
      attributelist
        attribute name=alias get=1 set=1 type=symbol size=1 value=color
    attribute name=size get=1 set=1 type=int size=1
      digest: Size of it
      description: TEXT_HERE
      attributelist
        attribute name=label get=1 set=1 type=symbol size=1 value=Size of it
  # EXAMPLE
  examplelist
    example caption= img=
  # SEEALSO
  seealsolist
    seealso name=bogus: TEXT_HERE
)");
  EXPECT_EQ(text_of(child_of(find(doc.d, "attribute_rgb_legacy"), "description")),
            "oldcolor is a legacy RGB alias for the color RGBA attribute. See here for more information.");
  object_free(box);
}

TEST_F(RefGen, TheBoxPageHoldsOnlyTheBoxAttributes) {
  t_class *newobj = class_findbyname(CLASS_BOX, S("newobj"));
  ASSERT_NE(newobj, nullptr);
  Doc doc;
  ASSERT_EQ(object_refpage_generate(newobj, nullptr, nullptr, S("jbox"), doc.d, 1), 0);
  EXPECT_EQ(sections(doc.d), (std::vector<std::string>{"digest", "description", "metadatalist", "attributelist"}));
  EXPECT_EQ(xmltree_element_getattribute_sym(find(doc.d, "hv9object"), S("name")), S("jbox"));
  t_linklist *l = xmltree_document_getelementsbytagname(doc.d, S("attribute"));
  int listed = 0;
  for (t_atom_long i = 0; i < linklist_getsize(l); ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    if (e->parent->parent->name != S("hv9object")) continue;  // a meta-attribute
    t_object *attr = class_attr_get(newobj, xmltree_element_getattribute_sym(e, S("name")));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_attr_getlong(attr, S("jboxattr")), 1) << xmltree_element_getattribute_sym(e, S("name"))->s_name;
    ++listed;
  }
  if (l) linklist_chuck(l);
  EXPECT_GT(listed, 5);
  // The object's own page lists none of them.
  t_object *box = thing_box();
  Doc thing;
  object_refpage_generate(thing_class(), jbox_get_object(box), box, S("rgthing"), thing.d, 1);
  EXPECT_EQ(find(thing.d, "attribute", "patching_rect"), nullptr);
  object_free(box);
  EXPECT_EQ(object_refpage_generate(nullptr, nullptr, nullptr, S("x"), doc.d, 0), -1);
  EXPECT_EQ(object_refpage_generate(newobj, nullptr, nullptr, S("x"), nullptr, 0), -1);
}

void *plain_new() { return nullptr; }

struct Ui {
  t_object ob;
  void *obex;
  float color[4];
};

TEST_F(RefGen, AClassWithoutAttributesAndTheColourMenuItem) {
  t_class *bare = class_new("rgbare", yol_method(plain_new), nullptr, sizeof(Ui), nullptr, 0);
  class_obexoffset_set(bare, offsetof(Ui, obex));
  t_object *x = static_cast<t_object *>(object_alloc(bare));
  Doc doc;
  object_refpage_generate(bare, x, nullptr, S("rgbare"), doc.d, 0);
  EXPECT_EQ(sections(doc.d),
            (std::vector<std::string>{"digest", "description", "metadatalist", "objarglist", "examplelist", "seealsolist"}));
  EXPECT_EQ(outline(doc.d).find("ATTRIBUTES"), std::string::npos);
  object_free(x);
  class_free(bare);

  // A user-interface class whose colour is set from the colour picker gets the menu item.
  const std::vector<std::pair<const char *, const char *>> endings = {
      {"message", "message box."}, {"number", "number box."}, {"rg<ui>", "rg<ui> object."}};
  for (auto [name, ending] : endings) {
    t_class *c = class_new(name, yol_method(plain_new), nullptr, sizeof(Ui), nullptr, 0);
    c->c_flags |= CLASS_FLAG_USER_INTERFACE;
    class_obexoffset_set(c, offsetof(Ui, obex));
    class_addattr(c, attr_offset_array_new("color", S("float32"), 4, 0, nullptr, nullptr, 0, offsetof(Ui, color)));
    class_attr_addattr_parse(c, "color", "invisible", S("long"), 0, "1");
    t_object *ui = static_cast<t_object *>(object_alloc(c));
    Doc page;
    object_refpage_generate(c, ui, nullptr, S(name), page.d, 0);
    t_xmltree_element *item = find(page.d, "menuitem", "Color");
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(text_of(child_of(item, "description")),
              std::string("Choosing the Color... menu item from the Object menu when the object is selected opens a "
                          "color picker, permitting adjustment to the appearance of the ") +
                  ending);
    if (std::string(name) == "message") {
      EXPECT_EQ(xmltree_element_getattribute_sym(find(page.d, "link", "message"), S("type")), S("refpage"));
    }
    object_free(ui);
    class_free(c);
  }
}

TEST_F(RefGen, ElementOperationsFindBeforeTheyAdd) {
  Doc doc;
  t_xmltree_node *top = reinterpret_cast<t_xmltree_node *>(doc.d);
  t_xmltree_element *root = object_refpage_addelement(doc.d, top, S("hv9object"));
  EXPECT_EQ(object_refpage_addelement(doc.d, top, S("hv9object")), root);
  EXPECT_EQ(object_refpage_addcomment(doc.d, root, "A"), object_refpage_addcomment(doc.d, root, "A"));
  t_xmltree_element *list = object_refpage_addelement(doc.d, root, S("metadatalist"));
  // A placeholder takes the text; the same text in another case settles; another text is added.
  t_xmltree_element *tag = object_refpage_addtext_nameattr(doc.d, list, S("metadata"), S("tag"), nullptr);
  EXPECT_EQ(object_refpage_addtext_nameattr(doc.d, list, S("metadata"), S("tag"), "Math"), tag);
  EXPECT_EQ(object_refpage_addtext_nameattr(doc.d, list, S("metadata"), S("tag"), "MATH"), tag);
  object_refpage_addtext_nameattr(doc.d, list, S("metadata"), S("tag"), "Lists");
  object_refpage_addtext_nameattr(doc.d, list, S("metadata"), S("tag"), nullptr);
  // Ids match as symbols and as integers read from the page.
  t_xmltree_element *in = object_refpage_addelement_idattr(doc.d, root, S("inlet"), S("3"));
  EXPECT_EQ(object_refpage_addelement_idattr(doc.d, root, S("inlet"), S("3")), in);
  xmltree_element_setattribute_long(in, S("id"), 4);
  EXPECT_EQ(object_refpage_addelement_idattr(doc.d, root, S("inlet"), S("4")), in);
  object_refpage_addtext(doc.d, root, S("digest"), "a < b & c");
  object_refpage_addtext(doc.d, root, S("digest"), "ignored: it has its text");
  object_refpage_removeelement(doc.d, root, S("nothing"));
  EXPECT_EQ(outline(doc.d), R"(hv9object
  # A
  metadatalist
    metadata name=tag: Math
    metadata name=tag: Lists
    metadata name=tag: TEXT_HERE
  inlet id=4
  digest: a < b & c
)");
  object_refpage_removeelement(doc.d, root, S("inlet"));
  EXPECT_EQ(find(doc.d, "inlet"), nullptr);
}

const char *kEdited = R"(<?xml version="1.0" encoding="utf-8"?>
<hv9object name="rgthing" title="Things">
  <digest>Makes things</digest>
  <description>Makes <m>many</m> things.</description>
  <metadatalist><metadata name="author">Someone</metadata></metadatalist>
  <inletlist>
    <inlet id="0" name="go"><digest>Hand digest</digest><description>Hand-made</description></inlet>
  </inletlist>
  <objarglist>
    <objarg name="count" optional="1" type="int"><digest>How many</digest></objarg>
  </objarglist>
  <methodlist>
    <method name="set">
      <arglist><arg name="n" optional="0" type="int" /></arglist>
      <digest>Sets it</digest>
    </method>
    <method name="list"><digest>A list</digest></method>
  </methodlist>
  <attributelist>
    <attribute name="size"><digest>Not taken</digest><description>The size</description></attribute>
    <attribute name="color"><digest>The colour</digest></attribute>
  </attributelist>
  <seealsolist><seealso name="metro" /></seealsolist>
</hv9object>
)";

TEST_F(RefGen, HandEditsMergeIntoTheGeneratedPage) {
  t_object *box = thing_box();
  Doc doc;
  object_refpage_generate(thing_class(), jbox_get_object(box), box, S("rgthing"), doc.d, 1);
  object_free(box);
  Doc edited(kEdited);
  ASSERT_EQ(object_refpage_merge(doc.d, edited.d), 0);
  t_xmltree_element *root = find(doc.d, "hv9object");
  EXPECT_EQ(xmltree_element_getattribute_sym(root, S("title")), S("Things"));
  EXPECT_EQ(text_of(child_of(root, "digest")), "Makes things");
  EXPECT_EQ(text_of(child_of(root, "description")), "Makes many things.");
  EXPECT_EQ(outline_of(find(doc.d, "metadatalist")), R"(metadatalist
  metadata name=author: Someone
  metadata name=tag: Things
)");
  EXPECT_EQ(outline_of(find(doc.d, "inletlist")), R"(inletlist
  inlet id=0 name=go
    digest: Hand digest
    description: Hand-made
)");
  EXPECT_EQ(outline_of(find(doc.d, "objarglist")), R"(objarglist
  objarg name=count optional=1 type=int
    digest: How many
)");
  EXPECT_EQ(outline_of(find(doc.d, "method", "set")), R"(method name=set
  arglist
    arg name=n optional=0 type=int
  digest: Sets it
  description: TEXT_HERE
)");
  EXPECT_EQ(outline_of(find(doc.d, "method", "list")), "method name=list\n  digest: A list\n");
  // An attribute's digest from its label stays; a placeholder digest takes the edit.
  t_xmltree_element *size = find(doc.d, "attribute", "size");
  EXPECT_EQ(text_of(child_of(size, "digest")), "Size of it");
  EXPECT_EQ(text_of(child_of(size, "description")), "The size");
  EXPECT_EQ(text_of(child_of(find(doc.d, "attribute", "color"), "digest")), "The colour");
  EXPECT_EQ(outline_of(find(doc.d, "seealsolist")), "seealsolist\n  seealso name=metro\n");
  // Merging a page twice changes nothing more.
  const std::string once = outline(doc.d);
  object_refpage_merge(doc.d, edited.d);
  EXPECT_EQ(outline(doc.d), once);
  Doc empty;
  EXPECT_EQ(object_refpage_merge(doc.d, empty.d), -1);
}

TEST_F(RefGen, ArgumentsOfAnEditedPageGoAfterTheOutlets) {
  // A generated page without arguments (the box page) takes the edited list after its outlets.
  Doc gen(R"(<hv9object name="x"><digest>d</digest><inletlist/><outletlist/><methodlist/></hv9object>)");
  Doc edited(R"(<hv9object name="x"><objarglist><objarg name="a"/></objarglist></hv9object>)");
  object_refpage_merge(gen.d, edited.d);
  EXPECT_EQ(sections(gen.d), (std::vector<std::string>{"digest", "inletlist", "outletlist", "objarglist", "methodlist"}));
  Doc bare(R"(<hv9object name="x"><digest>d</digest><attributelist/></hv9object>)");
  object_refpage_merge(bare.d, edited.d);
  EXPECT_EQ(sections(bare.d), (std::vector<std::string>{"digest", "objarglist", "attributelist"}));
}

TEST_F(RefGen, ArgumentListsNestedInEditedProseMergeSafely) {
  // The edited description, copied in first, brings argument lists of its own, one inside the
  // other; the outer one's later replacement takes the inner one with it.
  Doc gen(R"(<hv9object name="x"><methodlist><method name="set"><arglist/><digest>TEXT_HERE</digest>
<description>TEXT_HERE</description></method></methodlist></hv9object>)");
  Doc edited(R"(<hv9object name="x"><methodlist><method name="set"><arglist><arg id="0" name="n"/></arglist>
<description>See <w name="a"><arglist><w name="b"><arglist><arg id="0" name="inner"/></arglist></w></arglist></w>
</description></method></methodlist></hv9object>)");
  ASSERT_EQ(object_refpage_merge(gen.d, edited.d), 0);
  EXPECT_EQ(outline_of(find(gen.d, "method", "set")), R"(method name=set
  arglist
    arg id=0 name=n
  digest: TEXT_HERE
  description
    w name=a
      arglist
        w name=b
          arglist
            arg id=0 name=inner
)");
}

TEST_F(RefGen, DeeplyNestedEditedPagesMerge) {
  // Nesting as deep as the reader keeps, each level with a long name: the keys of every level are
  // held once, not once more for each level below them.
  const std::string key(40, 'k');
  std::string deep;
  for (int i = 0; i < 4000; ++i) deep += "<w name=\"" + key + std::to_string(i) + "\">";
  deep += "<description>deep</description>";
  for (int i = 0; i < 4000; ++i) deep += "</w>";
  const std::string page = "<hv9object name=\"x\"><digest>TEXT_HERE</digest><methodlist>" + deep +
                           "<method name=\"list\"><digest>A list</digest></method></methodlist></hv9object>";
  Doc gen(R"(<hv9object name="x"><digest>TEXT_HERE</digest><methodlist/></hv9object>)");
  Doc edited(page);
  Doc same(page);
  ASSERT_EQ(object_refpage_merge(gen.d, edited.d), 0);
  EXPECT_EQ(outline_of(find(gen.d, "methodlist")), "methodlist\n  method name=list\n    digest: A list\n");
  // The deep description merges into a page that has it.
  ASSERT_EQ(object_refpage_merge(same.d, edited.d), 0);
  t_xmltree_element *d = find(same.d, "description");
  EXPECT_EQ(text_of(d), "deep");
}

TEST_F(RefGen, RunsOverNamesWriteTemplatesOrMergedPages) {
  folder("edits");
  folder("out");
  std::ofstream(tree_.at("edits/rgthing_ref.xml")) << kEdited;
  t_atom args[3];
  atom_setsym(args, S("rgthing"));
  atom_setsym(args + 1, S("rgnosuch"));
  // Template mode: the output folder only.
  dialog_answers() = {tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  EXPECT_TRUE(exists("out/rgthing_ref.xml"));
  EXPECT_TRUE(console.contains("no object rgnosuch, returning"));
  EXPECT_NE(read("out/rgthing_ref.xml").find("Data marked TEXT_HERE"), std::string::npos);
  // Merged mode: a last integer; the edits folder first, then the output folder.
  atom_setlong(args + 1, 1);
  dialog_answers() = {tree_.at("edits"), tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  const std::string page = read("out/rgthing.yolref.xml");
  EXPECT_NE(page.find("DO NOT EDIT THIS FILE DIRECTLY"), std::string::npos);
  EXPECT_NE(page.find("Hand-made"), std::string::npos);
  EXPECT_NE(page.find("Things &amp; more"), std::string::npos);  // written escaped once
  // The written page reads back as the page of its class.
  Doc back(page);
  t_dictionary *d = object_refpage_dictionary_fromdocument(back.d, S("rgthing"));
  const char *digest = nullptr;
  dictionary_getstring(d, S("digest"), &digest);
  EXPECT_STREQ(digest, "Makes things");
  object_free(d);
  // A cancelled choice ends the run before anything is written.
  std::remove(tree_.at("out/rgthing.yolref.xml").c_str());
  dialog_answers() = {tree_.at("edits"), ""};
  object_refpage_fromlist(nullptr, 2, args);
  EXPECT_FALSE(exists("out/rgthing.yolref.xml"));
  object_refpage_fromlist(nullptr, 0, nullptr);
}

TEST_F(RefGen, NoClassNoPage) {
  const short out = folder("out");
  object_refpage_genprep(patcher_, nullptr, nullptr, nullptr, S("rgnone"), 1, 0, out, 0);
  EXPECT_FALSE(exists("out/rgnone_ref.xml"));
}

TEST_F(RefGen, MergedPagesWithoutUsableEdits) {
  folder("edits");
  folder("out");
  std::ofstream(tree_.at("edits/rgthing_ref.xml")) << "<hv9object name=\"rgthing\"><digest>cut off";
  t_atom args[2];
  atom_setsym(args, S("rgthing"));
  atom_setlong(args + 1, 1);
  dialog_answers() = {tree_.at("edits"), tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  // A broken hand edit is reported and the page written as generated.
  EXPECT_TRUE(console.contains("rgthing_ref.xml"));
  std::string page = read("out/rgthing.yolref.xml");
  EXPECT_NE(page.find("DO NOT EDIT THIS FILE DIRECTLY"), std::string::npos);
  EXPECT_NE(page.find("INLET_NAME"), std::string::npos);
  // So is a hand edit of another kind of page.
  std::ofstream(tree_.at("edits/rgthing_ref.xml")) << "<hv9objcet name=\"rgthing\"><digest>typo</digest></hv9objcet>";
  console.clear();
  dialog_answers() = {tree_.at("edits"), tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  EXPECT_TRUE(console.contains("rgthing_ref.xml has no hv9object"));
  EXPECT_EQ(read("out/rgthing.yolref.xml"), page);
  // Without a hand edit at all, the same page and no report.
  std::remove(tree_.at("edits/rgthing_ref.xml").c_str());
  std::remove(tree_.at("out/rgthing.yolref.xml").c_str());
  console.clear();
  dialog_answers() = {tree_.at("edits"), tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  EXPECT_EQ(read("out/rgthing.yolref.xml"), page);
  EXPECT_EQ(console.count(), 0u);
}

t_class *g_hidden = nullptr;
void *hidden_new(t_symbol *, t_atom_long, t_atom *) { return object_alloc(g_hidden); }

TEST_F(RefGen, AliasesAndUndocumentedObjectsGetNoPage) {
  folder("out");
  // An alias whose help name is its class's page, and a class that calls itself undocumented.
  class_alias(thing_class(), S("rgalias"));
  nametab_add(S("rgalias"), S("rgthingfile"), S("rgthing"));
  t_class *hidden = g_hidden =
      class_new("rghidden", yol_method(hidden_new), nullptr, sizeof(Thing), nullptr, A_GIMME, 0);
  class_addmethod(hidden, yol_method(thing_plain), "undocumented", A_CANT, 0);
  class_register(CLASS_BOX, hidden);
  t_atom args[2];
  atom_setsym(args, S("rgalias"));
  atom_setsym(args + 1, S("rghidden"));
  dialog_answers() = {tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  EXPECT_FALSE(exists("out/rgthing_ref.xml"));
  EXPECT_FALSE(exists("out/rghidden_ref.xml"));
  EXPECT_EQ(console.count(), 0u);
}

TEST_F(RefGen, FolderRuns) {
  // A chosen folder: every object name its plug-ins provide.
  folder("src");
  folder("out");
  for (const char *bundle : {"rgthing", "rgnothing"}) {  // plug-in bundles
    tree_.dir(std::string("src/") + bundle + ".ylo/Contents/MacOS");
    std::ofstream(tree_.at(std::string("src/") + bundle + ".ylo/Contents/MacOS/" + bundle)) << "";
  }
  std::ofstream(tree_.at("src/notes.txt")) << "";
  nametab_add(S("rgthing"), S("rgthing"), S(""));
  dialog_answers() = {tree_.at("src"), tree_.at("out")};
  object_refpage_fromfolder(nullptr, 0, 0);
  EXPECT_TRUE(exists("out/rgthing_ref.xml"));
  EXPECT_TRUE(console.contains("no object rgnothing, returning")) << ::testing::PrintToString(console.texts());
  EXPECT_FALSE(console.contains("notes"));
  // The internal objects, as the program has them.
  console.clear();
  dialog_answers() = {tree_.at("out")};
  object_refpage_fromfolder(nullptr, 1, 0);
  for (const char *page : {"trigger_ref.xml", "pack_ref.xml", "+_ref.xml", "jbox_ref.xml", "patcher_ref.xml"})
    EXPECT_TRUE(exists(std::string("out/") + page)) << page;
  // "/" would name a path, not a file in the folder: refused, and said so.
  EXPECT_FALSE(exists("out/_ref.xml"));
  EXPECT_TRUE(console.contains("refgen: the page of / has no file name")) << ::testing::PrintToString(console.texts());
  const std::string trigger = read("out/trigger_ref.xml");
  EXPECT_NE(trigger.find("<inletlist>"), std::string::npos);
  EXPECT_NE(trigger.find("<method name=\"bang\">"), std::string::npos);
  // A cancelled source folder ends the run at once.
  dialog_answers() = {""};
  object_refpage_fromfolder(nullptr, 0, 1);
  EXPECT_TRUE(dialog_answers().empty());
}

TEST_F(RefGen, TheSpecialNames) {
  folder("out");
  const char *names[] = {"jbox", "jpatcher", "dsp"};
  t_atom args[3];
  for (int i = 0; i < 3; ++i) atom_setsym(args + i, S(names[i]));
  dialog_answers() = {tree_.at("out")};
  object_refpage_fromlist(nullptr, 3, args);
  EXPECT_NE(read("out/jbox_ref.xml").find("<hv9object name=\"jbox\">"), std::string::npos);
  EXPECT_NE(read("out/patcher_ref.xml").find("<hv9object name=\"patcher\">"), std::string::npos);
  EXPECT_TRUE(console.contains("refgen: could not instantiate dsp"));  // no audio extension here
}

// The page of the application's receiver: its flag options keep their flag's address in a
// pointer meta-attribute, which the page writes as "pointer" without reading the byte's
// surroundings as an object.
TEST_F(RefGen, TheApplicationsPageWritesItsFlagAddressesAsPointers) {
  yolapp_receiver_init();
  folder("out");
  t_atom name;
  atom_setsym(&name, S("yol"));
  dialog_answers() = {tree_.at("out")};
  object_refpage_fromlist(nullptr, 1, &name);
  const std::string page = read("out/yol_ref.xml");
  const size_t at = page.find("<attribute name=\"optionpointer\"");
  ASSERT_NE(at, std::string::npos) << page.substr(0, 2000);
  const std::string element = page.substr(at, page.find('>', at) - at);
  EXPECT_NE(element.find("value=\"pointer\""), std::string::npos) << element;
}

TEST_F(RefGen, PagesARunWritesAreReadWhenNextAskedFor) {
  const short out = folder("out");
  const short saved = path_getdefault();
  path_setdefault(out, 0);  // the output folder is where pages are found
  EXPECT_EQ(object_refpage_get_class_info_fromclassname(S("rgthing")), nullptr);
  t_atom args[2];
  atom_setsym(args, S("rgthing"));
  atom_setlong(args + 1, 1);
  dialog_answers() = {tree_.at("out"), tree_.at("out")};
  object_refpage_fromlist(nullptr, 2, args);
  t_dictionary *info = object_refpage_get_class_info_fromclassname(S("rgthing"));
  ASSERT_NE(info, nullptr);
  const char *digest = nullptr;
  dictionary_getstring(info, S("digest"), &digest);
  EXPECT_STREQ(digest, "TEXT_HERE");
  object_free(info);
  path_setdefault(saved, 0);
  object_refpage_forget(nullptr);
}

TEST_F(RefGen, TheScratchPatcherIsFreedFromTheQueue) {
  folder("out");
  t_atom name;
  atom_setsym(&name, S("rgthing"));
  t_object *receiver = static_cast<t_object *>(object_alloc(thing_class()));
  dialog_answers() = {tree_.at("out")};
  const size_t before = console.count();
  object_refpage_fromlist(receiver, 1, &name);
  EXPECT_TRUE(exists("out/rgthing_ref.xml"));
  sched_dequeue();  // the deferred free runs; the sanitizer sees nothing left behind
  EXPECT_EQ(console.count(), before);
  object_free(receiver);
}

TEST_F(RefGen, TheApplicationsMessagesStartRuns) {
  yolapp_receiver_init();
  t_object *yol = S("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  folder("out");
  dialog_answers() = {tree_.at("out")};
  t_atom name;
  atom_setsym(&name, S("rgthing"));
  typedmess(yol, S("refgen"), 1, &name);
  EXPECT_TRUE(exists("out/rgthing_ref.xml"));
  // A folder run whose folder choice is cancelled writes nothing.
  std::remove(tree_.at("out/rgthing_ref.xml").c_str());
  t_atom mode;
  atom_setlong(&mode, 0);
  dialog_answers() = {""};
  typedmess(yol, S("ref_generate"), 1, &mode);
  EXPECT_FALSE(exists("out/rgthing_ref.xml"));
  sched_dequeue();
}

TEST_F(RefGen, TheTextOfAPageForIndexing) {
  Doc page(R"(<hv9object name="metro" title="Metronome"><digest>Output   a bang
    regularly</digest><inletlist><inlet name="hidden"/></inletlist>
    <methodlist><method name="int"><digest>Set the rate</digest></method></methodlist></hv9object>)");
  char *buf = nullptr;
  t_symbol *title = nullptr;
  const t_atom_long end = object_refpage_text_from_node(&page.d->node, &buf, 0, &title, 1);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(std::string(buf), "Output a bang regularly int Set the rate");
  EXPECT_EQ(end, static_cast<t_atom_long>(std::strlen(buf)));
  EXPECT_EQ(title, S("Metronome"));
  // The buffer grows past its first size.
  std::string big(5000, 'x');
  const t_atom_long grown = object_refpage_text_from_node_append(&buf, end, big.c_str(), 5000);
  EXPECT_EQ(grown, end + 1 + 5000);
  EXPECT_EQ(std::strlen(buf), static_cast<size_t>(grown));
  sysmem_freeptr(buf);
}

}  // namespace
}  // namespace refgentest
