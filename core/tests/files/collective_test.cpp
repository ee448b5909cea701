// Open collectives: volume ids, lookups, entry handles and references, loading, collectives on a
// caller's handle, decryptors and encryptors, copying, and rebuilding plug-in bundles.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "console_capture.h"
#include "files/collective_internal.h"
#include "files/loader_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"

namespace {

// Beyond holding the test files, this root is where TMPDIR points during the suite, so the rebuilt
// bundles land in it as well.
[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("collective_test"));

constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kJson = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kYlac = YOL_FOURCC('y', 'l', '@', 'c');
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');

// One entry for write() to store. A nonzero load marks it to be loaded with the collective.
struct Item {
  std::string name;
  t_fourcc type;
  std::string bytes;
  short load;
};

// ---- Stand-ins: a patcher that holds its collective, an encryptor and its decryptor ----

struct t_standin {
  // Has to stay the first member: the tests turn a pointer to this object into a t_standin pointer
  // and back.
  t_object ob;
  t_xpcoll *coll;
  t_atom_long flag;
};
t_messlist *s_standin = nullptr;
std::vector<std::string> s_loaded;  // names the stand-in loader was asked for, in order
std::vector<t_object *> s_made;     // stand-in patchers made

// Takes a reference, as a patcher does that goes on using its collective. It is given back in
// standin_free, so the collective lives as long as the object.
void standin_frontcoll(t_standin *x, t_xpcoll *c, t_atom_long flag) {
  x->coll = c;
  x->flag = flag;
  xpcoll_reference(c);
}
void standin_free(t_standin *x) {
  // The pointer is null when the object never got "frontcoll", as happens when a client callback
  // takes it instead.
  if (x->coll) xpcoll_dereference(x->coll);
}
void standin_init(t_atom_long) {
  c_new(gensym("colltest_patcher"), yol_method(standin_free), sizeof(t_standin), 0, 0);
  addmess(yol_method(standin_frontcoll), "frontcoll", A_CANT, 0);
}
// Loads "patchers": a JSON entry becomes a stand-in; anything else loads nothing.
void *standin_load(const char *name, short, t_fourcc type) {
  // Recorded before the type is looked at, so requests that load nothing still show in the order.
  s_loaded.push_back(name);
  if (type != kJson) return nullptr;
  auto *x = static_cast<t_standin *>(obj_new(&s_standin, standin_init));
  // Set at once because standin_free reads it. The flag's -1 stands for "frontcoll" not received,
  // which no longer holds once the message stores its own value.
  x->coll = nullptr;
  x->flag = -1;
  s_made.push_back(&x->ob);
  return x;
}

struct t_crypt {
  t_object ob;
};
t_messlist *s_encryptor = nullptr;
t_messlist *s_decryptor = nullptr;
t_messlist *s_mute = nullptr;

// Applying the same XOR twice restores the input, so one function serves both directions. The
// length is passed because the bytes may contain zeros. The caller owns the new handle.
t_handle xored(const char *p, t_ptr_size n) {
  t_handle h = sysmem_newhandle(n);
  for (t_ptr_size i = 0; i < n; ++i) (*h)[i] = static_cast<char>(p[i] ^ 0x5A);
  return h;
}
// The encryptor names the class that can undo its work. The name is stored with the entry, so
// reading needs no registered encryptor.
void enc_decryptor(t_crypt *, t_symbol **s) { *s = gensym("colltest_decrypt"); }
void enc_encrypt(t_crypt *, t_handle in, t_handle *out) { *out = xored(*in, sysmem_handlesize(in)); }
// Reads the whole entry and hands back a new handle. When reading fails the output is left as it
// came, and the caller has to notice that.
void dec_decrypt(t_crypt *, t_filehandle fh, t_handle *out) {
  t_handle h = nullptr;
  if (sysfile_readtohandle(fh, &h) == 0 && h) {
    *out = xored(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
  }
}
void enc_init(t_atom_long) {
  c_new(gensym("colltest_encrypt"), nullptr, sizeof(t_crypt), 0, 0);
  addmess(yol_method(enc_decryptor), "decryptor", A_CANT, 0);
  addmess(yol_method(enc_encrypt), "encrypt", A_CANT, 0);
}
void dec_init(t_atom_long) {
  c_new(gensym("colltest_decrypt"), nullptr, sizeof(t_crypt), 0, 0);
  addmess(yol_method(dec_decrypt), "decrypt", A_CANT, 0);
}
// An object that can be made but understands neither "decryptor" nor "decrypt". It separates the
// error for a missing message from the one for a missing class.
void mute_init(t_atom_long) { c_new(gensym("colltest_mute"), nullptr, sizeof(t_crypt), 0, 0); }
void *enc_new() { return obj_new(&s_encryptor, enc_init); }
void *dec_new() { return obj_new(&s_decryptor, dec_init); }
void *mute_new() { return obj_new(&s_mute, mute_init); }

// Bundle services that record the folder they were asked to load and load nothing.
std::string s_bundlefolder;
// Answering null stops the load right after the folder is recorded, when its files are already on
// disk for the test to look at.
void *record_create(const char *folder) {
  s_bundlefolder = folder;
  return nullptr;
}

// Bundle services whose executable "loads" and whose "main" registers a class.
t_messlist *s_plugin = nullptr;
void *plugin_new() { return newobject(s_plugin); }
// Setting up the class fills s_plugin, which is how the test sees that this entry point ran.
void plugin_main(void *) { setup(&s_plugin, yol_method(plugin_new), nullptr, sizeof(t_crypt), nullptr, 0); }
// Only its address is used, as a bundle record that is not null.
int s_bundle_record = 0;
void *good_create(const char *folder) {
  s_bundlefolder = folder;
  return &s_bundle_record;
}
t_atom_long good_load(void *) { return 0; }
void *good_function(void *, const char *name) {
  // Any other symbol is reported as missing, so the loader has to ask for "main" by exactly that
  // name.
  if (std::strcmp(name, "main") != 0) return nullptr;
  void (*f)(void *) = plugin_main;
  void *p = nullptr;
  // C++ does not promise a direct cast from a function pointer to void *, so the bits are copied.
  std::memcpy(&p, &f, sizeof p);
  return p;
}
void good_release(void *, t_atom_long) {}

class Collective : public filestest::FolderTest {
 protected:
  static void SetUpTestSuite() {
    xpcoll_init_base();
    // Registered by name, because both xpcoll_setencrypt and an entry's decryptor field give the
    // class as a name.
    objmaker_addmess(yol_method(enc_new), "colltest_encrypt", 0);
    objmaker_addmess(yol_method(dec_new), "colltest_decrypt", 0);
    objmaker_addmess(yol_method(mute_new), "colltest_mute", 0);
    // The temporary folder goes under the test's own root.
    setenv("TMPDIR", filestest::TempRoot::root().c_str(), 1);
    xpcoll_createtempfolder("org.yoltest.collective");
  }
  void SetUp() override {
    FolderTest::SetUp();
    s_loaded.clear();
    s_made.clear();
    // Replaces the real loading of patchers, so the tests need none; TearDown takes it out again.
    xpcoll_setloadfunction(standin_load);
  }
  void TearDown() override { xpcoll_setloadfunction(nullptr); }

  // Stores the items in the given order, which is also the directory order that loading and
  // matching follow. A failed assertion ends this helper but not the test that called it.
  void write(const char *file, const std::vector<Item> &items) {
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(file, path_, &x), 0);
    for (const auto &i : items) {
      t_handle h = sysmem_newhandle(i.bytes.size());
      // An empty item has nothing to copy, and memcpy must not be given a null pointer even for
      // zero bytes.
      if (!i.bytes.empty()) std::memcpy(*h, i.bytes.data(), i.bytes.size());
      ASSERT_NE(xpcoll_addhandle(x, h, i.name.c_str(), i.type, 0, 0, i.load), nullptr);
      sysmem_freehandle(h);
    }
    ASSERT_EQ(xpcoll_endwrite(x), 0);
  }
  // With load left at 0 the collective is opened without loading its entries and without any
  // reference.
  t_xpcoll *open(const char *file, short load = 0) {
    return xpcoll_open(file, path_, kYlac, load, 0, nullptr);
  }

  // The whole content of entry name of volume vol ("<none>" when it does not open).
  static std::string read(const char *name, short vol) {
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, vol, &fh, SYSFILE_READ_PERM) != 0) return "<none>";
    char *p = nullptr;
    std::string s = "<unread>";
    t_atom_long n = 0;
    // The length comes from the handle, since the returned pointer carries none; this keeps
    // content with zero bytes whole.
    if (sysfile_geteof(fh, &n) == 0 && sysfile_readtoptr(fh, &p) == 0) {
      s.assign(p, static_cast<size_t>(n));
      sysmem_freeptr(p);
    }
    // Closing gives back the reference that opening took. If it was the last, the collective is
    // freed, so a test that reads more than once has to hold a reference of its own.
    sysfile_close(fh);
    return s;
  }
};

