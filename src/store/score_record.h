#pragma once
// The text record a finished game sends to the score server, and its 5-bit
// encoding. Both directions live here: the game builds and encodes, our
// server decodes and parses, and the two must never drift apart.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vv {

// The 32 letters of the record encoding: no I, O or Z, which read like 1, 0 and 2.
inline constexpr std::string_view kRecordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXY123456789";

// Every bit of `bytes`, most significant first, cut into groups of five from
// the front (zero bits put in front when the count is not a multiple of five),
// each group written as a letter of kRecordAlphabet. Five bytes give eight letters.
std::string EncodeRecord(std::string_view bytes);

// The inverse for whole groups: eight letters give five bytes. Anything else
// (a length that is not a multiple of eight, a letter outside the alphabet)
// is refused.
std::optional<std::string> DecodeRecord(std::string_view letters);

// The fifth "|"-separated field of a version-check reply: the text between the
// fourth and the fifth "|", empty when the reply holds fewer than five.
std::string FifthField(std::string_view reply);

// A server reply counts as success only when it starts with the two capital letters OK.
bool ReplyIsOk(std::string_view reply);

// "type=0|name=N|score=S|key=K|p=P|add=A|z=" padded with "0" to a multiple of
// five bytes. Name and text go in as their Windows-1251 bytes, unescaped.
std::string BuildScoreRecord(std::string_view name, uint32_t plainScore, char key, std::string_view token,
                             std::string_view addText);

// What the server reads back out of a record.
struct ScoreRecord {
    std::string name; // Windows-1251
    uint32_t score = 0;
    char key = 0;
    std::string token;
    std::string addText; // Windows-1251
};

// Longest name and free text the server takes: the game's fields hold ten
// characters, the local table fifteen.
inline constexpr std::size_t kRecordTextLimit = 15;

// Parses a decoded record anchored on its fixed keys, so a "|" inside the name
// or the text cannot shift the fields. Refuses anything that is not exactly
// one well-formed record: a missing key, a score that is not a plain decimal
// 32-bit number, a key that is not one capital letter, a token that is not
// 16 to 32 letters and digits, a name or text over the limit or holding a
// control character, padding other than up to four "0".
std::optional<ScoreRecord> ParseScoreRecord(std::string_view record);

} // namespace vv
