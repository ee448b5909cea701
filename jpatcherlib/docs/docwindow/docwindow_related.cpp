// The documentation window's related documents: the documents of each folder of the "docs" folder
// with their titles and actions, sorted for the menu; the key, example patcher and on-line address
// of a shown document.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "docs/docwindow/docwindow_internal.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_xmltree.h"

namespace yol::docs {

namespace {

// Collects, for each known subfolder of the "docs" folder, a sorted record of its documents, and
// answers from a shown document's URL which record, example patcher or on-line page belongs to it.
// relatedBuild finds the folder and calls build_set for each group, which reads titles and actions
// from the start of each file. Lookups go through table(), which builds on first use, while the
// building code uses table_store() directly. The keys written by build_set and those made by
// relatedKey must have the same "folder|subfolder" form, or nothing is found.
std::map<t_symbol *, RelatedRecord> &table_store() {
  static std::map<t_symbol *, RelatedRecord> t;
  return t;
}
// Means that a build was tried, not that it found anything: with no "docs" folder the table stays
// empty and isn't searched for again until relatedBuild is called.
bool s_built = false;

// The table, built when it is first asked for: reading every document's head at start-up would
// slow the program's start for a window that may never open.
std::map<t_symbol *, RelatedRecord> &table() {
  if (!s_built) relatedBuild();
  return table_store();
}

// A title or action has to lie wholly within this many bytes from the start of a file to be found
// by headValue.
constexpr size_t kHeadBytes = 2048;

// The "docs" folder: one of the search path's folders, or a folder inside one, or inside the
// support folder.
short docs_folder() {
  // The first hit in search path order wins, and the support folder is asked last. found goes back
  // to 0 after a failed lookup, since the loop goes on only while it is 0.
  short found = 0;
  for (t_pathlink *l = g_path_pathlist_search; l && !found; l = l->pl_next) {
    char name[YOL_FILENAME_CHARS];
    short parent = 0;
    if (path_getname(l->pl_path, name, &parent) == 0 && std::strcmp(name, "docs") == 0) found = l->pl_path;
    else if (path_getpath(l->pl_path, "docs", &found) != 0) found = 0;
  }
  if (!found && path_getpath(path_getsupportpath(), "docs", &found) != 0) found = 0;
  return found;
}

std::string head_of(short path, const char *name) {
  t_filehandle fh = nullptr;
  if (path_opensysfile(name, path, &fh, SYSFILE_READ_PERM) != 0 || !fh) return "";
  std::string head(kHeadBytes, '\0');
  t_atom_long n = static_cast<t_atom_long>(kHeadBytes);
  // A read that reports an error but delivered bytes, as can happen with a file shorter than
  // kHeadBytes, keeps them; only an error with nothing read counts as empty.
  if (sysfile_read(fh, &n, head.data()) != 0 && n <= 0) n = 0;
  sysfile_close(fh);
  head.resize(static_cast<size_t>(std::max<t_atom_long>(0, std::min<t_atom_long>(n, kHeadBytes))));
  return head;
}

// Adds one record per subfolder. A missing folder or subfolder is passed over without a message,
// so a partial set of documents still gives a table.
void build_set(short docs, const char *folder, const char *const *subfolders, size_t nsub, const char *suffix,
               const char *titlekey, const char *actionkey, bool reference) {
  short f = 0;
  if (path_getpath(docs, folder, &f) != 0 || !f) return;
  for (size_t k = 0; k < nsub; ++k) {
    short sub = 0;
    if (path_getpath(f, subfolders[k], &sub) != 0 || !sub) continue;
    t_folderstate *state = path_openfolder(sub);
    if (!state) continue;
    RelatedRecord rec;
    rec.suffix = gensym(suffix);
    rec.reference = reference;
    char name[YOL_FILENAME_CHARS];
    t_int32 type = 0;
    bool any = false;
    while (path_foldernextfile(state, &type, name, 0)) {
      const char *at = std::strstr(name, suffix);
      if (!at) continue;
      any = true;
      // The name is cut where the suffix begins: "metro.yolref.xml" gives "metro". The title stays
      // null when the head holds none, and the menu then shows the name.
      RelatedEntry e{gensym(std::string(name, static_cast<size_t>(at - name)).c_str()), nullptr, nullptr};
      if (titlekey || actionkey) {
        const std::string head = head_of(sub, name);
        if (titlekey) {
          const std::string t = headValue(head, titlekey);
          if (!t.empty()) e.title = gensym(t.c_str());
        }
        if (actionkey) {
          const std::string a = headValue(head, actionkey);
          if (!a.empty()) {
            e.action = gensym(a.c_str());
            rec.hasActions = true;
          }
        }
      } else {
        e.title = e.name;
      }
      rec.entries.push_back(e);
    }
    path_closefolder(state);
    // A subfolder without matching documents gets no record, so relatedEmpty stays true when
    // nothing at all was found.
    if (!any) continue;
    relatedSort(rec.entries);
    table_store()[gensym((std::string(folder) + "|" + subfolders[k]).c_str())] = std::move(rec);
  }
}

// "Name 12" split into "Name" and 12 when the text before ":" ends in a blank and a number.
bool numbered(const std::string &title, std::string &stem, long &number) {
  const size_t colon = title.find(':');
  if (colon == std::string::npos) return false;
  const std::string before = title.substr(0, colon);
  const size_t blank = before.rfind(' ');
  if (blank == std::string::npos || blank + 1 >= before.size()) return false;
  const std::string digits = before.substr(blank + 1);
  // Nine digits at most keep the number within a 32-bit long.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  stem = before.substr(0, blank);
  number = std::strtol(digits.c_str(), nullptr, 10);
  return true;
}

// The URL's path components after "docs" ("refpages", "yol-ref", "metro.yolref.xml"), or none.
std::vector<std::string> components(const std::string &url) {
  // The whole URL is split at each "/", leading folders included, so callers count from the end.
  // An empty URL gives one empty piece, and a trailing "/" adds one.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= url.size()) {
    size_t j = url.find('/', i);
    if (j == std::string::npos) j = url.size();
    parts.push_back(url.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

// For the key "vignette" in <vignette name="Cut &amp; paste"> this returns Cut & paste. When the
// entities can't be converted, the raw text is returned.
std::string headValue(const std::string &head, const char *key) {
  const size_t k = head.find(key);
  if (k == std::string::npos) return "";
  const size_t n = head.find("name", k + std::strlen(key));
  if (n == std::string::npos) return "";
  const size_t q1 = head.find('"', n + 4);
  if (q1 == std::string::npos) return "";
  const size_t q2 = head.find('"', q1 + 1);
  if (q2 == std::string::npos) return "";
  const std::string raw = head.substr(q1 + 1, q2 - q1 - 1);
  t_atom_long length = static_cast<t_atom_long>(raw.size());
  char *plain = xmltree_unconvert_entities(raw.c_str(), &length);
  if (!plain) return raw;
  std::string out(plain, static_cast<size_t>(length));
  sysmem_freeptr(plain);
  return out;
}

void relatedSort(std::vector<RelatedEntry> &entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const RelatedEntry &a, const RelatedEntry &b) {
    // Two untitled entries compare as equal, and the stable sort then leaves them in the order the
    // folder gave.
    if (!a.title || !b.title) return !a.title && b.title;
    std::string sa, sb;
    long na = 0, nb = 0;
    if (numbered(a.title->s_name, sa, na) && numbered(b.title->s_name, sb, nb) && sa == sb && na != nb) return na < nb;
    return std::strcmp(a.title->s_name, b.title->s_name) < 0;
  });
}

void relatedBuild() {
  // The flag is set before the early return below, so a missing folder isn't looked for at each
  // lookup.
  s_built = true;
  table_store().clear();
  const short docs = docs_folder();
  if (!docs) return;
  // The counts passed below have to match the lengths of these arrays. Of the three groups, only
  // the tutorials are read for an action.
  static const char *const kVig[] = {"intro", "core"};
  static const char *const kRef[] = {"pel-ref", "yol-ref", "vrn-ref"};
  static const char *const kTut[] = {"yol-tut", "vrn-tut", "pel-tut"};
  build_set(docs, "vignettes", kVig, 2, ".yolvig.xml", "vignette", nullptr, false);
  build_set(docs, "refpages", kRef, 3, ".yolref.xml", "hv9object", nullptr, true);
  build_set(docs, "tutorials", kTut, 3, ".yoltut.xml", "chapter", "openfile", false);
}

bool relatedEmpty() { return table().empty(); }

// The pointer leads into the table and stays good until relatedBuild clears it, so it isn't for
// keeping.
const RelatedRecord *relatedFind(t_symbol *key) {
  const auto it = table().find(key);
  return it == table().end() ? nullptr : &it->second;
}

// A page without ".xml" in its URL, or with fewer than three pieces, has no key; relatedFind then
// returns null for the empty text.
std::string relatedKey(const std::string &url) {
  if (url.find(".xml") == std::string::npos) return "";
  const std::vector<std::string> parts = components(url);
  if (parts.size() < 3) return "";
  return parts[parts.size() - 3] + "|" + parts[parts.size() - 2];
}

std::string patchFor(const std::string &url) {
  const RelatedRecord *rec = relatedFind(gensym(relatedKey(url).c_str()));
  if (!rec) return "";
  const std::vector<std::string> parts = components(url);
  const std::string file = parts.empty() ? "" : parts.back();
  if (rec->reference) {
    // metro.yolref.xml: the last two "." parts go, ".yolhelp" comes.
    std::string stem = file;
    // Two rounds: "metro.yolref.xml" becomes "metro.yolref", then "metro". A name with fewer than
    // two dots has no help patcher.
    for (int k = 0; k < 2; ++k) {
      const size_t dot = stem.rfind('.');
      if (dot == std::string::npos) return "";
      stem.resize(dot);
    }
    return stem + ".yolhelp";
  }
  if (!rec->hasActions) return "";
  // Entry names were stored without the suffix, so the shown file's name is cut at its first dot
  // before comparing.
  const std::string name = file.substr(0, file.find('.'));
  for (const RelatedEntry &e : rec->entries)
    if (e.action && name == e.name->s_name) return e.action->s_name;
  return "";
}

std::string onlineFor(const std::string &url, const std::string &host) {
  if (url.find("file://") == std::string::npos) return "";
  // The documentation folder is the last path component named "docs" (a folder above it may hold
  // the letters too).
  const size_t docs = url.rfind("/docs/");
  if (docs == std::string::npos) return "";
  // Five characters skip "/docs" and keep the slash after it. For
  // /x/docs/refpages/yol-ref/metro.yolref.xml the path is /refpages/yol-ref/metro.yolref.xml;
  // losing ".xml" and then ".yolref" leaves /refpages/yol-ref/metro, which goes between
  // "/docs/yol5" and ".html".
  const size_t slash = docs + 5;
  std::string path = url.substr(slash);
  const size_t xml = path.find(".xml");
  if (xml == std::string::npos) return "";
  path.resize(xml);
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  path.resize(dot);
  return host + "/docs/yol5" + path + ".html";
}

}  // namespace yol::docs
