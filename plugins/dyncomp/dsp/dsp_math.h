// Small helpers of the primitives' loops: minimum and maximum as plain comparisons (the library's
// fminf and fmaxf are calls where their NaN rules cannot be proven away).
#ifndef DYNCOMP_DSP_MATH_H
#define DYNCOMP_DSP_MATH_H

static inline float dsp_min(float a, float b) { return a < b ? a : b; }
static inline float dsp_max(float a, float b) { return a > b ? a : b; }

#endif
