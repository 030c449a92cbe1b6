/*
 * Keeps one headline's texts, state bits and alert flag, and merges a newly delivered copy into
 * the known item. Texts live in an ItemTexts block packed against dictionaries that the owner's
 * item list supplies. Every text read or write takes the owner's item lock, and a change to the
 * iid or title goes through keysChanged so the list's key index follows it. Changes are reported
 * through the owner's markChanged, in most setters after the lock is released. mergeFrom decides,
 * in order, alerting on a changed title, unvisiting on a changed link, and which texts to take
 * over in one step.
 */
#include "docs/TeskItem.h"

#include "core/Lock.h"
#include "docs/ItemClickHandler.h"
#include "docs/KeywordList.h"
#include "docs/TeskDocument.h"
#include "markup/DecodeText.h"
#include "text/TextHelpers.h"

#include <ctime>
#include <mutex>

// Stamps creation with the current time in seconds, converted to 32 bits.
TeskItem::TeskItem(TeskDocument& owner)
    : TeskItem(owner, static_cast<uint32_t>(std::time(nullptr)))
{ }

TeskItem::TeskItem(TeskDocument& owner, uint32_t creation)
    : m_owner(owner)
    , m_creation(creation)
{ }

TeskItem::~TeskItem()
{
    // Held so that setScriptItem cannot swap or clear the handler while it is told the item is
    // going.
    std::lock_guard guard(m_owner.itemLock());
    if (m_scriptItem)
        m_scriptItem->itemDeleted();
}

void TeskItem::setScriptItem(ItemClickHandler* handler)
{
    std::lock_guard guard(m_owner.itemLock());
    m_scriptItem = handler;
}

void TeskItem::markChanged()
{
    m_owner.markChanged();
}

// Only a change from not matching to matching alerts; a missing old title counts as not matching.
// It never clears alerting, and without a keyword list nothing is tested.
void TeskItem::testKeywords(std::optional<std::string_view> oldTitle, std::string_view newTitle)
{
    if (KeywordList* keywords = m_owner.alertRules().keywords()) {
        bool oldMatched = oldTitle && keywords->matches(*oldTitle);
        if (!oldMatched && keywords->matches(newTitle))
            setAlerting(true);
    }
}

// The caller must not hold the item lock. The keyword test has to read the old title before set
// replaces it.
void TeskItem::storeTitle(std::string_view text, KeywordTest test)
{
    std::lock_guard guard(m_owner.itemLock());
    if (test == KeywordTest::Yes)
        testKeywords(m_texts.view(ItemTexts::Title), text);
    m_texts.set(ItemTexts::Title, text);
    keysChanged();
    m_sizeValid = false;
}

void TeskItem::keysChanged() const
{
    m_owner.items().keysChanged(*this);
}

void TeskItem::setTitle(std::string_view text)
{
    // A copy, because decodeText and collapseWhitespace change the text in place.
    std::string title(text);
    decodeText(title);
    collapseWhitespace(title, LineMode::SingleLine);
    storeTitle(title, KeywordTest::Yes);
    markChanged();
}

void TeskItem::setCleanedTitle(std::string_view title)
{
    storeTitle(title, KeywordTest::Yes);
    markChanged();
}

// Neither the keyword test nor markChanged runs, since the value comes from saved state.
void TeskItem::setTitleAsRead(std::string_view text)
{
    storeTitle(text, KeywordTest::No);
}

std::optional<std::string> TeskItem::text(ItemTexts::Field field) const
{
    std::lock_guard guard(m_owner.itemLock());
    // Unpacked under the lock, so the returned copy is whole even if another thread sets the field
    // right after.
    return m_texts.get(field, m_owner.items().packingDictionary());
}

// Title, link and iid always use the list's shared dictionary. A note or extra gets one the list
// picks from the item's current link and the new text, so setting the link before the note can
// change the note's dictionary. Called with the item lock held.
std::string_view TeskItem::packingDictionary(ItemTexts::Field field, std::string_view text) const
{
    ItemList& items = m_owner.items();
    if (field != ItemTexts::Note && field != ItemTexts::Extra)
        return items.packingDictionary();
    return items.packingDictionary(m_texts.get(ItemTexts::Link, items.packingDictionary()), text);
}

