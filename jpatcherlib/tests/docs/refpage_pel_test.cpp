// Reference pages of objects that the video/matrix extension wraps, with a stand-in of the
// extension bound to "pelmor": the messages its rules leave out, the matrix operator section and
// the wrapped class's attributes of a generated page, and the entries of the extension's group
// pages that stand in for an object's own. The binding lasts the whole program, hence a program of
// its own.
#include <fstream>
#include <string>

#include "patcher_fixture.h"
#include "docs/refgen.h"
#include "temp_tree.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"
#include "yol/jrefpage.h"

namespace refpagepeltest {
namespace {

t_symbol *S(const char *s) { return gensym(s); }

// One layout serves every class here, so a field means whatever the attribute registered at its
// offset says. The t_object stays first because object pointers are cast to and from this struct.
struct Obj {
  t_object ob;
  // Its offset is handed to class_obexoffset_set in make, so each class built there keeps its
  // object extras in this slot.
  void *obex;
  // Read as planelink on the operator's inputs and outputs, and as dim on the wrapped object.
  t_atom_long a;
  t_atom_long b;
  t_symbol *name;
  // The capacity of two must match the maximum given to attr_offset_array_new; ntypes holds how
  // many entries are in use.
  t_symbol *types[2];
  t_atom_long ntypes;
};

void plain(Obj *) {}
// No constructor or destructor is given, since instances come straight from alloc and the set-up
// fills their fields by hand.
t_class *make(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(Obj), nullptr, 0);
  class_obexoffset_set(c, offsetof(Obj, obex));
  return c;
}
Obj *alloc(t_class *c) { return static_cast<Obj *>(object_alloc(c)); }

// The matrix operator: two inputs (the second described), one output.
Obj *g_input = nullptr;
Obj *g_output = nullptr;
// The count travels in the pointer-sized return value; it is a number and must not be
// dereferenced.
void *op_inputcount(Obj *) { return reinterpret_cast<void *>(2); }
void *op_outputcount(Obj *) { return reinterpret_cast<void *>(1); }
// Indexes start at 1. Two inputs are counted but only index 2 yields an object, so asking for
// input 1 gives null and the page has to cope with an input that has no description.
void *op_getinput(Obj *, void *n) { return reinterpret_cast<t_ptr_int>(n) == 2 ? g_input : nullptr; }
void *op_getoutput(Obj *, void *n) { return reinterpret_cast<t_ptr_int>(n) == 1 ? g_output : nullptr; }
// The address of plain merely serves as a non-null procedure; pel_ioproc_tosym ignores which one
// it gets.
void *io_getioproc(Obj *) { return reinterpret_cast<void *>(&plain); }

// The wrapped object of each box object, and the extension's entry points.
Obj *g_wrapped = nullptr;
Obj *g_boxobject = nullptr;
// Only the box object has a wrapped object. Any other argument gives null, including the wrapped
// object itself, which the last test passes to the fallback lookup.
void *pel_pelob_get(Obj *x) { return x == g_boxobject ? g_wrapped : nullptr; }
t_atom_long pel_method_is_attr(Obj *, t_symbol *s) { return s == gensym("getdim") ? 1 : 0; }
void *pel_ioproc_tosym(void *) { return gensym("pel_mop_ioproc_copy_adapt"); }
void *pel_nothing(Obj *) { return nullptr; }

class PelPages : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    PatcherFixture::SetUpTestSuite();
    // The extension object.
    t_class *ext = make("pelstandin");
    const char *names[] = {"exp_pel_object_method", "exp_pel_object_getmethod", "exp_pel_object_findregistered",
                           "exp_yol_pel_obex_pelob_get", "exp_yol_pel_method_is_attr", "exp_yol_pel_obex_attrlist_get",
                           "exp_pel_mop_ioproc_tosym", "exp_yol_pel_classex_get", "exp_yol_defer_method",
                           "exp_yol_pel_usurp_method"};
    // Every entry point gets the handler that returns null, except the three replaced below. Names
    // are compared as std::string because comparing the char pointers would not compare their
    // text.
    for (const char *n : names) {
      method m = yol_method(pel_nothing);
      if (std::string(n) == "exp_yol_pel_obex_pelob_get") m = yol_method(pel_pelob_get);
      if (std::string(n) == "exp_yol_pel_method_is_attr") m = yol_method(pel_method_is_attr);
      if (std::string(n) == "exp_pel_mop_ioproc_tosym") m = yol_method(pel_ioproc_tosym);
      class_addmethod(ext, m, n, A_CANT, 0);
    }
    // gensym returns the same symbol for the same name, so whoever looks up "pelmor" later finds
    // this object through s_thing.
    S("pelmor")->s_thing = &alloc(ext)->ob;

