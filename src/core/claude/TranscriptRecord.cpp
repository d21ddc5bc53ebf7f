// Transcript records and the choice of the parser kernel; the walk itself
// is in TranscriptRecordWalk.inc.
#include "core/claude/TranscriptRecord.h"

#include "core/claude/TranscriptRecordKernel.h"

#include <algorithm>
#include <cstring>

namespace vantorel {

// Every field goes back to its default, so a record reused across lines keeps no key from the
// previous one.
void TranscriptRecord::clear() {
    type = subtype = role = model = messageId = stopReason = {};
    slug.reset();
    isSidechain = isMeta = isCompactSummary = hasMessage = hasUsage = false;
    inputTokens.reset();
    outputTokens.reset();
    cacheReadTokens.reset();
    cacheCreationTokens.reset();
    contentString.reset();
    items.clear();
    contentIsObjectArray = false;
}

bool TranscriptRecord::hasToolResult() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& i) { return i.kind == Item::Kind::ToolResult; });
}

bool TranscriptRecord::hasToolUse() const {
    return std::any_of(items.begin(), items.end(),
                       [](const Item& i) { return i.kind == Item::Kind::ToolUse; });
}

namespace {

// The function-local static is initialized once, thread-safely; later calls only read the cached
// answer.
bool haswellRuns() {
    static const bool runs = [] {
        const auto* haswell = simdjson::get_available_implementations()["haswell"];
        return haswell && haswell->supported_by_runtime_system();
    }();
    return runs;
}

} // namespace

bool TranscriptRecordParser::kernelAvailable(TranscriptParserKernel kernel) {
    switch (kernel) {
    case TranscriptParserKernel::Best:
    case TranscriptParserKernel::Portable:
        return true;
    case TranscriptParserKernel::Haswell:
        // Both must hold: the processor runs AVX2, and this build contains the haswell walk (the
        // factory gives null otherwise).
        return haswellRuns() && makeHaswellTranscriptKernel() != nullptr;
    }
    return false;
}

TranscriptRecordParser::TranscriptRecordParser(TranscriptParserKernel kernel) {
    // Best and Haswell try the haswell kernel when the processor runs it. Portable, or a build or
    // processor without it, ends with the portable kernel.
    if (kernel != TranscriptParserKernel::Portable && haswellRuns())
        kernel_ = makeHaswellTranscriptKernel();
    if (!kernel_)
        kernel_ = makePortableTranscriptKernel();
}

// Defaulted here, where TranscriptRecordKernel is a complete type, as unique_ptr's destructor
// requires.
TranscriptRecordParser::~TranscriptRecordParser() = default;
TranscriptRecordParser::TranscriptRecordParser(TranscriptRecordParser&&) noexcept = default;
TranscriptRecordParser&
TranscriptRecordParser::operator=(TranscriptRecordParser&&) noexcept = default;

bool TranscriptRecordParser::parse(std::string_view line, TranscriptRecord& out) {
    // The scratch buffer only grows and is reused while large enough. Bytes past the line keep
    // older content, which only has to be readable.
    if (scratch_.size() < line.size())
        scratch_ = simdjson::padded_string(line.size());
    std::memcpy(scratch_.data(), line.data(), line.size());
    // padded_string allocates SIMDJSON_PADDING bytes beyond its size, so this capacity meets the
    // padding rule of the main parse.
    return parse(std::string_view(scratch_.data(), line.size()),
                 scratch_.size() + simdjson::SIMDJSON_PADDING, out);
}

bool TranscriptRecordParser::isCompleteObject(std::string_view line, size_t capacity) {
    return kernel_->isCompleteObject(line, capacity);
}

// The kernel keeps up to kKeptLineBytes. A larger scratch buffer is dropped whole, and the next
// short line allocates a small one again.
void TranscriptRecordParser::releaseLongLineRoom() {
    kernel_->release(kKeptLineBytes);
    if (scratch_.size() > kKeptLineBytes)
        scratch_ = simdjson::padded_string();
}

// The larger of the kernel's room and the scratch buffer's size.
size_t TranscriptRecordParser::roomBytes() const {
    return std::max(kernel_->roomBytes(), scratch_.size());
}

bool TranscriptRecordParser::parse(std::string_view line, size_t capacity, TranscriptRecord& out) {
    return kernel_->parse(line, capacity, out);
}

} // namespace vantorel