void TeskItem::setText(ItemTexts::Field field, std::string_view text)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        m_texts.set(field, text, packingDictionary(field, text));
        // Only iid and title are index keys, so only they need to reach the list.
        if (field == ItemTexts::Iid || field == ItemTexts::Title)
            keysChanged();
    }
    markChanged();
}

void TeskItem::setDeliveredTexts(
    std::string_view link, std::optional<std::string_view> note, std::optional<std::string_view> extra)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        ItemList& items = m_owner.items();
        // The known item this one would merge with, found by the title and iid already set; null
        // when there is none. Those two must therefore be set before this call.
        const TeskItem* known = items.firstMatch(*this).item;
        ItemTexts::Values values;
        // Title and iid go in unchanged so that assign rebuilds the whole block at once.
        values[ItemTexts::Title] = m_texts.view(ItemTexts::Title);
        values[ItemTexts::Iid] = m_texts.view(ItemTexts::Iid);
        values[ItemTexts::Link] = link;
        values[ItemTexts::Note] = note;
        values[ItemTexts::Extra] = extra;
        // The dictionaries the texts would get set one by one: the link's before a note or extra
        // can make the owner's.
        ItemTexts::Dictionaries dictionaries;
        dictionaries[ItemTexts::Title] = dictionaries[ItemTexts::Iid] = dictionaries[ItemTexts::Link]
            = items.packingDictionary();
        // A missing note or extra falls back to the shared dictionary. A present one gets the
        // dictionary picked from the new link, as setLink followed by setNote would give it.
        dictionaries[ItemTexts::Note]
            = note ? items.packingDictionary(link, note) : items.packingDictionary();
        dictionaries[ItemTexts::Extra]
            = extra ? items.packingDictionary(link, extra) : items.packingDictionary();
        m_texts.assign(values, dictionaries, known ? &known->m_texts : nullptr);
    }
    markChanged();
}

std::optional<std::string> TeskItem::title() const
{
    return text(ItemTexts::Title);
}

void TeskItem::setLink(std::string_view link)
{
    setText(ItemTexts::Link, link);
}

std::optional<std::string> TeskItem::link() const
{
    return text(ItemTexts::Link);
}

void TeskItem::setIid(std::string_view iid)
{
    setText(ItemTexts::Iid, iid);
}

std::optional<std::string> TeskItem::iid() const
{
    return text(ItemTexts::Iid);
}

void TeskItem::setExtra(std::string_view extra)
{
    setText(ItemTexts::Extra, extra);
}

std::optional<std::string> TeskItem::extra() const
{
    return text(ItemTexts::Extra);
}

void TeskItem::setNote(std::string_view note)
{
    setText(ItemTexts::Note, note);
}

std::optional<std::string> TeskItem::note() const
{
    return text(ItemTexts::Note);
}

bool TeskItem::hasNote() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_texts.has(ItemTexts::Note);
}

void TeskItem::setAlerting(bool alerting)
{
    // Clearing touches only this item; setting is the only case that reaches the owner.
    m_alerting = alerting;
    m_sizeValid = false;
    if (alerting)
        m_owner.setAlerting(true);
}

void TeskItem::setStateBit(uint32_t bit, bool on)
{
    // fetch_or and fetch_and return the previous bits, so only a real change marks. For example,
    // setVisited(true) on a visited item reads old & 1 == 1 with on true, and nothing is marked.
    uint32_t old = on ? m_state.fetch_or(bit) : m_state.fetch_and(~bit);
    if (((old & bit) != 0) != on)
        markChanged();
}

void TeskItem::setVisited(bool visited)
{
    setStateBit(Visited, visited);
}

