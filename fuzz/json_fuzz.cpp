// Reads arbitrary bytes as JSON text: every parse must end, free what it built on failure, and
// give a bounded error text; a text that parses must write back, read again, and settle on one text.
// A dictionary read holds strings and arrays in a light form until they are asked for: its clone,
// which asks for every one of them, must write the same text.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "obj/kernel_init.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"

namespace {

std::string write(t_object *o) {
  t_jsonwriter *w = jsonwriter_new();
  t_atom a;
  atom_setobj(&a, o);
  jsonwriter_writeatom(w, &a);
  t_handle h = nullptr;
  jsonwriter_getoutput(w, &h);
  std::string out = *h;
  object_free(w);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  t_jsonreader *r = jsonreader_new();
  t_atom result;
  const char *text = reinterpret_cast<const char *>(data);
  const t_yol_err err = jsonreader_parse_len(r, text, static_cast<t_atom_long>(size), &result);
  char message[JSONREADER_ERRORSTRING_SIZE];
  jsonreader_errorstring(r, std::string(text, size).c_str(), message);
  if (std::strlen(message) >= sizeof message) __builtin_trap();
  if (err == 0) {
    // Written text reads back; after one round (non-finite floats become 0.) it stays the same.
    auto *o = static_cast<t_object *>(atom_getobj(&result));
    std::string text = write(o);
    if (object_classname(o) == gensym("dictionary")) {
      auto *c = reinterpret_cast<t_object *>(dictionary_clone(reinterpret_cast<t_dictionary *>(o)));
      if (!c || write(c) != text) __builtin_trap();
      object_free(c);
    }
    fuzzsupport::release(o);
    std::string previous;
    for (int round = 0; round < 2; round++) {
      t_atom again;
      if (jsonreader_parse(r, text.c_str(), &again) != 0) __builtin_trap();
      auto *o2 = static_cast<t_object *>(atom_getobj(&again));
      previous = text;
      text = write(o2);
      fuzzsupport::release(o2);
    }
    if (text != previous) __builtin_trap();
  }
  object_free(r);
  return 0;
}
