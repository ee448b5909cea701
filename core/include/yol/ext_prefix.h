// Basic types of the kernel interface, shared by the kernel and by plug-ins.
//
// Widths on a 64-bit machine: a "long" of the kernel interface (t_atom_long) stays 32 bits, since
// file formats and "%ld" texts depend on it; a float atom is 32 bits; anything that holds a
// pointer, a word of a table or an attribute size is pointer-sized (t_ptr_int and friends).
#ifndef YOL_EXT_PREFIX_H
#define YOL_EXT_PREFIX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define YOL_BEGIN_C extern "C" {
#define YOL_END_C }
#else
#define YOL_BEGIN_C
#define YOL_END_C
#endif

// Inside the program, the kernel's `error` is defined under an internal name so that the C
// library and JUCE keep calling the system function of that name; plug-ins see `error` through
// the API framework.
#if defined(YOL_KERNEL) && !defined(YOL_NO_NAME_MAPPING)
#define error yol_error
#endif

#if defined(__GNUC__)
#define YOL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define YOL_PRINTF(fmt, args)
#endif

typedef int32_t t_atom_long;    // a "long" of the kernel interface
typedef uint32_t t_atom_ulong;
typedef float t_atom_float;     // a float atom
typedef intptr_t t_ptr_int;     // an integer as wide as a pointer
typedef uintptr_t t_ptr_uint;
typedef size_t t_ptr_size;
typedef ptrdiff_t t_ptr_diff;
typedef int32_t t_int32;
typedef uint32_t t_uint32;
typedef int16_t t_int16;
typedef uint16_t t_uint16;
typedef int8_t t_int8;
typedef uint8_t t_uint8;
typedef uint8_t t_byte;
typedef t_atom_long t_yol_err;  // result code: 0 success, negative codes otherwise

// Result codes of the kernel calls.
enum {
  YOL_ERR_NONE = 0,
  YOL_ERR_GENERIC = -1,      // general failure, missing entry or bad index
  YOL_ERR_INVALID_PTR = -2,  // invalid argument or wrong value kind
  YOL_ERR_DUPLICATE = -3,    // a name already registered in that namespace
  YOL_ERR_OUT_OF_MEM = -4
};

typedef void *(*method)(void *, ...);  // a method of the older interface
typedef t_ptr_int (*t_intmethod)(void *, ...);

struct object;
typedef struct object t_object;

// An interned name: one record per distinct text, never freed. Callers see these two fields.
typedef struct symbol {
  char *s_name;             // the text, owned by the symbol table
  struct object *s_thing;   // the object bound to the name, or null
} t_symbol;

#endif
