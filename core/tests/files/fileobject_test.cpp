// The file object: opening and creating, attributes, and the reading and writing messages.
#include "files_fixture.h"
// (the fixture first: it includes the standard streams)
#include <string>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_fileobj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"

namespace {

// What a message answered: nothing, a symbol, a number, or the atoms of an atom array (freed here).
struct Answer {
  bool nothing = true;
  std::string sym;
  t_atom_long n = 0;
  std::vector<t_atom> atoms;
  bool is_array = false;
};

class FileObjectTest : public filestest::FolderTest {
 protected:
  void TearDown() override {
    if (x_) object_free(x_);
    x_ = nullptr;
  }

  // A new obfile (the previous one freed) made with these symbols.
  t_object *make(const std::vector<std::string> &args) {
    if (x_) object_free(x_);
    std::vector<t_atom> av(args.size());
    for (size_t i = 0; i < args.size(); ++i) atom_setsym(&av[i], gensym(args[i].c_str()));
    x_ = static_cast<t_object *>(
        object_new_typed(CLASS_NOBOX, gensym("obfile"), static_cast<t_atom_long>(av.size()), av.data()));
    return x_;
  }
  // The absolute kernel name of a file in the test's folder.
  std::string kname(const std::string &file) {
    // The absolute name lets a test open or create a file without putting the folder on the search
    // path.
    char out[MAX_PATH_CHARS];
    EXPECT_EQ(path_topotentialname(path_, file.c_str(), out, 0), 0);
    return out;
  }
  Answer callv(const char *msg, std::vector<t_atom> args) {
    t_atom rv;
    // A starting number no test expects: a call that left the answer unwritten would show as -99,
    // not as "nothing".
    atom_setlong(&rv, -99);
    object_method_typed(x_, gensym(msg), static_cast<t_atom_long>(args.size()), args.data(), &rv);
    Answer a;
    if (atom_gettype(&rv) == A_SYM) {
      a.nothing = false;
      a.sym = atom_getsym(&rv)->s_name;
    } else if (atom_gettype(&rv) == A_LONG) {
      a.nothing = false;
      a.n = atom_getlong(&rv);
    } else if (atom_gettype(&rv) == A_OBJ) {
      a.nothing = false;
      a.is_array = true;
      auto *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
      t_atom_long c = 0;
      t_atom *v = nullptr;
      atomarray_getatoms(arr, &c, &v);
      // Copied before the array is freed, so the Answer owns its atoms and the array's memory can
      // go.
      a.atoms.assign(v, v + c);
      object_free(arr);
    }
    return a;
  }
  Answer calln(const char *msg, std::vector<t_atom_long> nums) {
    std::vector<t_atom> av(nums.size());
    for (size_t i = 0; i < nums.size(); ++i) atom_setlong(&av[i], nums[i]);
    return callv(msg, av);
  }
  Answer calls(const char *msg, const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return callv(msg, std::vector<t_atom>{a});
  }
  std::vector<t_atom_long> longs(const Answer &a) {
    std::vector<t_atom_long> v;
    for (const t_atom &t : a.atoms) v.push_back(atom_getlong(&t));
    return v;
  }
  t_symbol *attr(const char *name) { return object_attr_getsym(x_, gensym(name)); }
  void setattr(const char *name, const char *value) { object_attr_setsym(x_, gensym(name), gensym(value)); }

  t_object *x_ = nullptr;
};

TEST_F(FileObjectTest, OpensAFileOnTheSearchPath) {
  put("notes.txt", "hello");
  path_addsearchpath(path_, 0);
  ASSERT_NE(make({"notes.txt", "read"}), nullptr);
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 1);
  EXPECT_STREQ(attr("filename")->s_name, "notes.txt");
  EXPECT_EQ(object_attr_getlong(x_, gensym("eof")), 5);
  EXPECT_EQ(object_attr_getlong(x_, gensym("position")), 0);
  char folder[MAX_PATH_CHARS];
  path_topotentialname(path_, "", folder, 0);
  EXPECT_STREQ(attr("foldername")->s_name, folder);
  EXPECT_EQ(calln("readstring", {100}).sym, "hello");
  // "isopen" and "foldername" are read only.
  object_attr_setlong(x_, gensym("isopen"), 0);
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 1);
  callv("close", std::vector<t_atom>{});
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 0);
  callv("open", std::vector<t_atom>{});  // the remembered folder: no search
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 1);
}

TEST_F(FileObjectTest, WriteAccessCreatesAMissingFileInTheNamedFolder) {
  ASSERT_NE(make({kname("new.bin"), "write", "BINA"}), nullptr);
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 1);
  EXPECT_STREQ(attr("filename")->s_name, "new.bin");
  EXPECT_STREQ(attr("filetype")->s_name, "BINA");
  EXPECT_EQ(calls("writestring", "abc").n, 3);
  // Freed before the contents are checked, so the file is no longer held open; the pointer is then
  // cleared because TearDown would otherwise free the object a second time.
  object_free(x_);
  x_ = nullptr;
  EXPECT_EQ(get("new.bin"), "abc");
}