TEST_F(Collective, VolumeIdsCountUpAndAreNeverReused) {
  write("v.ylf", {{"a.txt", kText, "a", 0}});
  t_xpcoll *a = open("v.ylf");
  t_xpcoll *b = open("v.ylf");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_GE(a->c_volume, 10);
  EXPECT_EQ(b->c_volume, a->c_volume + 1);
  const short first = a->c_volume;
  xpcoll_free(a);
  EXPECT_EQ(xpcoll_fromvolid(first), nullptr);
  t_xpcoll *c = open("v.ylf");
  ASSERT_NE(c, nullptr);
  // The ids run n, n + 1, then n + 2, although n was free again by the time the third one opened.
  EXPECT_EQ(c->c_volume, first + 2);
  xpcoll_free(b);
  xpcoll_free(c);
  // Once the ids are used up nothing more opens (32767 marks collectives on a caller's handle).
  xpcoll_setnextvolid(32767);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(open("v.ylf"), nullptr);
  EXPECT_TRUE(cap.contains("no more collectives"));
  // Puts the counter behind the three ids used above, so that later tests can open collectives
  // again.
  xpcoll_setnextvolid(first + 3);
}

TEST_F(Collective, LookupsIgnoreCaseAndSearchInOpeningOrder) {
  write("one.ylf", {{"Main.YOLPAT", kJson, "first", 0}, {"only.txt", kText, "o", 0}});
  write("two.ylf", {{"main.yolpat", kJson, "second", 0}});
  t_xpcoll *one = open("one.ylf");
  t_xpcoll *two = open("two.ylf");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Each read() opens and closes an entry. Without these references the first one would free the
  // collective and end its volume id.
  xpcoll_reference(one);  // kept open across the reads below
  xpcoll_reference(two);
  short vol = 0;
  t_fourcc type = 0;
  // Volume 0 means every open collective, searched from the oldest, so the first file wins
  // although both hold the key. The call after it names a volume and looks there alone.
  EXPECT_EQ(xpcoll_filesearch("MAIN.yolpat", 0, &vol, &type, nullptr, 0), 0);
  EXPECT_EQ(vol, one->c_volume);
  EXPECT_EQ(type, kJson);
  EXPECT_EQ(xpcoll_filesearch("main.yolpat", two->c_volume, &vol, &type, nullptr, 0), 0);
  EXPECT_EQ(vol, two->c_volume);
  const t_fourcc textonly[] = {kText};
  // The key exists, but its type is not in the list, so the entry does not count as found.
  EXPECT_EQ(xpcoll_filesearch("main.yolpat", 0, &vol, &type, textonly, 1), -1);
  EXPECT_EQ(xpcoll_filesearch("nothing", 0, &vol, &type, nullptr, 0), -1);
  EXPECT_EQ(xpcoll_gettype("ONLY.TXT", one->c_volume, textonly, 1, &type), 0);
  EXPECT_EQ(xpcoll_gettype("only.txt", two->c_volume, nullptr, 0, &type), -1);
  char name[YOL_PATH_CHARS];
  EXPECT_EQ(xpcoll_voltoname(two->c_volume, name), 0);
  EXPECT_STREQ(name, "two.ylf");

  // The path calls and the locator reach entries through the hooks.
  EXPECT_EQ(read("main.YOLPAT", one->c_volume), "first");
  EXPECT_EQ(read("main.yolpat", two->c_volume), "second");
  EXPECT_EQ(read("nothing", one->c_volume), "<none>");
  // A writable buffer of full path size, as the locator takes the name in place and may change it.
  char found[YOL_PATH_CHARS] = "Only.txt";
  EXPECT_EQ(locatefile_extended(found, &vol, &type, nullptr, 0), 0);
  EXPECT_EQ(vol, one->c_volume);
  EXPECT_EQ(type, kText);
  xpcoll_dereference(one);
  xpcoll_dereference(two);
  // The variable still holds the id of the first collective, which went with its last reference.
  EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

TEST_F(Collective, EntryHandlesHoldTheCollective) {
  write("h.ylf", {{"a.txt", kText, "abc", 0}, {"b.txt", kText, "defgh", 0}});
  t_xpcoll *x = open("h.ylf");
  ASSERT_NE(x, nullptr);
  const short vol = x->c_volume;
  t_filehandle a = nullptr, b = nullptr;
  ASSERT_EQ(path_opensysfile("a.txt", vol, &a, SYSFILE_READ_PERM), 0);
  ASSERT_EQ(path_opensysfile("b.txt", vol, &b, SYSFILE_READ_PERM), 0);
  // One reference for each open entry handle, and none for the collective having been opened.
  EXPECT_EQ(x->c_references, 2);
  // The window holds only the entry's bytes.
  char buf[16] = {};
  t_atom_long n = 16;
  // Asks for 16 bytes and gets 5. This entry is the last one, so a read past its end would bring
  // in bytes of the directory.
  sysfile_read(b, &n, buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "defgh");
  sysfile_close(a);
  EXPECT_EQ(xpcoll_fromvolid(vol), x);
  sysfile_close(b);  // the last reference: the collective goes
  EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

// A collective stored in a collective opens through its volume, and its entries read their own bytes.
TEST_F(Collective, CollectiveInsideACollective) {
  write("inner.ylf", {{"pad.txt", kText, "0123456789", 0}, {"deep.txt", kText, "deep bytes", 0}});
  t_xpcoll *outer = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("outer.ylf", path_, &outer), 0);
  // Seven bytes in front move the inner collective away from the start. It begins at 16 + 7 = 23
  // in the outer file, and its "deep.txt" lies at 16 + 10 = 26 within it, so at 49 overall. An
  // offset taken from the wrong base would give other bytes.
  t_handle h = sysmem_newhandle(7);
  std::memcpy(*h, "leading", 7);
  xpcoll_addhandle(outer, h, "lead.txt", kText, 0, 0, 0);
  sysmem_freehandle(h);
  ASSERT_EQ(xpcoll_addfile(outer, "inner.ylf", "inner.ylf", path_, kYlac), 0);
  ASSERT_EQ(xpcoll_endwrite(outer), 0);
  t_xpcoll *o = open("outer.ylf");
  ASSERT_NE(o, nullptr);
  xpcoll_reference(o);
  // The outer collective's volume id stands where a folder id would, so the inner one is opened
  // like a file in a folder.
  t_xpcoll *in = xpcoll_open("inner.ylf", o->c_volume, kYlac, 0, 0, nullptr);
  ASSERT_NE(in, nullptr);
  xpcoll_reference(in);
  EXPECT_EQ(read("deep.txt", in->c_volume), "deep bytes");
  EXPECT_EQ(read("pad.txt", in->c_volume), "0123456789");
  // The inner collective reads through the outer one, so it is let go first.
  xpcoll_dereference(in);
  xpcoll_dereference(o);
}

TEST_F(Collective, LoadRunsInitEntriesThenFlaggedPatchers) {
  // The order here is the point. "init*setup.txt" runs first although it is second and has no load
  // flag; then the two flagged entries follow in directory order. "notes.txt" has neither mark.
  // "init*j.yolpat" has the prefix but is a JSON patcher, which only the load flag would bring in.
  write("load.ylf", {{"z.yolpat", kJson, "{}", 1},
                     {"init*setup.txt", kText, "t", 0},
                     {"notes.txt", kText, "n", 0},
                     {"init*j.yolpat", kJson, "{}", 0},
                     {"Second.txt", kText, "s", 1}});
  const t_atom_long before = xpcoll_opencount();
  t_xpcoll *x = open("load.ylf", 1);
  EXPECT_NE(x, nullptr);  // a success flag only
  EXPECT_EQ(s_loaded, (std::vector<std::string>{"init*setup.txt", "z.yolpat", "Second.txt"}));
  // The stand-in patcher took a reference through "frontcoll", which keeps the collective open.
  ASSERT_EQ(xpcoll_opencount(), before + 1);
  EXPECT_EQ(x->c_references, 1);
  EXPECT_EQ(x->c_loading, 0);
  ASSERT_EQ(s_made.size(), 1u);
  auto *p = reinterpret_cast<t_standin *>(s_made[0]);
  EXPECT_EQ(p->coll, x);
  EXPECT_EQ(p->flag, 0);  // not a standalone application
  freeobject(s_made[0]);  // the patcher goes, and with it the collective
  EXPECT_EQ(xpcoll_opencount(), before);
}

TEST_F(Collective, NothingLoadedFreesTheCollective) {
  write("none.ylf", {{"p.yolpat", kJson, "{}", 0}, {"q.txt", kText, "q", 1}});
  const t_atom_long before = xpcoll_opencount();
  // The pointer is only compared with null. By now the collective has been freed, since no loaded
  // object took a reference.
  EXPECT_NE(open("none.ylf", 1), nullptr);
  EXPECT_EQ(s_loaded, (std::vector<std::string>{"q.txt"}));  // TEXT loads nothing in the stand-in
  EXPECT_EQ(xpcoll_opencount(), before);
}

void record_client(t_object *client, t_xpcoll *, void *loaded) {
  // The client is really the test's vector under another type, which works because the collective
  // only passes the pointer on.
  reinterpret_cast<std::vector<void *> *>(client)->push_back(loaded);
}

TEST_F(Collective, ClientCallbackReceivesWhatLoads) {
  write("cl.ylf", {{"p.yolpat", kJson, "{}", 1}});
  t_xpcoll *x = open("cl.ylf");
  ASSERT_NE(x, nullptr);
  std::vector<void *> got;
  xpcoll_setclientcallback(x, reinterpret_cast<t_object *>(&got), record_client);
  // A client callback gets no reference along with the object, so without this one nothing would
  // hold the collective after loading.
  xpcoll_reference(x);
  xpcoll_load(x, 0, nullptr);
  ASSERT_EQ(got.size(), 1u);
  auto *p = static_cast<t_standin *>(got[0]);
  EXPECT_EQ(p->coll, nullptr);  // handed over, not shown
  // The callback took over the object, so the test has to free it. Its own pointer to the
  // collective is null and the reference count stays at 1.
  freeobject(&p->ob);
  EXPECT_EQ(x->c_references, 1);
  xpcoll_dereference(x);
}

TEST_F(Collective, OnACallersMemoryHandle) {
  write("mem.ylf", {{"a.txt", kText, "alpha", 0}, {"b.txt", kText, "beta", 0}});
  t_handle h = sysmem_newhandle(0);
  {
    t_filehandle f = nullptr;
    ASSERT_EQ(path_opensysfile("mem.ylf", path_, &f, SYSFILE_READ_PERM), 0);
    ASSERT_EQ(sysfile_readtohandle(f, &h), 0);
    sysfile_close(f);
  }
  t_filehandle mh = nullptr;
  // Opens the memory itself as a file, so the bytes in h must stay in place until this handle is
  // closed.
  ASSERT_EQ(sysfile_openhandle(h, 0, &mh), 0);
  t_xpcoll *x = xpcoll_opensysfile("mem.ylf", kYlac, mh, 0, 0, nullptr);
  ASSERT_NE(x, nullptr);
  // There is no folder behind a caller's handle; this marker takes the place of the folder id.
  EXPECT_EQ(x->c_path, XPCOLL_CALLERHANDLE_PATH);
  xpcoll_reference(x);
  EXPECT_EQ(read("B.TXT", x->c_volume), "beta");
  EXPECT_EQ(read("a.txt", x->c_volume), "alpha");
  xpcoll_dereference(x);
  // Any other type: the whole handle is one entry, loaded with the collective.
  t_xpcoll *y = xpcoll_opensysfile("Whole.ylf", kText, mh, 0, 0, nullptr);
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(linklist_getsize(y->c_entries), 1);
  auto *e = static_cast<t_xpcentry *>(linklist_getindex(y->c_entries, 0));
  EXPECT_EQ(e->e_key, gensym("whole.ylf"));
  EXPECT_EQ(e->e_flags, XPCOLL_FLAG_LOAD);
  EXPECT_EQ(e->e_size, static_cast<t_atom_long>(sysmem_handlesize(h)));
  xpcoll_free(y);
  // The caller's handle stays the caller's.
  EXPECT_EQ(sysfile_close(mh), 0);
  // Freed last, after the collective and the file handle that read from it.
  sysmem_freehandle(h);
  // A file handle (not memory) lists its entries but cannot open them.
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_opensysfile("mem.ylf", path_, &fh, SYSFILE_READ_PERM), 0);
  t_xpcoll *z = xpcoll_opensysfile("mem.ylf", kYlac, fh, 0, 0, nullptr);
  ASSERT_NE(z, nullptr);
  // The directory was read through the handle, so the names are known, yet an entry's own handle
  // can only be made over memory.
  EXPECT_EQ(read("a.txt", z->c_volume), "<none>");
  xpcoll_free(z);
  sysfile_close(fh);
}

