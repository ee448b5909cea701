// JSON: the reader's values and failures with their messages, the writer's layout, and round trips.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console_capture.h"
#include "formats/json_reader_internal.h"
#include "obj/dictionary_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::ConsoleCapture;

// Parses text; on failure answers the error string in *message.
struct Parse {
  t_yol_err code = 0;
  t_atom result{};
  std::string message;
  t_object *obj() const { return static_cast<t_object *>(atom_getobj(&result)); }
  // A Parse owns what it parsed and frees it, dictionary or array, but only after success. Strings
  // inside an array are not freed with it, which is why some tests free those themselves first.
  ~Parse() {
    if (code == 0 && atom_gettype(&result) == A_OBJ) object_free(atom_getobj(&result));
  }
};
void parse(const std::string &text, Parse &p) {
  t_jsonreader *r = jsonreader_new();
  // The length is passed along, so a zero byte inside the text doesn't end it.
  p.code = jsonreader_parse_len(r, text.data(), static_cast<t_atom_long>(text.size()), &p.result);
  char buf[JSONREADER_ERRORSTRING_SIZE];
  // The message is made from the reader's state and the text, so it has to be fetched before the
  // reader is freed. It is fetched after a success too; p.result outlives the reader.
  jsonreader_errorstring(r, text.c_str(), buf);
  p.message = buf;
  object_free(r);
}

std::string write(t_dictionary *d) {
  t_jsonwriter *w = jsonwriter_new();
  jsonwriter_writedictionary(w, d);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  // The text is copied out of the handle before the writer goes, so the result doesn't depend on
  // the writer's life.
  std::string out = *h;
  object_free(w);
  return out;
}

t_atom_long getl(t_dictionary *d, const char *key) {
  // An unlikely starting value, so that a lookup which sets nothing can't pass for one of the
  // small numbers the tests expect.
  t_atom_long v = -999;
  dictionary_getlong(d, gensym(key), &v);
  return v;
}
t_symbol *gets(t_dictionary *d, const char *key) {
  t_symbol *v = nullptr;
  dictionary_getsym(d, gensym(key), &v);
  return v;
}

std::vector<t_atom> array_atoms(t_object *o) {
  auto *aa = reinterpret_cast<t_atomarray *>(o);
  // Copies the atoms but not the objects they point to: the copy is usable only while the parsed
  // document, or whoever owns those objects, is alive.
  return std::vector<t_atom>(aa->atoms, aa->atoms + aa->count);
}

TEST(JsonReader, EmptyContainers) {
  Parse a, b;
  parse(" { } ", a);
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(a.obj())), 0);
  parse("[\n]", b);
  ASSERT_EQ(b.code, 0);
  EXPECT_EQ(object_classname(b.obj()), gensym("atomarray"));
  EXPECT_EQ(array_atoms(b.obj()).size(), 0u);
}

TEST(JsonReader, Numbers) {
  Parse p;
  parse("[1, -0, 2.5, 1e2, 1.]", p);
  ASSERT_EQ(p.code, 0);
  std::vector<t_atom> v = array_atoms(p.obj());
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(atom_gettype(&v[0]), A_LONG);
  EXPECT_EQ(atom_getlong(&v[0]), 1);
  // A minus sign alone doesn't make a float: -0 is the integer 0. A point or an exponent does, so
  // "1." is a float although nothing follows the point.
  EXPECT_EQ(atom_gettype(&v[1]), A_LONG);
  EXPECT_EQ(atom_getlong(&v[1]), 0);
  EXPECT_EQ(atom_gettype(&v[2]), A_FLOAT);
  EXPECT_FLOAT_EQ(atom_getfloat(&v[2]), 2.5);
  EXPECT_FLOAT_EQ(atom_getfloat(&v[3]), 100);
  EXPECT_EQ(atom_gettype(&v[4]), A_FLOAT);
  // A leading zero may not be followed by another digit or directly by an exponent, and a plus
  // sign is no start of a number.
  for (const char *bad : {"[0e5]", "[01]", "[+1]"}) {
    Parse q;
    parse(bad, q);
    EXPECT_NE(q.code, 0) << bad;
  }
}

