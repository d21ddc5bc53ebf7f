// A view of many parts that its owner takes apart a few at a time when it
// goes, rather than in one turn of the main loop.
#pragma once

namespace vantorel {

class StagedTeardown {
  public:
    virtual ~StagedTeardown() = default;
    // The view no longer follows its models: nothing is added back while it
    // is taken apart.
    virtual void retire() = 0;
    // Removes a few of the view's parts; false once none is left.
    virtual bool takeApart() = 0;
};

} // namespace vantorel
