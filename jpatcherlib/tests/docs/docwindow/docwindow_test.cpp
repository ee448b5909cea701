// The documentation window without a display: opening and reusing it, the document as a URL, its
// commands, the related documents of a documentation folder, and the search of the documentation
// database (a stand-in "sqlite" class) into a result page.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "docs/docwindow/docwindow_internal.h"
#include "docs/webview/web_fixture.h"
#include "toolwindow/bad_places.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_path.h"
#include "yol/ext_yolapp.h"
#include "yol/ext_yolweb.h"
#include "yol/jdocwindow.h"
#include "yol/jgraphics_utils_juce.h"

namespace {

using namespace webtest;

// ---- The documentation database -------------------------------------------------------------------

struct Db {
  // Each inner vector is one record and its strings are the columns in order; the reference rows
  // below hold name, file name and text, the help rows name and file name.
  std::map<std::string, std::vector<std::vector<std::string>>> rows;  // by role name
  // Second argument of each query in call order, or an empty string where a query came without
  // one, so its size is also the number of queries run.
  std::vector<std::string> params;
  // Makes db_exec return an error while it still hands back a result object, so a caller that
  // gives up early has something left to release.
  bool fail = false;
  // Databases and result sets counted together: db_new and db_exec add one, db_free and rows_free
  // take one off. Zero after a search means that both kinds were released.
  int alive = 0;
} g_db;

struct t_db {
  t_object ob;
};
struct t_rows {
  t_object ob;
  std::vector<std::vector<std::string>> *rows;
  std::vector<const char *> *current;
  size_t next;
};

void *db_new(t_symbol *, t_atom_long, t_atom *) {
  ++g_db.alive;
  return object_alloc(class_findbyname(CLASS_NOBOX, gensym("sqlite")));
}
void db_free(t_db *) { --g_db.alive; }
// Answers a query by recognising the role named in its text, not by running any SQL. A new result
// object goes back through rv and the return value carries only the error code.
t_yol_err db_exec(t_db *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  const std::string q = argc > 0 ? atom_getsym(argv)->s_name : "";
  g_db.params.push_back(argc > 1 ? atom_getsym(argv + 1)->s_name : "");
  auto *r = static_cast<t_rows *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("docwintest_rows"))));
  // The containers sit behind pointers because object_alloc hands out plain memory and runs no C++
  // constructors; rows_free deletes them again.
  r->rows = new std::vector<std::vector<std::string>>;
  r->current = new std::vector<const char *>;
  r->next = 0;
  // A query containing rolename = 'reffile' gets a copy of the rows stored under "reffile". A role
  // that has no entry in the map leaves the result empty, which is a success with 0 records.
  for (const auto &[role, rows] : g_db.rows)
    if (q.find("rolename = '" + role + "'") != std::string::npos) *r->rows = rows;
  ++g_db.alive;
  // Set before the fail flag is looked at, so a failed query too leaves the caller owning a result
  // object, and alive stays above zero until that object is freed.
  atom_setobj(rv, r);
  return g_db.fail ? -1 : 0;
}
void rows_free(t_rows *x) {
  delete x->rows;
  delete x->current;
  --g_db.alive;
}
// The count travels in the pointer-sized return value of an untyped method, so the caller has to
// cast it back to an integer.
void *rows_numrecords(t_rows *x) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->rows->size())); }
// Returns the next record as an array of C strings closed by a null pointer, or null once the
// records are used up. The array is rebuilt by each successful call, so a record has to be read
// before the next one is asked for; the strings themselves live as long as the result.
void *rows_nextrecord(t_rows *x) {
  if (x->next >= x->rows->size()) return nullptr;
  x->current->clear();
  for (const std::string &s : (*x->rows)[x->next]) x->current->push_back(s.c_str());
  x->current->push_back(nullptr);
  ++x->next;
  return x->current->data();
}

// A search field: the window attaches to it and hears its "searchtext".
struct t_search {
  t_jbox b;
};
void *search_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<t_search>(class_findbyname(CLASS_BOX, gensym("searchentry")), 0, argc, argv);
  if (x) jbox_ready(&x->b);
  return x;
}
void search_free(t_search *x) { jbox_free(&x->b); }