TEST(JsonReader, NumbersAreReadAsTheCLibraryReadsThem) {
  // Integers of any length that fit 32 bits are longs; floats are strtof's correctly rounded value,
  // also past the float range; blanks and tabs between the tokens change nothing.
  const char *texts[] = {"0",          "7",
                         "-7",         "999999999",
                         "-999999999", "1000000000",
                         "2147483647", "-2147483648",
                         "0.1",        "-0.0",
                         "3.14159274", "1.5e3",
                         "2E-3",       "123456789.123456",
                         "1e39",       "-1e39",
                         "1e-46",      "0.000000000000000000000000000000000000000000001"};
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    Parse p;
    // The blanks before and after and the second element check that the reader finds where each
    // number ends: a number that took too much or too little would spoil the array of two.
    parse(std::string("[ \t  ") + t + " \t, 1\t]", p);
    ASSERT_EQ(p.code, 0) << p.message;
    std::vector<t_atom> v = array_atoms(p.obj());
    ASSERT_EQ(v.size(), 2u);
    const bool integer = !std::strpbrk(t, ".eE");
    if (integer) {
      EXPECT_EQ(atom_gettype(&v[0]), A_LONG);
      EXPECT_EQ(atom_getlong(&v[0]), static_cast<t_atom_long>(std::strtoll(t, nullptr, 10)));
    } else {
      EXPECT_EQ(atom_gettype(&v[0]), A_FLOAT);
      const float want = std::strtof(t, nullptr);
      const float got = static_cast<float>(atom_getfloat(&v[0]));
      // Comparing the bytes tells -0.0 from 0.0, which == would call equal, and asks for the exact
      // rounding of strtof: 1e39 must be infinity and 1e-46 zero.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << got << " " << want;
    }
  }
  // Blanks inside a string stay, also after an escape waiting for its pair.
  Parse q;
  // The escape is the first half of a surrogate pair and no second half follows. Only the text
  // around it is checked: the two blanks before it and the two after it.
  parse("[\"a  \\ud83d  b \"]", q);
  ASSERT_EQ(q.code, 0) << q.message;
  std::vector<t_atom> v = array_atoms(q.obj());
  ASSERT_EQ(v.size(), 1u);
  t_object *o = static_cast<t_object *>(atom_getobj(&v[0]));
  ASSERT_NE(o, nullptr);
  const std::string text = string_getptr(reinterpret_cast<t_string *>(o));
  EXPECT_EQ(text.substr(0, 3), "a  ");
  EXPECT_EQ(text.substr(text.size() - 4), "  b ");
}

TEST(JsonReader, IntegersBeyond32BitsBecomeFloatsWithAWarning) {
  ConsoleCapture cap;
  Parse p;
  parse("[12345678901]", p);
  ASSERT_EQ(p.code, 0);
  std::vector<t_atom> v = array_atoms(p.obj());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(atom_gettype(&v[0]), A_FLOAT);
  // Neighbouring floats near 12345678901 are 1024 apart, so the value can't be exact and the
  // tolerance has to be larger than that step.
  EXPECT_NEAR(atom_getfloat(&v[0]), 12345678901.0, 1e4);
  EXPECT_EQ(cap.count(POST_KIND_WARNING), 1u);
}

TEST(JsonReader, LiteralsAndStrings) {
  Parse p;
  parse("{\"a\": true, \"b\": null, \"c\": [true, 1, false], \"s\": \"x\\ty\", \"u\": \"\\u0041bc\\u00e9\","
        "\"semi\": \";\", \"comma\": \",\", \"d\": \"$1\", \"ds\": \"$1x\", \"str\": \"$x\", \"a\": 7}",
        p);
  ASSERT_EQ(p.code, 0) << p.message;
  auto *d = reinterpret_cast<t_dictionary *>(p.obj());
  t_atom a;
  ASSERT_EQ(dictionary_getatom(d, gensym("b"), &a), 0);
  // null keeps its key, with an atom of type A_NOTHING, so the lookup itself succeeds.
  EXPECT_EQ(atom_gettype(&a), A_NOTHING);
  EXPECT_EQ(getl(d, "a"), 7);  // the repeated key keeps the later value
  t_atomarray *c = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("c"), reinterpret_cast<t_object **>(&c)), 0);
  // true and false leave no atom in an array, so [true, 1, false] holds just the 1.
  ASSERT_EQ(c->count, 1);
  EXPECT_EQ(atom_getlong(c->atoms), 1);
  EXPECT_STREQ(gets(d, "s")->s_name, "x\ty");
  EXPECT_STREQ(gets(d, "u")->s_name, "Abc\xC3\xA9");
  dictionary_getatom(d, gensym("semi"), &a);
  // A string that is nothing but ";" or "," becomes the separator atom, not a symbol.
  EXPECT_EQ(atom_gettype(&a), A_SEMI);
  dictionary_getatom(d, gensym("comma"), &a);
  EXPECT_EQ(atom_gettype(&a), A_COMMA);
  dictionary_getatom(d, gensym("d"), &a);
  EXPECT_EQ(atom_gettype(&a), A_DOLLAR);
  EXPECT_EQ(a.a_w.w_long, 1);
  dictionary_getatom(d, gensym("ds"), &a);
  // "$1" alone is a dollar atom with the number 1; with text after the digits it becomes an
  // A_DOLLSYM whose symbol lacks the dollar sign. "$x" has no digit after the sign and stays an
  // ordinary symbol, sign included.
  EXPECT_EQ(atom_gettype(&a), A_DOLLSYM);
  EXPECT_EQ(a.a_w.w_sym, gensym("1x"));
  EXPECT_EQ(gets(d, "str"), gensym("$x"));
}

