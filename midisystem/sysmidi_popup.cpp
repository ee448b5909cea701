// The port pop-up of the MIDI objects: "All Devices by Channel" (unless option bit 0 is set) and
// every port of one direction, the current one checked, popped up at the mouse so that the current
// item lies under it.
#include "sysmidi_internal.h"

namespace {

constexpr t_int16 kItemHeight = 12;
constexpr t_int16 kLeftOfMouse = 50;

t_sysmidi_mousefn s_mouse = nullptr;
t_sysmidi_popupfn s_popup = nullptr;

t_atom_long port_dialog(t_atom_long options, t_midiportinfo **port, t_atom_long input) {
  if (!g_sysmidi || !port) return 0;
  const t_atom_long count = sysmidi_numinports() * input + sysmidi_numoutports() * (1 - input);
  if (count <= 0) return 0;
  const bool alldevices = !(options & 1);
  const t_atom_long first = alldevices ? 3 : 1;  // the first port's item

  t_sysmidi_menu menu;
  t_int16 font = 1;
  t_uint16 size = 9;
  menu.font = font;
  menu.size = size;
  if (alldevices) {
    menu.items.push_back({"All Devices by Channel", 1, false, false});
    menu.items.push_back({"-", 2, true, false});
  }
  for (t_atom_long i = 0; i < count; ++i) {
    t_symbol *name = sysmidi_indextoname(i, input);
    menu.items.push_back({name ? name->s_name : "", static_cast<t_uint32>(first + i), false, false});
  }
  const t_atom_long n = *port ? sysmidi_porttoindex(*port, input) : -1;
  const t_int16 checked = static_cast<t_int16>(n >= 0 ? first + n : 1);
  menu.items[static_cast<size_t>(checked - 1)].checked = true;

  t_int16 h = 0, v = 0;
  if (s_mouse) s_mouse(&h, &v);
  t_int16 top;
  if (!alldevices) top = static_cast<t_int16>(v - kItemHeight * n);
  else top = static_cast<t_int16>(n < 0 ? v : v - kItemHeight * (n + 1));
  const t_int16 left = static_cast<t_int16>(h - kLeftOfMouse);

  const t_uint32 chosen = s_popup ? s_popup(&menu, top, left, checked) : 0;
  if (chosen == 0 || chosen > menu.items.size()) return 0;
  if (alldevices && chosen == 1) {
    *port = nullptr;
    return 1;
  }
  if (static_cast<t_atom_long>(chosen) < first) return 0;  // the separator
  t_midiportinfo *p = sysmidi_indextoport(static_cast<t_atom_long>(chosen) - first, input);
  if (!p) return 0;
  *port = p;
  return 1;
}

}  // namespace

void sysmidi_setpopuphook(t_sysmidi_popupfn fn) { s_popup = fn; }

YOL_BEGIN_C

void sysmidi_setmousehook(t_sysmidi_mousefn fn) { s_mouse = fn; }

t_atom_long sysmidi_inputdialog(t_symbol *, t_atom_long options, t_midiportinfo **port) {
  return port_dialog(options, port, 1);
}

t_atom_long sysmidi_outputdialog(t_symbol *, t_atom_long options, t_midiportinfo **port) {
  return port_dialog(options, port, 0);
}

YOL_END_C
