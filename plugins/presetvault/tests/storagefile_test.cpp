// The storage file: its exact text, reading it back, what a bad file does (nothing to the slots
// unless the whole file was read), backups, a failed write that keeps the old file, and the limits.
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "storage_fixture.h"

namespace pvtest {
namespace {

namespace fs = std::filesystem;
using Slotlist = std::vector<t_atom_long>;

// The file of the worked example, byte for byte.
const char *const kExample =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    "\n"
    "<pattrstorage name = \"presets\">\n"
    "\t<slot number = \"1\" name = \"intro\">\n"
    "\t\t<pattr name = \"volume\" value = \"0.5\" />\n"
    "\t\t<pattr name = \"mode\" value = \"&quot;soft tone&quot;\" />\n"
    "\t\t<patcher name = \"synth\">\n"
    "\t\t\t<pattr name = \"cutoff\" value = \"1200\" />\n"
    "\t\t</patcher>\n"
    "\t</slot>\n"
    "\t<slot number = \"3\" lock = \"1\">\n"
    "\t\t<pattr name = \"volume\" value = \"0.8\" />\n"
    "\t\t<pattr name = \"mode\" value = \"\" />\n"
    "\t\t<patcher name = \"synth\">\n"
    "\t\t\t<pattr name = \"cutoff\" value = \"900\" />\n"
    "\t\t</patcher>\n"
    "\t</slot>\n"
    "\t<clientstate>\n"
    "\t\t<path name = \"mode\" active = \"0\" />\n"
    "\t</clientstate>\n"
    "</pattrstorage>\n"
    "\n";

// A file of the example's storage with the given slots (and what follows them).
std::string file_with(const std::string &body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<pattrstorage name = "
         "\"presets\">\n" +
         body + "</pattrstorage>\n\n";
}

class StorageFile : public StorageFixture {
 protected:
  // The example's storage, loaded; no file read.
  t_pattrstorage *example() {
    p_ = loaded("example.yolpat");
    t_pattrstorage *x = storage(p_, "presets");
    console.clear();
    return x;
  }
  t_object *client(const char *path) const { return obj(p_, path); }
  static void set(t_object *o, std::initializer_list<t_atom> atoms) {
    std::vector<t_atom> v(atoms);
    object_setvalueof(o, static_cast<t_atom_long>(v.size()), v.data());
  }
  // The example's slots 1 and 3, slot 1 named intro, slot 3 locked, mode switched off.
  t_pattrstorage *example_stored() {
    t_pattrstorage *x = example();
    set(client("volume"), {yoltest::F(0.5)});
    set(client("mode"), {yoltest::S("soft tone")});
    set(client("synth::cutoff"), {yoltest::L(1200)});
    send(x, "store 1");
    set(client("volume"), {yoltest::F(0.8)});
    set(client("synth::cutoff"), {yoltest::L(900)});
    send(x, "store 3");
    // Slot 3 holds nothing for mode.
    t_pattrslot *r = record(item(x, "mode"), 3);
    if (r) r->ac = 0;
    send(x, "slotname 1 intro");
    send(x, "lock 3 1");
    send(x, "active mode 0");
    send(x, "activewritemode 1");
    console.clear();
    return x;
  }
  std::string path(const char *name) const { return folder_.path(name); }
  // The reports of the storage ("write NAME 1").
  Lines reports() const { return out("pv"); }

