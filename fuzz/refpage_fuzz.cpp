// Reads arbitrary bytes as a reference page: the page dictionary (as an ordinary page and as the
// box page) must be built without a crash or leak, and every element's flattened text must keep
// within the length bound its reader computes.
#include <cstring>

#include "fuzz_support.h"
#include "yol/ext_linklist.h"
#include "yol/ext_xmltree.h"
#include "yol/jrefpage.h"

namespace {

void flatten_all(t_xmltree_node *x, int level) {
  if (level > 5000) __builtin_trap();
  if (x->type == gensym("element")) {
    t_atom_long size = 0;
    char *text = object_refpage_xmltree_text_fromelement(x, &size);
    if (text) {
      const auto n = static_cast<t_atom_long>(std::strlen(text));
      if (n + 1 != size || n > object_refpage_xmltree_text_length(x)) __builtin_trap();
      sysmem_freeptr(text);
    }
  }
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) flatten_all(c, level + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  t_xmltree_document *doc = xmltree_document_new();
  xmltree_document_read_frombuffer(doc, reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size));
  for (const char *page : {"thing", "jbox"})
    if (t_dictionary *d = object_refpage_dictionary_fromdocument(doc, gensym(page))) object_free(d);
  flatten_all(&doc->node, 0);
  object_free(doc);
  return 0;
}