TEST_F(FileObjectTest, FailedOpenLeavesAnObjectThatDoesNothing) {
  // A failed open still returns an object, so a caller has to look at "isopen" and not at the
  // pointer.
  ASSERT_NE(make({"no-such-file.txt", "read"}), nullptr);
  EXPECT_EQ(object_attr_getlong(x_, gensym("isopen")), 0);
  // -1 keeps "no file" apart from an empty file, where 0 is a real position and length.
  EXPECT_EQ(object_attr_getlong(x_, gensym("position")), -1);
  EXPECT_EQ(object_attr_getlong(x_, gensym("eof")), -1);
  EXPECT_TRUE(calln("readbytes", {4}).nothing);
  EXPECT_TRUE(callv("readline", std::vector<t_atom>{}).nothing);
  Answer w = calln("writeint16", {1, 2});
  EXPECT_FALSE(w.nothing);
  EXPECT_EQ(w.n, 0);
}

TEST_F(FileObjectTest, SettersKeepOnlyKnownValues) {
  ASSERT_NE(make({}), nullptr);
  // The order matters, since one object goes through the rows. An unknown value sets the default
  // and does not keep the previous value: "crlf" after "unix" reads "native", and "append" after
  // "readwrite" reads "read". Names are case-sensitive, as "BIG" shows.
  struct Case {
    const char *attr, *set, *reads;
  } cases[] = {{"byteorder", "BIG", "native"}, {"byteorder", "big", "big"},     {"byteorder", "little", "little"},
               {"linebreak", "dos", "dos"},    {"linebreak", "unix", "unix"},   {"linebreak", "crlf", "native"},
               {"access", "readwrite", "readwrite"}, {"access", "append", "read"}, {"access", "write", "write"}};
  for (const Case &c : cases) {
    setattr(c.attr, c.set);
    EXPECT_STREQ(attr(c.attr)->s_name, c.reads) << c.attr << " " << c.set;
  }
}

TEST_F(FileObjectTest, NumbersInEitherByteOrder) {
  ASSERT_NE(make({kname("n.bin"), "readwrite"}), nullptr);
  setattr("byteorder", "little");
  // The answer counts values, not bytes: two 16-bit numbers are 4 bytes but give 2.
  EXPECT_EQ(calln("writeint16", {1, 2}).n, 2);
  setattr("byteorder", "big");
  EXPECT_EQ(calln("writeint16", {1, 2}).n, 2);
  EXPECT_EQ(calln("writeint32", {-2}).n, 1);
  // Twelve bytes: 1 and 2 with the low byte first, then 1 and 2 with the high byte first, then -2
  // as ff ff ff fe. The file is read while the object still has it open, so the writes must be
  // visible by then.
  EXPECT_EQ(get("n.bin"), std::string("\x01\x00\x02\x00\x00\x01\x00\x02\xff\xff\xff\xfe", 12));

  object_attr_setlong(x_, gensym("position"), 0);
  setattr("byteorder", "little");
  EXPECT_EQ(longs(calln("readint16", {2})), (std::vector<t_atom_long>{1, 2}));
  setattr("byteorder", "big");
  EXPECT_EQ(longs(calln("readint16", {2})), (std::vector<t_atom_long>{1, 2}));
  // The two earlier reads used bytes 0 to 7; bytes 8 and 9 are ff ff, the first half of -2, which
  // read as signed 16-bit is -1.
  EXPECT_EQ(longs(calln("readint16", {1})), (std::vector<t_atom_long>{-1}));  // signed

  // Setting the end to 0 empties the file; the position is then set back to the start as well, so
  // the floats begin at byte 0.
  object_attr_setlong(x_, gensym("eof"), 0);
  EXPECT_EQ(object_attr_getlong(x_, gensym("eof")), 0);
  object_attr_setlong(x_, gensym("position"), 0);
  t_atom f[2];
  atom_setfloat(f, 1.5);
  atom_setfloat(f + 1, -0.25);
  EXPECT_EQ(callv("writefloat32", std::vector<t_atom>{f[0], f[1]}).n, 2);
  EXPECT_EQ(callv("writefloat64", std::vector<t_atom>{f[0]}).n, 1);
  EXPECT_EQ(get("n.bin").substr(0, 4), std::string("\x3f\xc0\x00\x00", 4));
  // Byte order is still "big" from above. The two 32-bit floats take bytes 0 to 7, so the 64-bit
  // value starts at byte 8.
  EXPECT_EQ(get("n.bin").substr(8, 8), std::string("\x3f\xf8\x00\x00\x00\x00\x00\x00", 8));
  object_attr_setlong(x_, gensym("position"), 0);
  Answer r = calln("readfloat32", {2});
  ASSERT_EQ(r.atoms.size(), 2u);
  EXPECT_EQ(atom_getfloat(&r.atoms[0]), 1.5);
  EXPECT_EQ(atom_getfloat(&r.atoms[1]), -0.25);
  r = calln("readfloat64", {1});
  ASSERT_EQ(r.atoms.size(), 1u);
  EXPECT_EQ(atom_getfloat(&r.atoms[0]), 1.5);
  EXPECT_EQ(swapf32(swapf32(3.25f)), 3.25f);
  EXPECT_EQ(swapf64(swapf64(-7.5)), -7.5);
}

