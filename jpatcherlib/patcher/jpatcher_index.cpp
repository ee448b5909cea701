// The look-ups a patcher keeps beside its lists: boxes by id, the patcher's own boxes and cords, and
// each box's cords by their source. One mutex guards every patcher's index (the lists lock
// themselves; the index is taken the same way, by whichever thread asks).
#include "patcher/jpatcher_index.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "yol/ext_linklist.h"
#include "yol/jbox.h"
#include "yol/jpatchline.h"

namespace {

struct Index {
  std::unordered_map<const void *, t_symbol *> boxes;  // box -> the id it was filed under in byid
  std::unordered_map<t_symbol *, t_object *> byid;
  // After the box list was read again, byid is filled on the first look-up by id (the list may
  // hold other objects than boxes, whose ids only a look-up by id reads, as a walk of the list does).
  bool byid_stale = false;
  bool sharedids = false;  // two boxes have one id: byid does not answer, the list is walked
  struct Line {
    std::uint64_t stamp;    // when it was linked (the list holds the newest first)
    const void *src, *dst;  // the ends it is filed under
  };
  std::unordered_map<const void *, Line> lines;
  std::unordered_map<const void *, std::vector<t_object *>> from;  // source box -> its cords
  std::unordered_map<const void *, std::vector<t_object *>> to;    // destination box -> its cords
  std::uint64_t stamp = 0;
};

std::mutex s_lock;
std::unordered_map<const t_jpatcher *, Index> s_indexes;
t_atom_long s_rebuilds = 0;

t_symbol *id_of(const void *box) { return reinterpret_cast<const t_jbox *>(box)->b_id; }
const t_jpatchline *line_of(const void *line) { return reinterpret_cast<const t_jpatchline *>(line); }

void file_id(Index &ix, const void *box) {
  t_symbol *id = id_of(box);
  ix.boxes[box] = id;
  auto [it, fresh] = ix.byid.try_emplace(id, static_cast<t_object *>(const_cast<void *>(box)));
  if (!fresh && it->second != box) ix.sharedids = true;
}

void add_box(Index &ix, t_object *box) {
  if (ix.byid_stale)
    ix.boxes[box] = nullptr;
  else
    file_id(ix, box);
}

void file_under(std::unordered_map<const void *, std::vector<t_object *>> &by, const void *box,
                t_object *line) {
  if (box) by[box].push_back(line);
}

void unfile(std::unordered_map<const void *, std::vector<t_object *>> &by, const void *box,
            const void *line) {
  auto it = by.find(box);
  if (it == by.end()) return;
  std::vector<t_object *> &v = it->second;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != line) continue;
    v[i] = v.back();
    v.pop_back();
    break;
  }
  if (v.empty()) by.erase(it);
}

void add_line(Index &ix, t_object *line, std::uint64_t stamp = 0) {
  const t_jpatchline *l = line_of(line);
  ix.lines[line] = Index::Line{stamp ? stamp : ++ix.stamp, l->l_box1, l->l_box2};
  file_under(ix.from, l->l_box1, line);
  file_under(ix.to, l->l_box2, line);
}

// Forgets the cord; its stamp, or 0 when it was not there.
std::uint64_t remove_line(Index &ix, const void *line) {
  auto it = ix.lines.find(line);
  if (it == ix.lines.end()) return 0;
  const Index::Line rec = it->second;
  ix.lines.erase(it);
  unfile(ix.from, rec.src, line);
  unfile(ix.to, rec.dst, line);
  return rec.stamp;
}

// The cords filed under the box in one map, newest first (the list's order).
void newest_first(Index &ix, std::vector<t_object *> &v) {
  std::sort(v.begin(), v.end(),
            [&](t_object *a, t_object *b) { return ix.lines[a].stamp > ix.lines[b].stamp; });
}

// The list's elements, front to back.
std::vector<t_object *> elements(t_linklist *l) {
  std::vector<t_object *> v(static_cast<std::size_t>(linklist_getsize(l)));
  if (!v.empty())
    v.resize(static_cast<std::size_t>(
        linklist_makearray(l, reinterpret_cast<void **>(v.data()), static_cast<t_atom_long>(v.size()))));
  return v;
}

// The index of a patcher that has one, built again from a list that was changed behind its back.
Index *index_of(t_jpatcher *x) {
  auto it = s_indexes.find(x);
  if (it == s_indexes.end()) return nullptr;
  Index &ix = it->second;
  if (static_cast<std::size_t>(linklist_getsize(x->p_boxes)) != ix.boxes.size()) {
    ++s_rebuilds;
    ix.boxes.clear();
    ix.byid.clear();
    ix.sharedids = false;
    ix.byid_stale = true;
    for (t_object *b : elements(x->p_boxes)) ix.boxes[b] = nullptr;
  }
  if (static_cast<std::size_t>(linklist_getsize(x->p_lines)) != ix.lines.size()) {
    ++s_rebuilds;
    ix.lines.clear();
    ix.from.clear();
    ix.to.clear();
    std::vector<t_object *> v = elements(x->p_lines);
    for (auto l = v.rbegin(); l != v.rend(); ++l) add_line(ix, *l);
  }
  return &ix;
}

}  // namespace