  TempFolder folder_;
  const fs::path &dir_ = folder_.dir;
  t_object *p_ = nullptr;
};

TEST_F(StorageFile, TheWorkedExampleIsWrittenByteForByteAndReadsBack) {
  t_pattrstorage *x = example_stored();
  x->filedirty = 1;
  send(x, "write " + path("presets.xml"));
  EXPECT_EQ(slurp(path("presets.xml")), kExample);
  EXPECT_EQ(reports(), (Lines{"write " + path("presets.xml") + " 1"}));
  EXPECT_EQ(x->filedirty, 0);
  EXPECT_EQ(x->watchfile, gensym(path("presets.xml").c_str()));

  // Everything goes, then the file brings it back.
  send(x, "clear");
  send(x, "active mode 1");
  send(x, "int 1");
  std::vector<std::string> heard;
  listen(x, &heard);
  x->filedirty = 1;
  spill(path("fixture.xml"), kExample);
  console.clear();
  send(x, "read " + path("fixture.xml"));
  EXPECT_EQ(reports(), (Lines{"read fixture.xml 1"}));
  EXPECT_EQ(used(x), (Slotlist{1, 3}));
  EXPECT_EQ(slot_name(x, 1), "intro");
  EXPECT_EQ(slot_name(x, 3), "");
  EXPECT_EQ(x->usedslots[3] & PATTR_SLOT_LOCKED, PATTR_SLOT_LOCKED);
  EXPECT_EQ(x->usedslots[1] & PATTR_SLOT_LOCKED, 0);
  EXPECT_EQ(item(x, "mode")->active, 0);
  EXPECT_EQ(item(x, "volume")->active, 1);
  EXPECT_EQ(x->filedirty, 0);
  EXPECT_EQ(x->curslot, -1);
  EXPECT_EQ(heard, (Lines{"slot_modified"}));
  send(x, "int 1");
  EXPECT_EQ(value(client("volume")), "0.5f");
  EXPECT_EQ(value(client("mode")), "soft tone");
  EXPECT_EQ(value(client("synth::cutoff")), "1200");
  send(x, "int 3");
  EXPECT_EQ(value(client("volume")), "0.8f");
  EXPECT_EQ(value(client("synth::cutoff")), "900");
  ASSERT_NE(record(item(x, "mode"), 3), nullptr);
  EXPECT_EQ(record(item(x, "mode"), 3)->ac, 0);

  // Written again, the file is the same.
  send(x, "write " + path("again.xml"));
  EXPECT_EQ(slurp(path("again.xml")), kExample);
}

TEST_F(StorageFile, WhatIsWritten) {
  t_pattrstorage *x = example();
  // Slots 2 and 5; slot 5 holds nothing at all; values as message text; names escaped.
  set(client("volume"), {yoltest::L(1), yoltest::F(2.5), yoltest::S("x")});
  set(client("mode"), {yoltest::F(3.)});
  set(client("synth::cutoff"), {yoltest::S("a;b")});
  send(x, "store 2");
  send(x, "store 5");
  for (const char *name : {"volume", "mode", "synth::cutoff"}) record(item(x, name), 5)->ac = 0;
  t_atom name[2] = {yoltest::L(5), yoltest::S("q\"a&b<c>'d")};
  object_method_typed(x, gensym("slotname"), 2, name, nullptr);
  send(x, "priority mode 1");
  send(x, "write " + path("w.xml"));
  EXPECT_EQ(slurp(path("w.xml")), file_with("\t<slot number = \"2\">\n"
                                            "\t\t<pattr name = \"volume\" value = \"1 2.5 x\" />\n"
                                            "\t\t<patcher name = \"synth\">\n"
                                            "\t\t\t<pattr name = \"cutoff\" value = \"a\\;b\" />\n"
                                            "\t\t</patcher>\n"
                                            "\t\t<pattr name = \"mode\" value = \"3.\" />\n"
                                            "\t</slot>\n"
                                            "\t<slot number = \"5\" name = \"q&quot;a&amp;b&lt;c&gt;'d\">\n"
                                            "\t\t<pattr name = \"volume\" value = \"\" />\n"
                                            "\t\t<patcher name = \"synth\">\n"
                                            "\t\t\t<pattr name = \"cutoff\" value = \"\" />\n"
                                            "\t\t</patcher>\n"
                                            "\t\t<pattr name = \"mode\" value = \"\" />\n"
                                            "\t</slot>\n"));

  // The name and the values read back as they were.
  send(x, "slotname 5 other");
  send(x, "read " + path("w.xml"));
  EXPECT_EQ(slot_name(x, 5), "q\"a&b<c>'d");
  send(x, "int 2");
  EXPECT_EQ(value(client("volume")), "1 2.5f x");
  EXPECT_EQ(value(client("mode")), "3f");
  EXPECT_EQ(value(client("synth::cutoff")), "a;b");

  // A deleted client is in no slot and not in the client state.
  send(x, "active volume 0");
  send(x, "activewritemode 1");
  jpatcher_deleteobj(p_, box(p_, "mode"));
  run();
  send(x, "write " + path("d.xml"));
  const std::string d = slurp(path("d.xml"));
  EXPECT_EQ(d.find("mode"), std::string::npos) << d;
  EXPECT_NE(d.find("\t\t<path name = \"volume\" active = \"0\" />\n"), std::string::npos) << d;

  // With "activewritemode" 2 there is no client state.
  send(x, "activewritemode 2");
  send(x, "write " + path("d.xml"));
  EXPECT_EQ(slurp(path("d.xml")).find("clientstate"), std::string::npos);
}

TEST_F(StorageFile, AStorageWithoutClientsWritesNothing) {
  t_object *p = loaded("alone.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  x->filedirty = 1;
  console.clear();
  send(x, "write " + path("none.xml"));
  EXPECT_FALSE(fs::exists(path("none.xml")));
  EXPECT_EQ(out("pv"), (Lines{"write <none> 0"}));
  // Without a display the dialogs answer cancel.
  console.clear();
  send(x, "write");
  send(x, "read");
  EXPECT_EQ(out("pv"), (Lines{"write <none> 0", "read <none> 0"}));
}

// What a read does with each kind of file, told by the slots, the active flags and the lines.
TEST_F(StorageFile, ReadingFiles) {
  struct Case {
    const char *what;
    std::string text;
    int activewritemode;
    Slotlist slots;           // after the read (the storage holds slot 7 before it)
    const char *mode_active;  // mode's flag after the read (it is 0 before)
    Lines errors;
    int ok;
  };
  const std::string slot2 =
      "\t<slot number = \"2\">\n\t\t<pattr name = \"volume\" value = \"4\" />\n\t</slot>\n";
  const Case cases[] = {
      {"a bad number",
       "\t<slot number = \"0\">\n\t\t<pattr name = \"volume\" value = \"1\" />\n\t</slot>\n" + slot2,
       1,
       {2},
       "0",
       {"bad preset slot number"},
       1},
      {"a number past the limit",
       "\t<slot number = \"2000000000\" />\n\t<slot number = \"x\" />\n" + slot2,
       1,
       {2},
       "0",
       {"bad preset slot number", "bad preset slot number"},
       1},
      {"an unknown client",
       "\t<slot number = \"2\">\n\t\t<pattr name = \"nobody\" value = \"1\" />\n"
       "\t\t<pattr name = \"volume\" value = \"4\" />\n\t</slot>\n",
       1,
       {2},
       "0",
       {},
       1},
      {"a client state with no path", slot2 + "\t<clientstate>\n\t</clientstate>\n", 1, {2}, "0", {}, 1},
      {"one path",
       slot2 + "\t<clientstate>\n\t\t<path name = \"volume\" active = \"0\" />\n\t</clientstate>\n",
       2,
       {2},
       "1",
       {},
       1},
      {"a client state not applied",
       slot2 + "\t<clientstate>\n\t\t<path name = \"volume\" active = \"0\" />\n\t</clientstate>\n",
       3,
       {2},
       "0",
       {},
       1},
      {"not well formed",
       slot2 + "\t<slot number = \"3\">\n",
       1,
       {7},
       "0",
       {"error reading file at byte offset"},
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_pattrstorage *x = example();
    set(client("volume"), {yoltest::L(9)});
    send(x, "store 7");
    send(x, "active mode 0");
    send(x, "activewritemode " + std::to_string(c.activewritemode));
    x->filedirty = 1;
    std::string text = file_with(c.text);
    if (!c.ok) text = text.substr(0, text.find("</pattrstorage>"));
    spill(path("r.xml"), text);
    console.clear();
    send(x, "read " + path("r.xml"));
    Lines errors;
    for (const yoltest::CapturedLine &l : console.lines())
      if (l.kind == POST_KIND_ERROR) errors.push_back(l.text);
    // The offset and the parser's own text follow.
    if (!c.ok && errors.size() == 1)
      errors[0] = errors[0].substr(0, errors[0].rfind(' ', errors[0].find(" / ") - 1));
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(reports(), (Lines{"read r.xml " + std::to_string(c.ok)}));
    EXPECT_EQ(used(x), c.slots);
    EXPECT_EQ(std::to_string(item(x, "mode")->active), c.mode_active);
    EXPECT_EQ(x->filedirty, c.ok ? 0 : 1);
    t_pattrslot *r = record(item(x, "volume"), c.ok ? 2 : 7);
    ASSERT_TRUE(r && r->ac == 1);
    EXPECT_EQ(atom_getlong(r->av), c.ok ? 4 : 9);
    for (t_object *o : owned_) object_free(o);
    owned_.clear();
    run(3);
  }
}

// A slot given twice, in order or out of it, reads as its last element says (value and name); the
// slots after one out of order read as well.
TEST_F(StorageFile, SlotsGivenTwiceOrOutOfOrderReadAsTheLastSays) {
  t_pattrstorage *x = example();
  auto slot = [](int n, const char *name, const char *volume) {
    return "\t<slot number = \"" + std::to_string(n) + "\" name = \"" + name +
           "\">\n\t\t<pattr name = \"volume\" value = \"" + volume + "\" />\n\t</slot>\n";
  };
  spill(path("twice.xml"), file_with(slot(2, "a", "1") + slot(3, "b", "2") + slot(3, "c", "3") +
                                     slot(1, "d", "4") + slot(3, "e", "5") + slot(4, "f", "6")));
  send(x, "read " + path("twice.xml"));
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4}));
  const struct {
    int slot;
    const char *name, *volume;
  } want[] = {{1, "d", "4"}, {2, "a", "1"}, {3, "e", "5"}, {4, "f", "6"}};
  for (const auto &w : want) {
    SCOPED_TRACE(w.slot);
    EXPECT_EQ(slot_name(x, w.slot), w.name);
    t_pattrslot *r = record(item(x, "volume"), w.slot);
    ASSERT_TRUE(r && r->ac == 1);
    EXPECT_EQ(atom_getlong(r->av), std::stol(w.volume));
  }
}

// A slot name or a value with white space other than blanks, control characters or bytes that are
// no UTF-8 is written so that the file reads back: tabs, line feeds and carriage returns stay as
// they were (a reader turns them into spaces inside an attribute), what a file cannot hold at all
// becomes U+FFFD (the whole file was refused).
TEST_F(StorageFile, NamesAndValuesOfAnyBytesReadBack) {
  t_pattrstorage *x = example();
  const std::string name = "a\tb\nc\rd \xc3\xa9 \xf0\x9f\x8e\xb9";
  const std::string odd = std::string("x\x01y\xffz\xc3");
  t_atom av[2];
  atom_setlong(av, 1);
  atom_setsym(av + 1, gensym(name.c_str()));
  send(x, "store 1");
  object_method_typed(x, gensym("slotname"), 2, av, nullptr);
  send(x, "store 2");
  atom_setlong(av, 2);
  atom_setsym(av + 1, gensym(odd.c_str()));
  object_method_typed(x, gensym("slotname"), 2, av, nullptr);
  send(x, "write " + path("bytes.xml"));
  send(x, "slotname 1 other");
  console.clear();
  send(x, "read " + path("bytes.xml"));
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u);
  EXPECT_EQ(slot_name(x, 1), name);
  EXPECT_EQ(slot_name(x, 2), "x\xef\xbf\xbdy\xef\xbf\xbdz\xef\xbf\xbd");
}