TEST_F(FileObjectTest, ReadsStopAtTheEndOfTheFile) {
  put("ten.bin", "0123456789");
  ASSERT_NE(make({kname("ten.bin"), "read"}), nullptr);
  EXPECT_EQ(calln("readbytes", {1000000000}).atoms.size(), 10u);  // what the file holds, no more
  object_attr_setlong(x_, gensym("position"), 0);
  // The third value would need bytes 8 to 11, but the file ends after 10 bytes. The 2 spare bytes
  // are used up all the same, so the reads below find nothing.
  EXPECT_EQ(calln("readint32", {3}).atoms.size(), 2u);  // 10 bytes read make two values
  EXPECT_TRUE(calln("readbytes", {4}).nothing);
  EXPECT_TRUE(calln("readstring", {4}).nothing);
}

TEST_F(FileObjectTest, LinesAndCharacters) {
  // Three kinds of line end in one file, and a last line with none, which must still be returned.
  put("lines.txt", std::string("ab\r\ncd\nxy\rz", 11));
  ASSERT_NE(make({kname("lines.txt"), "read"}), nullptr);
  std::vector<std::string> got;
  for (Answer a = callv("readline", std::vector<t_atom>{}); !a.nothing; a = callv("readline", std::vector<t_atom>{}))
    got.push_back(a.sym);
  EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "xy", "z"}));
  // A maximum shorter than the line splits it.
  object_attr_setlong(x_, gensym("position"), 0);
  EXPECT_EQ(calln("readline", {1}).sym, "a");
  // The rest of the line is taken with its \r\n, so the next read starts at "cd" and gives no
  // empty line between.
  EXPECT_EQ(calln("readline", {5}).sym, "b");
  EXPECT_EQ(calln("readline", {5}).sym, "cd");

  put("chars.bin", std::string("h\0i", 3));
  ASSERT_NE(make({kname("chars.bin"), "read"}), nullptr);
  Answer c = calln("readchars", {3});
  ASSERT_EQ(c.atoms.size(), 3u);
  EXPECT_STREQ(atom_getsym(&c.atoms[0])->s_name, "h");
  EXPECT_STREQ(atom_getsym(&c.atoms[1])->s_name, "");
  EXPECT_STREQ(atom_getsym(&c.atoms[2])->s_name, "i");
  object_attr_setlong(x_, gensym("position"), 0);
  EXPECT_EQ(calln("readstring", {3}).sym, "h");  // ends at the zero byte
}

TEST_F(FileObjectTest, WritingBytesCharactersAndLines) {
  ASSERT_NE(make({kname("w.txt"), "write"}), nullptr);
  // Only the low 8 bits are written: 0x141 becomes 0x41, "A".
  EXPECT_EQ(calln("writebytes", {0x141, 0x42}).n, 2);
  t_atom cs[2];
  atom_setsym(cs, gensym("xyz"));
  atom_setsym(cs + 1, gensym(""));
  // One byte for each symbol: the first character of "xyz", and a zero byte for the empty symbol.
  EXPECT_EQ(callv("writechars", std::vector<t_atom>{cs[0], cs[1]}).n, 2);
  setattr("linebreak", "dos");
  // Counts the text without its line end: 3, though 5 bytes go to the file.
  EXPECT_EQ(calls("writeline", "one").n, 3);
  setattr("linebreak", "mac");
  calls("writeline", "two");
  setattr("linebreak", "native");
  calls("writeline", "three");
  // 2 + 2 + 5 + 4 + 6 bytes make 19; "native" ends its line with a single \n here.
  EXPECT_EQ(get("w.txt"), std::string("AB" "x\0" "one\r\n" "two\r" "three\n", 19));
}

}  // namespace

// The variable exists so that its initializer runs before main, as the environment has to be
// registered before the tests run. GoogleTest takes ownership of it and deletes it.
int main_registration = [] {
  ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("fileobject_test"));
  return 0;
}();
