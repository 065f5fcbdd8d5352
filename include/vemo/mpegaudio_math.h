/* The fixed-point toolkit of the MPEG audio decoder. Qn is a signed 32-bit value with n fraction bits; hi(p)
 * is the upper word of a 64-bit product. Results are truncated and wrap unless said otherwise. Where
 * "guarded" stands, a = b = INT32_MIN gives 0x3FFFFFFF. The calls that take a pointer give 0 for a null one.
 */
#pragma once

#include "vemo/api.h"

/* hi(a b); guarded. */
VEMO_API int32_t zmp123_mul(int32_t a, int32_t b);
/* hi(2 a a). */
VEMO_API int32_t zmp123_square(int32_t a);
/* hi(a b) << 1: the Q31 product with bit 0 clear. */
VEMO_API int32_t zmp123_muldd_m(int32_t a, int32_t b);
/* hi(2 a b): the Q31 product. */
VEMO_API int32_t zmp123_muldd(int32_t a, int32_t b);
/* The Q31 product shifted right by `shift`; guarded. */
VEMO_API int32_t zmp123_mulddsr(int32_t a, int32_t b, int shift);
/* The Q31 product halved; guarded. */
VEMO_API int32_t zmp123_mulddsr1(int32_t a, int32_t b);
/* hi(2 a b) << shift; 0 from a shift of 32. */
VEMO_API int32_t zmp123_mulddsl(int32_t a, int32_t b, int shift);
/* hi(a b) << (shift + 1); 0 from a shift of 31. */
VEMO_API int32_t zmp123_mulddsl_m(int32_t a, int32_t b, int shift);
/* hi(2 a b) << 1. */
VEMO_API int32_t zmp123_mulddsl1(int32_t a, int32_t b);
/* (a b) >> (31 - shift). */
VEMO_API int32_t zmp123_mul_ss_left_sft(int32_t a, int32_t b, int shift);
/* hi(a b), with the lower word in *low; guarded, and *low then stays. */
VEMO_API int32_t zmp123_muldd64(int32_t a, int32_t b, uint32_t* low);
/* Adds a b to the 64-bit number high:*low and returns its upper word; guarded, and *low then stays. */
VEMO_API int32_t zmp123_mladd64(int32_t high, int32_t a, int32_t b, uint32_t* low);
/* (u s) >> 31. */
VEMO_API int32_t zmp123_mul_us(uint32_t u, int32_t s);
/* (a b) >> 23. */
VEMO_API int32_t zmp123_mul_ss_1632(int32_t a, int32_t b);

/* x + 0x8000, saturated: the step before the upper 16 bits are kept. */
VEMO_API int32_t zmp123_round_off(int32_t x);
/* a + b, saturated. */
VEMO_API int32_t zmp123_sadd(int32_t a, int32_t b);

/* The number of leading zero bits; 32 for 0. */
VEMO_API int zmp123_clz(uint32_t x);
/* The number of redundant sign bits; 31 for 0 and -1. */
VEMO_API int zmp123_cls(int32_t x);

/* ln(x) for x from 0.5 to 1, both Q31, to within 16 units. */
VEMO_API int32_t zmp123_loge(int32_t x);
/* The logarithm of x (Q31) times 2^*exponent, in the same form: *exponent is replaced. */
VEMO_API int32_t zmp123_log_approx(int32_t x, uint8_t* exponent);
/* The reciprocal, in Q30, of x (Q31) once its magnitude has been shifted up to between 0.5 and 1. *shift gets
 * that shift plus 1. */
VEMO_API int32_t zmp123_div(int32_t x, uint8_t* shift);
