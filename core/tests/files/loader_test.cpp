// The loader: argument vectors, loading by type, the recursion guard, the JSON cache of one
// outermost load, loadbang delivery and suspension, and the object maker's catch-all. The patcher
// model is a stand-in "jpatcher" class whose instances make the boxes their dictionary lists.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console_capture.h"
#include "fake_windows.h"
#include "files/loader_internal.h"
#include "locate_fixture.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "sched/abort_internal.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"

namespace {

using locatetest::kJSON;
using locatetest::kText;
using locatetest::kYolb;

// ---- the stand-in patcher ----

struct FakePatcher {
  // Must stay the first member: a patcher is handed around as a t_object pointer and cast back to
  // FakePatcher.
  t_object ob;
  t_symbol *filename;
  // The folder id from the dictionary. The patcher_getpath hook answers it, so it also tells the
  // loader where this patcher lies.
  t_atom_long vol;
  t_atom_long nargs;
  t_atom args[10];
  t_atom_long kind;       // the kind "filename" brought; -1 before
  t_atom_long filenames;  // how many "filename" messages came
  // Counts "setclass" messages. The tests find 1 on patchers loaded as object boxes.
  t_atom_long setclass;
  // A box that could not be made keeps its place as a null pointer and is counted in nboxes.
  t_object *boxes[8];
  t_atom_long nboxes;
  short lockout;  // the lockout flag while it was made
  t_atom_long fronts;
  t_atom_long vises;
};

// What the hooks were asked to do, in order: loadbangs, editor calls, recent files, opened files
// and collectives. Tests compare the whole list, so an extra call shows as well as a missing one.
std::vector<std::string> g_log;
FakePatcher *g_last = nullptr;  // the patcher made last
short g_dialog_path = 0;
t_fourcc g_dialog_type = 0;                 // loadbang deliveries and editor calls
std::vector<FakePatcher *> g_queue;              // patchers waiting for loadbang
std::vector<std::function<void()>> g_buildhook;  // run between the boxes of a build
bool g_memlow_on_build = false;
t_class *s_fake_class = nullptr;

std::string name_of(FakePatcher *p) { return p->filename ? p->filename->s_name : "(none)"; }

// Boxes are listed as one string of space-separated names under "boxes".
void *fake_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  // Only kind is set by hand; filename, the counters and the box list rely on object_alloc handing
  // out cleared memory.
  auto *x = static_cast<FakePatcher *>(object_alloc(s_fake_class));
  if (!x) return nullptr;
  x->kind = -1;
  g_last = x;
  // The flag can only be read by setting it: this call answers the old value and sets 0, and the
  // next puts the old value back at once, so the build goes on under the same lockout.
  x->lockout = lockout_set(0);
  lockout_set(x->lockout);
  // Queued already at the start, so a patcher whose build is broken off is still in the queue.
  g_queue.push_back(x);
  // Patchers from message text or the binary format do not come with a single dictionary. They
  // stop here with no boxes, arguments or file name.
  if (argc != 1 || atom_gettype(argv) != A_OBJ) return x;
  auto *d = static_cast<t_dictionary *>(atom_getobj(argv));
  dictionary_getsym(d, gensym("filename"), &x->filename);
  dictionary_getlong(d, gensym("vol"), &x->vol);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, gensym("arguments"), &ac, &av) == 0) {
    // Limited to the ten places of args. The atoms are copied, so the tests can read them after
    // the dictionary is gone.
    x->nargs = ac > 10 ? 10 : ac;
    for (t_atom_long i = 0; i < x->nargs; ++i) x->args[i] = av[i];
  }
  const char *boxes = nullptr;
  if (dictionary_getstring(d, gensym("boxes"), &boxes) == 0 && boxes) {
    std::string list = boxes;
    size_t i = 0;
    // Walks the list by the next space. For "abs abs", i is 0 and j is 3, giving the first name;
    // then i is 4, no space is found, j becomes 7 and gives the second; i is then 8 and the loop
    // ends. At most eight boxes are made.
    while (i < list.size() && x->nboxes < 8) {
      size_t j = list.find(' ', i);
      if (j == std::string::npos) j = list.size();
      std::string box = list.substr(i, j - i);
      i = j + 1;
      if (box.empty()) continue;
      // While a box is made its owner has to be the current patcher. The box may itself be a
      // patcher that sets its own, so the former value is kept and put back.
      t_object *saved = loader_getcurrentpatcher();
      loader_setcurrentpatcher(&x->ob);
      // The box name is sent as a message to the receiver of "#N", the object maker. A name that
      // is no class reaches its catch-all, which looks for a patcher file; this is how one load
      // leads to another.
      x->boxes[x->nboxes++] =
          static_cast<t_object *>(typedmess(static_cast<t_object *>(gensym("#N")->s_thing), gensym(box.c_str()), 0,
                                            nullptr));
      loader_setcurrentpatcher(saved);
      if (!g_buildhook.empty()) {
        // Copied and taken off the list before it runs. A hook that raises the overflow never
        // comes back here, and would otherwise still be first in line for the next build.
        auto f = g_buildhook.front();
        g_buildhook.erase(g_buildhook.begin());
        f();
      }
    }
  }
  // Set only after all boxes are made, so the loader finds memory low with a finished patcher in
  // hand.
  if (g_memlow_on_build) g_yol_memislow = 1;
  // Queued when its build ends: after the patchers its boxes made.
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it)
    if (*it == x) {
      g_queue.erase(it);
      break;
    }
  g_queue.push_back(x);
  return x;
}