// What the reader keeps lightly answers as the objects it stands for: strings as string objects until
// a typed read converts them, arrays as atom arrays whose atoms are the ones handed out in place,
// with string objects in arrays inside them; written out, the document is the same as one built of
// the objects.
TEST(JsonReader, StringsAndArraysAnswerAsTheirObjects) {
  const std::string text =
      "{\"s\": \"two words\", \"k\": \"newobj\", \"a\": [\"x\", [\"y\", 2], {\"t\": \"z\"}], \"e\": [], "
      "\"r\": [\"w\"]}";
  Parse p;
  parse(text, p);
  ASSERT_EQ(p.code, 0) << p.message;
  auto *d = reinterpret_cast<t_dictionary *>(p.obj());

  // The raw values a walk sees are the objects.
  std::vector<std::string> raw;
  // The callback captures nothing, since it is passed as a plain function; the vector travels
  // through the argument. The expected list also fixes the order of the walk: the keys as they
  // stand in the text.
  dictionary_funall(
      d,
      [](t_dictionary_entry *e, void *arg) -> t_ptr_int {
        t_atom v;
        dictionary_entry_getvalue(e, &v);
        static_cast<std::vector<std::string> *>(arg)->push_back(
            std::string(dictionary_entry_getkey(e)->s_name) + ":" +
            object_classname(atom_getobj(&v))->s_name);
        return 0;
      },
      &raw);
  EXPECT_EQ(raw,
            (std::vector<std::string>{"s:string", "k:string", "a:atomarray", "e:atomarray", "r:atomarray"}));

  // Parsed afresh because typed reads change the entries they touch: the checks from here on must
  // start from a dictionary on which no earlier read has worked.
  Parse again;
  parse(text, again);
  auto *q = reinterpret_cast<t_dictionary *>(again.obj());
  EXPECT_EQ(dictionary_entryisstring(q, gensym("s")), 1);
  const char *t = nullptr;
  ASSERT_EQ(dictionary_getstring(q, gensym("s"), &t), 0);
  EXPECT_STREQ(t, "two words");
  EXPECT_EQ(dictionary_entryisstring(q, gensym("k")), 1);
  EXPECT_EQ(dictionary_hasentry(q, gensym("k")), 1);  // a typed read converts
  EXPECT_EQ(dictionary_entryisstring(q, gensym("k")), 0);
  EXPECT_EQ(dictionary_entryisatomarray(q, gensym("a")), 1);
  EXPECT_EQ(dictionary_entryisatomarray(q, gensym("s")), 0);

  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(q, gensym("a"), &n, &av), 0);
  ASSERT_EQ(n, 3);
  // Reading the array by type turns its own string "x" into a symbol, but goes no deeper: "y" in
  // the inner array is still a string object.
  EXPECT_EQ(atom_getsym(av), gensym("x"));
  ASSERT_EQ(object_classname(atom_getobj(av + 1)), gensym("atomarray"));
  std::vector<t_atom> inner = array_atoms(static_cast<t_object *>(atom_getobj(av + 1)));
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(&inner[0]))), "y");
  EXPECT_EQ(object_classname(atom_getobj(av + 2)), gensym("dictionary"));
  t_object *arr = nullptr;
  ASSERT_EQ(dictionary_getatomarray(q, gensym("a"), &arr), 0);
  // Both calls answer the same storage, so av is not a copy and is good only as long as the
  // dictionary keeps that array.
  EXPECT_EQ(reinterpret_cast<t_atomarray *>(arr)->atoms, av);
  ASSERT_EQ(dictionary_getatoms(q, gensym("e"), &n, &av), 0);
  // An empty array is a found entry with zero atoms, not a failed lookup.
  EXPECT_EQ(n, 0);
  ASSERT_EQ(dictionary_getatomarray(q, gensym("r"), &arr), 0);
  EXPECT_STREQ(
      string_getptr(static_cast<t_string *>(atom_getobj(reinterpret_cast<t_atomarray *>(arr)->atoms))), "w");

  // The same document built of objects writes the same text.
  t_dictionary *built = dictionary_new();
  dictionary_appendstring(built, gensym("s"), "two words");
  dictionary_appendstring(built, gensym("k"), "newobj");
  t_atomarray *inner2 = atomarray_new(0, nullptr);
  t_atom y;
  atom_setobj(&y, string_new("y"));
  atomarray_appendatom(inner2, &y);
  t_atom two;
  atom_setlong(&two, 2);
  atomarray_appendatom(inner2, &two);
  t_dictionary *td = dictionary_new();
  dictionary_appendstring(td, gensym("t"), "z");
  t_atom parts[3];
  atom_setobj(parts, string_new("x"));
  atom_setobj(parts + 1, inner2);
  atom_setobj(parts + 2, td);
  // The string, the inner array and the dictionary pass to built along with the atoms, so the one
  // object_free(built) at the end frees them all.
  dictionary_appendatoms(built, gensym("a"), 3, parts);
  dictionary_appendatoms(built, gensym("e"), 0, nullptr);
  t_atom w;
  atom_setobj(&w, string_new("w"));
  dictionary_appendatoms(built, gensym("r"), 1, &w);
  // A third parse, because the typed reads above have already converted entries of the second:
  // this one is written with nothing read from it first.
  Parse third;
  parse(text, third);
  EXPECT_EQ(write(reinterpret_cast<t_dictionary *>(third.obj())), write(built));
  object_free(built);
}

