// The transcript walk built for the instruction set the compiler flags
// allow everywhere (simdjson's builtin on-demand kernel).
#include "core/claude/TranscriptRecordKernel.h"

#include <simdjson.h>

#include <cstring>

namespace vantorel {

namespace {
namespace ondemand = simdjson::builtin::ondemand;
#include "core/claude/TranscriptRecordWalk.inc"
} // namespace

std::unique_ptr<TranscriptRecordKernel> makePortableTranscriptKernel() {
    return std::make_unique<TranscriptRecordWalk>();
}

} // namespace vantorel