TEST_F(Collective, EncryptedEntriesReadBackThroughTheirDecryptor) {
  // Encryption is chosen by entry type, so the text entry is encrypted and the JSON entry beside
  // it stays plain.
  xpcoll_setencrypt(kText, "colltest_encrypt");
  write("enc.ylf", {{"secret.txt", kText, "plain words", 0}, {"open.yolpat", kJson, "{}", 0}});
  xpcoll_setencrypt(kText, "");
  const std::string raw = get("enc.ylf");
  EXPECT_EQ(raw.find("plain words"), std::string::npos);
  // The decryptor's class name is kept readable in the directory, because the reader has to create
  // that object before it can decrypt.
  EXPECT_NE(raw.find("colltest_decrypt"), std::string::npos);
  t_xpcoll *x = open("enc.ylf");
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);
  EXPECT_EQ(read("secret.txt", x->c_volume), "plain words");
  EXPECT_EQ(read("open.yolpat", x->c_volume), "{}");
  // A decryptor class that cannot be made leaves the entry unreadable, and the rest readable.
  auto *e = xpcoll_getnamedentry(x, gensym("secret.txt"));
  ASSERT_NE(e, nullptr);
  // Changes the open entry in memory only; the file keeps the right name.
  e->e_decryptor = gensym("colltest_nosuchclass");
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(read("secret.txt", x->c_volume), "<none>");
  EXPECT_TRUE(cap.contains("Unable to open entry secret.txt"));
  e->e_decryptor = gensym("colltest_mute");  // made, but without "decrypt"
  cap.clear();
  EXPECT_EQ(read("secret.txt", x->c_volume), "<none>");
  EXPECT_TRUE(cap.contains("Unable to open entry secret.txt"));
  EXPECT_EQ(read("open.yolpat", x->c_volume), "{}");
  // Opening takes a reference before the decryptor is tried. The failed attempts must have given
  // theirs back, or the collective would never close.
  EXPECT_EQ(x->c_references, 1);
  xpcoll_dereference(x);
}

