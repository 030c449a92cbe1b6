/*
 * Keeps a container's owned children in an ordered list guarded by m_childLock, and drives layout
 * and focus across them. Every change to or walk of the list takes the lock. insert, setVisible
 * and takeFocus call into children only after the lock is released. Adding or removing a child
 * sets its parent and revalidates, which lays out only when a manager is set and the container is
 * visible. Focus enters the first or last child, walks siblings through neighbour, and wraps round
 * to the other end at a window that has no parent.
 */
#include "toolkit/Container.h"

#include "toolkit/LayoutManager.h"

#include <algorithm>
#include <mutex>

Container::Container(Toolkit& toolkit, PeerKind kind)
    : Component(toolkit, kind)
{ }

Container::~Container()
{
    // The container's own window goes first; the children's windows went with it.
    releasePeer();
    // disposeChildren takes the list out under the lock, so the children are destroyed while it is
    // not held.
    disposeChildren();
}

Component* Container::neighbour(const Component& child, FocusDirection direction)
{
    std::lock_guard guard(m_childLock);
    auto found = std::find_if(
        m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == &child; });
    if (found == m_children.end())
        return nullptr;
    // With children A, B and C, Backward from B gives A, Backward from A gives none, and Forward
    // from C gives none.
    if (direction == FocusDirection::Backward)
        return found == m_children.begin() ? nullptr : std::prev(found)->get();
    auto next = std::next(found);
    return next == m_children.end() ? nullptr : next->get();
}

void Container::add(std::unique_ptr<Component> child)
{
    insert(childCount(), std::move(child));
}

void Container::insert(int index, std::unique_ptr<Component> child)
{
    if (!child)
        return;
    // A reference is kept here because child is moved into the list below.
    Component& added = *child;
    {
        std::lock_guard guard(m_childLock);
        // With three children, index 7 appends and -2 inserts at the front.
        index = std::clamp(index, 0, static_cast<int>(m_children.size()));
        m_children.insert(m_children.begin() + index, std::move(child));
    }
    // setParent and validate run after the lock is released.
    added.setParent(this);
    validate();
}

std::unique_ptr<Component> Container::remove(Component& child)
{
    std::unique_ptr<Component> removed;
    {
        std::lock_guard guard(m_childLock);
        auto found = std::find_if(
            m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == &child; });
        if (found == m_children.end())
            return nullptr;
        // Ownership moves out before erase, so the child outlives its list slot and is handed back
        // to the caller.
        removed = std::move(*found);
        m_children.erase(found);
    }
    // The parent is cleared before revalidating, so the removed child's later commands see no
    // parent.
    removed->setParent(nullptr);
    validate();
    return removed;
}

void Container::setLayout(std::unique_ptr<LayoutManager> manager)
{
    m_layout = std::move(manager);
    // Unlike validate, this lays out even when the container is hidden; with a null manager
    // relayout does nothing.
    relayout(nullptr, 0);
}

void Container::validate()
{
    if (m_layout && isVisible())
        relayout(nullptr, 0);
}

void Container::relayout(WindowPosBatch* batch, int widthHint)
{
    if (!m_layout)
        return;
    Size size;
    m_layout->preferredLayoutSize(*this, size);
    m_layoutSize = size;
    m_layout->layoutContainer(batch, *this, widthHint);
}

void Container::invalidateLayout()
{
    if (m_layout) {
        Size size;
        m_layout->preferredLayoutSize(*this, size);
        m_layoutSize = size;
    }
    invalidateSizeCache();
    // Climbs to the root, remeasuring each ancestor's layout and dropping its cached preferred
    // size.
    if (Container* up = parent())
        up->invalidateLayout();
}

int Container::childCount() const
{
    std::lock_guard guard(m_childLock);
    return static_cast<int>(m_children.size());
}

Component* Container::childAt(int index) const
{
    std::lock_guard guard(m_childLock);
    if (index < 0 || index >= static_cast<int>(m_children.size()))
        return nullptr;
    return m_children[index].get();
}

void Container::dispose()
{
    disposeChildren();
    Component::dispose();
}

void Container::disposeChildren()
{
    // The swap leaves the container empty before any child is disposed, so a walk during disposal
    // sees no children.
    std::vector<std::unique_ptr<Component>> children;
    {
        std::lock_guard guard(m_childLock);
        children.swap(m_children);
    }
    for (auto& child : children) {
        // dispose runs before deletion, so a child container empties its own children and its
        // script object is told first.
        child->dispose();
        child.reset();
    }
}

Size Container::preferredSize(int widthHint)
{
    // Lays out at the hint first; Component::preferredSize then answers from its own cache or from
    // the peer.
    if (m_layout) {
        Size size;
        m_layout->preferredLayoutSize(*this, size);
        m_layoutSize = size;
        m_layout->layoutContainer(nullptr, *this, widthHint);
    }
    return Component::preferredSize(widthHint);
}

void Container::setBounds(WindowPosBatch* batch, const Rect& rect)
{
    // Identical bounds return early, skipping both the peer command and the layout.
    if (rect == bounds())
        return;
    Component::setBounds(batch, rect);
    // Children are laid out for the new width, into the same batch when one is given.
    if (m_layout)
        m_layout->layoutContainer(batch, *this, rect.width());
}

void Container::setVisible(bool visible)
{
    // Children are copied out under the lock and shown or hidden after it is released; the
    // container itself comes last.
    std::vector<Component*> children;
    {
        std::lock_guard guard(m_childLock);
        for (auto& child : m_children)
            children.push_back(child.get());
    }
    for (Component* child : children)
        child->setVisible(visible);
    Component::setVisible(visible);
}

void Container::setParent(Container* parent)
{
    Component::setParent(parent);
    std::lock_guard guard(m_childLock);
    for (auto& child : m_children)
        child->setParent(this);
}

void Container::takeFocus(FocusDirection direction, Component* origin)
{
    // A traversal that returns to its origin container stops here.
    if (this == origin)
        return;
    // With no children the focus moves past this container, as it would past a plain component.
    if (!enterChildren(direction, origin ? origin : this))
        focusNext(direction, origin ? origin : this);
}

bool Container::enterChildren(FocusDirection direction, Component* origin)
{
    Component* start = nullptr;
    {
        std::lock_guard guard(m_childLock);
        if (!m_children.empty())
            start
                = direction == FocusDirection::Backward ? m_children.back().get() : m_children.front().get();
    }
    if (!start)
        return false;
    start->takeFocus(direction, origin);
    return true;
}

void Container::focusNext(FocusDirection direction, Component* origin)
{
    // A nested container hands the focus on through its own parent, like any component.
    if (parent()) {
        Component::focusNext(direction, origin);
        return;
    }
    // The window wraps round to its first (or last) child, unless the traversal began here.
    if (origin == this)
        return;
    // Going Forward past the last child of a window with children A and B lands on A again.
    enterChildren(direction, origin ? origin : this);
}
