// The port pop-up of the MIDI objects: "All Devices by Channel" (unless option bit 0 is set) and
// every port of one direction, the current one checked, popped up at the mouse so that the current
// item lies under it.
#include "sysmidi_internal.h"
#include "yol/ext_sysmenu.h"

namespace {

constexpr t_int16 kMenuId = 1212;  // the pop-up's own, while it is up
constexpr t_int16 kItemHeight = 12;
constexpr t_int16 kLeftOfMouse = 50;

t_sysmidi_mousefn s_mouse = nullptr;

t_atom_long port_dialog(t_atom_long options, t_midiportinfo **port, t_atom_long input) {
  if (!g_sysmidi || !port) return 0;
  const t_atom_long count = input ? sysmidi_numinports() : sysmidi_numoutports();
  if (count <= 0) return 0;
  const bool alldevices = !(options & 1);
  const t_atom_long first = alldevices ? 3 : 1;  // the first port's item

  t_sysmenu *menu = sysmenu_new(kMenuId, "MIDI Ports");
  if (!menu) return 0;
  t_int16 font = 1;
  t_uint16 size = 9;
  sysmenu_setfont(menu, &font, &size);
  if (alldevices) {
    sysmenu_appenditem(menu, "All Devices by Channel");
    sysmenu_cmdid_set(menu, 1, 1);
    sysmenu_appendseparator(menu);
  }
  for (t_atom_long i = 0; i < count; ++i) {
    t_symbol *name = sysmidi_indextoname(i, input);
    sysmenu_appenditem(menu, name ? name->s_name : "");
    const auto item = static_cast<t_int16>(first + i);
    sysmenu_cmdid_set(menu, item, static_cast<t_uint32>(item));
  }
  const t_atom_long n = *port ? sysmidi_porttoindex(*port, input) : -1;
  const auto checked = static_cast<t_int16>(n >= 0 ? first + n : 1);
  sysmenu_checkitem(menu, checked, 1);

  t_int16 h = 0, v = 0;
  if (s_mouse) s_mouse(&h, &v);
  t_int16 top;
  if (!alldevices) top = static_cast<t_int16>(v - kItemHeight * n);
  else top = static_cast<t_int16>(n < 0 ? v : v - kItemHeight * (n + 1));
  sysmenu_insertsubmenu(menu);
  const t_uint32 chosen = sysmenu_cmdid_popup(menu, top, static_cast<t_int16>(h - kLeftOfMouse), checked);
  sysmenu_setfont(menu, &font, &size);  // the earlier font back
  sysmenu_deletemh(menu);
  sysmenu_dispose(menu);

  if (chosen == 0) return 0;
  if (alldevices && chosen == 1) {
    *port = nullptr;
    return 1;
  }
  if (static_cast<t_atom_long>(chosen) < first) return 0;
  t_midiportinfo *p = sysmidi_indextoport(static_cast<t_atom_long>(chosen) - first, input);
  if (!p) return 0;
  *port = p;
  return 1;
}

}  // namespace

YOL_BEGIN_C

void sysmidi_setmousehook(t_sysmidi_mousefn fn) { s_mouse = fn; }

t_atom_long sysmidi_inputdialog(t_symbol *, t_atom_long options, t_midiportinfo **port) {
  return port_dialog(options, port, 1);
}

t_atom_long sysmidi_outputdialog(t_symbol *, t_atom_long options, t_midiportinfo **port) {
  return port_dialog(options, port, 0);
}

YOL_END_C
