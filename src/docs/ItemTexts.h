#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The texts of an item, each present or absent, in one heap block: the present texts' bytes in
// field order. An item costs one allocation for all its texts, and a Tesk may hold thousands of
// items. The link, note and extra are kept packed (TextPacker) when that saves room, the link
// mostly as what differs from the dictionary's first address; the title
// and iid, which items are recognised by, stay as they are. Packing and
// unpacking take the owner's dictionary (empty for none): always the same one for a block. Not
// thread-safe: the owner guards it.
class ItemTexts
{
public:
    enum Field : uint8_t { Title, Link, Iid, Note, Extra };
    static constexpr size_t FieldCount = 5;
    using Values = std::array<std::optional<std::string_view>, FieldCount>;

    ItemTexts() = default;
    ItemTexts(const ItemTexts&) = delete;
    ItemTexts& operator=(const ItemTexts&) = delete;

    // A copy of the text, unpacked.
    std::optional<std::string> get(Field, std::string_view dictionary = {}) const;
    // The title or iid in place, valid until the next change. Only these are never packed; the
    // other texts read through get.
    std::optional<std::string_view> view(Field) const;
    bool has(Field field) const { return m_present & bit(field); }
    // Replaces one text; none makes it absent. The text may lie in this block.
    void set(Field, std::optional<std::string_view>, std::string_view dictionary = {});
    // Replaces every text at once. The values may lie in this block.
    void assign(const Values&, std::string_view dictionary = {});
    // Replaces every text at once, each field packed with its own dictionary. A text that `known`
    // (a block of the same owner) holds packed and equal is taken in that packed form: unpacking
    // to compare costs a fraction of packing again, and an item delivered again mostly brings
    // the texts it had.
    using Dictionaries = std::array<std::string_view, FieldCount>;
    void assign(const Values&, const Dictionaries&, const ItemTexts* known);
    // Takes the other's fields as they stand there (present or absent), keeping the rest; both
    // use the same dictionary.
    void take(const ItemTexts& other, std::initializer_list<Field>);
    // Whether both hold the text and it is the same. For the title and the iid, which an item
    // delivered again is recognised by, a hash of the text is kept from the first comparison on,
    // so that a refresh that compares each new item with every known one mostly compares hashes.
    bool sameText(Field, const ItemTexts& other, std::string_view dictionary = {}) const;
    // The hash of the title or iid, which must be present.
    uint32_t keyHash(Field) const;
    // The bytes the block holds.
    size_t storedSize() const { return m_ends[FieldCount - 1]; }

private:
    // A field as stored: its bytes, and whether they are packed.
    struct Stored
    {
        std::string_view bytes;
        bool packed { false };
    };
    using StoredFields = std::array<std::optional<Stored>, FieldCount>;

    static uint8_t bit(Field field) { return static_cast<uint8_t>(1u << field); }
    std::optional<Stored> stored(Field) const;
    StoredFields storedFields() const;
    // The stored form of a new text: packed into `room` when it is a long one and packing saves.
    static std::optional<Stored> prepare(
        Field, std::optional<std::string_view>, std::string& room, std::string_view dictionary);
    // A new block of these fields, which may lie in the old one.
    void rebuild(const StoredFields&);
    std::unique_ptr<char[]> m_bytes;
    std::array<uint32_t, FieldCount> m_ends {}; // where each text ends; an absent one is empty
    mutable std::array<uint32_t, 2> m_keyHashes {}; // title, iid; made on first use
    uint8_t m_present { 0 };
    uint8_t m_packed { 0 }; // which present texts are packed (bits of their fields)
    mutable uint8_t m_hashed { 0 }; // which key hashes are made (bits of their fields)
};