// A patcher owns its boxes, so tests hand only the outermost one to keep. It must also leave the
// queue, or a later fake_dequeue would read the name of a freed object.
void fake_free(FakePatcher *x) {
  for (t_atom_long i = 0; i < x->nboxes; ++i)
    if (x->boxes[i]) object_free(x->boxes[i]);
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it)
    if (*it == x) {
      g_queue.erase(it);
      break;
    }
}

void fake_filename(FakePatcher *x, const char *, void *path, void *kind) {
  (void)path;
  ++x->filenames;
  // The kind arrives as a number in a pointer-sized argument, and is turned back through an
  // integer of that size.
  x->kind = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(kind));
}

void fake_setclass(FakePatcher *x) { ++x->setclass; }
void fake_front(FakePatcher *x) { ++x->fronts; }
void fake_vis(FakePatcher *x) { ++x->vises; }

// The step through void (*)(void) is the form compilers accept for casting between unlike function
// types without a warning.
#define M(f) reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f))

void fake_initclass() {
  // Classes last as long as the process, so a second call must not register the name again.
  if (s_fake_class) return;
  t_class *c = class_new("jpatcher", M(fake_new), M(fake_free), sizeof(FakePatcher), nullptr, A_GIMME, 0);
  class_addmethod(c, M(fake_filename), "filename", A_CANT, 0);
  class_addmethod(c, M(fake_setclass), "setclass", 0);
  class_addmethod(c, M(fake_front), "front", 0);
  class_addmethod(c, M(fake_vis), "vis", 0);
  class_register(gensym("nobox"), c);
  s_fake_class = c;
}

// A box class whose constructor fails.
t_class *s_failing_class = nullptr;
// Fails without a message, so a test can tell a class that was found but made nothing from a name
// that was not found.
void *failing_new(t_symbol *, t_atom_long, t_atom *) { return nullptr; }
void failing_initclass() {
  if (s_failing_class) return;
  t_class *c = class_new("loaderfails", M(failing_new), nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
  class_register(gensym("box"), c);
  s_failing_class = c;
}

// The application receiver's "showdoc".
std::vector<std::string> g_showdoc;
t_class *s_app_class = nullptr;
void app_showdoc(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  g_showdoc.push_back(argc ? atom_getsym(argv)->s_name : "");
}

short fake_getpath(t_object *p) { return static_cast<short>(reinterpret_cast<FakePatcher *>(p)->vol); }
// Forgets the waiting patchers without delivering anything to them and without freeing them.
void fake_clearqueue() { g_queue.clear(); }
void fake_dequeue() {
  std::vector<FakePatcher *> q;
  // The queue is emptied before the first delivery, so each patcher is delivered once per
  // queueing.
  q.swap(g_queue);
  for (FakePatcher *p : q) g_log.push_back("loadbang " + name_of(p));
}
void fake_jed_openfile(const char *name, short) { g_log.push_back(std::string("edit ") + name); }
void fake_jed_binbuf(t_binbuf *) { g_log.push_back("edit binbuf"); }
t_atom_long fake_recent(const char *name, short, t_fourcc, t_atom_long) {
  g_log.push_back(std::string("recent ") + name);
  // An arbitrary number that can be recognised again: the open command is expected to pass it on
  // as its own answer.
  return 77;
}
void fake_opened(const char *name, short, t_fourcc) { g_log.push_back(std::string("opened ") + name); }
void *fake_xpcoll_open(const char *name, short, t_fourcc, short, short argc, t_atom *) {
  g_log.push_back(std::string("collective ") + name + " " + std::to_string(argc));
  return nullptr;  // it does not open
}
std::string g_dialog_choice;  // empty: cancel
// A nonzero answer means cancelled and leaves the outputs alone. Otherwise the name is written
// within YOL_PATH_CHARS, and the folder and type come from the globals the test has set.
short fake_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *, short) {
  if (g_dialog_choice.empty()) return 1;
  std::snprintf(name, YOL_PATH_CHARS, "%s", g_dialog_choice.c_str());
  *path = g_dialog_path;
  *type = g_dialog_type;
  return 0;
}