// Registers the classes the window looks up by name. Registration outlasts a suite, so finding
// "sqlite" already there ends the call and none of the three classes is registered twice.
void register_outside() {
  if (class_findbyname(CLASS_NOBOX, gensym("sqlite"))) return;
  t_class *c = class_new("sqlite", yol_method(db_new), yol_method(db_free), sizeof(t_db), nullptr, A_GIMME, 0);
  // A_GIMMEBACK is what gives db_exec its trailing rv atom, through which an object can be
  // returned beside the error code.
  class_addmethod(c, yol_method(db_exec), "execstring_safe", A_GIMMEBACK, 0);
  class_register(CLASS_NOBOX, c);
  t_class *r = class_new("docwintest_rows", nullptr, yol_method(rows_free), sizeof(t_rows), nullptr, 0);
  // A_CANT keeps these two methods out of typed messaging: they are called with C arguments and
  // return raw pointers.
  class_addmethod(r, yol_method(rows_numrecords), "numrecords", A_CANT, 0);
  class_addmethod(r, yol_method(rows_nextrecord), "nextrecord", A_CANT, 0);
  class_register(CLASS_NOBOX, r);
  t_class *s = class_new("searchentry", yol_method(search_new), yol_method(search_free), sizeof(t_search), nullptr,
                         A_GIMME, 0);
  jbox_initclass(s, 0);
  class_register(CLASS_BOX, s);
}

// Addresses passed to the launcher hook, kept here so that a test can read them and no browser is
// opened.
std::vector<std::string> g_launched;
t_atom_long record_launch(const char *target) {
  g_launched.push_back(target);
  return 0;
}

// Folder id of a native path. The path is split into parent and last name; if that name is itself
// a folder its own id is returned, otherwise the parent's, so a file gives the folder that holds
// it. A path that can't be resolved gives 0.
short folder_of(const std::string &native) {
  short parent = 0, id = 0;
  char name[YOL_FILENAME_CHARS];
  if (path_frompathname(native.c_str(), &parent, name) != 0) return 0;
  return name[0] && path_getpath(parent, name, &id) == 0 ? id : parent;
}

