// The font-name map: two lists of mappings, looked up from the front; the first mapping of a name
// is the one that counts.
#include "shell/yolapp_modules.h"
#include "yol/ext_fontmap.h"
#include "yol/ext_linklist.h"
#include "yol/ext_sysmem.h"

namespace {

// Keeps one list for names met on loading and one for names written on saving, both made by the
// first fontmap_init, which the add functions call themselves. Lookups work before that too: a
// missing list or an unmapped name gives the name back unchanged. The two lists treat a repeated
// name differently, in add_load and add_save.
t_linklist *s_loadmap = nullptr;
t_linklist *s_savemap = nullptr;

t_atom_long maps_name(void *mapping, void *name) {
  // Names are compared as symbol pointers, so both sides must come from the symbol table.
  return static_cast<t_fontmapping *>(mapping)->from == name;
}

// The first mapping of the name, in one walk from the front.
t_fontmapping *find(t_linklist *map, t_symbol *name) {
  if (!map || !name) return nullptr;
  void *m = nullptr;
  linklist_findfirst(map, &m, maps_name, name);
  return static_cast<t_fontmapping *>(m);
}

void append(t_linklist *map, t_symbol *from, t_symbol *to, t_atom_long generic) {
  auto *m = static_cast<t_fontmapping *>(sysmem_newptr(sizeof(t_fontmapping)));
  if (!m) return;
  *m = {from, to, generic};
  linklist_append(map, m);
}

void add_load(t_symbol *from, t_symbol *to, t_atom_long generic) {
  if (!from || !to) return;
  fontmap_init();
  if (!s_loadmap) return;
  // A repeated name changes the target in place, so the load list holds one mapping per name.
  // After A to B and then A to C, the only entry is A to C, in its old position and with its first
  // generic flag.
  if (t_fontmapping *m = find(s_loadmap, from))
    m->to = to;
  else
    append(s_loadmap, from, to, generic);
}

void add_save(t_symbol *from, t_symbol *to, t_atom_long generic) {
  if (!from || !to) return;
  fontmap_init();
  // Repeats are appended here, and find stops at the front: after A to B and then A to C, a lookup
  // still answers B, while fontmap_getentry can reach both.
  if (s_savemap) append(s_savemap, from, to, generic);
}

t_linklist *new_map() {
  t_linklist *l = linklist_new();
  // The entries are plain sysmem blocks, not objects, and the list has to be told so.
  if (l) linklist_flags(l, CONTAINER_FLAG_MEMORY);
  return l;
}

}  // namespace

YOL_BEGIN_C

void fontmap_init(void) {
  if (!s_loadmap) s_loadmap = new_map();
  if (!s_savemap) s_savemap = new_map();
}

void fontmap_add(t_symbol *from, t_symbol *to) { add_load(from, to, 0); }
void fontmap_addgeneric(t_symbol *from, t_symbol *to) { add_load(from, to, 1); }
void fontmap_addsave(t_symbol *from, t_symbol *to) { add_save(from, to, 0); }
void fontmap_addsavegeneric(t_symbol *from, t_symbol *to) { add_save(from, to, 1); }

t_symbol *fontmap_getmapping(t_symbol *name, char *found) {
  const t_fontmapping *m = find(s_loadmap, name);
  // The flag tells an unmapped name from one mapped to itself, which return the same symbol.
  if (found) *found = m ? 1 : 0;
  return m ? m->to : name;
}

t_symbol *fontmap_getsavemapping(t_symbol *name) {
  const t_fontmapping *m = find(s_savemap, name);
  return m ? m->to : name;
}

const t_fontmapping *fontmap_getentry(t_atom_long save, t_atom_long index) {
  t_linklist *map = save ? s_savemap : s_loadmap;
  return map ? static_cast<const t_fontmapping *>(linklist_getindex(map, index)) : nullptr;
}

void *yol_fontmap(t_yolobject *, t_symbol *from, t_symbol *to) {
  fontmap_add(from, to);
  return nullptr;
}
void *yol_genericfontmap(t_yolobject *, t_symbol *from, t_symbol *to) {
  fontmap_addgeneric(from, to);
  return nullptr;
}
void *yol_savefontmap(t_yolobject *, t_symbol *from, t_symbol *to) {
  fontmap_addsave(from, to);
  return nullptr;
}
void *yol_genericsavefontmap(t_yolobject *, t_symbol *from, t_symbol *to) {
  fontmap_addsavegeneric(from, to);
  return nullptr;
}

YOL_END_C