// Registration tries the class out: it must be possible to make the object, and the object must be
// able to name its decryptor. Otherwise entries could be written that nothing can read back.
TEST_F(Collective, EncryptorRegistryRefusesUnfitClasses) {
  yoltest::ConsoleCapture cap;
  xpcoll_setencrypt(kText, "colltest_nosuchclass");
  EXPECT_TRUE(cap.contains("setencrypt: unable to create colltest_nosuchclass object"));
  xpcoll_setencrypt(kText, "colltest_mute");
  EXPECT_TRUE(cap.contains("setencrypt: encryptor doesn't support decryptor message."));
  // Nothing was registered: entries are written plain.
  write("plain.ylf", {{"a.txt", kText, "visible", 0}});
  EXPECT_NE(get("plain.ylf").find("visible"), std::string::npos);
}

TEST_F(Collective, DuplicateCopiesBytesFlagsAndCarriedValues) {
  write("src.ylf", {{"a.txt", kText, "one", 1}, {"b.yolpat", kJson, "two!", 0}});
  t_xpcoll *src = open("src.ylf");
  ASSERT_NE(src, nullptr);
  xpcoll_reference(src);
  // Set on the open source, not in its file, so the copy must take its values from the entries in
  // memory.
  static_cast<t_xpcentry *>(linklist_getindex(src->c_entries, 1))->e_version = 3;
  t_xpcoll *dst = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("dst.ylf", path_, &dst), 0);
  EXPECT_EQ(xpcoll_duplicate(src, dst), 0);
  EXPECT_EQ(xpcoll_endwrite(dst), 0);
  // The source can go before the copy is opened, as the copy holds the bytes themselves.
  xpcoll_dereference(src);
  t_xpcoll *c = open("dst.ylf");
  ASSERT_NE(c, nullptr);
  xpcoll_reference(c);
  ASSERT_EQ(linklist_getsize(c->c_entries), 2);
  auto *a = static_cast<t_xpcentry *>(linklist_getindex(c->c_entries, 0));
  auto *b = static_cast<t_xpcentry *>(linklist_getindex(c->c_entries, 1));
  EXPECT_EQ(a->e_flags, XPCOLL_FLAG_LOAD);
  EXPECT_EQ(b->e_version, 3);
  EXPECT_EQ(read("a.txt", c->c_volume), "one");
  EXPECT_EQ(read("b.yolpat", c->c_volume), "two!");
  xpcoll_dereference(c);
}

