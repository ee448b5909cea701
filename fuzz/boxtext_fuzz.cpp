// Reads arbitrary bytes as what a user types into an object box and then into message boxes cabled
// to it: the first byte picks one of the classes a box can name (the object maker's constructors and
// the registered box classes, in name order), the first line of the rest is the box's arguments, and
// every later message of the text is sent to the object's left inlet, followed by a bang, a number
// and a list. The queued work runs, the patcher is freed with the box. Whatever the arguments and
// messages say, the object is made or refused with a posted error, and nothing may touch memory it
// does not own or leave a clock or queued call behind that reaches the freed object: the objects'
// clocks belong to a scheduler of the target's own, run for 100 ms of logical time before the
// patcher is freed and again after.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "obj/class_internal.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_mess.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"

namespace {

// The maker's entries that make no object of a class: "anything" loads a plug-in or patcher of the
// name, "vpatcher" and "vpreset" open patchers of the older file format.
const std::set<std::string> &left_out() {
  static const std::set<std::string> s = {"anything", "vpatcher", "vpreset", "objectmaker"};
  return s;
}

const std::vector<std::string> &class_names() {
  static const std::vector<std::string> names = [] {
    std::set<std::string> all;
    t_mclass *maker = g_yol_qnewobj ? ob_class(g_yol_qnewobj) : nullptr;
    for (t_messlist *e = maker ? &maker->c_messlist[1] : nullptr; e && e->m_sym; ++e)
      all.insert(e->m_sym->s_name);
    t_atom_long count = 0;
    t_symbol **box = nullptr;
    if (class_namespace_getclassnames(gensym("box"), &count, &box) == 0 && box) {
      for (t_atom_long i = 0; i < count; ++i) all.insert(box[i]->s_name);
      sysmem_freeptr(box);
    }
    std::vector<std::string> v;
    for (const std::string &n : all)
      if (!left_out().count(n)) v.push_back(n);
    return v;
  }();
  return names;
}

t_scheduler *own_scheduler() {
  static t_scheduler *s = [] {
    t_scheduler *made = scheduler_new();
    scheduler_set(made);
    return made;
  }();
  return s;
}

void run_clocks() {
  double now = 0;
  scheduler_gettime(own_scheduler(), &now);
  scheduler_run(own_scheduler(), now + 100);
}

t_object *new_patcher() {
  return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  own_scheduler();
  const std::vector<std::string> &names = class_names();
  if (size == 0 || names.empty()) return 0;
  const std::string &cls = names[data[0] % names.size()];
  std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
  rest = rest.substr(0, rest.find('\0'));
  const size_t eol = rest.find('\n');
  std::string args = rest.substr(0, eol);
  const std::string messages = eol == std::string::npos ? std::string() : rest.substr(eol + 1);

  t_object *patcher = new_patcher();
  if (!patcher) return 0;
  std::string text = cls;
  if (!args.empty()) text += " " + args;
  t_object *box = newobject_fromboxtext(patcher, text.c_str());
  t_object *x = box ? jbox_get_object(box) : nullptr;
  if (x) {
    fuzzsupport::send_message_text(x, messages, 64, [](const char *) { return false; });
    t_atom in[3];
    atom_setlong(in, 3);
    atom_setfloat(in + 1, 0.5);
    atom_setsym(in + 2, gensym("x"));
    typedmess(x, gensym("bang"), 0, nullptr);
    typedmess(x, gensym("int"), 1, in);
    typedmess(x, gensym("list"), 3, in);
  }
  sched_dequeue();
  run_clocks();
  object_free(patcher);
  sched_dequeue();
  run_clocks();
  return 0;
}