class LoaderTest : public locatetest::LocateTest {
 protected:
  static void SetUpTestSuite() {
    locatetest::LocateTest::SetUpTestSuite();
    loader_init();
    fake_initclass();
    failing_initclass();
    if (!s_app_class) {
      s_app_class = class_new("loaderapp", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(s_app_class, M(app_showdoc), "showdoc", A_GIMME, 0);
      class_register(gensym("nobox"), s_app_class);
    }
  }
  void SetUp() override {
    locatetest::LocateTest::SetUp();
    // Cleared first, so any hook not named below is null and not a stray value.
    t_loader_hooks h{};
    h.loadbang_clearqueue = fake_clearqueue;
    h.loadbang_dequeue = fake_dequeue;
    h.patcher_getpath = fake_getpath;
    h.jed_openfile = fake_jed_openfile;
    h.jed_binbuf = fake_jed_binbuf;
    h.recent_add = fake_recent;
    h.opened_load = fake_opened;
    h.xpcoll_open = fake_xpcoll_open;
    h.open_dialog = fake_dialog;
    loader_sethooks(&h);
    loader_reset();
    // These globals outlive each test. What an earlier one left, above all pointers in g_queue to
    // patchers it has freed, must not reach the next.
    g_log.clear();
    g_queue.clear();
    g_buildhook.clear();
    g_showdoc.clear();
    g_memlow_on_build = false;
    g_dialog_choice.clear();
    g_last = nullptr;
    app_ = static_cast<t_object *>(object_alloc(s_app_class));
    // Makes this object the receiver named "yol". The document test reads the "showdoc" it hears,
    // and "yol hello;" in a dropped file is addressed to it.
    gensym("yol")->s_thing = app_;
    dir_ = search("pats");
  }
  void TearDown() override {
    // Unbound before it is freed, so the symbol never points to a dead object. The patchers go
    // next, while the hooks are still in place, and the fixture below is taken down last.
    gensym("yol")->s_thing = nullptr;
    object_free(app_);
    for (t_object *p : made_) object_free(p);
    loader_sethooks(nullptr);
    loader_reset();
    // Low memory is a flag of the whole process, and fake_new may have set it; left on, it would
    // spoil the loads of later tests.
    g_yol_memislow = 0;
    locatetest::LocateTest::TearDown();
  }
  // A JSON patcher file in pats/ whose boxes are the names given.
  void patcher(const std::string &file, const std::string &boxes = "") {
    // The box names are pasted into the JSON as they are, so they must not contain quotes or
    // backslashes.
    tree.file("pats/" + file, "{ \"patcher\" : { \"boxes\" : \"" + boxes + "\" } }");
  }
  // Takes ownership until TearDown, which frees each entry once; the same patcher must not be
  // passed twice. Null is accepted, so the result of a failed load can go straight in.
  FakePatcher *keep(void *p) {
    if (p) made_.push_back(static_cast<t_object *>(p));
    return static_cast<FakePatcher *>(p);
  }
  // Loads from dir_ and keeps the result. The error code goes to a local when the caller does not
  // want it.
  FakePatcher *load(const std::string &file, t_fourcc type, short *err = nullptr) {
    short e = 0;
    void *p = fileload_extended(file.c_str(), dir_, type, 0, nullptr, err ? err : &e);
    return keep(p);
  }
  std::string folder_text() {
    char buf[YOL_PATH_CHARS];
    path_topathname(dir_, "", buf);
    std::string s = buf;
    if (s.empty() || s.back() != '/') s += '/';
    return s;
  }

  t_object *app_ = nullptr;
  short dir_ = 0;
  std::vector<t_object *> made_;
};

// ---- argument vectors ----

TEST_F(LoaderTest, ArgpadNumbersAndPadsToTen) {
  t_atom v[10];
  short n = 0;
  argpad(0, nullptr, &n, v);
  EXPECT_EQ(n, 10);
  // The first place holds the number that "#0" stands for. It starts at 1000 after the reset in
  // SetUp and rises by one with each call, so the second call below gives 1001.
  EXPECT_EQ(atom_getlong(v), 1000);
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(atom_gettype(v + i), A_LONG);
    EXPECT_EQ(atom_getlong(v + i), 0);
  }
  std::vector<t_atom> many;
  for (int i = 0; i < 12; ++i) many.push_back(yoltest::L(i + 1));
  // The number takes one of the ten places, leaving nine: arguments 1 to 9 land in places 1 to 9,
  // and 10, 11 and 12 are dropped.
  argpad(12, many.data(), &n, v);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(atom_getlong(v), 1001);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(atom_getlong(v + i), i);
}

