#include "docs/ItemTexts.h"

#include <cstring>
#include <functional>

std::optional<std::string_view> ItemTexts::get(Field field) const
{
    if (!has(field))
        return std::nullopt;
    uint32_t start = field == Title ? 0 : m_ends[field - 1];
    return std::string_view(m_bytes.get() + start, m_ends[field] - start);
}

ItemTexts::Values ItemTexts::values() const
{
    Values values;
    for (size_t field = 0; field < FieldCount; ++field)
        values[field] = get(static_cast<Field>(field));
    return values;
}

void ItemTexts::set(Field field, std::optional<std::string_view> text)
{
    Values values = this->values();
    values[field] = text;
    assign(values);
}

void ItemTexts::assign(const Values& values)
{
    size_t total = 0;
    for (const auto& value : values)
        total += value ? value->size() : 0;
    std::unique_ptr<char[]> bytes = total ? std::make_unique_for_overwrite<char[]>(total) : nullptr;
    uint32_t end = 0;
    uint8_t present = 0;
    for (size_t field = 0; field < FieldCount; ++field) {
        if (const auto& value = values[field]) {
            if (!value->empty())
                std::memcpy(bytes.get() + end, value->data(), value->size());
            end += static_cast<uint32_t>(value->size());
            present |= bit(static_cast<Field>(field));
        }
        m_ends[field] = end;
    }
    m_bytes = std::move(bytes);
    m_present = present;
    m_hashed = 0;
}

uint32_t ItemTexts::keyHash(Field field) const
{
    size_t slot = field == Title ? 0 : 1;
    if (!(m_hashed & bit(field))) {
        m_keyHashes[slot] = static_cast<uint32_t>(std::hash<std::string_view> {}(*get(field)));
        m_hashed |= bit(field);
    }
    return m_keyHashes[slot];
}

bool ItemTexts::sameText(Field field, const ItemTexts& other) const
{
    if (!has(field) || !other.has(field))
        return false;
    if ((field == Title || field == Iid) && keyHash(field) != other.keyHash(field))
        return false;
    return *get(field) == *other.get(field);
}