// Whole contents of a file, read as bytes. A file that can't be opened gives an empty string, so a
// page that was not written shows up as a failed text search in the test.
std::string read_file(const std::string &native) {
  std::string out;
  if (FILE *f = std::fopen(native.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

// The documentation folder of the suite, on the search path.
yoltest::TempTree *s_docs = nullptr;

// Runs window tests against a temporary documentation tree shared by the suite, while the database
// record, the launcher record and the search state start afresh for each test.
class DocWindow : public WebFixture {
 protected:
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    s_docs = new yoltest::TempTree("yoldocs");
    s_docs->dir("docs/refpages/yol-ref");
    s_docs->dir("docs/tutorials/yol-tut");
    // The documents are chosen for the related lists: a title with an escaped ampersand, chapter
    // numbers 2 and 10 that sort differently as text and as numbers, a tutorial without a chapter
    // title, and a text file that must not be listed.
    s_docs->file("docs/refpages/yol-ref/metro.yolref.xml", "<?xml version='1.0'?><hv9object name=\"metro\"/>");
    s_docs->file("docs/refpages/yol-ref/line.yolref.xml", "<?xml version='1.0'?><hv9object name=\"line &amp; co\"/>");
    s_docs->file("docs/tutorials/yol-tut/ten.yoltut.xml",
                 "<chapter name=\"Tutorial 10: Later\"><openfile name=\"ten.yolpat\"/>");
    s_docs->file("docs/tutorials/yol-tut/two.yoltut.xml", "<chapter name=\"Tutorial 2: Early\">");
    s_docs->file("docs/tutorials/yol-tut/intro.yoltut.xml", "<nothing/>");
    s_docs->file("docs/tutorials/yol-tut/other.txt", "not a tutorial");
    s_docs->file("page.html", "<title>Doc Page</title><p>text</p>");
    // Puts the root of the tree on the search path, so that a bare name such as page.html resolves
    // to a file in it.
    path_addpath(folder_of(s_docs->at()), 1, 0);
    WebFixture::SetUpTestSuite();
    register_outside();
  }
  static void TearDownTestSuite() {
    WebFixture::TearDownTestSuite();
    delete s_docs;
    s_docs = nullptr;
  }
  bool recordsYol() const override { return false; }
  void SetUp() override {
    WebFixture::SetUp();
    g_db = Db{};
    g_launched.clear();
    yolweb_setlauncher(record_launch);
    // Starts the numbering of result pages over, which lets a test expect searchresults1.html
    // whatever searches ran before it.
    yol::docs::searchReset();
  }
  void TearDown() override {
    yolweb_setlauncher(nullptr);
    // A window that has a patcher is freed through it, since freeing the patcher frees the window
    // as well; freeing both would release the window twice.
    for (t_docwindow *w : windows_) object_free(w->patcher ? w->patcher : &w->ob);
    windows_.clear();
    WebFixture::TearDown();
  }
  // Opens a document and notes the window for TearDown. A reused window comes back as the same
  // pointer, so it is entered once only; a second entry would be freed twice.
  t_docwindow *open(const std::string &doc, const char *style = "", t_atom_long newwindow = 0) {
    t_docwindow *w = docwindow_new(gensym(doc.c_str()), gensym(style), newwindow);
    if (w && std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
    return w;
  }
  // Asks the window whether a menu command is enabled. The answer is an integer inside a
  // pointer-sized return value, hence the double cast; the handled flag is passed because the
  // method takes it, and is not looked at.
  static t_atom_long enabled(t_docwindow *w, const char *command) {
    t_atom_long handled = 0;
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        object_method(&w->ob, gensym("updatecommand"), gensym(command), &handled)));
  }
  static void command(t_docwindow *w, const char *name) {
    object_handlecommand(&w->ob, gensym(name), nullptr, nullptr, nullptr);
  }
  // Windows that TearDown still has to free. A test that closes a window itself must take it out
  // first.
  std::vector<t_docwindow *> windows_;
};

TEST_F(DocWindow, ShowdocReusesTheWindowAndOpendocMakesANewOne) {
  t_docwindow *a = open("file:///one.html");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->patcher, nullptr);
  ASSERT_NE(a->webbox, nullptr);
  // Opening without the newwindow flag is what makes a window the reused one; the separate window
  // opened further down leaves that choice alone.
  EXPECT_EQ(docwindow_reused(), a);
  t_docwindow *b = open("file:///two.html", "reference");
  EXPECT_EQ(b, a);
  EXPECT_EQ(a->url, gensym("file:///two.html"));
  EXPECT_EQ(reinterpret_cast<t_jweb *>(a->webbox)->url, gensym("file:///two.html"));
  EXPECT_EQ(a->style, gensym("reference"));
  t_docwindow *c = open("file:///three.html", "", 1);
  EXPECT_NE(c, a);
  EXPECT_EQ(docwindow_reused(), a);
  // An empty style is stored as "document".
  EXPECT_EQ(c->style, gensym("document"));
  // The application's messages make the same windows.
  t_atom av[2] = {S("file:///four.html"), S("toc")};
  typedmess(gensym("yol")->s_thing, gensym("showdoc"), 2, av);
  EXPECT_EQ(a->url, gensym("file:///four.html"));
  EXPECT_EQ(a->style, gensym("toc"));
}