TEST_F(LoaderTest, CrosshatchGivesTheTenPlaceholders) {
  t_atom v[10];
  crosshatch(v);
  char text[3] = "#0";
  // The digit is stepped along with the index, from "#0" to "#9". Symbols are unique by name, so
  // comparing pointers is enough.
  for (int i = 0; i < 10; ++i, ++text[1]) EXPECT_EQ(atom_getsym(v + i), gensym(text));
}

// ---- loading by type ----

TEST_F(LoaderTest, TextFileWithAPatcherSuffixLoadsAsJsonIgnoringCase) {
  for (const char *file : {"a.yolpat", "B.YOLPAT"}) {
    patcher(file);
    // Starts at a value that is no success, so the 0 below must have been written by the load.
    short err = 99;
    keep(fileload_extended(file, dir_, kText, 0, nullptr, &err));
    EXPECT_EQ(err, 0);
    FakePatcher *p = keep(fileload_type(file, dir_, kText));
    ASSERT_NE(p, nullptr) << file;
    EXPECT_EQ(p->filename, gensym(file));
    EXPECT_EQ(p->vol, dir_);
    EXPECT_EQ(p->filenames, 1);
    EXPECT_EQ(p->kind, 0);
    // Opened as a document: the ten placeholders.
    ASSERT_EQ(p->nargs, 10);
    EXPECT_EQ(atom_getsym(p->args), gensym("#0"));
  }
  EXPECT_EQ(loader_recursedepth(), 0);
}

TEST_F(LoaderTest, XmlSuffixShowsTheDocumentAndNeverOpensTheEditor) {
  tree.file("pats/doc.xml", "<a/>");
  EXPECT_EQ(load("doc.xml", kText), nullptr);
  char full[YOL_PATH_CHARS];
  path_topathname(dir_, "doc.xml", full);
  EXPECT_EQ(g_showdoc, std::vector<std::string>{full});
  EXPECT_TRUE(g_log.empty());
  // The ".xml" test counts letter case: this one is an ordinary text file for the editor.
  tree.file("pats/doc.XML", "<a/>");
  EXPECT_EQ(load("doc.XML", kText), nullptr);
  EXPECT_EQ(g_showdoc.size(), 1u);
  // The log holds this one entry, so the editor was called for this file and not for the
  // lower-case one before it.
  EXPECT_EQ(g_log, std::vector<std::string>{"edit doc.XML"});
}

TEST_F(LoaderTest, FailedLoadsSetTheOutErrorCode) {
  tree.file("pats/notes.txt", "just some words");
  patcher("p.yolpat");
  struct Case {
    const char *file;
    t_fourcc type;
  } cases[] = {{"missing.yolpat", kJSON}, {"p.yolpat", YOL_FOURCC('A', 'P', 'P', 'L')}, {"notes.txt", kText}};
  // Three different ways to fail: no such file, a type the loader does not load, and text that is
  // neither a patcher nor messages. Each must give null together with a nonzero code.
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    short err = 0;
    EXPECT_EQ(load(c.file, c.type, &err), nullptr) << c.file;
    EXPECT_NE(err, 0) << c.file;
  }
  yoltest::ConsoleCapture cap;
  load("missing.yolpat", kJSON);
  EXPECT_TRUE(cap.contains("can't load patcher: error")) << cap.last();
}

TEST_F(LoaderTest, BadJsonAndMissingPatcherAreReported) {
  // The first file breaks off in the middle and cannot be parsed. The second is sound JSON but has
  // no "patcher" entry, and gets a message of its own.
  tree.file("pats/bad.yolpat", "{ \"patcher\" : ");
  tree.file("pats/empty.yolpat", "{ \"other\" : 1 }");
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(load("bad.yolpat", kJSON), nullptr);
  ASSERT_GE(cap.count(POST_KIND_ERROR), 2u);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR)[0], "error parsing patcher file bad.yolpat");
  EXPECT_EQ(load("empty.yolpat", kJSON), nullptr);
  EXPECT_EQ(cap.last(), "patcher file empty.yolpat missing patcher!");
}

