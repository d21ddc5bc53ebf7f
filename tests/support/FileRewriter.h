// Another program rewriting one file many times a second, as a sync tool or
// a script beside the app might: whole versions in turn, every other one
// written in place (truncated, then written in two pieces, so a reader can
// meet the file empty or cut short) and the rest as a new file renamed over
// it. Ends with a last version written by rename.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantorel::test {

class FileRewriter {
  public:
    FileRewriter(std::string path, std::vector<std::string> versions, std::string last,
                 std::chrono::milliseconds duration,
                 std::chrono::milliseconds every = std::chrono::milliseconds(20))
        : path_(std::move(path)), versions_(std::move(versions)), last_(std::move(last)),
          thread_([this, duration, every] { run(duration, every); }) {}
    ~FileRewriter() { join(); }
    FileRewriter(const FileRewriter&) = delete;
    FileRewriter& operator=(const FileRewriter&) = delete;

    void join() {
        if (thread_.joinable())
            thread_.join();
    }
    bool finished() const { return finished_; }
    // Every whole version the file held; valid once finished.
    std::set<std::string> versions() const {
        std::set<std::string> all(versions_.begin(), versions_.end());
        all.insert(last_);
        return all;
    }
    int writes() const { return writes_; }

  private:
    void inPlace(const std::string& text) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const size_t half = text.size() / 2;
        (void)!::write(fd, text.data(), half);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        (void)!::write(fd, text.data() + half, text.size() - half);
        ::close(fd);
    }
    void byRename(const std::string& text) {
        const std::string temp = path_ + ".rewriter-tmp";
        if (FILE* f = std::fopen(temp.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            std::rename(temp.c_str(), path_.c_str());
        }
    }
    void run(std::chrono::milliseconds duration, std::chrono::milliseconds every) {
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        for (size_t i = 0; std::chrono::steady_clock::now() - start < duration; ++i) {
            const std::string& text = versions_[i % versions_.size()];
            // Each version is met both ways.
            if ((i + i / versions_.size()) % 2 == 0)
                inPlace(text);
            else
                byRename(text);
            ++writes_;
            next += every;
            std::this_thread::sleep_until(next);
        }
        byRename(last_);
        ++writes_;
        finished_ = true;
    }

    std::string path_;
    std::vector<std::string> versions_;
    std::string last_;
    std::atomic<int> writes_ = 0;
    std::atomic<bool> finished_ = false;
    std::thread thread_;
};

} // namespace vantorel::test
