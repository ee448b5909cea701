// The clipboard class on the in-memory store: what kind of content a text is, reading and writing it,
// counting boxes, old patcher text, copy text, dictionaries and new documents.
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/compression_internal.h"
#include "obj/mess_internal.h"
#include "patcher/jpatcher_internal.h"
#include "patcher_fixture.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_api.h"

namespace {

// Drives one clipboard object purely by messages: arguments go in as pointer-sized words, and the
// untyped result comes back through this cast as an integer that the tests compare. Each test puts
// a text, then asks the object what it makes of it. The content is not private to the object,
// since jclipboard_datatypes() sees it without being given one, so the fixture clears it on both
// sides of every test.
t_atom_long L(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }
// Integers travel through the untyped object_method call at pointer width; a bare int literal
// could be passed narrower than the receiver reads it.
void *W(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

class Clipboard : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    loadbang_init();
    cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    ASSERT_NE(cb, nullptr);
    call("clear");
  }
  // The clear has to come first, because it is itself a message to cb.
  void TearDown() override {
    call("clear");
    object_free(cb);
  }
  template <class... A>
  t_atom_long call(const char *m, A... args) {
    return L(object_method(cb, gensym(m), args...));
  }
  // The ASSERT returns only from this helper, so a failed put marks the test as failed but the
  // caller runs on. The text is passed as a C string and ends at its first zero byte.
  void put(const std::string &text, t_atom_long type = JCLIPBOARD_TEXT) {
    ASSERT_EQ(call("setdata", W(0), W(type), text.c_str()), 0);
  }
  std::string get(t_atom_long type = JCLIPBOARD_TEXT) {
    t_handle h = sysmem_newhandle(0);
    std::string s = call("getdata", h, W(type)) == 0 ? std::string(*h) : "<none>";
    sysmem_freehandle(h);
    return s;
  }
  std::string compressed(const std::string &json) {
    t_handle h = sysmem_newhandle(0);
    compression_compressjson(json.data(), static_cast<t_atom_long>(json.size()), h);
    std::string s(*h);
    sysmem_freehandle(h);
    return s;
  }
  t_object *cb = nullptr;
};

const char kOneBox[] =
    R"({"boxes": [{"box": {"id": "obj-1", "yolclass": "newobj", "text": "+ 5", "patching_rect": [10, 20, 50, 22]}}], "lines": []})";
const char kTwoBoxes[] =
    R"({"boxes": [{"box": {"id": "obj-1", "yolclass": "newobj", "text": "+ 5", "patching_rect": [10, 20, 50, 22]}}, {"box": {"id": "obj-2", "yolclass": "newobj", "text": "* 2", "patching_rect": [10, 80, 50, 22]}}], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]})";