TEST_F(LoaderTest, JsonFromMemory) {
  const char text[] = "{ \"patcher\" : { } }";
  // The length leaves out the terminating zero of the literal. Without a file there is no name or
  // folder, and no placeholders are filled in, but the loadbang still comes.
  FakePatcher *p = keep(lowload_jpatcher_frombuffer(text, sizeof text - 1));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(!p->filename || p->filename == gensym(""));  // no file
  EXPECT_EQ(p->vol, 0);
  EXPECT_EQ(p->nargs, 0);
  EXPECT_EQ(g_log.size(), 1u);  // its loadbang
}

TEST_F(LoaderTest, MemoryRunningLowFreesTheResult) {
  patcher("big.yolpat");
  g_memlow_on_build = true;
  yoltest::ConsoleCapture cap;
  // The patcher was built in full and then dropped by the loader, so null is the answer and there
  // is nothing for keep to own.
  EXPECT_EQ(load("big.yolpat", kJSON), nullptr);
  EXPECT_EQ(cap.last(), "big.yolpat: can't load, out of memory");
}

// ---- the recursion guard ----

TEST_F(LoaderTest, PatcherLoadingItselfIsRefusedAndTheOuterStillLoads) {
  patcher("foo.yolpat", "foo");
  patcher("a.yolpat", "b");
  patcher("b.yolpat", "a");
  const std::string second =
      "perhaps you have mistakenly named a patcher file the same name as an object it contains. this is not "
      "permitted.";
  {
    yoltest::ConsoleCapture cap;
    FakePatcher *p = load("foo.yolpat", kJSON);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->boxes[0], nullptr);
    // The exact list fixes the order: the refusal with the full path, the explanation, and last
    // the object maker's report that the box came to nothing.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"patcher attempting to load itself: " + folder_text() +
                                                         "foo.yolpat",
                                                     second, "foo: No such object"}));
  }
  {
    yoltest::ConsoleCapture cap;
    FakePatcher *p = load("a.yolpat", kJSON);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->boxes[0], nullptr);  // b loaded, its box a refused
    // Patcher b is reached through a's box and belongs to it, so it is not kept separately. Only
    // its own box, the second a, was refused.
    auto *b = reinterpret_cast<FakePatcher *>(p->boxes[0]);
    EXPECT_EQ(b->boxes[0], nullptr);
    EXPECT_EQ(b->setclass, 1);
    EXPECT_TRUE(cap.contains("patcher attempting to load itself: " + folder_text() + "a.yolpat"));
    EXPECT_TRUE(cap.contains("a: No such object"));
  }
  // Refused loads have to give back their level as well; a depth left above zero would carry over
  // into the next load.
  EXPECT_EQ(loader_recursedepth(), 0);
}

// ---- one outermost load ----

TEST_F(LoaderTest, AbstractionIsParsedOncePerLoadWithItsOwnArguments) {
  patcher("outer.yolpat", "abs abs");
  patcher("abs.yolpat");
  // Between the two boxes the file goes bad: the second instance must come from the cache.
  g_buildhook.push_back([this] { tree.file("pats/abs.yolpat", "not json at all"); });
  // The hook runs after outer's first box. It is not used up by the first instance of abs, which
  // has no boxes. The second instance then succeeds although the file on disk can no longer be
  // parsed.
  FakePatcher *p = load("outer.yolpat", kJSON);
  ASSERT_NE(p, nullptr);
  auto *a1 = reinterpret_cast<FakePatcher *>(p->boxes[0]);
  auto *a2 = reinterpret_cast<FakePatcher *>(p->boxes[1]);
  ASSERT_NE(a1, nullptr);
  ASSERT_NE(a2, nullptr);
  ASSERT_EQ(a1->nargs, 10);
  ASSERT_EQ(a2->nargs, 10);
  EXPECT_EQ(atom_getlong(a2->args), atom_getlong(a1->args) + 1);  // each its own "#0"
  EXPECT_EQ(a1->filename, gensym("abs.yolpat"));
  EXPECT_EQ(a2->vol, dir_);
  // A later load reads the file again.
  yoltest::ConsoleCapture cap;
  // The cache ended with the outermost load, so the broken text is now read and reported.
  EXPECT_EQ(load("abs.yolpat", kJSON), nullptr);
  EXPECT_TRUE(cap.contains("error parsing patcher file abs.yolpat"));
}