TEST(JsonReader, SurrogatePairsAndControlBytes) {
  Parse p;
  // The zero byte is added as a counted string since a literal would end there. The two escapes
  // join into one character of four UTF-8 bytes, and the bytes 01 and 00 are dropped, leaving
  // "ab".
  parse(std::string("[\"\\ud83d\\ude00\", \"a\x01") + std::string(1, '\0') + "b\"]", p);
  ASSERT_EQ(p.code, 0) << p.message;
  std::vector<t_atom> v = array_atoms(p.obj());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(&v[0]))), "\xF0\x9F\x98\x80");
  EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(&v[1]))), "ab");
  for (t_atom &a : v) object_free(atom_getobj(&a));  // an atom array does not own its objects
}

TEST(JsonReader, FailuresAndTheirMessages) {
  struct Case {
    const char *text;
    const char *message;
  } const cases[] = {
      {"{\"a\": 1,}", "key expected, possible extra comma or missing '}'"},
      {"[1, 2,]", "value expected in array, possible extra comma or missing ']'"},
      {"5", "parsing object, possible missing initial '{' character"},
      {"\"s\"", "parsing object, possible missing initial '{' character"},
      {"[\"a\tb\"]", "parsing string, possible missing quote"},
      {"{\"key\": 12x}", "syntax error in value for key 'key'"},
      {"[1}", "'}' character unexpected"},
      {"{\"a\" 1}", "':' character expected after key"},
      {"[1] x", "',' or ']' or '}' character expected"},
      // Keys followed by " : ", as the program writes them.
      {"{\"a\" : 1,}", "key expected, possible extra comma or missing '}'"},
      {"{\"key\" : 12x}", "syntax error in value for key 'key'"},
      {"{\"key\" : }", "value expected for key 'key'"},
      {"{\"key\" :: 1}", "value expected for key 'key'"},
      {"{\"key\" : ", "value expected for key 'key'"},
  };
  for (const Case &c : cases) {
    Parse p;
    parse(c.text, p);
    EXPECT_NE(p.code, 0) << c.text;
    // Only the beginning is compared, because the line, the character and an excerpt of the text
    // follow it.
    EXPECT_EQ(p.message.substr(0, std::string(c.message).size()), c.message) << c.text << " -> " << p.message;
  }
  // For an empty text and one that simply stops, only the failure is asked for, not its wording.
  Parse empty, open;
  parse("", empty);
  EXPECT_NE(empty.code, 0);
  parse("{\"a\": [1, 2", open);
  EXPECT_NE(open.code, 0);
}

TEST(JsonReader, LineAndCharCountsAndTheExcerpt) {
  Parse p;
  parse("{\r\n\"a\": 1,\r\n}", p);
  EXPECT_NE(p.code, 0);
  EXPECT_NE(p.message.find("line=3, char=2"), std::string::npos) << p.message;
  // In the excerpt a line end shows as a single blank, so the message stays on one line.
  EXPECT_NE(p.message.find("text='...{ \"a\": 1, }'"), std::string::npos) << p.message;
  Parse spaced;
  parse("{\r\n\"a\" : 1,\r\n}", spaced);
  // The blank before the colon changes the excerpt but neither of the counts.
  EXPECT_NE(spaced.message.find("line=3, char=2"), std::string::npos) << spaced.message;
  EXPECT_NE(spaced.message.find("text='...{ \"a\" : 1, }'"), std::string::npos) << spaced.message;
  // A very long key is cut: the message stays within its buffer.
  Parse q;
  parse("{\"" + std::string(5000, 'k') + "\": 12x}", q);
  // size() leaves out the terminator, so the length has to be strictly below the size of the
  // buffer.
  EXPECT_LT(q.message.size(), static_cast<size_t>(JSONREADER_ERRORSTRING_SIZE));
}

TEST(JsonReader, NonBreakingSpaceByteIsWhiteOnlyOutsideCharacters) {
  Parse p;
  // Between tokens the lone byte A0 is skipped like a blank; inside the string it is the second
  // byte of a character and must stay. The literal is split because the 1 would otherwise be read
  // as part of the hex escape.
  parse("[\xA0" "1, \"\xC3\xA0\"]", p);
  ASSERT_EQ(p.code, 0) << p.message;
  std::vector<t_atom> v = array_atoms(p.obj());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_STREQ(string_getptr(static_cast<t_string *>(atom_getobj(&v[1]))), "\xC3\xA0");
  object_free(atom_getobj(&v[1]));
}