TEST_F(Clipboard, KindsOfText) {
  struct Case {
    const char *name;
    std::string text;
    int types;  // the set of 1, 2, 4, 16 "hasdatatype" answers yes to
    // The expected "objectcount", which does not simply follow from the kind: the compressed box
    // is patcher content yet counts 0, and a copycount of 5 is expected as 2 while a copycount of
    // 1 stays 1.
    t_atom_long count;
  } const cases[] = {
      {"plain text", "hello", 1, 0},
      {"one box", kOneBox, 1 | 4, 1},
      {"two boxes", kTwoBoxes, 1 | 4, 2},
      {"both keys, leading space", "  \n\t{ \"attributes\": {}, \"boxes\": [] }", 1 | 4, 0},
      {"attributes", R"({"attributes": {"bgcolor": [1, 0, 0, 1]}})", 1 | 16, 0},
      {"JSON of neither kind", R"({"x": 1})", 1, 0},
      {"keys but no brace first", R"(x {"boxes": []})", 1, 0},
      {"compressed one box", compressed(kOneBox), 1 | 4, 0},
      {"old text", " #P newex 10 10 50 196617 + 5;", 1 | 2, 1},
      {"old header", "#N vpatcher 10 10 300 300;", 1 | 2, 0},
      {"old version", "yol v2;", 1 | 2, 0},
      {"old text with a setfont record", "#P window setfont \"Sans Serif\" 9.;\r#P newex 1 2 3 4 + 1;", 1 | 2,
       1},
      {"old text with a copy count", "#P window clipboard copycount 5;", 1 | 2, 2},
      {"old text with a copy count of 1", "#P window clipboard copycount 1;", 1 | 2, 1},
      {"old text, records only", "#P connect 0 0 1 0;\r#P pop;", 1 | 2, 0},
      {"empty", "", 1, 0},
  };
  // The order of the cases matters at the end: the check after the loop relies on the empty text
  // being the last one put.
  for (const Case &c : cases) {
    put(c.text);
    int types = 0;
    // Each type answered yes adds its own bit, so "one box", with yes to 1 and 4, gives 5 and any
    // extra or missing kind shows up as a different sum.
    for (t_atom_long t : {1, 2, 4, 16}) types |= call("hasdatatype", W(t)) ? static_cast<int>(t) : 0;
    EXPECT_EQ(types, c.types) << c.name;
    EXPECT_EQ(call("hasdatatype", W(JCLIPBOARD_PICTURE)), 0) << c.name;
    EXPECT_EQ(call("objectcount"), c.count) << c.name;
  }
  EXPECT_EQ(jclipboard_datatypes(), 1);  // the empty text is text
  call("clear");
  for (t_atom_long t : {1, 2, 4, 8, 16}) EXPECT_EQ(call("hasdatatype", W(t)), 0);
  EXPECT_EQ(jclipboard_datatypes(), 0);
}

TEST_F(Clipboard, TextIsReadAsUtf8AndSizedAsUtf16) {
  EXPECT_EQ(get(), "<none>");
  EXPECT_EQ(call("getdatasize", W(JCLIPBOARD_TEXT)), 0);
  put("h\xC3\xA9llo \xF0\x9F\x98\x80");  // "héllo" and a character outside the basic plane
  EXPECT_EQ(get(), "h\xC3\xA9llo \xF0\x9F\x98\x80");
  // Six characters take one UTF-16 unit each (the accented one included) and the last takes a
  // surrogate pair, so 8 units of 2 bytes make 16; no terminator is counted. The same text is 11
  // bytes in UTF-8.
  EXPECT_EQ(call("getdatasize", W(JCLIPBOARD_TEXT)), 2 * (6 + 2));
  EXPECT_EQ(call("getdatasize", W(JCLIPBOARD_PATCHER)), 16);  // the one text flavour
  EXPECT_EQ(call("getdatasize", W(JCLIPBOARD_PICTURE)), 0);
  // No picture flavour: putting one answers -1 and leaves the clipboard as it was.
  EXPECT_EQ(call("setdata", W(4), W(JCLIPBOARD_PICTURE), "\x01\x02\x03"), -1);
  EXPECT_EQ(get(), "h\xC3\xA9llo \xF0\x9F\x98\x80");
  EXPECT_EQ(get(JCLIPBOARD_PICTURE), "<none>");
  // Starts as a non-null pointer so that the null check proves the failing call wrote to it.
  void *surface = this;
  EXPECT_EQ(call("getimage", &surface), -1);
  EXPECT_EQ(surface, nullptr);
}