TEST_F(Collective, MatchingEntriesByKeyText) {
  write("m.ylf",
        {{"foo/resfile/A.png", kText, "", 0}, {"foo/plist", kText, "", 0}, {"bar/resfile/b", kText, "", 0}});
  t_xpcoll *x = open("m.ylf");
  ASSERT_NE(x, nullptr);
  t_xpcentry **list = nullptr;
  t_atom_long n = -1;
  // Looks for the text anywhere in the lower-case key, not just at its start, and answers in
  // directory order. "foo/plist" does not contain it and is left out.
  xpcoll_getmatchingentries(x, "/resfile/", &list, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0]->e_key, gensym("foo/resfile/a.png"));
  EXPECT_EQ(list[1]->e_key, gensym("bar/resfile/b"));
  // The array belongs to the caller, but the entries in it remain the collective's. With no match
  // the array is null and nothing needs freeing.
  sysmem_freeptr(list);
  xpcoll_getmatchingentries(x, "nothing", &list, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, nullptr);
  xpcoll_free(x);
}

TEST_F(Collective, BundleIsRebuiltInTheTemporaryFolder) {
  ASSERT_NE(xpcoll_temppath(), 0);
  // The later services can be null because creating the bundle already answers null, so none of
  // them is reached.
  t_loader_bundleservices services = {record_create, nullptr, nullptr, nullptr};
  loader_setbundleservices(&services);
  // The plug-in entry itself is empty. Its parts are separate entries under the name without
  // suffix, in lower case: executable, property list, resources and resource files.
  write("b.ylf", {{"Foo.ylo", kILaX, "", 0},
                  {"foo/executable", kText, "\177ELF-ish", 0},
                  {"foo/plist", kText, "<plist/>", 0},
                  {"foo/resource", kText, "rsrc", 0},
                  {"foo/resfile/Icon.PNG", kText, "png", 0},
                  {"foo/resfile/../escape", kText, "no", 0}});
  t_xpcoll *x = open("b.ylf");
  ASSERT_NE(x, nullptr);
  yoltest::ConsoleCapture cap;
  EXPECT_NE(xpcoll_extload("Foo.ylo", gensym("foo"), x->c_volume), 0);  // the stand-in loads nothing
  const std::string root = filestest::TempRoot::root() + "/collective-ylt/Foo.ylo";
  EXPECT_EQ(s_bundlefolder, root);
  auto content = [](const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  // The executable is named after the requested bundle without its suffix, which keeps the capital
  // that the entry "foo/executable" lacks.
  EXPECT_EQ(content(root + "/Contents/MacOS/Foo"), "\177ELF-ish");
  EXPECT_EQ(content(root + "/Contents/Info.plist"), "<plist/>");
  // Resource file names are taken from the key, so "Icon.PNG" arrives in lower case.
  EXPECT_EQ(content(root + "/Contents/Resources/icon.png"), "png");
  EXPECT_EQ(content(root + "/Contents/Resources/Foo.rsrc"), "rsrc");
  struct stat st;
  // From Contents/Resources the name "../escape" would lead one level up into Contents, so that is
  // the place to check.
  EXPECT_NE(stat((filestest::TempRoot::root() + "/collective-ylt/Foo.ylo/Contents/escape").c_str(), &st), 0);
  EXPECT_TRUE(cap.contains("bad resource file name"));
  EXPECT_EQ(xpcoll_fromvolid(x->c_volume), x);  // still open, with no references

  // Without its executable a bundle is not built at all.
  write("noexe.ylf", {{"Bar.ylo", kILaX, "", 0}, {"bar/plist", kText, "<plist/>", 0}});
  t_xpcoll *y = open("noexe.ylf");
  ASSERT_NE(y, nullptr);
  // Emptied so that the check below can show that no bundle was created this time.
  s_bundlefolder.clear();
  EXPECT_EQ(xpcoll_extload("Bar.ylo", gensym("bar"), y->c_volume), -1);
  EXPECT_NE(stat((filestest::TempRoot::root() + "/collective-ylt/Bar.ylo").c_str(), &st), 0);
  EXPECT_TRUE(s_bundlefolder.empty());
  EXPECT_EQ(xpcoll_extload("Missing.ylo", gensym("m"), y->c_volume), -1);
  // No collective has the id -1, so the call fails before any entry is looked up.
  EXPECT_EQ(xpcoll_extload("Bar.ylo", gensym("bar"), -1), -1);

  // A bundle whose executable loads: its main registers the class, and the load answers 0.
  t_loader_bundleservices good = {good_create, good_load, good_function, good_release};
  loader_setbundleservices(&good);
  write("good.ylf", {{"Good.ylo", kILaX, "", 0}, {"good/executable", kText, "exe", 0}});
  t_xpcoll *g = open("good.ylf");
  ASSERT_NE(g, nullptr);
  // The entry is stored as "Good.ylo" and found ignoring case, while the folder and the executable
  // take the spelling of the request.
  EXPECT_EQ(xpcoll_extload("GOOD.ylo", gensym("good"), g->c_volume), 0);
  EXPECT_EQ(s_bundlefolder, filestest::TempRoot::root() + "/collective-ylt/GOOD.ylo");
  EXPECT_NE(s_plugin, nullptr);
  EXPECT_EQ(content(s_bundlefolder + "/Contents/MacOS/GOOD"), "exe");
  loader_setbundleservices(nullptr);
  xpcoll_free(x);
  xpcoll_free(y);
  xpcoll_free(g);
}

TEST_F(Collective, TemporaryFolderName) {
  // The name is the part after the last dot with "-ylt" added, and a fixed name replaces a null
  // identifier. A result of 20 bytes is kept; "averyveryverylongname-ylt" has 25 and is cut to 19,
  // which removes the ending too.
  const struct {
    const char *identifier;
    const char *folder;
  } cases[] = {
      {"com.example.thing", "thing-ylt"},
      {"nodots", "nodots-ylt"},
      {nullptr, "Quinterloo-ylt"},
      {"org.x.sixteencharsabcd", "sixteencharsabcd-ylt"},      // 20 bytes: kept
      {"org.x.averyveryverylongname", "averyveryverylongna"},  // cut to 19
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.folder);
    xpcoll_createtempfolder(c.identifier);
    const std::string dir = filestest::TempRoot::root() + "/" + c.folder;
    struct stat st;
    // The folder is expected to hold this one-byte file, so finding it shows that the folder
    // exists and can be written to.
    ASSERT_EQ(stat((dir + "/oobo").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1);
    EXPECT_EQ(xpcoll_istemppath(xpcoll_temppath()), 1);
    EXPECT_EQ(xpcoll_istemppath(path_), 0);
  }
  // A name that would leave the temporary folder makes no folder.
  ::testing::internal::CaptureStdout();
  // The part after the last dot is "a/b", whose slash would name a folder inside another one. The
  // temporary path is then 0, not the folder from the loop above.
  xpcoll_createtempfolder("org.a/b");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(xpcoll_temppath(), 0);
  EXPECT_NE(out.find("creating folder org.a/b-ylt"), std::string::npos) << out;
  // The temporary path is shared by the whole process, so the suite's own folder is put back for
  // the tests that rebuild bundles.
  xpcoll_createtempfolder("org.yoltest.collective");
}

// Two instances of the program starting at once clear and make the same folder: neither fails.
TEST_F(Collective, TemporaryFolderMadeByTwoProcessesAtOnce) {
  const pid_t child = fork();
  if (child == 0) {
    for (int i = 0; i < 300; ++i) {
      xpcoll_createtempfolder("org.yoltest.race");
      // Leaves the child at once, without flushing copied output buffers or going on to run the
      // remaining tests a second time.
      if (!xpcoll_temppath()) _exit(1);
    }
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    xpcoll_createtempfolder("org.yoltest.race");
    // Counted rather than asserted, because leaving the loop early would skip waitpid and the
    // child would not be collected.
    if (!xpcoll_temppath()) ++failures;
  }
  int st = 0;
  waitpid(child, &st, 0);
  EXPECT_EQ(failures, 0);
  // The child exits with 1 at its first failure, so a clean exit with 0 means all 300 of its
  // rounds had a folder.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  xpcoll_createtempfolder("org.yoltest.collective");
}

TEST_F(Collective, OlderResourceFormDoesNotOpen) {
  write("old.ylf", {{"a.txt", kText, "a", 0}});
  yoltest::ConsoleCapture cap;
  // The file is a good collective; only the type code passed in differs, and that alone has to
  // stop it from opening.
  EXPECT_EQ(xpcoll_open("old.ylf", path_, YOL_FOURCC('y', 'o', 'l', 'c'), 0, 0, nullptr), nullptr);
  EXPECT_TRUE(cap.contains("old.ylf: error opening file"));
  EXPECT_EQ(xpcoll_sourcetype("a.txt", 10), 0);
  EXPECT_EQ(xpcoll_resfile(1), nullptr);
}

}  // namespace
