// The application's interface definition: its start-up from the program's interface file, the
// dispatch of a chosen command id, the menu-state protocol of the application receiver object and
// its colour list.
#include "menus/jmenu_app_internal.h"
#include "obj/outlet_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_msgstack.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

// The watchpoints' count, when the watchpoints are linked in.
extern "C" t_atom_long wiretap_count(void) __attribute__((weak));

namespace {

// Symbols compared by pointer in yol_updatecommand; they are null until interface_linkfunctions
// has filled them.
struct Names {
  t_symbol *openrecent, *tracestep, *tracecontinue, *traceabort, *tracepause, *traceenable, *tracedisable,
      *resume, *removeallwiretaps;
};
Names s_names;
bool s_linked = false;

t_interface_platformcommandfn s_platformcommand = nullptr;

constexpr t_int16 kFirstColorIcon = 143;
constexpr int kColors = 17;

}  // namespace

YOL_BEGIN_C

void interface_linkfunctions(void) {
  // Both interface_init and yol_updatecommand come through here, so the flag lets the symbols and
  // the menus' own link functions be set up once.
  if (s_linked) return;
  s_linked = true;
  s_names.openrecent = gensym("openrecent");
  s_names.tracestep = gensym("tracestep");
  s_names.tracecontinue = gensym("tracecontinue");
  s_names.traceabort = gensym("traceabort");
  s_names.tracepause = gensym("tracepause");
  s_names.traceenable = gensym("traceenable");
  s_names.tracedisable = gensym("tracedisable");
  s_names.resume = gensym("resume");
  s_names.removeallwiretaps = gensym("removeallwiretaps");
  windowmenu_linkfunctions();
  foldermenus_linkfunctions();
}

void interface_init(void) {
  // The symbol carries the variable's address, not a copy, so a reader must cast it back and then
  // sees later changes.
  gensym("g_yol_snaptogrid")->s_thing = reinterpret_cast<t_object *>(&g_yol_snaptogrid);
  interface_linkfunctions();
  short folder = 0;
  // Without the folder the function leaves before jmenu_init, so no command is loaded and no fixed
  // id is given.
  if (path_sysnameinpath("interfaces", &folder) != 0 || !folder) {
    cpost("no interfaces folder, you are in serious trouble!\n");
    return;
  }
  jmenu_init();
  jmenu_interface_fromfile("yolinterface.json", folder);
  // Fixed ids come after the file is loaded, because jmenu_command_setid finds the command by name
  // and does nothing when the name is unknown.
  jmenu_command_setid(gensym("quit"), YOL_FOURCC('q', 'u', 'i', 't'));
  jmenu_command_setid(gensym("about"), YOL_FOURCC('a', 'b', 'o', 'u'));
  jmenu_command_setid(gensym("preferences"), YOL_FOURCC('p', 'r', 'e', 'f'));
}

// Folds any nonzero answer of jmenu_process into -1, which SendCommandProcessEvent takes as the
// cue to try the platform's function.
t_atom_long interface_process(t_uint32 id, t_object *window) { return jmenu_process(id, window) ? -1 : 0; }

void interface_setplatformcommand(t_interface_platformcommandfn fn) { s_platformcommand = fn; }

void SendCommandProcessEvent(t_uint32 id) {
  if (interface_process(id, interface_gettopwindow()) != 0 && s_platformcommand) s_platformcommand(id);
}

// ---- The menu-state protocol ----

void *yol_updatecommand(t_yolobject *x, t_symbol *message, t_atom_long *) {
  // Linked here too, since a state query does not depend on interface_init having run.
  interface_linkfunctions();
  // Answers are numbers carried in the pointer itself; a caller must not dereference them.
  auto answer = [](t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); };
  const Names &n = s_names;
  // No return here: the message goes on to the attribute look-up and the final -1.
  if (message == n.openrecent) jmenu_command_invalidate(n.openrecent, nullptr, nullptr);
  if (message == n.tracestep || message == n.tracecontinue || message == n.traceabort)
    return answer(msg_debug_canstep());
  if (message == n.tracepause) return answer(msg_debug_canpause());
  // Both messages get the same tracing flag: with tracing on, each is passed 1.
  if (message == n.traceenable || message == n.tracedisable) {
    jmenu_command_invert(message, g_outlet_trace.tracing ? 1 : 0);
    return answer(1);
  }
  if (message == n.resume) return answer(sched_isstopped());
  // The count is a weak symbol whose address is null when the watchpoints are not linked in; the
  // answer is then 0.
  if (message == n.removeallwiretaps) return answer(wiretap_count ? wiretap_count() : 0);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // Any other message is tried as an attribute name of the receiver; a first value that is an
  // integer becomes the command's state. The answer stays -1 either way.
  if (x && message && object_attr_getvalueof(&x->ob, message, &ac, &av) == YOL_ERR_NONE && ac > 0 && av &&
      atom_gettype(av) == A_LONG)
    jmenu_command_setstate(message, atom_getlong(av));
  // Freed whatever the type test said, since the atoms were allocated for this call.
  if (av) sysmem_freeptr(av);
  return answer(-1);
}

// ---- Generated items ----

void *yol_listcolors(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  // The icon goes on the new native item itself: a generated submenu need not be in the menu list,
  // where a look-up by command id searches.
  for (int k = 0; k < kColors; ++k) {
    // Items have no text, only an icon: k from 0 to 16 gives icons 143 to 159.
    t_jmenuitem *item = nullptr;
    if (jmenu_addenum2(menu, command, "", &item) && item && item->menu)
      sysmenu_seticon(item->menu->native, item->index, static_cast<t_int16>(kFirstColorIcon + k));
  }
  return nullptr;
}

void *yol_minimizeall(t_yolobject *, t_symbol *, t_atom_long, t_atom *) {
  // Takes the same path as a chosen command, so the platform's function gets it when
  // interface_process answers nonzero.
  SendCommandProcessEvent(YOL_FOURCC('m', 'i', 'n', 'a'));
  return nullptr;
}

YOL_END_C
