/*
 * Registers an object class that appends to one log when its objects are made and freed, and
 * writes patcher files that each hold one such object, so the log tells which files were opened
 * and closed. The log, the list of live marks and the class are shared by all DocMarks of the
 * program. A new DocMarks clears the log but keeps the marks that are still alive.
 */
#include "doc_marks.h"

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace yoltest {
namespace {

struct Mark {
  t_object ob;
  t_symbol *tag;
  t_object *patcher;
};

std::vector<std::string> g_log;
std::vector<Mark *> g_alive;
t_class *g_class = nullptr;

void mark_free(Mark *x) {
  g_log.push_back(std::string("free ") + x->tag->s_name);
  // Without this, patcher_of would read a freed mark.
  std::erase(g_alive, x);
}

void *mark_new(t_symbol *tag) {
  auto *x = static_cast<Mark *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->tag = tag;
  x->patcher = gensym("#P")->s_thing;  // the patcher being built
  g_alive.push_back(x);
  g_log.push_back(std::string("open ") + tag->s_name);
  return x;
}

}  // namespace

DocMarks::DocMarks() {
  if (!g_class) {
    g_class = class_new("docmark", nullptr, yol_method(mark_free), sizeof(Mark), nullptr, 0);
    class_register(CLASS_NOBOX, g_class);
    objmaker_addmess(yol_method(mark_new), "docmark", A_SYM, 0);
  }
  g_log.clear();
}

std::string DocMarks::write(const TempTree &tree, const std::string &rel, const std::string &tag) const {
  return tree.file(rel,
                   "{ \"patcher\" : { \"boxes\" : [ { \"box\" : { \"yolclass\" : \"newobj\", \"id\" : "
                   "\"obj-1\", \"text\" : \"docmark " +
                       tag +
                       "\", \"patching_rect\" : [ 10.0, 10.0, 80.0, 20.0 ] } } ], \"lines\" : [ ] } }\n");
}

std::vector<std::string> DocMarks::take() {
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}

t_object *DocMarks::patcher_of(const std::string &tag) const {
  // Marks are kept in order of creation, so of two live ones with the same tag the older answers.
  for (Mark *m : g_alive)
    if (tag == m->tag->s_name) return m->patcher;
  return nullptr;
}

}  // namespace yoltest
