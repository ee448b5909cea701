// yolapp: for now a demonstration of the kernel base. It starts the kernel, interns every word of
// the text file it is given and tells which words are common symbols, then reports the symbol table.
#include <juce_core/juce_core.h>

#include "obj/kernel_init.h"
#include "yol/commonsyms.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_internals.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// Position of a symbol in the common symbols table, or 0.
int common_position(t_symbol *s) {
  t_common_symbols_table *table = common_symbols_gettable();
  auto **words = reinterpret_cast<t_symbol **>(table);
  for (int i = 1; i <= 1454; ++i)
    if (words[i] == s) return i;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  machoglue_init();  // first: the plug-in API framework gets the kernel's functions
  kernel_init_base();
  internals_init();  // the built-in object classes
  fileutils_init();  // the remembered dialog folders
  machoglue_cfmcheck();
  post("yolapp %s, built with JUCE %s", "0.1.0", juce::SystemStats::getJUCEVersion().toRawUTF8());
  if (argc < 2) {
    post("usage: yolapp <file>");
    return 0;
  }
  juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
  if (!file.existsAsFile()) {
    error("%s: can't open", argv[1]);
    return 1;
  }
  juce::StringArray words;
  words.addTokens(file.loadFileAsString(), " \t\r\n", "");
  words.removeEmptyStrings();

  utils_usecontext(1);
  utils_setcontext(nullptr, 7);
  for (const auto &word : words) {
    t_symbol *s = gensym(word.toRawUTF8());
    if (int pos = common_position(s))
      post("%s: common symbol %d", s->s_name, pos);
    else
      post("%s: interned", s->s_name);
  }
  post("%ld symbols in memory", static_cast<long>(symtab_total()));
  fileutils_saveprefs();
  machoglue_close();
  return 0;
}
