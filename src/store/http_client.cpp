#include "store/http_client.h"

#include <curl/curl.h>

#include <memory>

namespace vv {

namespace {

struct Sink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + n > sink->limit) {
        sink->overflow = true;
        return 0; // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

} // namespace

// Each request gets a handle of its own; the cookies and the open connection
// live in a share between them. A handle reused for a second request keeps
// the first reply's last header, and this libcurl (7.88) unfolds a reply
// that starts with a continuation line into that freed header.
struct HttpClient::Impl {
    CURLSH* share = nullptr;
    curl_slist* headers = nullptr;
};

HttpClient::HttpClient(HttpLimits limits) : limits_(limits), impl_(std::make_unique<Impl>()) {
    impl_->share = curl_share_init();
    if (impl_->share) {
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    // The score server expects exactly the headers the game has always sent.
    impl_->headers = curl_slist_append(impl_->headers, "Accept: text/html, */*");
    impl_->headers = curl_slist_append(impl_->headers, "Content-Type: text/html");
}

HttpClient::~HttpClient() {
    if (impl_->share) curl_share_cleanup(impl_->share);
    curl_slist_free_all(impl_->headers);
}

HttpResult HttpClient::Get(const std::string& url) {
    HttpResult result;
    std::unique_ptr<CURL, void (*)(CURL*)> handle(impl_->share ? curl_easy_init() : nullptr,
                                                  curl_easy_cleanup);
    CURL* curl = handle.get();
    if (!curl) {
        result.error = "HTTP client could not start";
        return result;
    }
    curl_easy_setopt(curl, CURLOPT_SHARE, impl_->share);
    Sink sink{&result.body, limits_.maxBody};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, impl_->headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookies accepted, kept in memory only
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // never a proxy from the environment
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // time-outs without SIGALRM; safe beside other threads
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (sink.overflow) {
        result.error = "reply too long";
    } else if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    if (!result.ok) result.body.clear();
    return result;
}

} // namespace vv
