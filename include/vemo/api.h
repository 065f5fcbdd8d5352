/* What every public header of Vemo starts with. */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* Marks a function as part of the C interface that libvemo.so exports. */
#ifdef __cplusplus
#define VEMO_API extern "C" __attribute__((visibility("default")))
#else
#define VEMO_API extern __attribute__((visibility("default")))
#endif