// The elements of arrays two keys deep are handed over as they are read: an "open" for each such
// array, then each dictionary element with its place; nothing at other depths, in arrays of arrays,
// or for other elements. A taken element leaves what the caller put in its place.
TEST(JsonReader, ElementsTwoKeysDeepAreHandedOverAsTheyAreRead) {
  // The index counts all elements, not just dictionaries: in the first case the number 2 takes
  // place 1, so the next dictionary is reported at 2. In the second case "l" is given twice and
  // both arrays are handed over, though the document keeps the later one.
  struct Case {
    const char *text;
    std::string calls, written;
  } cases[] = {
      {R"({"p": {"l": [{"a": 1}, 2, {"b": 2}, [{"c": 3}]]}})", "p.l open; p.l 0 a; p.l 2 b; ",
       R"({"p": {"l": [7, 2, 7, [{"c": 3}]]}})"},
      {R"({"p": {"l": [{}], "m": [], "l": [{"x": {"y": [{"z": 1}]}}]}, "q": {"r": [{"s": 0}]}})",
       "p.l open; p.l 0 -; p.m open; p.l open; p.l 0 x; q.r open; q.r 0 s; ",
       R"({"p": {"m": [], "l": [7]}, "q": {"r": [7]}})"},  // a key given again goes last
      {R"({"l": [{"a": 1}], "p": [{"l": [{"a": 1}]}], "p2": {"x": 1, "l": {"k": [{"a": 1}]}}})", "",
       R"({"l": [{"a": 1}], "p": [{"l": [{"a": 1}]}], "p2": {"x": 1, "l": {"k": [{"a": 1}]}}})"},
      {R"([{"p": {"l": [{"a": 1}]}}])", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string calls;
    t_jsonreader *r = jsonreader_new();
    jsonreader_setelementfn(
        r,
        [](void *ctx, t_symbol *outer, t_symbol *inner, t_atom_long index, t_atom *element) {
          std::string &out = *static_cast<std::string *>(ctx);
          out += std::string(outer->s_name) + "." + inner->s_name + " ";
          // A negative index marks the "open" call, which brings no element, so the callback
          // returns before it touches one.
          if (index < 0) {
            out += "open; ";
            return;
          }
          auto *d = static_cast<t_dictionary *>(atom_getobj(element));
          // An empty dictionary has no first key; it is noted as "-".
          t_symbol *first = dictionary_keyatindex(d, 0);
          out += std::to_string(index) + " " + (first ? first->s_name : "-") + "; ";
          object_free(d);
          // The callback has taken the dictionary and freed it, so it must overwrite the atom:
          // otherwise the document would keep a pointer to freed memory. The 7 shows up in the
          // written text.
          atom_setlong(element, 7);
        },
        &calls);
    t_atom top;
    atom_setlong(&top, 0);
    const std::string text = c.text;
    ASSERT_EQ(jsonreader_parse_len(r, text.data(), static_cast<t_atom_long>(text.size()), &top), 0);
    object_free(r);
    EXPECT_EQ(calls, c.calls);
    auto *d = static_cast<t_object *>(atom_getobj(&top));
    if (!c.written.empty() && object_classname(d) == gensym("dictionary")) {
      Parse want;
      parse(c.written, want);
      // Both sides go through the writer, so the expected text may be laid out in any way. A case
      // with an empty written text checks the calls alone.
      EXPECT_EQ(write(reinterpret_cast<t_dictionary *>(d)), write(reinterpret_cast<t_dictionary *>(want.obj())));
    }
    object_free(d);
  }
}

TEST(JsonSkip, BalancedSections) {
  // The brace and the escaped quote inside the string must not count: skipping ends at the second
  // of the two final braces and answers the text right behind it.
  const char *t = "{\"a\": {\"b\": \"}\\\"}\"}} tail";
  EXPECT_STREQ(json_skipobject(t), " tail");
  EXPECT_STREQ(json_skiparray("[1, [2], \"]\"]x"), "x");
  // Null is the answer both when the text starts with the wrong bracket and when the section is
  // never closed.
  EXPECT_EQ(json_skipobject("[1]"), nullptr);
  EXPECT_EQ(json_skipobject("{\"a\": 1"), nullptr);
}

TEST(JsonWriter, Layout) {
  t_dictionary *d = dictionary_new();
  EXPECT_EQ(write(d), "{\n\n}\n");
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendfloat(d, gensym("b"), 2.5);
  EXPECT_EQ(write(d), "{\n\t\"a\" : 1,\n\t\"b\" : 2.5\n}\n");
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, gensym("c"), 2);
  dictionary_appenddictionary(d, gensym("n"), reinterpret_cast<t_object *>(inner));
  dictionary_appendlong(d, gensym("z"), 3);
  // An entry after a dictionary shows the layout's odd spot: the inner closing brace is followed
  // by a line end, and the comma stands on the next line.
  EXPECT_EQ(write(d), "{\n\t\"a\" : 1,\n\t\"b\" : 2.5,\n\t\"n\" : \t{\n\t\t\"c\" : 2\n\t}\n,\n\t\"z\" : 3\n}\n");
  object_free(d);
}

