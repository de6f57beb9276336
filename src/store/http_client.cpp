#include "store/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <type_traits>

namespace vv {

namespace {

// The HTTP library, with its secure-socket and name-lookup libraries behind
// it, is opened only when a request is made: most runs never send a score,
// and linked in it would take memory and start-up time from every run. Once
// opened it stays: the libraries behind it leave exit handlers of their own.
struct Curl {
    void* library = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_share_init) share_init = nullptr;
    decltype(&curl_share_setopt) share_setopt = nullptr;
    decltype(&curl_share_cleanup) share_cleanup = nullptr;

    Curl() {
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}) {
            library = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (library) break;
        }
        if (!library) return;
        bool all = true;
        auto find = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, symbol));
            all = all && fn;
        };
        find(easy_init, "curl_easy_init");
        find(easy_cleanup, "curl_easy_cleanup");
        find(easy_setopt, "curl_easy_setopt");
        find(easy_perform, "curl_easy_perform");
        find(easy_getinfo, "curl_easy_getinfo");
        find(easy_strerror, "curl_easy_strerror");
        find(slist_append, "curl_slist_append");
        find(slist_free_all, "curl_slist_free_all");
        find(share_init, "curl_share_init");
        find(share_setopt, "curl_share_setopt");
        find(share_cleanup, "curl_share_cleanup");
        if (!all) library = nullptr;
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;
    bool Ok() const { return library != nullptr; }
};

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
    Curl lib;
    CURLSH* share = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* formHeaders = nullptr;
};

HttpClient::HttpClient(HttpLimits limits) : limits_(limits), impl_(std::make_unique<Impl>()) {
    Curl& lib = impl_->lib;
    if (!lib.Ok()) return;
    impl_->share = lib.share_init();
    if (impl_->share) {
        lib.share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        lib.share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }
    // The score server expects exactly the headers the game has always sent.
    impl_->headers = lib.slist_append(impl_->headers, "Accept: text/html, */*");
    impl_->headers = lib.slist_append(impl_->headers, "Content-Type: text/html");
    impl_->formHeaders = lib.slist_append(impl_->formHeaders, "Accept: text/plain, */*");
    impl_->formHeaders =
        lib.slist_append(impl_->formHeaders, "Content-Type: application/x-www-form-urlencoded");
    // A longer form would otherwise wait for the server's leave to send it.
    impl_->formHeaders = lib.slist_append(impl_->formHeaders, "Expect:");
}

HttpClient::~HttpClient() {
    Curl& lib = impl_->lib;
    if (!lib.Ok()) return;
    if (impl_->share) lib.share_cleanup(impl_->share);
    lib.slist_free_all(impl_->headers);
    lib.slist_free_all(impl_->formHeaders);
}

HttpResult HttpClient::Get(const std::string& url) {
    return Perform(url, nullptr);
}

HttpResult HttpClient::Post(const std::string& url, const std::string& formBody) {
    return Perform(url, &formBody);
}

HttpResult HttpClient::Perform(const std::string& url, const std::string* formBody) {
    HttpResult result;
    const Curl& lib = impl_->lib;
    CURL* curl = impl_->share ? lib.easy_init() : nullptr;
    if (!curl) {
        result.error = "HTTP client could not start";
        return result;
    }
    struct Cleanup {
        const Curl& lib;
        CURL* curl;
        ~Cleanup() { lib.easy_cleanup(curl); }
    } cleanup{lib, curl};
    lib.easy_setopt(curl, CURLOPT_SHARE, impl_->share);
    Sink sink{&result.body, limits_.maxBody};
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (formBody) {
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody->size()));
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, formBody->c_str());
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, impl_->formHeaders);
    } else {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, impl_->headers);
    }
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    lib.easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookies accepted, kept in memory only
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_PROXY, ""); // never a proxy from the environment
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // time-outs without SIGALRM; safe beside other threads
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total.count()));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = lib.easy_perform(curl);
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (sink.overflow) {
        result.error = "reply too long";
    } else if (code != CURLE_OK) {
        result.error = lib.easy_strerror(code);
    } else if (result.status < 200 || result.status > 299) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.ok = true;
    }
    if (!result.ok) result.body.clear();
    return result;
}

} // namespace vv
