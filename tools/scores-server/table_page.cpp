/*
 * Builds the public best-results page as one UTF-8 HTML string: a fixed head with styles and the
 * header row, one row per entry in the order given, and a fixed tail. Names and free text are
 * converted from Windows-1251 to UTF-8 and then escaped before going into cells, and times are
 * printed in UTC.
 */
#include "table_page.h"

#include <ctime>

#include "platform/cp1251.h"

namespace vv {

namespace {

// The header has five columns, which each row and the empty row's colspan match; the CSS colours
// the first three rows gold and hides the date on narrow screens.
constexpr std::string_view kHead = R"(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Водоворот Мультиплэйер — лучшие результаты</title>
<style>
  :root { color-scheme: dark; }
  * { box-sizing: border-box; }
  body {
    margin: 0; min-height: 100vh; padding: 24px 12px 40px;
    font: 16px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, "Liberation Sans", Arial, sans-serif;
    color: #e8f7ff;
    background: linear-gradient(180deg, #0d6b8c 0%, #08425e 45%, #031c2b 100%) fixed;
  }
  main { max-width: 760px; margin: 0 auto; }
  h1 { margin: 0; font-size: clamp(26px, 6vw, 40px); letter-spacing: .02em; text-shadow: 0 2px 6px #0009; }
  .sub { margin: 4px 0 20px; color: #9fd9ef; font-size: 18px; }
  .card { background: #021520b8; border: 1px solid #2f8fb0; border-radius: 14px; overflow: hidden;
          box-shadow: 0 8px 30px #0008; }
  table { width: 100%; border-collapse: collapse; }
  th, td { padding: 10px 12px; text-align: left; vertical-align: top; }
  th { font-size: 13px; text-transform: uppercase; letter-spacing: .06em; color: #7fc6df;
       background: #04293bcc; border-bottom: 1px solid #2f8fb0; }
  tbody tr:nth-child(even) { background: #ffffff0a; }
  tbody tr:nth-child(-n+3) td.place { color: #ffd34d; font-weight: 700; }
  td.place { width: 3em; color: #9fd9ef; }
  td.name { font-weight: 600; overflow-wrap: anywhere; }
  td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
  td.add { color: #bfe6f3; overflow-wrap: anywhere; }
  td.when { color: #8bb8c9; white-space: nowrap; font-size: 14px; }
  td.empty { text-align: center; padding: 28px 12px; color: #9fd9ef; }
  @media (max-width: 560px) {
    body { padding-top: 16px; font-size: 15px; }
    th, td { padding: 8px 6px; }
    .when { display: none; }
    td.add { font-size: 13px; }
  }
</style>
</head>
<body>
<main>
<h1>Водоворот Мультиплэйер</h1>
<p class="sub">Лучшие результаты</p>
<div class="card">
<table>
<thead><tr><th>№</th><th>Имя</th><th class="score">Очки</th><th class="add">Текст</th><th class="when">Дата (UTC)</th></tr></thead>
<tbody>
)";

constexpr std::string_view kTail = R"(</tbody>
</table>
</div>
</main>
</body>
</html>
)";

// UTC to match the column heading; 0, for example, prints as 01.01.1970 00:00, well within the
// buffer.
std::string FormatTime(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M", &tm);
    return buf;
}

} // namespace

// Replaces the five HTML-special characters and copies every other byte unchanged, so multibyte
// UTF-8 passes intact: a<b & "c" becomes a&lt;b &amp; &quot;c&quot;. The reserve is only a lower
// bound.
std::string HtmlEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// No sorting happens here: place numbers follow the order of entries, starting at 1.
std::string RenderTablePage(const std::vector<ScoreEntry>& entries) {
    std::string html(kHead);
    // An empty table still gets one full-width row so the page is not blank.
    if (entries.empty())
        html += "<tr><td class=\"empty\" colspan=\"5\">Пока здесь пусто — станьте первым!</td></tr>\n";
    int place = 0;
    for (const ScoreEntry& e : entries) {
        html += "<tr><td class=\"place\">" + std::to_string(++place) + "</td><td class=\"name\">" +
                HtmlEscape(Cp1251ToUtf8(e.name)) + "</td><td class=\"score\">" + std::to_string(e.score) +
                "</td><td class=\"add\">" + HtmlEscape(Cp1251ToUtf8(e.addText)) + "</td><td class=\"when\">" +
                FormatTime(e.time) + "</td></tr>\n";
    }
    html += kTail;
    return html;
}

} // namespace vv