TEST_F(DocWindow, OpenwebMakesAWebPageWindowOnItsFirstArgument) {
  t_object *yol = gensym("yol")->s_thing;
  typedmess(yol, gensym("openweb"), 0, nullptr);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), std::vector<std::string>{"yol showweb needs URL/filename"});
  t_atom av[2] = {S("file:///web.html"), S("ignored")};
  typedmess(yol, gensym("openweb"), 2, av);
  ASSERT_NE(g_yol_newest_box, nullptr);
  // The message returns no window, so the test reaches it through the newest box and frees its
  // patcher itself; these windows never enter windows_.
  auto *x = reinterpret_cast<t_jweb *>(g_yol_newest_box);
  ASSERT_EQ(object_classname(ob(x)), gensym("jweb"));
  EXPECT_EQ(x->url, gensym("file:///web.html"));
  EXPECT_EQ(x->autosize, 1);
  EXPECT_EQ(x->scrollbars, 1);
  t_object *p = jbox_get_patcher(ob(x));
  EXPECT_STREQ(object_attr_getsym(p, gensym("title"))->s_name, "Web Page");
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  object_free(p);
  // An address is never read as attributes of the box.
  t_atom odd = S("file:///a b.html @autosize 0");
  typedmess(yol, gensym("openweb"), 1, &odd);
  x = reinterpret_cast<t_jweb *>(g_yol_newest_box);
  EXPECT_EQ(x->url, gensym("file:///a b.html @autosize 0"));
  EXPECT_EQ(x->autosize, 1);
  object_free(jbox_get_patcher(ob(x)));
  t_docwindow *w = open("file:///c d.html @enablefind 0");
  // The whole string, blanks and @ included, must arrive as the address. Were it parsed as box
  // text, the address would end at the blank and enablefind would become 0.
  EXPECT_EQ(reinterpret_cast<t_jweb *>(w->webbox)->url, gensym("file:///c d.html @enablefind 0"));
  EXPECT_EQ(reinterpret_cast<t_jweb *>(w->webbox)->enablefind, 1);
}

TEST_F(DocWindow, NamedPagesAreVignettesOrTutorials) {
  t_object *yol = gensym("yol")->s_thing;
  typedmess(yol, gensym("showdoc"), 0, nullptr);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>{"yol showdoc needs URL/filename and optional style arg"});
  // A message without its argument reports the error and must not leave an empty window behind.
  EXPECT_EQ(docwindow_reused(), nullptr);
  const struct {
    const char *message, *document;
  } cases[] = {{"keycommands", "keycommands.yolvig.xml"}, {"yolindex", "yolindex.yoltut.xml"},
               {"docintro", "docintro.yolvig.xml"}};
  for (const auto &c : cases) {
    typedmess(yol, gensym(c.message), 0, nullptr);
    ASSERT_NE(docwindow_reused(), nullptr);
    EXPECT_EQ(docwindow_reused()->url, gensym(c.document)) << c.message;  // no such file: the name stays
  }
  // The messages made this window without going through open(), so it is entered here for
  // TearDown. One entry is enough because the three messages share the reused window.
  windows_.push_back(docwindow_reused());
}

TEST_F(DocWindow, TheWindowIsLaidOutFromItsStyle) {
  t_docwindow *w = open("file:///x.html", "tutorial");
  // The rectangle is left, top, width, height. The page box starts below a 24 high search strip,
  // so its height is 500 - 24 = 476, and the search field is inset by 1 on each side: 300 - 2 =
  // 298 wide and 24 - 2 = 22 high.
  EXPECT_EQ(std::vector<double>(w->rect, w->rect + 4), (std::vector<double>{600, 100, 300, 500}));
  t_rect r;
  jbox_get_rect_for_sym(w->webbox, gensym("patching_rect"), &r);
  EXPECT_EQ(r.y, 24);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 476);
  EXPECT_EQ(object_attr_getlong(w->patcher, gensym("locked")), 1);
  ASSERT_NE(w->searchbox, nullptr);
  jbox_get_rect_for_sym(w->searchbox, gensym("patching_rect"), &r);
  EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), (std::vector<double>{1, 1, 298, 22}));
  EXPECT_EQ(reinterpret_cast<t_jweb *>(w->webbox)->enablefind, 1);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), std::vector<std::string>{});
}

