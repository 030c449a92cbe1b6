/*
 * Keeps up to five optional texts in one heap block, with m_ends holding each field's end offset,
 * so stored() finds a field's bytes from the end of the field before it. Every change first
 * gathers all fields as Stored views. Some views point into the old block and some into local room
 * strings that prepare packed into. rebuild then copies them into a fresh block before it frees
 * the old one, which is why new values may lie in the block being replaced. get unpacks, view
 * reads only unpacked texts, and key hashes are cached until the next rebuild.
 */
#include "docs/ItemTexts.h"

#include "docs/TextPacker.h"

#include <cstring>
#include <functional>

std::optional<ItemTexts::Stored> ItemTexts::stored(Field field) const
{
    if (!has(field))
        return std::nullopt;
    // An absent field has zero length, so offsets stay continuous. Example: title "ab", no link,
    // iid "xyz" gives m_ends {2,2,5,5,5}, and the iid spans 2 to 5.
    uint32_t start = field == Title ? 0 : m_ends[field - 1];
    return Stored { std::string_view(m_bytes.get() + start, m_ends[field] - start),
        (m_packed & bit(field)) != 0 };
}

ItemTexts::StoredFields ItemTexts::storedFields() const
{
    StoredFields fields;
    for (size_t field = 0; field < FieldCount; ++field)
        fields[field] = stored(static_cast<Field>(field));
    return fields;
}

std::optional<std::string> ItemTexts::get(Field field, std::string_view dictionary) const
{
    std::optional<Stored> text = stored(field);
    if (!text)
        return std::nullopt;
    if (!text->packed)
        return std::string(text->bytes);
    std::string unpacked;
    // The block's own packing cannot be undone only when memory runs out.
    if (!TextPacker::unpack(text->bytes, unpacked, dictionary))
        return std::string();
    return unpacked;
}

std::optional<std::string_view> ItemTexts::view(Field field) const
{
    std::optional<Stored> text = stored(field);
    if (!text || text->packed)
        return std::nullopt;
    return text->bytes;
}

std::optional<ItemTexts::Stored> ItemTexts::prepare(
    Field field, std::optional<std::string_view> text, std::string& room, std::string_view dictionary)
{
    if (!text)
        return std::nullopt;
    // A link first tries the address form; if that declines, it falls through to general packing
    // below, since Link is neither Title nor Iid.
    if (field == Link && TextPacker::packAddress(*text, room, dictionary))
        return Stored { room, true };
    // Title and iid are never packed, so view and keyHash can always read them in place.
    if (field != Title && field != Iid && TextPacker::pack(*text, room, dictionary))
        return Stored { room, true };
    return Stored { *text, false };
}

void ItemTexts::set(Field field, std::optional<std::string_view> text, std::string_view dictionary)
{
    StoredFields fields = storedFields();
    // room must outlive rebuild: a packed result is a view into it until rebuild copies it.
    std::string room;
    fields[field] = prepare(field, text, room, dictionary);
    rebuild(fields);
}

void ItemTexts::assign(const Values& values, std::string_view dictionary)
{
    StoredFields fields;
    // One room per field, because every packed result must stay alive until the single rebuild
    // copies them all.
    std::array<std::string, FieldCount> rooms;
    for (size_t field = 0; field < FieldCount; ++field)
        fields[field] = prepare(static_cast<Field>(field), values[field], rooms[field], dictionary);
    rebuild(fields);
}

void ItemTexts::assign(const Values& values, const Dictionaries& dictionaries, const ItemTexts* known)
{
    StoredFields fields;
    std::array<std::string, FieldCount> rooms;
    std::string unpacked;
    for (size_t field = 0; field < FieldCount; ++field) {
        const std::optional<std::string_view>& value = values[field];
        // Reuse is tried only when the new value is present and the known block holds that field
        // packed.
        if (known && value && (known->m_packed & bit(static_cast<Field>(field)))) {
            const std::optional<Stored> knownText = known->stored(static_cast<Field>(field));
            // The packed bytes are taken only when they unpack to exactly the new value. They
            // still point into known's block and are copied out by rebuild.
            if (TextPacker::unpack(knownText->bytes, unpacked, dictionaries[field]) && unpacked == *value) {
                fields[field] = knownText;
                continue;
            }
        }
        fields[field] = prepare(static_cast<Field>(field), value, rooms[field], dictionaries[field]);
    }
    rebuild(fields);
}

void ItemTexts::take(const ItemTexts& other, std::initializer_list<Field> taken)
{
    StoredFields fields = storedFields();
    for (Field field : taken)
        fields[field] = other.stored(field);
    rebuild(fields);
}

void ItemTexts::rebuild(const StoredFields& fields)
{
    size_t total = 0;
    for (const auto& field : fields)
        total += field ? field->bytes.size() : 0;
    // When every field is absent or empty, no block is allocated.
    std::unique_ptr<char[]> bytes = total ? std::make_unique_for_overwrite<char[]>(total) : nullptr;
    uint32_t end = 0;
    uint8_t present = 0;
    uint8_t packed = 0;
    for (size_t field = 0; field < FieldCount; ++field) {
        if (const auto& value = fields[field]) {
            if (!value->bytes.empty())
                std::memcpy(bytes.get() + end, value->bytes.data(), value->bytes.size());
            end += static_cast<uint32_t>(value->bytes.size());
            present |= bit(static_cast<Field>(field));
            if (value->packed)
                packed |= bit(static_cast<Field>(field));
        }
        m_ends[field] = end;
    }
    // The old block is released only after every view into it has been copied.
    m_bytes = std::move(bytes);
    m_present = present;
    m_packed = packed;
    // The texts may have changed, so every cached key hash is dropped.
    m_hashed = 0;
}

uint32_t ItemTexts::keyHash(Field field) const
{
    // Title uses slot 0 and any other field uses slot 1, so only the title and the iid have a slot
    // of their own.
    size_t slot = field == Title ? 0 : 1;
    if (!(m_hashed & bit(field))) {
        // Relies on the field being present and unpacked, since view yields bytes only then.
        m_keyHashes[slot] = static_cast<uint32_t>(std::hash<std::string_view> {}(*view(field)));
        m_hashed |= bit(field);
    }
    return m_keyHashes[slot];
}

bool ItemTexts::sameText(Field field, const ItemTexts& other, std::string_view dictionary) const
{
    if (!has(field) || !other.has(field))
        return false;
    // Unequal hashes reject cheaply. Equal hashes are still confirmed byte by byte, because
    // different texts can share a hash.
    if (field == Title || field == Iid)
        return keyHash(field) == other.keyHash(field) && *view(field) == *other.view(field);
    // Other fields compare as freshly unpacked copies, both through the same dictionary.
    return get(field, dictionary) == other.get(field, dictionary);
}