TEST_F(Clipboard, DictionariesRoundTripPlainAndCompressed) {
  t_dictionary *d = nullptr;
  put(kTwoBoxes);
  ASSERT_EQ(call("todictionary", &d), 0);
  ASSERT_NE(d, nullptr);
  // The same source dictionary is written plain, then compressed; the detector must answer exactly
  // the flag, and both forms must still read back as two boxes.
  for (t_atom_long flag : {0, 1}) {
    ASSERT_EQ(call("fromdictionary_compress", d, W(flag)), 0);
    EXPECT_EQ(compression_istextcompressedjson(get().c_str(), static_cast<t_atom_long>(get().size())), flag);
    EXPECT_EQ(call("hasdatatype", W(JCLIPBOARD_PATCHER)), 1);
    t_dictionary *back = nullptr;
    ASSERT_EQ(call("todictionary", &back), 0);
    t_atom_long n = 0;
    t_atom *boxes = nullptr;
    ASSERT_EQ(dictionary_getatoms(back, gensym("boxes"), &n, &boxes), 0);
    EXPECT_EQ(n, 2);
    object_free(back);
  }
  object_free(d);
  // The cast makes the template pass a typed null dictionary pointer.
  ASSERT_EQ(call("fromdictionary", static_cast<t_dictionary *>(nullptr)), -1);
}

TEST_F(Clipboard, BadJsonPostsTheConversionErrorAndGivesNothing) {
  put(R"({"boxes": [ {"box": )");
  // Preset to a non-null value that must never be used as a dictionary: a failed conversion has to
  // reset it to null.
  t_dictionary *d = reinterpret_cast<t_dictionary *>(this);
  EXPECT_NE(call("todictionary", &d), 0);
  EXPECT_EQ(d, nullptr);
  std::vector<std::string> errors = console.texts(POST_KIND_ERROR);
  // Asserted, not just expected, because the next lines index both entries. Only the first message
  // has a fixed wording; the second need only be non-empty.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "clipboard JSON conversion");
  EXPECT_FALSE(errors[1].empty());
  console.clear();
  put(R"([1, 2, {"boxes": 3}])");  // JSON, but no dictionary
  EXPECT_EQ(call("todictionary", &d), -1);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(console.count(), 0u);
}

TEST_F(Clipboard, CompressedTextTooLongWhenExpandedIsRefusedWithAPostedError) {
  // One byte over the limit set below: two braces around 3999 spaces.
  std::string json(4001, ' ');
  json.front() = '{';
  json.back() = '}';
  t_handle h = sysmem_newhandle(0);
  ASSERT_EQ(compression_compressjson(json.data(), static_cast<t_atom_long>(json.size()), h), 0);
  put(*h);
  sysmem_freehandle(h);
  // Lowered only after the compression above, since the limit applies to compressing as well as
  // expanding. The checks up to the reset are EXPECTs, so a failure cannot skip it and leave the
  // low limit behind.
  compressiontest::set_limit(4000);
  t_dictionary *d = reinterpret_cast<t_dictionary *>(this);
  EXPECT_EQ(call("todictionary", &d), YOL_ERR_OUT_OF_MEM);
  EXPECT_EQ(d, nullptr);
  compressiontest::set_limit(0);
  EXPECT_EQ(console.texts(POST_KIND_ERROR),
            std::vector<std::string>{"patcher text of more than 4000 bytes is not compressed or expanded"});
}

