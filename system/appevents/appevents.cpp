// Documents from the desktop: the walk over a list of files to open or print, and the reply of
// the request being handled, which has no sender here and is posted instead.
#include "yol/ext_appevents.h"
#include "yol/ext_documents.h"
#include "yol/ext_loader.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"

namespace {

// The request being handled; valid during one walk.
struct ReplyContext {
  const t_sysiac_event *event;
  void *reply;
  t_atom_long refcon;
};
ReplyContext s_context = {nullptr, nullptr, 0};

}  // namespace

YOL_BEGIN_C

short ae_init(void) { return 0; }

void kernel_init(void) {
  ae_init();
  if (g_yol_singleplay) single_checkappforfiles();
}

t_atom_long ae_appopen(const t_sysiac_event *, void *, t_atom_long) { return 0; }

t_atom_long ae_docopen(const t_sysiac_event *event, void *reply, t_atom_long refcon) {
  return sysiac_iterate(event, reply, refcon, ae_openfile);
}

t_atom_long ae_docprint(const t_sysiac_event *event, void *reply, t_atom_long refcon) {
  return sysiac_iterate(event, reply, refcon, ae_printfile);
}

t_atom_long ae_openfile(const char *fileref) {
  short path = 0;
  char name[YOL_PATH_CHARS];
  if (!fileref || path_frompathname(fileref, &path, name) != 0) return 0;
  if (dropload(name, path)) return 1;
  char text[YOL_PATH_CHARS + 32];
  snprintf_zero(text, sizeof text, "%s: error opening file", name);
  sysiac_returnerror(-1, text);
  return 0;
}

t_atom_long ae_printfile(const char *) {
  bug("ae_printfs: jpatcher has to print");
  return 1;
}

t_atom_long sysiac_iterate(const t_sysiac_event *event, void *reply, t_atom_long refcon,
                           t_sysiac_action action) {
  s_context = {event, reply, refcon};
  if (!event || !action || event->count < 0 || (event->count > 0 && !event->paths)) return -2;
  for (t_atom_long i = 0; i < event->count; ++i) {
    if (!event->paths[i]) return -2;
    if (!action(event->paths[i])) return -1;
  }
  return 0;
}

t_atom_long sysiac_returnerror(t_atom_long, const char *text) {
  error("%s", text ? text : "");
  return 1;
}

YOL_END_C