TEST_F(LoaderTest, LoadbangsComeAfterTheOutermostLoadInBuildOrder) {
  patcher("top.yolpat", "mid");
  patcher("mid.yolpat", "leaf");
  patcher("leaf.yolpat");
  ASSERT_NE(load("top.yolpat", kJSON), nullptr);
  // All three enter the queue as their builds begin: top, mid, leaf. Each moves to the end when
  // its build is done, and leaf finishes first, then mid, then top, which gives this order.
  EXPECT_EQ(g_log, (std::vector<std::string>{"loadbang leaf.yolpat", "loadbang mid.yolpat", "loadbang top.yolpat"}));
  EXPECT_EQ(g_loader_inlowload, 0);
}

// A stack overflow while a patcher is built unwinds through the loader to the abort point. The
// loader is left as before: the next load is outermost (its loadbangs come), and the files read
// during the abandoned load are read again rather than taken as they were then.
TEST_F(LoaderTest, AnOverflowDuringABuildLeavesTheLoaderAsBefore) {
  patcher("leaf.yolpat");
  patcher("top.yolpat", "leaf leaf");
  g_buildhook.push_back([] { sysexception_restore(nullptr); });  // after the first box
  // The overflow jumps back to this call, so load never returns and its keep is never reached.
  // What was made has to be picked up through g_last.
  yol::sysexception_try(0, [&] { load("top.yolpat", kJSON); });
  ASSERT_NE(g_last, nullptr);
  keep(g_last);  // the half-built patcher
  EXPECT_EQ(g_loader_inlowload, 0);

  g_log.clear();
  // The file now lists one box. The count of 1 below can only come from reading it again, since
  // the text from the abandoned load had none; that "x" itself cannot be made does not matter, as
  // a failed box is counted too.
  patcher("leaf.yolpat", "x");
  FakePatcher *leaf = load("leaf.yolpat", kJSON);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->nboxes, 1);
  // The patchers of the abandoned load were still in g_queue. A single entry shows that they were
  // cleared before this load delivered its own.
  EXPECT_EQ(g_log, (std::vector<std::string>{"loadbang leaf.yolpat"}));
}

// The same for the messages of a text file. (They run with the lock-out set, which the loader puts
// back too; the flag is the whole process's, set and put back by the timer thread's clock calls as
// well, so a test cannot read it reliably.)
TEST_F(LoaderTest, AnOverflowInATextFilesMessagesLeavesTheLoaderAsBefore) {
  tree.file("pats/deep.txt", "#N boom;\n");
  g_buildhook.clear();
  t_class *c = class_new("loaderboom", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, M(+[](t_object *) { sysexception_restore(nullptr); }), "boom", 0);
  class_register(gensym("box"), c);
  t_object *boom = static_cast<t_object *>(object_alloc(c));
  t_object *was = gensym("#N")->s_thing;
  // The file's "#N boom;" now goes to this object, which raises the overflow in the middle of the
  // messages.
  gensym("#N")->s_thing = boom;
  yol::sysexception_try(0, [&] { load("deep.txt", kText); });
  // Put back before the object is freed and before the next load, since the boxes of later
  // patchers are made through "#N".
  gensym("#N")->s_thing = was;
  object_free(boom);
  EXPECT_EQ(g_loader_inlowload, 0);
  patcher("after.yolpat");
  g_log.clear();
  ASSERT_NE(load("after.yolpat", kJSON), nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"loadbang after.yolpat"}));
}

TEST_F(LoaderTest, SuspendedLoadbangsWaitForResume) {
  patcher("s.yolpat");
  loadbang_resume();  // without a suspend: nothing
  EXPECT_TRUE(g_log.empty());
  loadbang_suspend();
  // The load itself succeeds under suspension; only the delivery is held back, until the resume
  // below. The resume after that finds nothing left.
  ASSERT_NE(load("s.yolpat", kJSON), nullptr);
  EXPECT_TRUE(g_log.empty());
  loadbang_resume();
  EXPECT_EQ(g_log, std::vector<std::string>{"loadbang s.yolpat"});
  loadbang_resume();
  EXPECT_EQ(g_log.size(), 1u);
}

// ---- object boxes ----