    // The matrix operator's inputs and outputs.
    t_class *io = make("pel_mop_io");
    class_addattr(io, attr_offset_new("ioname", S("symbol"), 0, nullptr, nullptr, offsetof(Obj, name)));
    class_addattr(io, attr_offset_new("planelink", S("long"), 0, nullptr, nullptr, offsetof(Obj, a)));
    class_addattr(io, attr_offset_new("maxdimcount", S("long"), 0, nullptr, nullptr, offsetof(Obj, b)));
    // The two offsets are for the live count and the first element: with ntypes at 2 the attribute
    // yields char and long, with 1 only float32.
    class_addattr(io, attr_offset_array_new("types", S("symbol"), 2, 0, nullptr, nullptr, offsetof(Obj, ntypes),
                                            offsetof(Obj, types)));
    class_addmethod(io, yol_method(io_getioproc), "getioproc", A_CANT, 0);
    g_input = alloc(io);
    g_input->name = S("in2");
    g_input->a = 1;
    g_input->b = 32;
    g_input->types[0] = S("char");
    g_input->types[1] = S("long");
    g_input->ntypes = 2;
    g_output = alloc(io);
    g_output->name = S("out");
    g_output->types[0] = S("float32");
    g_output->ntypes = 1;

    // The wrapped class with its operator adornment and attributes.
    t_class *op = make("pel_mop");
    class_addmethod(op, yol_method(op_inputcount), "inputcount", A_CANT, 0);
    class_addmethod(op, yol_method(op_outputcount), "outputcount", A_CANT, 0);
    class_addmethod(op, yol_method(op_getinput), "getinput", A_CANT, 0);
    class_addmethod(op, yol_method(op_getoutput), "getoutput", A_CANT, 0);
    t_class *wrapped = make("pel.thing");
    // The operator hangs on the class, not on an instance, so it must be attached under the name
    // by which it is looked up, here the class name pel_mop.
    class_addadornment(wrapped, &alloc(op)->ob);
    class_addattr(wrapped, attr_offset_new("dim", S("long"), 0, nullptr, nullptr, offsetof(Obj, a)));
    class_addattr(wrapped, attr_offset_new("planecount", S("long"), 0, nullptr, nullptr, offsetof(Obj, b)));
    // The category marks planecount as belonging to the operator; dim has none and is the
    // attribute the generated page is expected to list first.
    class_attr_addattr_parse(wrapped, "planecount", "category", S("symbol"), 0, "MOP");
    g_wrapped = alloc(wrapped);

    // The box object that wraps it.
    t_class *box = make("rgpel");
    // The first test expects this same order when nothing is filtered, so a selector added or
    // moved here changes its strings.
    for (const char *sel : {"bang", "clear", "set", "getdim", "pel_matrix", "outputmatrix", "read"})
      class_addmethod(box, yol_method(plain), sel, A_GIMME, 0);
    g_boxobject = alloc(box);
  }
  yoltest::TempTree tree_{"refpel"};
};

TEST_F(PelPages, TheExtensionsRulesLeaveMessagesOut) {
  t_class *c = object_class(g_boxobject);
  // Returns the selectors that survive the given flags, each followed by a space. The list starts
  // null and is filled by the call; linklist_chuck then frees the list but not the entries in it.
  auto listed = [&](t_atom_long flags) {
    t_linklist *l = nullptr;
    object_refpage_messlist(c, &g_boxobject->ob, c->c_messlist, c->c_messcount, &l, flags);
    std::string s;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
      s += std::string(static_cast<t_messlist *>(linklist_getindex(l, i))->m_sym->s_name) + " ";
    if (l) linklist_chuck(l);
    return s;
  };
  EXPECT_EQ(listed(1), "bang clear set getdim pel_matrix outputmatrix read ");
  // getdim goes along with the two matrix messages; it is the one selector pel_method_is_attr
  // reports as an attribute method.
  EXPECT_EQ(listed(1 | REFPAGE_MESSLIST_PEL), "bang clear set read ");
  // The operator flag additionally removes bang and clear, whereas the OB3D flag below removes
  // bang but keeps clear.
  EXPECT_EQ(listed(1 | REFPAGE_MESSLIST_PEL | REFPAGE_MESSLIST_MOP), "set read ");
  EXPECT_EQ(listed(1 | REFPAGE_MESSLIST_PEL | REFPAGE_MESSLIST_OB3D), "clear set read ");
}

// Flattens an element to its name followed by name=value pairs in list order, so one string
// comparison checks values, order and the absence of extras. A null value prints as empty.
std::string attrs(t_xmltree_element *e) {
  std::string s = e->name->s_name;
  for (t_atom_long i = 0; i < linklist_getsize(e->attributes); ++i) {
    auto *a = static_cast<t_xmltree_node *>(linklist_getindex(e->attributes, i));
    t_atom_long size = 0;
    char *v = nullptr;
    xmltree_node_getnodevalasstring(a, &size, &v);
    s += std::string(" ") + a->name->s_name + "=" + (v ? v : "");
    // The value string is allocated for the caller, so it is freed on each pass.
    if (v) sysmem_freeptr(v);
  }
  return s;
}

