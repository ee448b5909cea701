// Generator runs: one name, a list of names, a folder's plug-ins or the internal objects. Each name
// gets an object made in a scratch patcher, whose page is built, merged with the hand edits in
// merged mode and written to the output folder. The scratch patcher is freed from the low-priority
// queue once the run ends.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "docs/refgen.h"
#include "docs/refgen_internal.h"
#include "docs/refpage_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_locate.h"
#include "yol/ext_nametab.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"

using namespace refgen;

// The kept pages, when the program keeps them (a weak reference: the generator does not bring them).
YOL_BEGIN_C
void object_refpage_forget(t_symbol *classname) __attribute__((weak));
YOL_END_C

const char *const refpage_internals[] = {
    "+",        "-",         "*",        "/",         ">",         ">=",        "<",          "<=",
    "==",       "!=",        "&",        "|",         "&&",        "||",        "%",          "<<",
    ">>",       "abs",       "accum",    "active",    "bag",       "bangbang",  "bendin",     "bendout",
    "bpatcher", "change",    "closebang", "ctlin",    "ctlout",    "error",     "expr",       "float",
    "follow",   "freebang",  "fswap",    "gate",      "grab",      "if",        "inlet",      "int",
    "jweb",     "jstrigger", "key",      "keyup",     "loadbang",  "menubar",   "midiformat", "midiin",
    "midiout",  "midiparse", "notein",   "noteout",   "onecopy",   "outlet",    "pack",       "patcher",
    "pcontrol", "pgmin",     "pgmout",   "polyin",    "polyout",   "preset",    "print",      "pvar",
    "random",   "receive",   "route",    "rtin",      "select",    "send",      "seq",        "setclock",
    "stripnote", "sustain",  "swap",     "switch",    "sysexin",   "thispatcher", "touchin",  "touchout",
    "trigger",  "unpack",    "value",    "jbox",      "yol",       "dsp",       "pel_kernel", nullptr};