TEST_F(LoaderTest, UnknownNameAndFailingConstructor) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(newload(gensym("nothinglikethis"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"nothinglikethis: No such object"});
  // Null here has another cause: the class is found and its constructor fails. The count stays at
  // 1 because no "No such object" is added.
  EXPECT_EQ(newload(gensym("LoaderFails"), 0, nullptr), nullptr);  // found ignoring case
  EXPECT_EQ(cap.count(), 1u);
}

TEST_F(LoaderTest, SetPathLoadsFromThatFolderWithoutSearching) {
  patcher("x.yolpat");
  short other = pathtest::folder_id(tree.dir("elsewhere"));
  tree.file("elsewhere/x.yolpat", "{ \"patcher\" : { \"boxes\" : \"\" } }");
  char name[] = "x.yolpat";
  // Names the folder for the next box only. A file of the same name lies in pats/, so the folder
  // id tells which of the two was loaded.
  loader_setpath(kJSON, other);
  FakePatcher *p = keep(newload(gensym(name), 0, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->vol, other);
  EXPECT_EQ(p->setclass, 1);
  // Used once: the next box searches again.
  p = keep(newload(gensym("x"), 0, nullptr));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->vol, dir_);
}

TEST_F(LoaderTest, NameloadFindsPatchersAndAnswersCodes) {
  patcher("named.yolpat");
  short err = 5;
  FakePatcher *p = keep(nameload("named", 0, nullptr, 0, &err));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(p->filename, gensym("named.yolpat"));
  ASSERT_EQ(p->nargs, 10);
  // A patcher loaded by name gets a real number in the first place, where one opened as a document
  // gets the symbol "#0".
  EXPECT_EQ(atom_gettype(p->args), A_LONG);  // padded: a "#0" number
  EXPECT_EQ(nameload("notthere", 0, nullptr, 0, &err), nullptr);
  EXPECT_EQ(err, -1);
}

TEST_F(LoaderTest, MessageTextPatcherIsEvaluatedUnderLockout) {
  tree.file("pats/old.pat", "#N vpatcher 10 10 200 200;\n");
  // Sets the flag to a known 0 and remembers what it was. The later call does two things: it
  // answers the value the load left behind, which must be 0 again, and puts the first value back.
  const short before = lockout_set(0);
  FakePatcher *p = load("old.pat", kText);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->lockout, 1);
  EXPECT_EQ(p->kind, 0);
  EXPECT_EQ(lockout_set(before), 0);  // restored
  EXPECT_EQ(g_log.size(), 1u);
}

TEST_F(LoaderTest, BinaryPatcherInTheCurrentLayoutGoesToTheFastLoader) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  char text[] = "#N vpatcher 10 10 200 200;";
  char *tp = text;
  // Parses the message text into atoms, without the literal's terminating zero. The write that
  // follows, with 1 as its last argument, makes the binary file.
  binbuf_text(b, &tp, static_cast<t_atom_long>(sizeof text - 1));
  ASSERT_EQ(binbuf_write(b, "bin.ylb", dir_, 1), 0);
  freeobject(reinterpret_cast<t_object *>(b));
  FakePatcher *p = load("bin.ylb", kYolb);
  ASSERT_NE(p, nullptr);
  // Kind 2 marks the fast loader; JSON files and message text bring 0.
  EXPECT_EQ(p->kind, 2);
  EXPECT_EQ(p->lockout, 1);
}

TEST_F(LoaderTest, DroppedFilesByType) {
  patcher("drop.yolpat");
  tree.file("pats/coll.ylf", "x");
  EXPECT_EQ(dropload("drop.yolpat", dir_), 1);
  // Dropping a file answers only whether it was handled, so the patcher is fetched through g_last.
  FakePatcher *p = keep(g_last);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->fronts, 1);
  // Only the last entry is compared, because the patcher's loadbang is logged ahead of it.
  EXPECT_EQ(g_log.back(), "recent drop.yolpat");
  // A collective is recorded as recent even when it does not open.
  g_log.clear();
  EXPECT_EQ(dropload("coll.ylf", dir_), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"collective coll.ylf 10", "recent coll.ylf"}));
  // A patcher file that loads nothing tells the listeners instead.
  g_log.clear();
  tree.file("pats/empty.yolpat", "{ }");
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(dropload("empty.yolpat", dir_), 1);
  // The file is sound JSON without a patcher. It still counts as handled, but is passed to the
  // listeners and not recorded as recent.
  EXPECT_EQ(g_log, std::vector<std::string>{"opened empty.yolpat"});
  EXPECT_EQ(dropload("nothere.yolpat", dir_), 0);
}