TEST_F(DocWindow, EachStylesRectangleIsAPreference) {
  t_object *yol = gensym("yol")->s_thing;
  t_atom r[4] = {yoltest::F(10), yoltest::F(20), yoltest::F(330), yoltest::F(440)};
  ASSERT_EQ(object_attr_setvalueof(yol, gensym("docwindow_refrect"), 4, r), YOL_ERR_NONE);
  t_docwindow *w = open("file:///x.html", "reference", 1);
  EXPECT_EQ(std::vector<double>(w->rect, w->rect + 4), (std::vector<double>{10, 20, 330, 440}));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // With a null pointer and a zero count going in, the call allocates the atoms, and the caller
  // frees them with sysmem_freeptr.
  ASSERT_EQ(object_attr_getvalueof(yol, gensym("docwindow_refrect"), &ac, &av), YOL_ERR_NONE);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getfloat(av + 2), 330);
  sysmem_freeptr(av);
  // Too few numbers, and a place past its limits (as a preferences file may hold it), are refused:
  // the next window opens where the last good place says.
  for (const toolwindowtest::BadPlace &b : toolwindowtest::bad_places()) {
    SCOPED_TRACE(b.what);
    std::vector<t_atom> place = b.place;
    // Each refused value must leave the stored one untouched, which the window opened next proves
    // by still coming up at 10, 20, 330, 440.
    EXPECT_NE(object_attr_setvalueof(yol, gensym("docwindow_refrect"), static_cast<t_atom_long>(place.size()),
                                     place.data()),
              YOL_ERR_NONE);
    t_docwindow *again = open("file:///y.html", "reference", 1);
    EXPECT_EQ(std::vector<double>(again->rect, again->rect + 4), (std::vector<double>{10, 20, 330, 440}));
  }
}

TEST_F(DocWindow, AResizedViewLaysTheBoxesOutAgain) {
  t_docwindow *w = open("file:///x.html");
  ASSERT_NE(w->view, nullptr);
  EXPECT_EQ(object_attr_getobj(w->view, gensym("owner")), &w->ob);
  // Without a display the view keeps its size; what its announcement does shows all the same: the
  // window takes the view's rectangle and the search field loses the inset of its creation.
  w->rect[2] = 0;
  const double r[4] = {100, 100, 640, 300};
  // Setting the view's rect attribute triggers the announcement. The width was zeroed beforehand
  // so that the comparison below can hold only if the window copied the view's rectangle again.
  object_attr_setdouble_array(w->view, gensym("rect"), 4, r);
  t_rect vr;
  patcherview_get_rect(w->view, &vr);
  EXPECT_EQ(w->rect[2], vr.width);
  t_rect box;
  jbox_get_rect_for_view(w->webbox, w->view, &box);
  EXPECT_EQ(std::vector<double>({box.x, box.y, box.width, box.height}),
            (std::vector<double>{0, 24, vr.width, vr.height - 24}));
  jbox_get_rect_for_view(w->searchbox, w->view, &box);
  EXPECT_EQ(std::vector<double>({box.x, box.y, box.width, box.height}), (std::vector<double>{0, 0, vr.width, 24}));
}

TEST_F(DocWindow, ADocumentNameBecomesTheURLOfItsFile) {
  t_docwindow *w = open("page.html");
  EXPECT_EQ(w->url, gensym(("file://" + s_docs->at("page.html")).c_str()));
}

TEST_F(DocWindow, ClosingTheWindowsPatcherFreesTheWindow) {
  t_docwindow *w = open("file:///x.html");
  // Emptied before the patcher is freed: the window goes with its patcher, and TearDown would
  // otherwise read a pointer to freed memory.
  windows_.clear();
  object_free(w->patcher);
  EXPECT_EQ(docwindow_reused(), nullptr);
}

TEST_F(DocWindow, BackAndForwardAreEnabledByTheWebBox) {
  t_docwindow *w = open("file:///x.html");
  EXPECT_EQ(enabled(w, "browser_back"), 0);
  EXPECT_EQ(enabled(w, "browser_fwd"), 0);
  EXPECT_EQ(enabled(w, "find"), 1);
  EXPECT_EQ(enabled(w, "browser_home"), 1);
  EXPECT_EQ(enabled(w, "browser_web"), 1);
  EXPECT_EQ(enabled(w, "cut"), 0);
  EXPECT_EQ(enabled(w, "selectall"), 0);
  auto *web = reinterpret_cast<t_jweb *>(w->webbox);
  // Two entries leave the history standing at b.html with a.html behind it, so back becomes
  // available; after stepping back, b.html lies ahead and forward does too.
  jweb_history_add(web, "file:///a.html", nullptr);
  jweb_history_add(web, "file:///b.html", nullptr);
  EXPECT_EQ(enabled(w, "browser_back"), 1);
  command(w, "browser_back");
  EXPECT_EQ(web->url, gensym("file:///a.html"));
  EXPECT_EQ(enabled(w, "browser_fwd"), 1);
}

