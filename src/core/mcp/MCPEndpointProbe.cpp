// libcurl probe that stops reading as soon as the final response's headers are in.
#include "core/mcp/MCPEndpointProbe.h"

#include "platform/MainThread.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>
#include <thread>

namespace vantorel {

namespace {

// Holds one response's facts. A status line resets it, so after followed redirects it describes
// the latest response.
struct HeaderState {
    long code = 0;
    bool hasLocation = false;
    bool finalHeadersDone = false;
};

// Called once per header line; the blank line ends one response's headers.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<HeaderState*>(user);
    const size_t n = size * count;
    // libcurl's header data is not NUL-terminated, so exactly n bytes are copied.
    std::string line(data, n);
    // The code is read after the first space: "HTTP/1.1 204 No Content" gives 204, and a line with
    // no space gives 0.
    if (line.rfind("HTTP/", 0) == 0) {
        const auto space = line.find(' ');
        st->code =
            space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        st->hasLocation = false;
        return n;
    }
    std::string lower;
    // Header names ignore case, so the first nine bytes are lowercased before being compared with
    // "location:".
    for (char c : line.substr(0, 9))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "location:")
        st->hasLocation = true;
    if (line == "\r\n" || line == "\n") {
        // A code below 200, including 0, counts as interim. A 3xx with Location will be followed,
        // so reading goes on. Returning 0 for a final response makes libcurl abort with a write
        // error, which probe tells apart through finalHeadersDone.
        const bool interim = st->code < 200;
        const bool redirect = st->code >= 300 && st->code < 400 && st->hasLocation;
        if (!interim && !redirect) {
            st->finalHeadersDone = true;
            return 0; // stop here; the body does not matter
        }
    }
    return n;
}

// Returning the full count keeps the transfer going; body bytes are dropped.
size_t discardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

void initCurlOnce() {
    static std::once_flag once;
    // curl_global_init must not race other libcurl calls, so it runs once, before any handle is
    // made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isValidHttpUrl(const std::string& url) {
    CURLU* u = curl_url();
    const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    // Only URLs that libcurl parses and whose scheme is http or https pass; a parse failure leaves
    // the scheme null, which curl_free accepts.
    const bool http = ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                      (std::string(scheme) == "http" || std::string(scheme) == "https");
    curl_free(scheme);
    curl_url_cleanup(u);
    return http;
}

} // namespace

MCPEndpointProbe::Result MCPEndpointProbe::probe(const std::string& url,
                                                 std::chrono::milliseconds timeLimit) {
    initCurlOnce();
    if (!isValidHttpUrl(url))
        return {MCPStatus::failed("Invalid URL"), std::nullopt};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {MCPStatus::failed("Cannot start an HTTP request"), std::nullopt};
    HeaderState state;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Without signals, a timeout on a worker thread does not rely on process-wide signal handling.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The limit covers the whole transfer, redirects included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Addresses come from configuration files: never let one reach beyond HTTP.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const auto start = std::chrono::steady_clock::now();
    const CURLcode rc = curl_easy_perform(curl);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    long code = 0;
    // This is the last response's code; when libcurl has none, the code the header callback parsed
    // is used.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);

    // The abort from onHeader ends the transfer with an error code, so an error counts as a
    // failure only when no final headers arrived.
    if (rc != CURLE_OK && !state.finalHeadersDone) {
        std::string reason = errorText[0] ? errorText : curl_easy_strerror(rc);
        return {MCPStatus::failed(reason), std::nullopt};
    }
    if (code == 0)
        code = state.code;
    const std::string latency = std::to_string(elapsed.count()) + "ms";
    // Any answer from 200 to 499 shows that a server replied, so 401 or 405 counts as connected. A
    // 503 fails as "HTTP 503", and so does a 302 without Location.
    if (code >= 200 && code <= 499)
        return {MCPStatus::connected(), latency};
    return {MCPStatus::failed("HTTP " + std::to_string(code)), latency};
}

void MCPEndpointProbe::probeInBackground(const std::string& url, std::function<void(Result)> done) {
    initCurlOnce();
    // The URL and callback are moved into a detached thread that outlives the call, and the result
    // is posted back to the main thread.
    std::thread([url, done = std::move(done)]() mutable {
        Result r = probe(url);
        MainThread::post([r = std::move(r), done = std::move(done)] { done(r); });
    }).detach();
}

} // namespace vantorel