// What a dropped file came to: messages that ran count as opened though they make no object; text
// that is neither patcher nor messages is no document; an unreadable or unbuildable file failed.
TEST_F(LoaderTest, DroppedFilesTellWhatTheyCameTo) {
  patcher("drop.yolpat");
  tree.file("pats/msgs.txt", "yol hello;");
  tree.file("pats/notes.txt", "just some words");
  tree.file("pats/broken.yolpat", "{ \"patcher\" : ");
  tree.file("pats/coll.ylf", "x");
  struct Case {
    const char *file;
    t_atom_long handled, outcome;
  } cases[] = {
      {"drop.yolpat", 1, LOADER_OUTCOME_OPENED},    {"msgs.txt", 1, LOADER_OUTCOME_OPENED},
      {"notes.txt", 1, LOADER_OUTCOME_NOTDOCUMENT}, {"broken.yolpat", 1, LOADER_OUTCOME_FAILED},
      {"coll.ylf", 1, LOADER_OUTCOME_FAILED},       {"nothere.yolpat", 0, LOADER_OUTCOME_NOTDOCUMENT}};
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    // Set to 99 so that each outcome, even for a file that is not there, must have been written by
    // the call.
    t_atom_long outcome = 99;
    EXPECT_EQ(dropload_extended(c.file, dir_, &outcome), c.handled) << c.file;
    EXPECT_EQ(outcome, c.outcome) << c.file;
    keep(g_last);
    // Cleared because several cases make no patcher: otherwise the next round would keep the same
    // one again, and TearDown would free it twice.
    g_last = nullptr;
  }
}

TEST_F(LoaderTest, OpenCommandRecordsTheChoiceEvenWhenLoadingFails) {
  // No choice is set, so the dialog answers cancelled and nothing is logged.
  EXPECT_EQ(menuload(), 1);  // cancelled
  EXPECT_TRUE(g_log.empty());
  tree.file("pats/broken.yolpat", "{ \"patcher\" : ");
  g_dialog_choice = "broken.yolpat";
  g_dialog_path = dir_;
  g_dialog_type = kJSON;
  yoltest::ConsoleCapture cap;
  // The 77 comes from the recent-files hook, so the file was recorded although its JSON cannot be
  // parsed.
  EXPECT_EQ(menuload(), 77);
  EXPECT_EQ(g_log, std::vector<std::string>{"recent broken.yolpat"});
}

TEST_F(LoaderTest, StartupFileComesToTheFront) {
  patcher("start.yolpat");
  EXPECT_EQ(startupfile("start.yolpat", dir_, kJSON), 1);
  FakePatcher *p = keep(g_last);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->fronts, 1);
  EXPECT_EQ(p->nargs, 10);  // the placeholders
  EXPECT_EQ(startupfile("none.yolpat", dir_, kJSON), 0);
}

TEST_F(LoaderTest, UniqueLoadsAnswerTheOpenWindowsPatcher) {
  patcher("shown.yolpat");
  FakePatcher *open = load("shown.yolpat", kJSON);
  ASSERT_NE(open, nullptr);
  char full[YOL_PATH_CHARS];
  path_topathname(dir_, "shown.yolpat", full);
  yoltest::FakeWindows windows;
  // Unique loads look for an open window by the file's full path, so the patcher is shown under
  // that symbol and not under its short name.
  windows.show(&open->ob, gensym(full));
  short err = 7;
  // The three unique calls answer the patcher that load already keeps. Their results are only
  // compared and never passed to keep, which would free it twice.
  EXPECT_EQ(nameload_unique("shown", 0, nullptr, 1, 1, &err), open);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(fileload_unique("shown.yolpat", dir_, kJSON, 1), open);
  EXPECT_EQ(stringload_unique("shown.yolpat", 1), open);
  // Without unique a second patcher is loaded.
  FakePatcher *again = keep(nameload("shown", 0, nullptr, 0, &err));
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, open);
}

TEST_F(LoaderTest, NonPatcherBinaryGoesToTheEditorOnlyWhenAllowed) {
  tree.file("pats/t.txt", "hello there;");
  // The last argument says whether the editor may be used. With 0 the text gives null and leaves
  // no trace; with 1 the result is still null, but the editor gets the file.
  EXPECT_EQ(keep(intload_type("t.txt", dir_, kText, nullptr, 0, nullptr, 0)), nullptr);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(keep(intload_type("t.txt", dir_, kText, nullptr, 0, nullptr, 1)), nullptr);
  EXPECT_EQ(g_log, std::vector<std::string>{"edit t.txt"});
}

}  // namespace
