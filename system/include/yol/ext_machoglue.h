// The API framework binding, and the start-up check of old-format plug-in support.
//
// Plug-ins never link against the program: they link against the API framework YolAPI
// (libYolAPI.so.1), which offers a function for every name of the exported kernel interface and a
// setter "fset_" plus that name. machoglue_init finds the framework in the program bundle's
// Frameworks folder (else the system-wide one), loads it, calls its "abi_set" with 1 and hands every
// setter the address of the kernel function of its name. It calls no kernel service and must run
// first in the program's start-up; machoglue_close releases the framework as the last step of the
// shutdown.
#ifndef YOL_EXT_MACHOGLUE_H
#define YOL_EXT_MACHOGLUE_H

#include "yol/ext_bundle.h"
#include "yol/ext_prefix.h"

YOL_BEGIN_C

// ---- API framework binding ----------------------------------------------------------------------

void machoglue_init(void);
// A framework bundle by its folder name ("YolAPI.framework"): in the program bundle's Frameworks
// folder, else in the system's Frameworks folder. None when in neither; not loaded yet.
t_bundleref machoglue_get(const char *name);
void machoglue_close(void);

// The bundle that machoglue_init holds (none before, or when no framework was found).
t_bundleref machoglue_framework(void);

// ---- Old-format plug-in support -----------------------------------------------------------------

// Old-format loading switch: nonzero means old-format plug-ins are not loaded. Starts at 0.
extern t_uint8 g_yol_nocfmload;
// Nonzero: the installation of old-format support is never offered. Starts at 0.
extern t_uint8 g_yol_cfm_dontaskuseragain;
// The application's options-changed flag.
extern t_uint8 g_yol_optionsdirty;

// The application messages "disablecfmobjects" and "userprefcfminstall": keep the low 8 bits.
void machoglue_disablecfmobjects(t_atom_long v);
void machoglue_userprefcfminstall(t_atom_long v);

// The start-up check of the support libraries; sets the switch, offering to install or repair.
void machoglue_cfmcheck(void);
// The installer package's path, newly allocated (sysmem_freeptr), or null when none is found.
char *machoglue_findcfminstaller(void);
// Shows the restart notice and asks the system to open the package; 0 on success.
t_atom_long machoglue_launchcfminstaller(const char *location);
// A pointer that can be called like the old-format function pointer given. Old-format code does
// not run on this platform: the answer is the pointer itself, the same for the same pointer.
void *MachOFunctionPointerForCFMFunctionPointer(void *cfmfp);
// 1 when code starts like a trampoline (or with three no-operation words), else 0.
t_atom_long macho_fun(const void *code);
// Loads the old-format adaptor library; no code fragments on this platform: a not-found code.
t_atom_long machoglue_load_adaptor(void);
// The path of the program's executable into buf (BUNDLE_PATH_MAX bytes); -43 when there is none.
t_atom_long path_getappexecspec(char *buf);

YOL_END_C

#endif