TEST_F(DocWindow, HomeOpensTheIntroductionPage) {
  t_docwindow *w = open("file:///x.html");
  command(w, "browser_home");
  EXPECT_EQ(w->url, gensym("docintro.yolvig.xml"));  // no such file here: the name stays
}

TEST_F(DocWindow, RelatedDocumentsOfTheDocumentationFolder) {
  // The key is the kind of document and its folder, joined by a bar, as relatedKey builds it from
  // a file's URL.
  const yol::docs::RelatedRecord *tut = yol::docs::relatedFind(gensym("tutorials|yol-tut"));
  ASSERT_NE(tut, nullptr);
  std::vector<std::string> order;
  // The dash marks an entry without a title, here intro, whose file has no chapter element; such
  // entries carry a null title and are known by their name.
  for (const auto &e : tut->entries) order.push_back(e.title ? e.title->s_name : std::string("-") + e.name->s_name);
  // Numbers inside titles compare by value, so Tutorial 2 comes before Tutorial 10, where a plain
  // text comparison would put 10 first.
  EXPECT_EQ(order, (std::vector<std::string>{"-intro", "Tutorial 2: Early", "Tutorial 10: Later"}));
  EXPECT_TRUE(tut->hasActions);
  EXPECT_EQ(tut->suffix, gensym(".yoltut.xml"));
  const yol::docs::RelatedRecord *ref = yol::docs::relatedFind(gensym("refpages|yol-ref"));
  ASSERT_NE(ref, nullptr);
  EXPECT_TRUE(ref->reference);
  ASSERT_EQ(ref->entries.size(), 2u);
  EXPECT_EQ(ref->entries[0].title, gensym("line & co"));
  EXPECT_EQ(yol::docs::relatedFind(gensym("vignettes|intro")), nullptr);
}

TEST_F(DocWindow, TheRelatedMenuListsTheFoldersDocumentsInOrder) {
  const std::string two = "file://" + s_docs->at("docs/tutorials/yol-tut/two.yoltut.xml");
  t_docwindow *w = open(two);
  std::vector<std::string> items;
  // Takes the place of the user: collects the item texts and returns 3 as the clicked item. Ids
  // count from 1, so this picks the third line, Tutorial 10, whose file is ten.yoltut.xml.
  jpopupmenu_setshower([&](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) items.push_back(it.getItem().text.toStdString());
    return 3;
  });
  command(w, "browser_related");
  // The hook holds references to locals of this test, so it has to be removed before the test
  // returns.
  jpopupmenu_setshower(nullptr);
  EXPECT_EQ(items, (std::vector<std::string>{"intro", "Tutorial 2: Early", "Tutorial 10: Later"}));
  // The chosen document is shown by the application's "showdoc", in the reused window.
  EXPECT_EQ(w->url, gensym(("file://" + s_docs->at("docs/tutorials/yol-tut/ten.yoltut.xml")).c_str()));
}

