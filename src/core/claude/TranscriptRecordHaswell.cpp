// The transcript walk built for AVX2 processors, on a plain x86-64 build.
//
// The installed simdjson compiles its on-demand API only for the builtin
// kernel, the one the compiler flags allow (the portable one here), while
// its AVX2 helpers (SIMD blocks, string and number parsing) are in every
// build under a function target region. The build extracts the on-demand
// part of simdjson.h (see CMakeLists.txt) and this file compiles it a second
// time for the haswell kernel inside that target region. The whole file is
// not compiled with -mavx2 on purpose: inline functions and templates that
// other files also emit (std::vector, simdjson's common parts) would then
// carry AVX2 code the linker may keep for everyone, and a processor without
// AVX2 would fault in code that never meant to use it. Here only functions
// of simdjson::haswell and of this file's anonymous namespace get the target.
#include "core/claude/TranscriptRecordKernel.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#if defined(VANTOREL_SIMDJSON_ONDEMAND_SECTION) && SIMDJSON_IMPLEMENTATION_HASWELL &&             \
    !SIMDJSON_CAN_ALWAYS_RUN_HASWELL
#define VANTOREL_HASWELL_TRANSCRIPT_KERNEL 1

// On-demand functions are forced inline by default; a forced inline target
// function cannot be inlined into the standard templates holding them
// (std::pair in ondemand::field), so they are plain inline here (simdjson's
// own setting for such builds). Inside the target region the compiler still
// inlines the small ones into each other.
#pragma push_macro("simdjson_inline")
#pragma push_macro("SIMDJSON_BUILTIN_IMPLEMENTATION")
#undef simdjson_inline
#define simdjson_inline inline
#undef SIMDJSON_BUILTIN_IMPLEMENTATION
#define SIMDJSON_BUILTIN_IMPLEMENTATION haswell
SIMDJSON_TARGET_HASWELL
#include VANTOREL_SIMDJSON_ONDEMAND_SECTION
SIMDJSON_UNTARGET_HASWELL
#pragma pop_macro("SIMDJSON_BUILTIN_IMPLEMENTATION")
#pragma pop_macro("simdjson_inline")

namespace vantorel {
namespace {
SIMDJSON_TARGET_HASWELL
namespace ondemand = simdjson::haswell::ondemand;
#include "core/claude/TranscriptRecordWalk.inc"
SIMDJSON_UNTARGET_HASWELL
} // namespace
} // namespace vantorel
#endif

namespace vantorel {

std::unique_ptr<TranscriptRecordKernel> makeHaswellTranscriptKernel() {
#ifdef VANTOREL_HASWELL_TRANSCRIPT_KERNEL
    return std::make_unique<TranscriptRecordWalk>();
#else
    return nullptr;
#endif
}

} // namespace vantorel