TEST_F(PelPages, AGeneratedPageDescribesTheMatrixOperator) {
  t_xmltree_document *doc = xmltree_document_new();
  ASSERT_EQ(object_refpage_generate(object_class(g_boxobject), &g_boxobject->ob, nullptr, S("rgpel"), doc, 0), 0);
  // Gives the first element with the tag, or null when there is none. Only the list is released;
  // the element belongs to the document and stays usable until doc is freed.
  auto first = [&](const char *tag) {
    t_linklist *l = xmltree_document_getelementsbytagname(doc, S(tag));
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, 0));
    if (l) linklist_chuck(l);
    return e;
  };
  EXPECT_EQ(first("objarglist"), nullptr);  // wrapped objects document no arguments
  ASSERT_NE(first("mop"), nullptr);
  EXPECT_EQ(attrs(first("mop")), "mop matrixinputcount=2 matrixoutputcount=1");
  t_xmltree_element *in = first("matrixinput");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(attrs(in),
            "matrixinput name=in2 planelink=1 typelink=0 dimlink=0 minplanecount=0 maxplanecount=0 mindimcount=0 "
            "maxdimcount=32 ioproc=pel_mop_ioproc_copy_adapt");
  t_atom_long size = 0;
  char *types = object_refpage_xmltree_text_fromelement(first("types"), &size);
  EXPECT_STREQ(types, "char long");
  sysmem_freeptr(types);
  // The first 21 characters are exactly "matrixoutput name=out"; the remaining attributes are left
  // unchecked apart from ioproc.
  EXPECT_EQ(attrs(first("matrixoutput")).substr(0, 21), "matrixoutput name=out");
  // The output's class answers getioproc too, yet the procedure is expected on inputs only.
  EXPECT_EQ(attrs(first("matrixoutput")).find("ioproc"), std::string::npos);
  // The operator's own messages and the wrapped class's attributes, without its operator category.
  std::string methods;
  t_linklist *l = xmltree_document_getelementsbytagname(doc, S("method"));
  for (t_atom_long i = 0; i < linklist_getsize(l); ++i) {
    auto *m = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    methods += xmltree_element_getattribute_sym(m, S("name"))->s_name + std::string(" ");
    // Wrapped objects list no argument types.
    t_linklist *args = xmltree_element_getelementsbytagname(m, S("arg"));
    EXPECT_EQ(args, nullptr);
    if (args) linklist_chuck(args);
  }
  if (l) linklist_chuck(l);
  // These are the selectors left by the operator flag in the first test, but read now precedes set
  // although it was registered after it.
  EXPECT_EQ(methods, "read set ");
  EXPECT_NE(first("attributelist"), nullptr);
  EXPECT_EQ(attrs(first("attribute")), "attribute name=dim get=1 set=1 type=int size=1");
  object_free(doc);
}

TEST_F(PelPages, TheGroupPagesStandInForTheObjectsOwn) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path lookup below.
  std::ofstream(tree_.at("pel.group-mop.yolref.xml"))
      << "<hv9object name=\"pel.group-mop\"><methodlist><method name=\"bang\"><description>Outputs the "
         "matrix</description></method></methodlist></hv9object>";
  char name[YOL_PATH_CHARS];
  short path = 0;
  ASSERT_EQ(path_frompathname(tree_.at("pel.group-mop.yolref.xml").c_str(), &path, name), 0);
  // The default path is shared by the whole program, so it is kept here and put back at the end.
  const short saved = path_getdefault();
  path_setdefault(path, 0);
  // Done after each change of the default path, so that lookups made under one folder do not carry
  // over to the other.
  object_refpage_forget(nullptr);
  t_dictionary *item = object_refpage_get_fallback_dictionary_item(&g_boxobject->ob, S("methods"), S("bang"));
  const char *description = nullptr;
  ASSERT_NE(item, nullptr);
  dictionary_getstring(item, S("description"), &description);
  EXPECT_STREQ(description, "Outputs the matrix");
  // A message that the group page does not describe gives null, not an empty item.
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item(&g_boxobject->ob, S("methods"), S("nosuch")), nullptr);
  EXPECT_EQ(object_refpage_get_fallback_dictionary_item(&g_wrapped->ob, S("methods"), S("bang")), nullptr);
  path_setdefault(saved, 0);
  object_refpage_forget(nullptr);
}

}  // namespace
}  // namespace refpagepeltest
