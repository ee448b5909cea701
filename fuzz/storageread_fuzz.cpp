// Reads arbitrary bytes as a storage file into the storages of patchers of parameter clients (nested
// subpatchers, an autopattr's boxes, the worked example; loaded for each input and freed after it
// with whatever state the input left), as the storage plug-in reads a file: a file that reads
// replaces the slots, any other leaves them as they were. What follows a zero byte is message text
// typed to the storages (all but the messages that name files or open windows). Then every slot
// read is recalled, the first and last are recalled half-way, and the storage is written, read back
// and written again: the second file must hold the same bytes as the first. Whatever the file and
// the messages say, nothing may touch memory it does not own or stay behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sched/sched_internal.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_sched.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"

extern "C" {
#include "pattrstorage.h"

// The plug-ins' entry points, renamed from "main" when their objects were copied into the target.
int presetvault_main(void *bundle);
int pattr_double_main(void *bundle);
int autobinder_main(void *bundle);
void jsubpatch_classinit(void);
}

namespace {

void tick(int passes) {
  double now = sched_timertime();
  for (int i = 0; i < passes; ++i) {
    now += 1.;
    sched_settimertime(now);
    yol_tick();
  }
}

void send(t_object *x, const char *selector, std::vector<t_atom> av) {
  object_method_typed(x, gensym(selector), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
}

t_atom sym(const std::string &s) {
  t_atom a;
  atom_setsym(&a, gensym(s.c_str()));
  return a;
}
t_atom num(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
t_atom fraction(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}

std::string slurp(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The plug-ins' classes, once, and a folder for the files written.
struct Classes {
  fuzzsupport::ScratchFolder scratch{"storageread"};
  Classes() {
    fuzzsupport::start_patchers();
    jsubpatch_classinit();
    yolapp_receiver_init();
    pattr_double_main(nullptr);
    presetvault_main(nullptr);
    autobinder_main(nullptr);
  }
};

// The fixture patchers, loaded anew for every input (the messages change their storages), and their
// storages; freed with whatever state the input left.
struct Fixture {
  std::vector<t_object *> patchers;
  std::vector<t_pattrstorage *> storages;

  Fixture() {
    for (const char *file : {"tree.yolpat", "autopattr.yolpat", "example.yolpat"}) {
      char name[YOL_PATH_CHARS] = "";
      short path = 0;
      const std::string full = std::string(YOL_FUZZ_STORAGE_PATCHERS) + "/" + file;
      if (path_frompathname(full.c_str(), &path, name) != 0) std::abort();
      auto *p = static_cast<t_object *>(fileload(name, path));
      if (!p) std::abort();
      patchers.push_back(p);
    }
    tick(4);
    for (t_object *p : patchers)
      for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (object_classname(jbox_get_object(b)) == gensym("pattrstorage"))
          storages.push_back(reinterpret_cast<t_pattrstorage *>(jbox_get_object(b)));
    if (storages.size() != patchers.size()) std::abort();
  }
  ~Fixture() {
    for (t_pattrstorage *x : storages) x->filedirty = 0;  // no automatic write at the free
    for (t_object *p : patchers) object_free(p);
    tick(2);
  }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;
};

// The storage's messages that name files, watch them, open windows or point at boxes on screen.
bool left_out(const char *selector) {
  static const std::set<std::string> s = {"write",       "writeagain",   "read",          "readagain",
                                          "filechanged", "freebang",     "autowatch",     "backupmode",
                                          "savemode",    "clientwindow", "storagewindow", "dblclick",
                                          "locate",      "front",        "quickref"};
  return s.count(selector) != 0;
}

// The used slots of the storage, in order.
std::vector<t_atom_long> used_slots(t_pattrstorage *x) {
  std::vector<t_atom_long> v;
  const t_atom_long n = pattrstorage_usedslots_size(x);
  for (t_atom_long i = 1; i < n; ++i)
    if (x->usedslots[i]) v.push_back(i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Classes *classes = new Classes;
  Fixture fixture;
  Fixture *f = &fixture;
  const std::string input(reinterpret_cast<const char *>(data), size);
  const size_t zero = input.find('\0');
  const std::string text = input.substr(0, zero);
  const std::string messages = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  for (t_pattrstorage *x : f->storages) {
    auto *o = reinterpret_cast<t_object *>(x);
    const t_atom_long read = pattrstorage_read_text(x, text.c_str(), text.size());
    fuzzsupport::send_message_text(o, messages, 32, left_out);
    tick(1);
    if (!read) continue;
    // Slot numbers up to the file's largest are read in time linear in the number; the fuzzer's
    // instrumented walks over such a table would only be slow. StorageFile.NestingAndLengthPastThe-
    // Limits reads, writes and reads back a file of thousands of slots up to the largest.
    if (pattrstorage_usedslots_size(x) > 4096) continue;
    const std::vector<t_atom_long> slots = used_slots(x);
    for (size_t i = 0; i < slots.size() && i < 16; ++i) send(o, "recall", {num(slots[i])});
    if (slots.size() > 1) send(o, "recall", {num(slots.front()), num(slots.back()), fraction(0.5)});
    tick(1);

    // What was read is written as it reads back.
    const std::string first = classes->scratch.at("first.xml"), second = classes->scratch.at("second.xml");
    send(o, "write", {sym(first)});
    tick(1);
    const std::string written = slurp(first);
    if (written.empty()) continue;  // no client to write
    if (!pattrstorage_read_text(x, written.c_str(), written.size())) std::abort();
    if (used_slots(x) != slots) std::abort();
    send(o, "write", {sym(second)});
    tick(1);
    if (slurp(second) != written) std::abort();
    std::remove(first.c_str());
    std::remove(second.c_str());
  }
  return 0;
}