TEST(JsonWriter, AtomsFloatsAndStrings) {
  ConsoleCapture cap;
  t_dictionary *d = dictionary_new();
  t_atom list[3];
  atom_setlong(list, 1);
  atom_setlong(list + 1, 2);
  atom_setsym(list + 2, gensym("x"));
  dictionary_appendatoms(d, gensym("l"), 3, list);
  dictionary_appendfloat(d, gensym("f3"), 3.0);
  dictionary_appendfloat(d, gensym("f"), 0.25);
  dictionary_appendfloat(d, gensym("inf"), INFINITY);
  dictionary_appendsym(d, gensym("s"), gensym("q\"b\\n\nf\x0c"));
  const std::string out = write(d);
  EXPECT_NE(out.find("\"l\" : [ 1, 2, \"x\" ]"), std::string::npos) << out;
  // The comma belongs to the search: it shows that 3.0 ends after one decimal. A whole float keeps
  // its point so that it reads back as a float.
  EXPECT_NE(out.find("\"f3\" : 3.0,"), std::string::npos);
  EXPECT_NE(out.find("\"f\" : 0.25,"), std::string::npos);
  // JSON has no infinity, so "0." stands in for it, and that one value accounts for the single
  // warning.
  EXPECT_NE(out.find("\"inf\" : 0.,"), std::string::npos);
  EXPECT_EQ(cap.count(POST_KIND_WARNING), 1u);
  EXPECT_NE(out.find("\"s\" : \"q\\\"b\\\\n\\nf\\u000c\""), std::string::npos) << out;
  object_free(d);
}

// Floats are written as "%f" writes them, trailing zeros removed: checked over a spread of values.
TEST(JsonWriter, FloatsMatchThePrintfForm) {
  // The list holds the awkward cases: 0.0078125 and 0.0234375 lie exactly between two six-digit
  // decimals and round to the even one, 0.007812 and 0.023438, and -1e-9 keeps its sign as -0.0.
  std::vector<float> values = {0.f, -0.f, 1.f, 2.5f, 0.1f, 1e-7f, -1e-9f, 0.0078125f, 0.0234375f, 123456.789f,
                               999999.9999f, 8.9e8f, 2e9f, -3.25f, 1e20f};
  unsigned seed = 12345;
  for (int i = 0; i < 2000; i++) {
    // Unsigned arithmetic wraps, and the seed is fixed, so every run tests the same values:
    // positive ones up to about 1003 and negative ones down to about -1.
    seed = seed * 1103515245u + 12345u;
    const float mag = static_cast<float>(seed % 1000000) / 997.f;
    values.push_back((i & 1) ? mag : -mag / 1000.f);
  }
  for (float f : values) {
    char expect[512];
    std::snprintf(expect, sizeof expect, "%f", static_cast<double>(f));
    // One digit after the point must stay: 2.500000 is cut to 2.5, but 3.000000 stops at 3.0.
    std::string e = expect;
    while (e.size() > e.find('.') + 2 && e.back() == '0') e.pop_back();
    t_dictionary *d = dictionary_new();
    dictionary_appendfloat(d, gensym("f"), f);
    const std::string out = write(d);
    object_free(d);
    EXPECT_EQ(out, "{\n\t\"f\" : " + e + "\n}\n") << f;
  }
}

// Dictionaries in dictionaries under "d", depth of them below the one answered; *innermost
// becomes the deepest.
t_dictionary *nested_dictionaries(int depth, t_dictionary **innermost) {
  t_dictionary *root = dictionary_new();
  t_dictionary *cur = root;
  for (int i = 0; i < depth; i++) {
    t_dictionary *next = dictionary_new();
    // Each dictionary belongs to the one it is put into, so freeing the root frees the whole
    // chain. With depth 0 the root itself is the innermost.
    dictionary_appenddictionary(cur, gensym("d"), reinterpret_cast<t_object *>(next));
    cur = next;
  }
  *innermost = cur;
  return root;
}

TEST(JsonWriter, DeepIndentStopsAt512Tabs) {
  t_dictionary *cur = nullptr;
  // The leaf lies in the 520th dictionary below the root and would stand behind 521 tabs without
  // the limit, so the checks look for a run of 512 and for none of 513.
  t_dictionary *root = nested_dictionaries(520, &cur);
  dictionary_appendlong(cur, gensym("leaf"), 1);
  const std::string out = write(root);
  EXPECT_NE(out.find(std::string(512, '\t') + "\"leaf\""), std::string::npos);
  EXPECT_EQ(out.find(std::string(513, '\t')), std::string::npos);
  object_free(root);
}