namespace {

t_symbol *S(const char *s) { return gensym(s); }

const t_fourcc kPluginTypes[2] = {YOL_FOURCC('i', 'L', 'a', 'F'), YOL_FOURCC('i', 'L', 'a', 'X')};
const t_fourcc kAnyType = YOL_FOURCC('?', '?', '?', '?');

t_class *nobox_class(t_symbol *name) { return class_findbyname(CLASS_NOBOX, name); }

// The text goes in as an argument of "%s" and not as the format itself, so a name such as "%",
// which is in the internals list, is not read as a conversion.
t_object *box_from(t_object *patcher, const std::string &text) {
  return newobject_sprintf(patcher, "%s", text.c_str());
}

// True for a null box, a box that holds no object, and a box whose object has the class jbogus.
// Callers may therefore pass the result of box_from unchecked.
bool placeholder(t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  return !o || object_classname(o) == S("jbogus");
}

// A name as it stands in box text: quoted when it holds a blank.
std::string quoted(t_symbol *name) {
  std::string s = name->s_name;
  if (s.find_first_of(" \t") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// The help name an object answers: its "helpname" method's, else the object-name table's, else
// the name's own.
std::string helpname_of(t_object *x, t_symbol *name) {
  // The buffer starts empty, so an object whose method writes nothing falls through to the table,
  // and a table that gives nothing falls through to the name itself.
  char buf[YOL_PATH_CHARS] = "";
  if (x && zgetfn(x, S("helpname"))) object_method(x, S("helpname"), buf);
  buf[sizeof buf - 1] = 0;
  if (buf[0]) return buf;
  if (nametab_helpname(buf, name) && buf[0]) return buf;
  return name->s_name;
}

// The special objects "yol", "dsp" and "pel_kernel": their class and the object bound to the name,
// made through an object of their extension when missing.
void special(t_object *patcher, t_symbol *name, short edits, short output, t_atom_long merged) {
  t_class *c = nobox_class(name);
  // The object is the one bound to the name's symbol. It is borrowed here: only the helper object
  // below is freed.
  t_object *x = name->s_thing;
  if (!c || !x) {
    const bool dsp = name == S("dsp");
    // The helper is made for its side effect, which is to get the extension to register its class
    // and bind its object. Both are therefore looked up again afterwards, and a null helper is
    // harmless because the check that follows tests only the class and the bound object.
    t_object *aux = static_cast<t_object *>(object_new(CLASS_BOX, S(dsp ? "cycle~" : "pel.3m")));
    c = nobox_class(name);
    x = dsp ? name->s_thing : S("pelmor")->s_thing;
    if (aux) object_free(aux);
  }
  if (!c || !x) {
    error("refgen: could not instantiate %s", name->s_name);
    return;
  }
  object_refpage_genprep(patcher, c, x, nullptr, name, 1, edits, output, merged);
}

// A zero result from path_fileinfo is taken to mean that the file exists in the folder.
bool file_in(short path, const char *name) {
  t_fileinfo info;
  return path_fileinfo(name, path, &info) == 0;
}

// Turns the folder and file name into one full path, since the document's write message takes a
// single symbol. If no path can be formed, the error is posted and nothing is written.
void write_to(t_xmltree_document *doc, short path, const char *name) {
  char full[YOL_PATH_CHARS];
  if (path_topotentialname(path, name, full, 0) != 0) {
    error("refgen: cannot write %s", name);
    return;
  }
  t_atom a;
  atom_setsym(&a, S(full));
  xmltree_document_write(doc, S("write"), 1, &a);
}

t_object *scratch_patcher() { return static_cast<t_object *>(jpatcher_new(S("jpatcher"), 0, nullptr)); }

// Ends a run: fromlist and fromfolder call it on every way out once the scratch patcher exists,
// cancelled dialogs included. It takes over the patcher, which must not be used afterwards.
void free_later(t_object *receiver, t_object *patcher) {
  // Pages just written are read anew when next asked for (in a program that keeps pages).
  if (object_refpage_forget) object_refpage_forget(nullptr);
  if (!patcher) return;
  t_atom a;
  atom_setobj(&a, patcher);
  // The deferred call needs an object to be addressed to. Without a receiver the patcher is freed
  // at once.
  if (receiver)
    defer_low(receiver, yol_method(object_refpage_kill_jpatcher), nullptr, 1, &a);
  else
    object_free(patcher);
}

// The folder the user chooses; false when cancelled.
bool choose(short *path) { return getfolder(path) == 0; }

}  // namespace

YOL_BEGIN_C

void object_refpage_generator_init(void) { w(); }

// Target of the deferred call in free_later. The patcher to free travels as the first atom; the
// receiver and the selector play no part.
void object_refpage_kill_jpatcher(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && argv) {
    auto *o = static_cast<t_object *>(atom_getobj(argv));
    if (o) object_free(o);
  }
}

// Finds a class by making a box from the text and asking the object inside it. The box is
// temporary and is freed before returning, so the class is read first. Returns null when no box
// can be made or no class is found.
t_class *object_refpage_resolve_class(t_object *patcher, const char *format, const char *text) {
  if (!patcher || !format || !text) return nullptr;
  // The format's "%s" stands for the text.
  std::string boxtext = format;
  if (size_t at = boxtext.find("%s"); at != std::string::npos) boxtext.replace(at, 2, text);
  t_object *box = box_from(patcher, boxtext);
  if (!box) return nullptr;
  t_class *c = nullptr;
  t_object *o = jbox_get_object(box);
  if (!o || object_classname(o) == S("jbogus") || object_classname(o) == S("newobj")) {
    // A placeholder or a bare newobj says nothing about the class wanted, so the first word of the
    // text is looked up among the loaded classes instead. For "foo a" in quotes, the leading quote
    // is dropped and the rest is cut at the blank, which leaves foo.
    std::string first = text;
    if (!first.empty() && first[0] == '"') first = first.substr(1);
    first = first.substr(0, first.find_first_of(" \t\""));
    c = first.empty() ? nullptr : class_getifloaded(CLASS_BOX, S(first.c_str()));
  } else {
    c = object_class(o);
  }
  object_free(box);
  return c;
}

// Builds and writes one page. The class, object and box stay the caller's; the object and box may
// be null, as in the runs for jbox and the patcher. The two folders are path ids, and edits is
// read only in merged mode.
void object_refpage_genprep(t_object *, t_class *c, t_object *x, t_object *box, t_symbol *name, t_atom_long,
                            short edits, short output, t_atom_long merged) {
  if (!name) return;
  t_symbol *page = name == w().jbox ? w().jbox : object_refpage_objname2objname(name);
  // The page name becomes part of a file name in the output folder, so a name with a path
  // separator is refused before any document is made.
  if (!refpage_is_filename(page)) {
    error("refgen: the page of %s has no file name (its name reads as a path)", name->s_name);
    return;
  }
  t_xmltree_document *doc = xmltree_document_new();
  if (!doc) {
    error("!doc for %s", name->s_name);
    return;
  }
  // Without a class there is no page: nothing is written.
  if (object_refpage_generate(c, x, box, name, doc, merged) != 0) {
    object_free(doc);
    return;
  }
  char file[YOL_PATH_CHARS];
  // Merged mode reads and writes under different names. For a page foo, the hand edits come from
  // foo_ref.xml and the result goes to foo.yolref.xml, so the edits survive even if both folders
  // are the same. Without merging, the result itself is foo_ref.xml.
  if (merged) {
    snprintf_zero(file, sizeof file, "%s_ref.xml", page->s_name);
    if (file_in(edits, file)) {
      char full[YOL_PATH_CHARS];
      t_xmltree_document *edit = xmltree_document_new();
      t_atom a;
      // Any failure here leaves doc as generated, and the page is still written.
      if (edit && path_topathname(edits, file, full) == 0) {
        atom_setsym(&a, S(full));
        // A page the reader cannot parse is reported by the reader; one of another kind here.
        if (xmltree_document_read(edit, S("read"), 1, &a) == 0 && object_refpage_merge(doc, edit) != 0)
          error("refgen: %s has no hv9object element, the page is written without its edits", file);
      }
      if (edit) object_free(edit);
    }
    snprintf_zero(file, sizeof file, "%s.yolref.xml", page->s_name);
  } else {
    snprintf_zero(file, sizeof file, "%s_ref.xml", page->s_name);
  }
  write_to(doc, output, file);
  object_free(doc);
}

// Makes the object for one name and passes it to genprep. jbox, jpatcher and the three special
// names are taken first because they cannot be made by typing their name into a box. Objects and
// boxes made here are freed here; the patcher stays the caller's.
void object_refpage_fromname(t_object *patcher, t_symbol *name, short edits, short output, t_atom_long merged) {
  if (!patcher || !name || !name->s_name[0]) return;
  if (name == w().jbox) {
    // The page of jbox is built from the class newobj and a newobj box, with no object passed.
    t_class *c = class_getifloaded(CLASS_BOX, S("newobj"));
    t_object *box = box_from(patcher, "@yolclass newobj @text newobj");
    if (c) object_refpage_genprep(patcher, c, nullptr, box, name, 1, edits, output, merged);
    if (box) object_free(box);
    return;
  }
  if (name == w().jpatcher) {
    t_class *c = nobox_class(name);
    // The patcher's own page needs a patcher as its object. A second one is made for this, so that
    // the run's scratch patcher is not the one described and freed.
    t_object *x = c ? scratch_patcher() : nullptr;
    if (!c || !x) {
      error("refgen: could not instantiate %s", name->s_name);
      return;
    }
    object_refpage_genprep(patcher, c, x, nullptr, name, 1, edits, output, merged);
    object_free(x);
    return;
  }
  if (name == S("yol") || name == S("dsp") || name == S("pel_kernel")) {
    special(patcher, name, edits, output, merged);
    return;
  }
  const std::string text = quoted(name);
  // The cheap lookups come first. Only when both fail are boxes made, with the bare name, then
  // with the argument a, then with 1, because some objects cannot be made without an argument. The
  // loop makes no further boxes once a class is found.
  t_class *c = class_getifloaded(CLASS_BOX, name);
  if (!c) c = class_findbyname(CLASS_BOX, name);
  for (const std::string &t : {text, "\"" + text + " a\"", "\"" + text + " 1\""})
    if (!c) c = object_refpage_resolve_class(patcher, "@yolclass newobj @text %s", t.c_str());
  if (!c) {
    error("no object %s, returning", name->s_name);
    return;
  }
  t_object *box = nullptr;
  // A user-interface class is itself the box's class, so its name goes after @yolclass. Other
  // objects live in a newobj box and are named in its text.
  if (class_is_ui(c)) {
    box = box_from(patcher, "@yolclass " + text);
  } else {
    // Each round first checks the box of the round before: a good one ends the loop, a placeholder
    // is freed and replaced. If all three texts give placeholders, the last box is kept and
    // reported, and the run goes on with it.
    for (const std::string &t : {text, text + " a", text + " 1"}) {
      if (box && !placeholder(box)) break;
      if (box) object_free(box);
      std::string boxtext = "@yolclass newobj @text \"";
      // The whole text is put in quotes, so quotes inside it are escaped again. The name a b with
      // argument 1 is "a b" 1 at this point and \"a b\" 1 inside the outer quotes.
      for (char ch : t) {
        if (ch == '"' || ch == '\\') boxtext += '\\';
        boxtext += ch;
      }
      box = box_from(patcher, boxtext + "\"");
    }
    if (box && placeholder(box)) post("BOGUS: %s", name->s_name);
  }
  if (!box) {
    error("refgen: could not instantiate %s", name->s_name);
    return;
  }
  t_object *x = jbox_get_object(box);
  const std::string help = helpname_of(x, name);
  const bool undocumented = x && zgetfn(x, S("undocumented"));
  // An object whose help name differs from its own name is described on another page and gets none
  // here. Objects that answer undocumented are left out too.
  if (!undocumented && !help.empty() && help == name->s_name)
    object_refpage_genprep(patcher, c, x, box, name, 1, edits, output, merged);
  object_free(box);
}

// The type of the last atom selects the mode: with foo bar 1 the pages of foo and bar are merged,
// with foo bar they are not. The number itself is never run as a name, since only symbols are.
void object_refpage_fromlist(t_object *receiver, t_atom_long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return;
  t_object *patcher = scratch_patcher();
  if (!patcher) return;
  const bool merged = argv[argc - 1].a_type == A_LONG;
  short edits = 0, output = 0;
  if ((merged && !choose(&edits)) || !choose(&output)) {
    free_later(receiver, patcher);
    return;
  }
  for (t_atom_long i = 0; i < argc; ++i)
    if (argv[i].a_type == A_SYM) object_refpage_fromname(patcher, argv[i].a_w.w_sym, edits, output, merged);
  free_later(receiver, patcher);
}

// Mode 0 asks for the source folder, 1 runs the internal names and needs none, and 2 to 4 use the
// fixed folders below. Other modes do nothing.
void object_refpage_fromfolder(t_object *receiver, t_atom_long mode, t_atom_long merged) {
  if (mode < 0 || mode > 4) return;
  t_object *patcher = scratch_patcher();
  if (!patcher) return;
  short source = 0, edits = 0, output = 0;
  // Once a dialog is cancelled this stays false, so no later dialog opens and the run ends without
  // writing.
  bool ok = true;
  if (mode == 0) {
    ok = choose(&source);
  } else if (mode > 1) {
    const char *folders[] = {"hv9:/yol-externals", "hv9:/vrn-externals", "hv9:/pelmor-externals"};
    char name[YOL_PATH_CHARS];
    // The table is indexed from mode 2, so mode 3 takes its second entry. A folder that cannot be
    // found is asked for instead.
    if (path_frompathname(folders[mode - 2], &source, name) != 0) ok = choose(&source);
  }
  if (ok && merged) ok = choose(&edits);
  if (ok) ok = choose(&output);
  if (!ok) {
    free_later(receiver, patcher);
    return;
  }
  if (mode == 1) {
    for (const char *const *n = refpage_internals; *n; ++n) object_refpage_fromname(patcher, S(*n), edits, output, merged);
  } else if (t_folderstate *folder = path_openfolder(source)) {
    char file[YOL_PATH_CHARS];
    t_int32 type = 0;
    while (path_foldernextfile(folder, &type, file, 0)) {
      const auto t = static_cast<t_fourcc>(type);
      if (t != kPluginTypes[0] && t != kPluginTypes[1] && t != kAnyType) continue;
      // The table is asked by the file's name without its suffix, so this has to come before the
      // lookups below.
      fileformat_stripsuffix(file, kPluginTypes, 2);
      // The names the table records for the file, then the file's own name (once each).
      std::vector<t_symbol *> done;
      for (t_atom_long i = 0, n = nametab_objectcount(file); i < n; ++i) {
        t_symbol *objectname = nullptr;
        nametab_objectname_index(file, i, &objectname);
        // The pointer is reset for each index, so an entry the table does not fill in is skipped.
        if (!objectname || std::find(done.begin(), done.end(), objectname) != done.end()) continue;
        done.push_back(objectname);
        object_refpage_fromname(patcher, objectname, edits, output, merged);
      }
    }
    path_closefolder(folder);
    // The group pages describe no object of their own, so the loop over the plug-ins does not make
    // them. In merged mode they are copied from the edits folder under the merged file name.
    if (mode == 4 && merged)
      for (const char *group : {"pel.group-mop", "pel.group-gl"}) {
        const std::string from = std::string(group) + "_ref.xml", to = std::string(group) + ".yolref.xml";
        if (!file_in(edits, from.c_str())) continue;
        if (file_in(output, to.c_str())) path_deletefile(to.c_str(), output);  // a page there is replaced
        path_copyfile(edits, from.c_str(), output, to.c_str());
      }
  }
  free_later(receiver, patcher);
}

YOL_END_C
