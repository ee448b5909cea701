// The class of a MIDI driver plug-in: the methods the MIDI system sends every driver, registered in
// one place. A driver gives its functions (each answers null: a preference file's reader takes the
// answer of its last line for what the file made); those it leaves out answer null and do nothing.
//
//   static t_class *c = mididriver_class("loopback", new_fn, free_fn, sizeof(t_loopback), methods);
#ifndef YOL_MIDIDRIVER_CLASS_H
#define YOL_MIDIDRIVER_CLASS_H

#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmidi.h"

template <class F>
method mididriver_method(F *f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

struct MidiDriverMethods {
  method info;        // "mididriverinfo": sets the name, the output function and the accepted flag
  method setup;       // "setup" (driver, system): makes the ports
  method create;      // "createinport", "createoutport" (driver, selector, count, atoms)
  method remove;      // "deleteinport", "deleteoutport" (driver, port, input flag, 16-bit answer)
  method stop;        // "stop"
  method saveprefs;   // "saveprefs" (driver, "#MD", text): its own preference lines
  method portenable;  // "portenable" (driver, port, previous value)
};

inline void *mididriver_nothing(t_object *) { return nullptr; }

inline t_class *mididriver_class(const char *name, method mnew, method mfree, t_atom_long size,
                                 const MidiDriverMethods &m) {
  const method none = mididriver_method(mididriver_nothing);
  t_class *c = class_new(name, mnew, mfree, size, nullptr, A_GIMME, 0);
  class_addmethod(c, m.info, "mididriverinfo", A_CANT, 0);
  class_addmethod(c, m.setup, "setup", A_CANT, 0);
  class_addmethod(c, m.saveprefs ? m.saveprefs : none, "saveprefs", A_CANT, 0);
  class_addmethod(c, m.portenable ? m.portenable : none, "portenable", A_CANT, 0);
  class_addmethod(c, none, "openports", 0);
  class_addmethod(c, m.stop ? m.stop : none, "stop", 0);
  class_addmethod(c, m.create, "createinport", A_GIMME, 0);
  class_addmethod(c, m.create, "createoutport", A_GIMME, 0);
  class_addmethod(c, m.remove, "deleteinport", A_CANT, 0);
  class_addmethod(c, m.remove, "deleteoutport", A_CANT, 0);
  // Made by the MIDI system by name through the loader, which looks among the box classes.
  class_register(CLASS_BOX, c);
  return c;
}

#endif