TEST_F(Clipboard, OldPatcherTextIsWrappedIntoAWholePatcher) {
  auto text_of = [](t_binbuf *b) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long n = 0;
    binbuf_totext(b, h, &n);
    std::string s(*h, static_cast<size_t>(n));
    sysmem_freehandle(h);
    return s;
  };
  // Expected texts take the same trip through a binbuf as the actual ones, so the comparison does
  // not depend on how binbuf_totext lays out spaces and line ends.
  auto parsed = [&](const std::string &text) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    char *p = const_cast<char *>(text.c_str());
    binbuf_text(b, &p, static_cast<t_atom_long>(text.size()));
    std::string s = text_of(b);
    object_free(b);
    return s;
  };
  const std::string fragment = "#P newex 10 10 50 196617 + 5;\r";
  put(fragment);
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  // Works in both directions: 1 going in asks for wrapping, and the answer is 1 for a text that
  // was already whole, 0 for a fragment.
  t_int16 flag = 1;
  ASSERT_EQ(call("tobinbuf", b, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(text_of(b), parsed("yol v2;\r#N vpatcher 100 100 700 500;\r" + fragment + "#P pop;\r"));
  const std::string whole = "yol v2;\r#N vpatcher 10 10 300 300;\r#P pop;\r";
  put(whole);
  // Set again because the previous call overwrote it with 0. The binbuf is reused without
  // clearing, so the comparisons also show that each call replaces its contents.
  flag = 1;
  ASSERT_EQ(call("tobinbuf", b, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(text_of(b), parsed(whole));
  put(fragment);
  flag = 0;  // no wrapping asked
  ASSERT_EQ(call("tobinbuf", b, &flag), 0);
  EXPECT_EQ(text_of(b), parsed(fragment));
  // And back: a binbuf's text is put as old patcher text.
  ASSERT_EQ(call("frombinbuf", b), 0);
  EXPECT_EQ(call("hasdatatype", W(JCLIPBOARD_OLDPATCHER)), 1);
  object_free(b);
  call("clear");
  EXPECT_EQ(call("tobinbuf", b, &flag), -1);
}

TEST_F(Clipboard, CopyText) {
  struct Case {
    const char *name;
    const char *text;
    const char *copy;  // null: nothing copied
  } const cases[] = {
      {"quoted", "#P window clipboard copytext \"hi there\";#E", "hi there"},
      {"unquoted", "#P window clipboard copytext some words;#E more", "some words"},
      {"#E right after the phrase", "#P window clipboard copytext#E", ""},
      {"#E one character after", "#P window clipboard copytext #E", ""},
      {"no #E", "#P window clipboard copytext \"hi\";", nullptr},
      {"no phrase", "#P newex 1 2 3 4 + 1;#E", nullptr},
      {"not old patcher text", "window clipboard copytext \"hi\";#E", nullptr},
  };
  for (const Case &c : cases) {
    put(c.text);
    t_handle h = sysmem_newhandle(4);
    // A marker of four bytes with its terminator: finding it afterwards means the handle was left
    // alone, whereas an empty copy text must replace it with "".
    std::memcpy(*h, "old", 4);
    call("getcopytext", h);
    EXPECT_EQ(std::string(*h), c.copy ? c.copy : "old") << c.name;
    sysmem_freehandle(h);
  }
}

TEST_F(Clipboard, NewDocumentsFromTheClipboard) {
  // Checks the instance count around each attempt: one more patcher on success, none on failure,
  // so a refused text may not leave a half-made one behind. The caller frees what is returned.
  auto made = [&]() {
    const t_atom_long before = jpatcher_debug_instances();
    auto *p = static_cast<t_jpatcher *>(object_method(cb, gensym("newfrom")));
    EXPECT_EQ(jpatcher_debug_instances(), before + (p ? 1 : 0));
    return p;
  };
  put(kTwoBoxes);
  t_jpatcher *p = made();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jpatcher_getcount(p), 2);
  // A prefix test: rfind from position 0 can match only at the start, so whatever follows
  // "Untitled" is accepted.
  EXPECT_EQ(std::string(p->p_name->s_name).rfind("Untitled", 0), 0u);
  object_free(p);

  put("#P newex 10 10 50 196617 + 5;\r#P newex 10 60 50 196617 * 2;\r#P connect 0 0 1 0;\r");
  // Drops earlier messages so that the loop below judges only what this conversion posts.
  console.clear();
  p = made();
  for (auto &t : console.texts())  // the wrapping's "yol v2;" finds no application receiver here
    if (t != "yol: no such object") ADD_FAILURE() << t;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jpatcher_getcount(p), 2);
  EXPECT_EQ(linklist_getsize(p->p_lines), 1);
  object_free(p);

  put("just words");
  EXPECT_EQ(made(), nullptr);
  // Has the opening brace and the key of a patcher but does not parse, unlike the plain words
  // above.
  put("{ \"boxes\": oops");
  EXPECT_EQ(made(), nullptr);
}

}  // namespace