TEST(JsonRoundTrip, WrittenReadAndWrittenAgainIsIdentical) {
  const std::string text =
      "{\"patcher\": {\"rect\": [10, 20.5, 300, 400], \"boxes\": [{\"box\": {\"text\": \"metro 100\", \"id\": \"obj-1\","
      "\"numinlets\": 2}}], \"name\": \"with \\\"quotes\\\"\\n\", \"ctl\": \"\\u0007\", \"semi\": \";\","
      "\"dollar\": \"$2\", \"empty\": [], \"none\": null}}";
  Parse first;
  parse(text, first);
  ASSERT_EQ(first.code, 0) << first.message;
  // The first output differs from the source in layout, so it is compared not with the source but
  // with the output of its own second reading.
  const std::string once = write(reinterpret_cast<t_dictionary *>(first.obj()));
  Parse second;
  parse(once, second);
  ASSERT_EQ(second.code, 0) << second.message << "\n" << once;
  const std::string twice = write(reinterpret_cast<t_dictionary *>(second.obj()));
  EXPECT_EQ(once, twice);
  auto *d = reinterpret_cast<t_dictionary *>(second.obj());
  t_dictionary *patcher = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&patcher)), 0);
  // The control character survives because the writer escapes it: as a raw byte inside a string
  // the reader would drop it.
  EXPECT_EQ(gets(patcher, "ctl"), gensym("\x07"));
  EXPECT_EQ(gets(patcher, "name"), gensym("with \"quotes\"\n"));
}

// Runs f on a thread with a small stack: deep documents must not need a deeper one.
void on_small_stack(const std::function<void()> &f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 KiB is far less than a call per level would need at the depths used below, so code that
  // recursed would crash here instead of passing by luck on a large stack.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t t;
  auto run = [](void *arg) -> void * {
    (*static_cast<const std::function<void()> *>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, const_cast<std::function<void()> *>(&f)), 0);
  // The thread works on f through a pointer, so the join must come before this function returns;
  // it also lets the callers use their locals by reference.
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

std::string nested(const std::string &open, const std::string &leaf, const std::string &close, int depth) {
  std::string s;
  // Sized once in advance, since the texts reach hundreds of thousands of levels. For example,
  // "[", "1", "]" and depth 2 give [[1]].
  s.reserve((open.size() + close.size()) * static_cast<size_t>(depth) + leaf.size());
  for (int i = 0; i < depth; i++) s += open;
  s += leaf;
  for (int i = 0; i < depth; i++) s += close;
  return s;
}

TEST(JsonDeepDocuments, ReaderRefusesNestingPastTheLimitNamingTheLine) {
  // The limit is inclusive: exactly this many levels are read, and one more is refused.
  // Dictionaries and arrays count together, so the "arrays in dictionaries" case adds two levels
  // with each repetition.
  const int limit = JSONREADER_MAXDEPTH;
  struct Case {
    const char *what;
    std::string text;
    bool ok;
  } const cases[] = {
      {"dictionaries at the limit", nested("{\"d\":", "1", "}", limit), true},
      {"arrays at the limit", nested("[", "1", "]", limit), true},
      {"one dictionary too many", nested("{\"d\":", "1", "}", limit + 1), false},
      {"one array too many", nested("[", "1", "]", limit + 1), false},
      {"dictionaries 50,000 deep", nested("{\"d\":", "1", "}", 50000), false},
      {"arrays 300,000 deep", nested("[", "1", "]", 300000), false},
      {"arrays in dictionaries", nested("{\"a\":[", "1", "]}", 100000), false},
  };
  for (const Case &c : cases) {
    Parse p;
    on_small_stack([&] { parse("\n\n" + c.text, p); });
    if (c.ok) {
      EXPECT_EQ(p.code, 0) << c.what << ": " << p.message;
      continue;
    }
    EXPECT_NE(p.code, 0) << c.what;
    EXPECT_EQ(
        p.message.rfind(
            "dictionaries and arrays nested deeper than " + std::to_string(limit) + " levels: line=3,", 0),
        0u)
        << c.what << ": " << p.message;
  }
}

// A dictionary -> array -> dictionary ... chain, depth links long, built without the reader.
t_dictionary *deep_chain(int depth) {
  t_dictionary *root = dictionary_new();
  t_dictionary *d = root;
  for (int i = 0; i < depth; i++) {
    t_dictionary *inner = dictionary_new();
    t_atom a[2];
    atom_setlong(a, i);
    atom_setobj(a + 1, reinterpret_cast<t_object *>(inner));
    // The array is handed the inner dictionary while that is still empty. The next pass fills it
    // through the same pointer, which works because the array holds the object itself and not a
    // copy.
    t_atomarray *aa = atomarray_new(2, a);
    dictionary_appendatomarray(d, gensym("a"), reinterpret_cast<t_object *>(aa));
    d = inner;
  }
  // With depth links there are depth + 1 dictionaries; the last one holds no array, just the leaf.
  dictionary_appendlong(d, gensym("leaf"), 7);
  return root;
}

TEST(JsonDeepDocuments, WritingAndFreeingTakeTheSameStackAtAnyDepth) {
  on_small_stack([] {
    // Arrays in arrays: written exactly, freed with what they hold.
    const int depth = 300000;
    t_atom leaf;
    atom_setlong(&leaf, 1);
    t_atomarray *inner = atomarray_new(1, &leaf);
    // Starts at 1 because the array around the leaf already counts as the first level, which makes
    // exactly depth arrays.
    for (int i = 1; i < depth; i++) {
      t_atom a;
      atom_setobj(&a, reinterpret_cast<t_object *>(inner));
      inner = atomarray_new(1, &a);
    }
    t_atom top;
    atom_setobj(&top, reinterpret_cast<t_object *>(inner));
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writeatom(w, &top);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two strings of more than a
    // million characters each.
    EXPECT_TRUE(std::string(*h) == nested("[ ", "1", " ]", depth));
    object_free(w);
    // An atom array doesn't free the objects in it, but a dictionary frees an array together with
    // its contents. Putting the outermost array into a dictionary is therefore what frees the
    // whole nest.
    t_dictionary *holder = dictionary_new();
    dictionary_appendatomarray(holder, gensym("deep"), reinterpret_cast<t_object *>(inner));
    object_free(holder);

    // Dictionaries and arrays in turn: 100,000 of each, all freed.
    const int links = 100000;
    // Other dictionaries may be alive, so the count is taken first and the later checks compare
    // with it: links + 1 more while the chain lives, and none left over afterwards.
    const t_atom_long before = dictionary_instancecount();
    t_dictionary *chain = deep_chain(links);
    EXPECT_EQ(dictionary_instancecount(), before + links + 1);
    const std::string out = write(chain);
    // Brackets are counted because the whole text is too long to spell out: one opening brace for
    // each dictionary and one closing bracket for each array.
    EXPECT_EQ(std::count(out.begin(), out.end(), '{'), links + 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), ']'), links);
    EXPECT_NE(out.find("\"leaf\" : 7\n"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 7), "}\n ]\n}\n");
    object_free(chain);
    EXPECT_EQ(dictionary_instancecount(), before);
  });
}

