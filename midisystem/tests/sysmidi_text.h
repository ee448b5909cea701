// A message to the MIDI system from text, as a preference line or the application's "midi" would
// send it: the first word is the selector.
#ifndef YOL_MIDISYSTEM_TESTS_SYSMIDI_TEXT_H
#define YOL_MIDISYSTEM_TESTS_SYSMIDI_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace miditest {

inline void send_text(const std::string &text) {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  atom_setparse(&argc, &argv, text.c_str());
  ASSERT_GT(argc, 0);
  typedmess(gensym("#SM")->s_thing, atom_getsym(argv), argc - 1, argv + 1);
  sysmem_freeptr(argv);
}

}  // namespace miditest

#endif