TEST_F(StorageFile, NestingAndLengthPastTheLimits) {
  t_pattrstorage *x = example();
  // Elements of the file nested deeper than the reader's stack: an error, the storage untouched.
  std::string deep = "\t<slot number = \"2\">\n";
  for (int i = 0; i < 600; ++i) deep += "<patcher name = \"synth\">";
  for (int i = 0; i < 600; ++i) deep += "</patcher>";
  deep += "\t</slot>\n";
  spill(path("deep.xml"), file_with(deep));
  send(x, "store 4");
  console.clear();
  send(x, "read " + path("deep.xml"));
  ASSERT_EQ(all().size(), 2u);
  EXPECT_NE(all()[0].find("elements nested deeper than 512"), std::string::npos) << all()[0];
  EXPECT_EQ(used(x), (Slotlist{4}));
  // Other elements nested deep are skipped.
  std::string other = "\t<slot number = \"2\">\n";
  for (int i = 0; i < 2000; ++i) other += "<x>";
  for (int i = 0; i < 2000; ++i) other += "</x>";
  spill(path("other.xml"), file_with(other + "\t</slot>\n"));
  send(x, "read " + path("other.xml"));
  EXPECT_EQ(used(x), (Slotlist{2}));

  // A slot name and a value far longer than any line: written whole and read back.
  const std::string longname(2000, 'n'), longvalue(30000, 'v');
  send(x, "slotname 2 " + longname);
  set(client("volume"), {yoltest::S(longvalue.c_str())});
  send(x, "store 2");
  send(x, "write " + path("long.xml"));
  send(x, "slotname 2 short");
  send(x, "read " + path("long.xml"));
  EXPECT_EQ(slot_name(x, 2), longname);
  t_pattrslot *r = record(item(x, "volume"), 2);
  ASSERT_TRUE(r && r->ac == 1);
  EXPECT_EQ(atom_getsym(r->av)->s_name, longvalue);

  // Thousands of named slots, up to the largest number a file may hold: each read with its name.
  // (BM_file_read_named measures the read by their number.)
  std::string many;
  Slotlist numbers;
  for (t_atom_long n = 1; n <= 3000; ++n) {
    const t_atom_long number = n == 3000 ? PATTR_FILE_MAXSLOT : n;
    many += "\t<slot number = \"" + std::to_string(number) + "\" name = \"s" + std::to_string(n) +
            "\">\n\t\t<pattr name = \"volume\" value = \"" + std::to_string(n) + "\" />\n\t</slot>\n";
    numbers.push_back(number);
  }
  spill(path("many.xml"), file_with(many));
  console.clear();
  send(x, "read " + path("many.xml"));
  EXPECT_EQ(used(x), numbers);
  EXPECT_EQ(slot_name(x, 1), "s1");
  EXPECT_EQ(slot_name(x, 2999), "s2999");
  EXPECT_EQ(slot_name(x, PATTR_FILE_MAXSLOT), "s3000");
  // Written, read back and written again: the same file.
  send(x, "write " + path("many_written.xml"));
  send(x, "read " + path("many_written.xml"));
  EXPECT_EQ(used(x), numbers);
  send(x, "write " + path("many_again.xml"));
  EXPECT_EQ(slurp(path("many_again.xml")), slurp(path("many_written.xml")));
}

