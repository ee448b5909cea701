// Kernel-private side of dates: the broken-down calendar time of the C library as a date record.
#ifndef YOL_DATEFORMAT_INTERNAL_H
#define YOL_DATEFORMAT_INTERNAL_H

#include <time.h>

#include "yol/ext_systime.h"

YOL_BEGIN_C

// The date and time of t (years from 1900, months from 0) in dt; the milliseconds become 0.
void datetime_fromtm(const struct tm *t, t_datetime *dt);

YOL_END_C

#endif
