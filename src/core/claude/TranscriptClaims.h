// Which tab holds which transcript. A tab holds every transcript its Claude
// Code wrote (the first session, each "/clear", a resumed one) for as long as
// the tab lives, so no other tab in the folder ever takes one of them.
// Shared by the finders of all tabs; any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vantorel {

class TranscriptClaims {
  public:
    // How sure the claim is: the CLI named the transcript for the tab (its
    // session id, its process), or the tab took it by time of writing alone.
    enum class Proof { guessed, proven };

    // Records the tab as the transcript's holder. A proven claim replaces a
    // guessed one of another tab; otherwise another tab's claim stands and
    // the answer is false.
    bool claim(const std::string& path, const std::string& tab, Proof proof);
    // The tab holding the transcript, if any.
    std::optional<std::string> holder(const std::string& path) const;
    // Whether a tab other than `tab` holds the transcript.
    bool heldByOther(const std::string& path, const std::string& tab) const;
    // The tab has closed: its transcripts are free again.
    void releaseTab(const std::string& tab);

  private:
    struct Claim {
        std::string tab;
        Proof proof;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Claim> claims_;
};

} // namespace vantorel