void TeskItem::setHidden(bool hidden)
{
    // Read before the bit is set, so itemsChanged is sent only when hidden actually flips.
    bool changed = this->hidden() != hidden;
    setStateBit(Hidden, hidden);
    if (changed)
        m_owner.itemsChanged();
}

void TeskItem::setRemoved(bool removed)
{
    setStateBit(Removed, removed);
}

void TeskItem::activate()
{
    // Clicking acknowledges the item's alert.
    if (m_alerting)
        setAlerting(false);
    std::optional<std::string> link = this->link();
    // A link of at most 4 characters counts as no link, so a 4-character "x.io" goes to the script
    // handler. Visited is set only when a link is opened.
    if (link && link->size() > 4) {
        m_owner.openLink(*link);
        setVisited(true);
        return;
    }
    // Held while calling itemClicked, so setScriptItem cannot clear the handler in between.
    std::lock_guard guard(m_owner.itemLock());
    if (m_scriptItem)
        m_scriptItem->itemClicked();
}

ItemMatch TeskItem::compare(const TeskItem& other) const
{
    std::lock_guard guard(m_owner.itemLock());
    return compareLocked(other);
}

ItemMatch TeskItem::compareLocked(const TeskItem& other) const
{
    // Titles decide only when neither item has a non-empty iid. Once either has one, the iids
    // decide and the titles are ignored.
    if (!hasIid() && !other.hasIid())
        return m_texts.sameText(ItemTexts::Title, other.m_texts) ? ItemMatch::SameTitle
                                                                 : ItemMatch::Different;
    return m_texts.sameText(ItemTexts::Iid, other.m_texts) ? ItemMatch::SameIid : ItemMatch::Different;
}

void TeskItem::mergeFrom(const TeskItem& other)
{
    std::lock_guard guard(m_owner.itemLock());
    // The item stays purgeable if either copy was.
    m_canPurge = m_canPurge || other.m_canPurge;
    // Marks the known item as delivered again.
    m_fresh = true;
    const std::optional<std::string_view> oldTitle = m_texts.view(ItemTexts::Title);
    const std::optional<std::string_view> title = other.m_texts.view(ItemTexts::Title);
    if (title) {
        // With alertOnChanged, any differing title alerts, and the keyword test may alert as well;
        // both only ever set the flag. With no old title, there is no change alert.
        if (oldTitle && m_owner.alertRules().alertOnChanged() && *oldTitle != *title)
            setAlerting(true);
        // The delivered title was cleaned when it was set; only the keyword test is left.
        testKeywords(oldTitle, *title);
        m_sizeValid = false;
    }
    if (visited()) {
        // A visited item whose link changed is new to the user again.
        const std::string_view dictionary = m_owner.items().packingDictionary();
        // Both links are unpacked with the shared dictionary they pack with. Only two present,
        // differing links unvisit, so a copy without a link keeps the item visited.
        const std::optional<std::string> oldLink = m_texts.get(ItemTexts::Link, dictionary);
        const std::optional<std::string> link = other.m_texts.get(ItemTexts::Link, dictionary);
        if (link && oldLink && *oldLink != *link)
            setVisited(false);
    }
    // The texts change together, into one new block; a packed note is taken over packed.
    const bool newNote = other.m_texts.has(ItemTexts::Note);
    // A title or note is taken only when the copy brings one, so the known item's own survives
    // otherwise. The link is in every set, and the iid is never taken because the items matched on
    // it.
    if (title && newNote)
        m_texts.take(other.m_texts, { ItemTexts::Title, ItemTexts::Link, ItemTexts::Note });
    else if (title)
        m_texts.take(other.m_texts, { ItemTexts::Title, ItemTexts::Link });
    else if (newNote)
        m_texts.take(other.m_texts, { ItemTexts::Link, ItemTexts::Note });
    else
        m_texts.take(other.m_texts, { ItemTexts::Link });
    keysChanged();
    // Removal passes only one way: a copy that is not removed does not bring a removed item back.
    if (other.removed())
        setRemoved(true);
    // The creation time becomes the copy's.
    m_creation = other.m_creation.load();
    markChanged();
}
