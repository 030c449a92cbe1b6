/*
 * Converts between bytes and Base64 text. Encoding packs each three bytes into a 24-bit group and
 * writes four 6-bit alphabet letters, padding a short tail with "=". Decoding maps each character
 * through a 256-entry index table built at compile time, then rebuilds up to three bytes from each
 * group of four indexes.
 */
#include "text/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr int noData = 64;
constexpr int invalid = -1;

// Every byte maps to -1 except the 65 alphabet characters, which map to their position; "=" sits
// last and so maps to 64, the noData marker.
constexpr std::array<int8_t, 256> makeIndexes()
{
    std::array<int8_t, 256> indexes {};
    for (auto& index : indexes)
        index = invalid;
    for (int i = 0; i <= noData; ++i)
        indexes[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return indexes;
}

constexpr std::array<int8_t, 256> indexes = makeIndexes();

}

std::string base64Encode(std::string_view bytes)
{
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16
            | static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8
            | static_cast<unsigned char>(bytes[i + 2]);
        encoded.push_back(alphabet[group >> 18]);
        encoded.push_back(alphabet[(group >> 12) & 63]);
        encoded.push_back(alphabet[(group >> 6) & 63]);
        encoded.push_back(alphabet[group & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // For "Ma" the tail group is 0x4D6100, whose 6-bit indexes are 19, 22 and 4, so the output
        // is "TWE=".
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        encoded.push_back(alphabet[group >> 18]);
        encoded.push_back(alphabet[(group >> 12) & 63]);
        encoded.push_back(rest == 2 ? alphabet[(group >> 6) & 63] : '=');
        encoded.push_back('=');
    }
    return encoded;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size() / 4 * 3 + 3);
    // value % 256 keeps only the low byte, since index[0] * 4 can exceed 255. For "TWE=" the
    // indexes 19, 22, 4, 64 give 77 ("M") and then 353 % 256 = 97 ("a"); the third byte is skipped
    // because index[3] is noData.
    auto produce = [&decoded](int value) {
        if (value % 256 != 0)
            decoded.push_back(static_cast<char>(value % 256));
    };
    for (size_t start = 0; start < text.size(); start += 4) {
        int index[4];
        for (size_t k = 0; k < 4; ++k) {
            index[k]
                = start + k < text.size() ? indexes[static_cast<unsigned char>(text[start + k])] : noData;
            if (index[k] == invalid)
                return std::nullopt;
        }
        if (index[0] < noData && index[1] < noData)
            produce(index[0] * 4 + index[1] / 16);
        if (index[1] < noData && index[2] < noData)
            produce(index[1] * 16 + index[2] / 4);
        if (index[2] < noData && index[3] < noData)
            produce(index[2] * 64 + index[3]);
    }
    return decoded;
}