TEST_F(StorageFile, BackupsKeepTheOlderFiles) {
  t_pattrstorage *x = example();
  auto write_version = [&](int v) {
    set(client("volume"), {yoltest::L(v)});
    send(x, "store 1");
    send(x, "write " + path("presets.xml"));
    return slurp(path("presets.xml"));
  };
  send(x, "backupmode 3");
  const std::string v1 = write_version(1), v2 = write_version(2), v3 = write_version(3),
                    v4 = write_version(4);
  EXPECT_EQ(slurp(path("presets.bak.xml")), v3);
  EXPECT_EQ(slurp(path("presets_1.bak.xml")), v2);
  EXPECT_EQ(slurp(path("presets_2.bak.xml")), v1);
  EXPECT_FALSE(fs::exists(path("presets_3.bak.xml")));

  fs::remove_all(dir_);
  fs::create_directories(dir_);
  send(x, "backupmode 1");
  const std::string w1 = write_version(1);
  EXPECT_FALSE(fs::exists(path("presets.bak.xml")));
  write_version(2);
  EXPECT_EQ(slurp(path("presets.bak.xml")), w1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  // No backups for a negative count; a name without a point keeps its whole name.
  send(x, "backupmode -1");
  write_version(3);
  EXPECT_EQ(slurp(path("presets.bak.xml")), w1);
  send(x, "backupmode 2");
  spill(path("plain"), "old");
  send(x, "write " + path("plain"));
  EXPECT_EQ(slurp(path("plain.bak.xml")), "old");
}

// A write that fails keeps the old file and reports 0; the backup is made first.
TEST_F(StorageFile, AFailedWriteKeepsTheOldFile) {
  t_pattrstorage *x = example();
  spill(path("presets.xml"), "old presets");
  send(x, "backupmode 1");
  std::string big;
  for (int i = 0; i < 200; ++i) big.append("v").append(std::to_string(i)).append(" ");
  send(client("volume"), "list " + big);
  send(x, "store 1");
  x->filedirty = 1;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 200;
  auto *old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  console.clear();
  send(x, "write " + path("presets.xml"));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(slurp(path("presets.xml")), "old presets");
  EXPECT_EQ(slurp(path("presets.bak.xml")), "old presets");
  EXPECT_EQ(x->filedirty, 1);
  const Lines lines = all();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("error -", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" in sysfile write: tried to write "), std::string::npos) << lines[0];
  EXPECT_EQ(reports(), (Lines{"write presets.xml 0"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  // A file that cannot be created.
  console.clear();
  send(x, "write " + path("presets.xml/inside.xml"));
  EXPECT_EQ(out("pv").size(), 1u);
  ASSERT_EQ(all().size(), 2u);
  EXPECT_EQ(all()[0].rfind("pattrstorage: could not create file (", 0), 0u) << all()[0];

  // "readagain" of a file that went away.
  send(x, "read " + path("presets.bak.xml"));
  fs::remove(path("presets.bak.xml"));
  console.clear();
  send(x, "readagain");
  EXPECT_EQ(all().size(), 2u);
  EXPECT_EQ(reports(), (Lines{"read <none> 0"}));
}

}  // namespace
}  // namespace pvtest
