#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

// The texts of an item, each present or absent, in one heap block: the present texts' bytes in
// field order. An item costs one allocation for all its texts, and a Tesk may hold thousands of
// items. Not thread-safe: the owner guards it.
class ItemTexts
{
public:
    enum Field : uint8_t { Title, Link, Iid, Note, Extra };
    static constexpr size_t FieldCount = 5;
    using Values = std::array<std::optional<std::string_view>, FieldCount>;

    ItemTexts() = default;
    ItemTexts(const ItemTexts&) = delete;
    ItemTexts& operator=(const ItemTexts&) = delete;

    std::optional<std::string_view> get(Field) const;
    bool has(Field field) const { return m_present & bit(field); }
    // Views of every text, valid until the next change.
    Values values() const;
    // Replaces one text; none makes it absent.
    void set(Field, std::optional<std::string_view>);
    // Replaces every text at once. The values may lie in this block.
    void assign(const Values&);
    // Whether both hold the text and it is the same. For the title and the iid, which an item
    // delivered again is recognised by, a hash of the text is kept from the first comparison on,
    // so that a refresh that compares each new item with every known one mostly compares hashes.
    bool sameText(Field, const ItemTexts& other) const;

private:
    static uint8_t bit(Field field) { return static_cast<uint8_t>(1u << field); }
    // The hash of a present title or iid, made on first use.
    uint32_t keyHash(Field) const;

    std::unique_ptr<char[]> m_bytes;
    std::array<uint32_t, FieldCount> m_ends {}; // where each text ends; an absent one is empty
    mutable std::array<uint32_t, 2> m_keyHashes {}; // title, iid
    uint8_t m_present { 0 };
    mutable uint8_t m_hashed { 0 }; // which key hashes are made (bits of their fields)
};
