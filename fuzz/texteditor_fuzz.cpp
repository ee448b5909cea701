// Reads arbitrary bytes as a file opened in the text editor window: the first byte chooses a plain
// file (".txt"), a binary patcher (".ylb") or the bytes handed to "settext" without an encoding, and
// the word-wrapping editor or the line view; the rest is the file. Reading ends, the window shows valid text (UTF-8 bytes unchanged, anything else
// as Mac Roman), and saving it writes back what it shows.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "obj/charset_internal.h"
#include "tools/texteditor/jed_internal.h"
#include "yol/ext_charset.h"
#include "yol/ext_path.h"
#include "yol/jed.h"

namespace {

struct Folder {
  Folder() {
    char tmpl[] = "/tmp/texteditor_fuzz.XXXXXX";
    const char *made = mkdtemp(tmpl);
    if (!made) std::abort();
    native = made;
    char name[YOL_PATH_CHARS] = "";
    const std::string probe = native + "/probe";
    if (FILE *f = std::fopen(probe.c_str(), "wb")) std::fclose(f);
    if (path_frompathname(probe.c_str(), &path, name) != 0) std::abort();
  }
  std::string native;
  short path = 0;
};

const Folder &folder() {
  static const Folder f = [] {
    juce::MessageManager::getInstance();  // this thread is the toolkit's (never shut down: exit ends it)
    fuzzsupport::start_patchers();
    jed_initclass();
    jedtest::set_max_text_bytes(64 * 1024);
    return Folder();
  }();
  return f;
}

void write_file(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const Folder &f = folder();
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const bool lines = (data[0] / 3) % 2 != 0;  // every text in the line view
  jedtest::set_line_view_chars(lines ? 1 : 0);
  ++data;
  --size;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  t_jed *x = nullptr;
  if (mode == 2) {
    x = jed_new(nullptr, 1);
    const std::string text(bytes.c_str());  // up to the first zero, as a C text
    object_method(x, gensym("settext"), text.c_str(), nullptr);
    const bool utf8 = charset_isstrictutf8(text.c_str(), static_cast<t_atom_long>(text.size())) != 0;
    // Valid UTF-8 is shown unchanged (line ends of every kind too in the line view).
    if (utf8 && (lines || text.find('\r') == std::string::npos) && x->editor->getText().toStdString() != text)
      __builtin_trap();
  } else {
    const char *name = mode == 0 ? "in.txt" : "in.ylb";
    write_file(f.native + "/" + name, data, size);
    jed_openfile(name, f.path);
    x = jedtest::newest();
  }
  if (x) {
    const juce::String shown = x->editor->getText();
    if (!juce::CharPointer_UTF8::isValidString(shown.toRawUTF8(), static_cast<int>(std::strlen(shown.toRawUTF8()))))
      __builtin_trap();
    object_method(x, gensym("saveto"), "out.txt", static_cast<t_ptr_int>(f.path));
    object_free(x);
  }
  return 0;
}