void jpatcher_index_new(t_jpatcher *x) {
  if (!x || !x->p_boxes || !x->p_lines) return;
  std::lock_guard<std::mutex> g(s_lock);
  s_indexes[x];
}

void jpatcher_index_free(t_jpatcher *x) {
  std::lock_guard<std::mutex> g(s_lock);
  s_indexes.erase(x);
}

void jpatcher_index_linkbox(t_jpatcher *x, t_object *box) {
  std::lock_guard<std::mutex> g(s_lock);
  auto it = s_indexes.find(x);
  if (it != s_indexes.end() && !it->second.boxes.count(box)) add_box(it->second, box);
}

void jpatcher_index_unlinkbox(t_jpatcher *x, t_object *box) {
  std::lock_guard<std::mutex> g(s_lock);
  auto it = s_indexes.find(x);
  if (it == s_indexes.end()) return;
  Index &ix = it->second;
  auto b = ix.boxes.find(box);
  if (b == ix.boxes.end()) return;
  auto id = ix.byid_stale ? ix.byid.end() : ix.byid.find(b->second);
  if (id != ix.byid.end() && id->second == box) ix.byid.erase(id);
  ix.boxes.erase(b);
  // The box a shared id named may be gone: the next look-up builds the index again.
  if (ix.sharedids) ix.boxes.clear();
}

void jpatcher_index_linkline(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  auto it = s_indexes.find(x);
  if (it != s_indexes.end() && !it->second.lines.count(line)) add_line(it->second, line);
}

void jpatcher_index_unlinkline(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  auto it = s_indexes.find(x);
  if (it != s_indexes.end()) remove_line(it->second, line);
}

t_object *jpatcher_index_boxfromid(t_jpatcher *x, t_symbol *id) {
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      if (ix->byid_stale) {
        ix->byid_stale = false;
        std::vector<const void *> boxes;
        for (const auto &b : ix->boxes) boxes.push_back(b.first);
        for (const void *b : boxes) file_id(*ix, b);
      }
      if (!ix->sharedids) {
        auto it = ix->byid.find(id);
        if (it == ix->byid.end()) return nullptr;
        if (id_of(it->second) == id) return it->second;
        ix->boxes.clear();  // an id changed: built again on the next look-up
      }
    }
  }
  void *found = nullptr;
  linklist_findfirst(
      x->p_boxes, &found,
      [](void *b, void *want) -> t_atom_long { return b && id_of(b) == static_cast<t_symbol *>(want); }, id);
  return static_cast<t_object *>(found);
}

bool jpatcher_hasbox(t_jpatcher *x, const void *box) {
  if (!x || !x->p_boxes || !box) return false;
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) return ix->boxes.count(box) != 0;
  }
  return linklist_objptr2index(x->p_boxes, const_cast<void *>(box)) >= 0;
}

bool jpatcher_hasline(t_jpatcher *x, const void *line) {
  if (!x || !x->p_lines || !line) return false;
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) return ix->lines.count(line) != 0;
  }
  return linklist_objptr2index(x->p_lines, const_cast<void *>(line)) >= 0;
}

t_object *jpatcher_index_patchline(t_jpatcher *x, t_object *srcbox, t_atom_long outlet, t_object *dstbox,
                                   t_atom_long inlet) {
  auto matches = [&](const void *line) {
    const t_jpatchline *l = line_of(line);
    return l && l->l_box1 == srcbox && l->l_outletnum == outlet && l->l_box2 == dstbox &&
           l->l_inletnum == inlet;
  };
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      auto it = ix->from.find(srcbox);
      if (it == ix->from.end()) return nullptr;
      t_object *best = nullptr;
      std::uint64_t newest = 0;
      for (t_object *l : it->second) {
        if (!matches(l)) continue;
        const std::uint64_t when = ix->lines[l].stamp;
        if (!best || when > newest) {
          best = l;
          newest = when;
        }
      }
      return best;
    }
  }
  for (t_object *l : elements(x->p_lines))
    if (matches(l)) return l;
  return nullptr;
}

void jpatcher_index_lineends(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  auto it = s_indexes.find(x);
  if (it == s_indexes.end()) return;
  if (const std::uint64_t stamp = remove_line(it->second, line)) add_line(it->second, line, stamp);
}

std::vector<t_object *> jpatcher_linesofbox(t_jpatcher *x, const void *box) {
  std::vector<t_object *> v;
  if (!x || !x->p_lines || !box) return v;
  auto touches = [&](const void *line) {
    const t_jpatchline *l = line_of(line);
    return l && (l->l_box1 == box || l->l_box2 == box);
  };
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      // A cord from the box to itself is filed under both ends: taken once, from its source.
      if (auto it = ix->from.find(box); it != ix->from.end())
        for (t_object *l : it->second)
          if (touches(l)) v.push_back(l);
      if (auto it = ix->to.find(box); it != ix->to.end())
        for (t_object *l : it->second)
          if (touches(l) && line_of(l)->l_box1 != box) v.push_back(l);
      newest_first(*ix, v);
      return v;
    }
  }
  for (t_object *l : elements(x->p_lines))
    if (touches(l)) v.push_back(l);
  return v;
}

t_atom_long jpatcher_index_rebuilds(void) {
  std::lock_guard<std::mutex> g(s_lock);
  return s_rebuilds;
}
