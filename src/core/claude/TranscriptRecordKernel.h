// The part of TranscriptRecordParser that walks simdjson's on-demand values,
// built once per simdjson kernel: on-demand code is compiled for one
// instruction set, so the portable build and the AVX2 build are two objects
// behind one interface, and the parser picks one when it is made.
#pragma once

#include "core/claude/TranscriptRecord.h"

#include <memory>
#include <string_view>

namespace vantorel {

class TranscriptRecordKernel {
  public:
    virtual ~TranscriptRecordKernel() = default;
    virtual bool parse(std::string_view line, size_t capacity, TranscriptRecord& out) = 0;
    virtual bool isCompleteObject(std::string_view line, size_t capacity) = 0;
    // The longest line the parser has room for (its buffers hold several
    // times that).
    virtual size_t roomBytes() const = 0;
    // Gives that room back when it is beyond `kept`.
    virtual void release(size_t kept) = 0;
};

// The kernel the compiler flags allow everywhere (the portable one on plain x86-64).
std::unique_ptr<TranscriptRecordKernel> makePortableTranscriptKernel();
// The AVX2 kernel; nothing when it is not built in (the simdjson headers do
// not allow it, or the build already targets AVX2 so the portable kernel is it).
std::unique_ptr<TranscriptRecordKernel> makeHaswellTranscriptKernel();

} // namespace vantorel
