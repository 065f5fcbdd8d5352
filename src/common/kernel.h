// A hot loop exists twice with one signature: in namespace `portable` (*_portable.cpp) and in namespace
// `neon` (*_neon.cpp, compiled for ARM only). Its header declares both and lets the build pick:
//
//   namespace portable { void scale(int32_t* lines, int count); }
//   namespace neon { decltype(portable::scale) scale; }
//   namespace kernel = VEMO_KERNELS;
//
// Callers write kernel::scale(...). tests/support/kernel_harness.h holds the two to the same bits.
#pragma once

#ifdef __ARM_NEON
#define VEMO_KERNELS neon
#else
#define VEMO_KERNELS portable
#endif

// On a definition: x86-64 builds get a second copy for AVX2 and BMI, chosen when the library is loaded. All
// that the function calls is inlined into it, or the callees would stay baseline code. A loop that GCC still
// vectorises badly is written with lanes.h instead.
#if defined(__x86_64__) && defined(__gnu_linux__) && !defined(__clang__) && __GNUC__ >= 12
#define VEMO_HAS_CLONES
#define VEMO_CLONED __attribute__((target_clones("arch=x86-64-v3", "default"), flatten))
#else
#define VEMO_CLONED
#endif

#define VEMO_INLINE [[gnu::always_inline]] inline

// Before a loop: no pass reads what another one writes, so the compiler may vectorise it without checking.
#ifdef __clang__
#define VEMO_INDEPENDENT
#else
#define VEMO_INDEPENDENT _Pragma("GCC ivdep")
#endif
