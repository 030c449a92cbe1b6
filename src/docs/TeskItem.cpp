#include "docs/TeskItem.h"

#include "core/Lock.h"
#include "docs/DecodeText.h"
#include "docs/ItemClickHandler.h"
#include "docs/KeywordList.h"
#include "docs/MarkupWriter.h"
#include "docs/TeskDocument.h"
#include "text/TextHelpers.h"

#include <ctime>
#include <mutex>

TeskItem::TeskItem(TeskDocument& owner)
    : TeskItem(owner, static_cast<uint32_t>(std::time(nullptr)))
{ }

TeskItem::TeskItem(TeskDocument& owner, uint32_t creation)
    : m_owner(owner)
    , m_creation(creation)
{ }

TeskItem::~TeskItem()
{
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

void TeskItem::storeTitle(std::string text, KeywordTest test)
{
    std::lock_guard guard(m_owner.itemLock());
    if (test == KeywordTest::Yes) {
        if (KeywordList* keywords = m_owner.keywords()) {
            bool oldMatched = m_title && keywords->matches(*m_title);
            if (!oldMatched && keywords->matches(text))
                setAlerting(true);
        }
    }
    m_title = std::move(text);
    m_sizeValid = false;
}

void TeskItem::setTitle(std::string_view text)
{
    std::string title(text);
    decodeText(title);
    collapseWhitespace(title, LineMode::SingleLine);
    storeTitle(std::move(title), KeywordTest::Yes);
    markChanged();
}

void TeskItem::setTitleAsRead(std::string_view text)
{
    storeTitle(std::string(text), KeywordTest::No);
}

std::optional<std::string> TeskItem::title() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_title;
}

void TeskItem::setLink(std::string_view link)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        m_link = std::string(link);
    }
    markChanged();
}

std::optional<std::string> TeskItem::link() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_link;
}

void TeskItem::setIid(std::string_view iid)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        m_iid = std::string(iid);
    }
    markChanged();
}

std::optional<std::string> TeskItem::iid() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_iid;
}

void TeskItem::setExtra(std::string_view extra)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        m_extra = std::string(extra);
    }
    markChanged();
}

std::optional<std::string> TeskItem::extra() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_extra;
}

void TeskItem::setNote(std::string_view note)
{
    {
        std::lock_guard guard(m_owner.itemLock());
        m_note = std::string(note);
    }
    markChanged();
}

std::optional<std::string> TeskItem::note() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_note;
}

bool TeskItem::hasNote() const
{
    std::lock_guard guard(m_owner.itemLock());
    return m_note.has_value();
}

void TeskItem::setAlerting(bool alerting)
{
    m_alerting = alerting;
    m_sizeValid = false;
    if (alerting)
        m_owner.setAlerting(true);
}

void TeskItem::setStateBit(uint32_t bit, bool on)
{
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
    if (m_alerting)
        setAlerting(false);
    std::optional<std::string> link = this->link();
    if (link && link->size() > 4) {
        m_owner.openLink(*link);
        setVisited(true);
        return;
    }
    std::lock_guard guard(m_owner.itemLock());
    if (m_scriptItem)
        m_scriptItem->itemClicked();
}

int TeskItem::compare(const TeskItem& other) const
{
    std::lock_guard guard(m_owner.itemLock());
    if (!hasIid() && !other.hasIid())
        return m_title && other.m_title && *m_title == *other.m_title ? 2 : 0;
    return m_iid && other.m_iid && *m_iid == *other.m_iid ? 1 : 0;
}

void TeskItem::mergeFrom(const TeskItem& other)
{
    std::lock_guard guard(m_owner.itemLock());
    m_canPurge = m_canPurge || other.m_canPurge;
    m_fresh = true;
    if (other.m_title) {
        if (m_title && m_owner.alertOnChanged() && *m_title != *other.m_title)
            setAlerting(true);
        // The delivered title was cleaned when it was set; only the keyword test is left.
        storeTitle(*other.m_title, KeywordTest::Yes);
    }
    if (other.m_link) {
        if (m_link && visited() && *m_link != *other.m_link)
            setVisited(false);
        m_link = other.m_link;
    } else {
        m_link.reset();
    }
    if (other.m_note)
        m_note = other.m_note;
    if (other.removed())
        setRemoved(true);
    m_creation = other.m_creation.load();
    markChanged();
}

void TeskItem::writeItem(MarkupWriter& writer, int indent) const
{
    std::lock_guard guard(m_owner.itemLock());
    writer.indent(indent);
    writer.writeText("<item>");
    writer.newline();
    if (m_title)
        writer.writeElement(indent + 1, "title", *m_title);
    if (m_link)
        writer.writeElement(indent + 1, "link", *m_link);
    if (m_iid)
        writer.writeElement(indent + 1, "iid", *m_iid);
    if (m_extra)
        writer.writeElement(indent + 1, "extra", *m_extra);
    if (m_note) {
        writer.indent(indent + 1);
        writer.writeText("<note>");
        if (m_note->find('\n') != std::string::npos)
            writer.writeCdata(*m_note);
        else
            writer.writeValue(*m_note);
        writer.writeText("</note>");
        writer.newline();
    }
    if (uint32_t state = m_state)
        writer.writeUnsignedElement(indent + 1, "state", state);
    writer.writeUnsignedElement(indent + 1, "creation", m_creation);
    writer.indent(indent);
    writer.writeText("</item>");
}