TEST_F(DocWindow, TheShownDocumentsKeyPatchAndOnlineAddress) {
  const std::string ref = "file://" + s_docs->at("docs/refpages/yol-ref/metro.yolref.xml");
  const std::string tut = "file://" + s_docs->at("docs/tutorials/yol-tut/ten.yoltut.xml");
  EXPECT_EQ(yol::docs::relatedKey(ref), "refpages|yol-ref");
  EXPECT_EQ(yol::docs::relatedKey("file:///a/b.html"), "");
  // For a reference page the patch name comes from the file name, metro giving metro.yolhelp. For
  // a tutorial it is read from the openfile element, so two.yoltut.xml, which has none, gives an
  // empty string.
  EXPECT_EQ(yol::docs::patchFor(ref), "metro.yolhelp");
  EXPECT_EQ(yol::docs::patchFor(tut), "ten.yolpat");
  EXPECT_EQ(yol::docs::patchFor("file://" + s_docs->at("docs/tutorials/yol-tut/two.yoltut.xml")), "");
  // What follows /docs/ in the path is kept and put behind the host and /docs/yol5/, with
  // .yolref.xml replaced by .html. The folders in front of /docs/, here /x, are dropped.
  EXPECT_EQ(yol::docs::onlineFor("file:///x/docs/refpages/yol-ref/metro.yolref.xml", "https://h"),
            "https://h/docs/yol5/refpages/yol-ref/metro.html");
  for (const char *none : {"http://h/docs/a.xml", "file:///x/a.xml", "file:///x/docs", "file:///docs/a.html"})
    EXPECT_EQ(yol::docs::onlineFor(none, "https://h"), "") << none;
  t_docwindow *w = open(ref);
  EXPECT_EQ(enabled(w, "browser_patch"), 1);
  EXPECT_EQ(enabled(w, "browser_related"), 1);
  command(w, "browser_web");
  ASSERT_EQ(g_launched.size(), 1u);
  // The host is the application's own setting, so only the path part of the launched address is
  // compared.
  EXPECT_NE(g_launched[0].find("/docs/yol5/refpages/yol-ref/metro.html"), std::string::npos) << g_launched[0];
}

TEST(DocExcerpt, AroundTheTextFromACapitalCutAndCleaned) {
  const std::string content = "lower words here. The metro object\toutputs bangs \xE2\x80\x94 \xE2\x80\x9Cregularly\xE2\x80\x9D.";
  // The excerpt begins at the capital T before the match and not at the match itself; the tab
  // becomes a blank, and the dash and curly quotes become their plain ASCII forms.
  EXPECT_EQ(yol::docs::excerpt(content, "metro"), "The metro object outputs bangs - \"regularly\".");
  EXPECT_EQ(yol::docs::excerpt("abc", "zz"), "abc");  // no occurrence: from the start
  // Older Mac Roman text.
  EXPECT_EQ(yol::docs::excerpt(std::string("A\xCA" "b\xD1" "c\xD2" "d\xD5"), "b"), "A b-c\"d'");
  // A long text is cut at the first blank 150 characters past the occurrence, and marked.
  std::string longtext = "Start";
  for (int i = 0; i < 80; ++i) longtext += " word";
  const std::string cut = yol::docs::excerpt(longtext, "Start");
  EXPECT_EQ(cut.substr(cut.size() - 4), " ...");
  // Start takes 5 characters and each " word" another 5, so blanks fall at 5, 10 and so on up to
  // 150. The cut lands exactly on the one at 150, and the 4 characters of the mark make 154.
  EXPECT_EQ(cut.size(), 154u);
}

TEST(DocExcerpt, EveryOccurrenceIsHighlightedOnceAndMarkupEscaped) {
  // The inserted strong tags contain the letter s themselves, so the result must not be searched
  // again, or the markup would be highlighted too.
  EXPECT_EQ(yol::docs::highlight("s is s", "s"), "<strong>s</strong> i<strong>s</strong> <strong>s</strong>");
  EXPECT_EQ(yol::docs::highlight("a <b> & c", "c"), "a &lt;b&gt; &amp; <strong>c</strong>");
}

