// Reads arbitrary bytes as a font list file ("recentfonts.yolfonts", "favoritefonts.yolfonts"):
// from the file in a preferences folder of its own, and as a parsed dictionary. Reading ends and
// frees what it built; the list keeps only font names (not empty, each once) with the empty symbol.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "tools/fontpanel/fontpanel_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"

namespace {

// Every entry a font name with the empty symbol, each name once.
void check(t_dictionary *list, t_atom_long copied) {
  if (dictionary_getentrycount(list) != copied) __builtin_trap();
  for (t_atom_long i = 0; i < copied; ++i) {
    t_symbol *key = dictionary_keyatindex(list, i);
    t_symbol *value = nullptr;
    if (!key || !key->s_name[0] || dictionary_getsym(list, key, &value) != 0 || value != gensym(""))
      __builtin_trap();
  }
}

const std::string &folder() {
  static const std::string f = [] {
    char tmpl[] = "/tmp/fontlists_fuzz.XXXXXX";
    const char *made = mkdtemp(tmpl);
    if (!made) std::abort();
    setenv("XDG_CONFIG_HOME", made, 1);
    return std::string(made) + "/yolapp Folder";
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  const std::string &dir = folder();
  short made = 0;
  preferences_path("", 1, &made);  // the folder, made on the first run
  if (FILE *f = std::fopen((dir + "/" + fontpanel::kRecentFile).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  t_dictionary *list = dictionary_new();
  const fontpanel::ListRead read = fontpanel::list_read(fontpanel::kRecentFile, list);
  if (read == fontpanel::ListRead::Missing) __builtin_trap();
  if (read == fontpanel::ListRead::Unreadable && dictionary_getentrycount(list) != 0) __builtin_trap();
  check(list, dictionary_getentrycount(list));
  object_free(list);

  fuzzsupport::with_json_dictionary(data, size, [](t_dictionary *d) {
    t_dictionary *l = dictionary_new();
    const t_atom_long copied = fontpanel::list_fromdictionary(d, l);
    if (copied > dictionary_getentrycount(d)) __builtin_trap();
    check(l, copied);
    object_free(l);
  });
  return 0;
}
