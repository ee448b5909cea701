// Reads arbitrary bytes as an XML document: every parse must end and post bounded errors, and
// whatever tree it built (also after an error) must be walkable, printable, editable and freeable.
// A document that parses survives an edit, and its written file reads back and writes the same.
// Then the input's bytes drive a run of tree edits.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "obj/console.h"
#include "obj/kernel_init.h"
#include "yol/ext_atom.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_xmltree.h"

namespace {

// The layout of xmltree_document_write, without a file: the tree as UTF-8 text.
void layout(t_xmltree_node *x, std::string &out, int level);

void put_escaped(std::string &out, const char *s, size_t n) {
  t_atom_long len = static_cast<t_atom_long>(n);
  char *e = len ? xmltree_convert_entities(s, &len) : nullptr;
  if (e) {
    out.append(e, static_cast<size_t>(len));
    sysmem_freeptr(e);
  } else {
    out.append(s, n);
  }
}

void layout(t_xmltree_node *x, std::string &out, int level) {
  const std::string indent(static_cast<size_t>(level), '\t');
  if (x->type == gensym("text") || x->type == gensym("comment") || x->type == gensym("cdata")) {
    auto *c = reinterpret_cast<t_xmltree_charnode *>(x);
    out += indent + x->type->s_name + ":";
    if (c->data) put_escaped(out, c->data, static_cast<size_t>(c->length));
    out += "\n";
    return;
  }
  out += indent + "<" + x->name->s_name;
  if (x->attributes) {
    for (t_atom_long i = 0; i < linklist_getsize(x->attributes); i++) {
      auto *a = static_cast<t_xmltree_node *>(linklist_getindex(x->attributes, i));
      t_atom_long size = 0;
      char *v = nullptr;
      xmltree_node_getnodevalasstring(a, &size, &v);
      out += std::string(" ") + a->name->s_name + "=\"";
      if (v) {
        put_escaped(out, v, std::strlen(v));
        sysmem_freeptr(v);
      }
      out += "\"";
    }
  }
  out += ">\n";
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) layout(c, out, level + 1);
}

void check_links(t_xmltree_node *x, int level) {
  if (level > 5000) __builtin_trap();
  t_xmltree_node *prev = nullptr;
  t_atom_long n = 0;
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling, n++) {
    if (c->parent != x || c->previoussibling != prev) __builtin_trap();
    check_links(c, level + 1);
    prev = c;
  }
  if (x->lastchild != prev) __builtin_trap();
  if ((x->childnodes ? linklist_getsize(x->childnodes) : 0) != n) __builtin_trap();
}

void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *text) {
  if (std::strlen(text) > 4096) __builtin_trap();  // error texts stay bounded
}

}  // namespace

// Every node of the tree below x (x included), depth first.
void collect(t_xmltree_node *x, std::vector<t_xmltree_node *> &out) {
  out.push_back(x);
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) collect(c, out);
}

// Edits the tree with operations chosen by the input's bytes; the links must stay whole and
// nothing may be freed twice or leak (the sanitizers watch).
void edit(t_xmltree_document *doc, const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 3 < size && i < 4 * 32; i += 4) {
    std::vector<t_xmltree_node *> nodes;
    collect(&doc->node, nodes);
    auto pick = [&](uint8_t b) { return nodes[b % nodes.size()]; };
    t_xmltree_node *a = pick(data[i + 1]), *b = pick(data[i + 2]), *c = pick(data[i + 3]);
    switch (data[i] % 7) {
      case 0: xmltree_node_appendchild(a, b); break;
      case 1: xmltree_node_insertbefore(a, b, c); break;
      case 2:
        if (b != &doc->node) xmltree_node_replacechild(a, b, c);
        break;
      case 3: xmltree_node_removechild(a, b); break;
      case 4:
        if (a != &doc->node && b->attributes && linklist_getsize(b->attributes) > 0)
          xmltree_element_setattributenode(a, static_cast<t_xmltree_attribute *>(linklist_getindex(b->attributes, 0)));
        break;
      case 5:
        if (a != &doc->node) object_free(a);  // an attached node leaves its parent
        break;
      default: xmltree_node_removeallchildren(a); break;
    }
    check_links(&doc->node, 0);
  }
}

// Writes the document to the scratch file and answers the file's bytes.
std::string write_file(t_xmltree_document *doc, const std::string &path) {
  t_atom a;
  atom_setsym(&a, gensym(path.c_str()));
  xmltree_document_write(doc, gensym("write"), 1, &a);
  std::string out;
  if (FILE *f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), console_setsink(quiet, nullptr), true);
  static const std::string scratch = "/tmp/xml_fuzz." + std::to_string(getpid()) + ".xml";
  static bool cleanup = (std::atexit([] { std::remove(scratch.c_str()); }), true);
  (void)started;
  (void)cleanup;
  const char *text = reinterpret_cast<const char *>(data);
  t_xmltree_document *doc = xmltree_document_new();
  const t_yol_err err = xmltree_document_read_frombuffer(doc, text, static_cast<t_atom_long>(size));
  check_links(&doc->node, 0);
  xmltree_document_print(doc);
  if (err == 0 && doc->node.firstchild) {
    std::string first;
    layout(&doc->node, first, 0);
    // Edit: move the root's first child out to the document and back.
    t_xmltree_node *root = doc->node.firstchild;
    if (root->firstchild) {
      t_xmltree_node *c = root->firstchild;
      xmltree_node_appendchild(&doc->node, c);
      xmltree_node_insertbefore(root, c, root->firstchild);
      check_links(&doc->node, 0);
      std::string again;
      layout(&doc->node, again, 0);
      if (again != first) __builtin_trap();
    }
    t_linklist *l = xmltree_document_getelementsbytagname(doc, root->name);
    if (!l || linklist_getindex(l, 0) != root) __builtin_trap();
    linklist_chuck(l);
    // Written text reads back and writes again the same (encodings that hold every character).
    // Not for text that came in 16-bit units without a declaration, which is written as UTF-8:
    // expat accepts a few more name characters in 16-bit text than in UTF-8.
    const bool sixteen = size >= 2 && (data[0] == 0 || data[1] == 0 || (data[0] == 0xFE && data[1] == 0xFF) ||
                                       (data[0] == 0xFF && data[1] == 0xFE));
    const bool utf16 = doc->encoding == gensym("utf-16");
    if ((doc->encoding == gensym("utf-8") && !sixteen) || (utf16 && sixteen)) {
      const std::string written = write_file(doc, scratch);
      t_xmltree_document *back = xmltree_document_new();
      t_atom a;
      atom_setsym(&a, gensym(scratch.c_str()));
      if (xmltree_document_read(back, gensym("read"), 1, &a) != 0) __builtin_trap();
      if (write_file(back, scratch) != written) __builtin_trap();
      object_free(back);
    }
  }
  edit(doc, data, size);
  object_free(doc);
  return 0;
}