TEST_F(DocWindow, ASearchWritesAResultPageAndShowsIt) {
  t_docwindow *w = open("file:///x.html");
  // The second row names a file that does not exist. It gets no list item but still counts: the
  // heading says 2 results, and the total is 2 + 1 from the help files = 3.
  g_db.rows["reffile"] = {{"metro", "metro.yolref.xml", "The metro object <i>outputs</i> bangs."},
                          {"gone", "nosuchfile.yolref.xml", "metro"}};
  g_db.rows["helpfile"] = {{"metro help", "metro help.yolhelp"}};
  // Sends what the search field sends when a text is entered; the search has finished by the time
  // the call returns, so its results can be checked directly.
  object_notify(w->searchbox, gensym("searchtext"), gensym("metro"));
  EXPECT_EQ(g_db.alive, 0);
  // One search runs four queries, each with the same text as its parameter.
  EXPECT_EQ(g_db.params, (std::vector<std::string>(4, "metro")));
  const std::string path = yol::web::WebPage::filePath(w->url->s_name);
  ASSERT_NE(path.find("/yol/docwindow/search/results/searchresults1.html"), std::string::npos) << path;
  const std::string page = read_file(path);
  EXPECT_NE(page.find("\t\t 3 total search results\n"), std::string::npos) << page;
  // A role without records gets no heading at all, not one with 0 results.
  EXPECT_EQ(page.find("Vignettes"), std::string::npos);
  EXPECT_NE(page.find("\t<div class='header2'>Reference Pages (2 results)</div>\n\t<ul>\n\t\t<li><a href=\"file://"),
            std::string::npos) << page;
  EXPECT_NE(page.find("\t\t<p>The <strong>metro</strong> object &lt;i&gt;outputs&lt;/i&gt; bangs.</p></li>\n"),
            std::string::npos) << page;
  EXPECT_EQ(page.find("nosuchfile"), std::string::npos);  // not on the search path: left out
  // The link carries the file name with its blank percent-encoded, while the visible text keeps
  // the blank.
  EXPECT_NE(page.find("<a href=\"yol:openfilefront/metro%20help.yolhelp/metro%20help.yolhelp\">metro help</a>"),
            std::string::npos) << page;
  EXPECT_EQ(reinterpret_cast<t_jweb *>(w->webbox)->url, w->url);
  // The next search writes the next page.
  g_db.rows.clear();
  object_notify(w->searchbox, gensym("searchtext"), gensym("nothing"));
  const std::string empty = read_file(yol::web::WebPage::filePath(w->url->s_name));
  EXPECT_NE(std::string(w->url->s_name).find("searchresults2.html"), std::string::npos);
  EXPECT_NE(empty.find("\t\t 0 total search results\n\t</div>\n</div></div></body></html>\n"), std::string::npos)
      << empty;
}

// A content whose excerpt would give a line past its limit (a text found on every other byte, each
// highlighted): the line is kept to 4095 bytes, and still a whole list item.
TEST_F(DocWindow, AnExcerptLineStaysWithinItsLimit) {
  t_docwindow *w = open("file:///x.html");
  std::string content;
  // Each "s " takes 2 bytes in the database but 19 once highlighted, because the strong tags add
  // 17 to the letter.
  for (int i = 0; i < 3000; ++i) content += "s ";
  g_db.rows["tutorial"] = {{"many", "metro.yolref.xml", content}};
  object_notify(w->searchbox, gensym("searchtext"), gensym("s"));
  const std::string page = read_file(yol::web::WebPage::filePath(w->url->s_name));
  const size_t p = page.find("\t\t<p>");
  ASSERT_NE(p, std::string::npos) << page;
  const size_t end = page.find('\n', p);
  EXPECT_LE(end - p, 4095u);
  // The nine bytes before the line end are the closing tags, so shortening has to happen in the
  // text ahead of them; cutting the finished line would lose them and break the list.
  EXPECT_EQ(page.substr(end - 9, 9), "</p></li>");
  EXPECT_NE(page.find("<strong>s</strong>"), std::string::npos);
}

TEST_F(DocWindow, ASearchTextIsABoundLiteralAndAFailedQueryShowsNothing) {
  t_docwindow *w = open("file:///x.html");
  t_symbol *before = w->url;
  object_notify(w->searchbox, gensym("searchtext"), gensym(""));
  // An empty text runs no query, so nothing is recorded.
  EXPECT_TRUE(g_db.params.empty());
  g_db.fail = true;
  object_notify(w->searchbox, gensym("searchtext"), gensym("50%_'x"));
  EXPECT_EQ(g_db.params.size(), 1u);  // the first query failed: no more
  // The percent sign and the underscore are LIKE wildcards and get a backslash so that they match
  // themselves. The quote stays as it is, since the text is passed as a parameter and is not
  // pasted into the SQL.
  EXPECT_EQ(g_db.params[0], "50\\%\\_'x");
  EXPECT_EQ(w->url, before);
  // The result object handed back with the error has to be released as well, along with the
  // database.
  EXPECT_EQ(g_db.alive, 0);
}

}  // namespace