// What the reader reads, and deeper, copies on the same small stack: a copy writes as its source.
TEST(JsonDeepDocuments, CopyingTakesTheSameStackAtAnyDepth) {
  on_small_stack([] {
    const t_atom_long before = dictionary_instancecount();
    auto same_copy = [](t_dictionary *d, const char *what) {
      t_dictionary *c = dictionary_clone(d);
      ASSERT_NE(c, nullptr) << what;
      // A copy is judged by its text, since the objects differ. EXPECT_TRUE keeps a failure from
      // printing both texts.
      EXPECT_TRUE(write(c) == write(d)) << what;
      object_free(c);
    };
    Parse p;
    parse(nested("{\"d\":", "1", "}", JSONREADER_MAXDEPTH), p);
    ASSERT_EQ(p.code, 0) << p.message;
    same_copy(reinterpret_cast<t_dictionary *>(p.obj()), "dictionaries at the reader's limit");

    t_dictionary *chain = deep_chain(20000);
    same_copy(chain, "dictionaries and arrays in turn");
    // An atom array's copy holds copies of what it holds.
    t_atomarray *inner = nullptr;
    ASSERT_EQ(dictionary_getatomarray(chain, gensym("a"), reinterpret_cast<t_object **>(&inner)), 0);
    t_atomarray *copy = atomarray_clone(inner);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 2);
    // Element 0 is the link's number and element 1 the next dictionary; a different pointer shows
    // that the dictionary was copied too, so chain and copy can be freed independently.
    EXPECT_NE(copy->atoms[1].a_w.w_obj, inner->atoms[1].a_w.w_obj);
    t_dictionary *holder = dictionary_new();  // frees the copy with what it holds
    dictionary_appendatomarray(holder, gensym("copy"), reinterpret_cast<t_object *>(copy));
    object_free(holder);
    object_free(chain);

    t_dictionary *innermost = nullptr;
    t_dictionary *deep = nested_dictionaries(20000, &innermost);
    same_copy(deep, "dictionaries in dictionaries");
    object_free(deep);
    // The document in p is still alive at this point and consists of one dictionary for each
    // level, which is exactly JSONREADER_MAXDEPTH; anything beyond that would be a copy or a chain
    // that was not freed.
    EXPECT_EQ(dictionary_instancecount(), before + JSONREADER_MAXDEPTH) << "only the parsed document is left";
  });
}

}  // namespace
