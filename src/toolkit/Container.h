#pragma once

#include "core/Lock.h"
#include "toolkit/Component.h"

#include <memory>
#include <vector>

class LayoutManager;

// A component that owns others and places them with a layout manager. The children's order
// is the focus order. The children list is guarded by its own lock for every change and walk.
class Container : public Component
{
public:
    Container(Toolkit&, PeerKind);
    ~Container() override;

    // The child after (or before) the given one; none at either end or when not a child.
    virtual Component* neighbour(const Component& child, FocusDirection);
    // Appends the child (owned from now on), gives it this parent and lays out again when
    // a layout manager is set and the container is visible.
    virtual void add(std::unique_ptr<Component>);
    // As add, at the index (clamped to the list).
    virtual void insert(int index, std::unique_ptr<Component>);
    // Takes the child out of the list and hands it back to the caller; none when not a child.
    virtual std::unique_ptr<Component> remove(Component&);
    // Keeps the manager and lays out at once.
    virtual void setLayout(std::unique_ptr<LayoutManager>);
    // Lays out when a layout manager is set and the container is visible.
    virtual void validate();
    // Measures again and tells the parent to do the same.
    virtual void invalidateLayout();

    int childCount() const;
    Component* childAt(int index) const;
    LayoutManager* layout() const { return m_layout.get(); }
    Size layoutSize() const { return m_layoutSize; }
    void setLayoutSize(Size size) { m_layoutSize = size; }

    // Disposes and deletes every child, then the container's own data.
    void dispose() override;
    Size preferredSize(int widthHint) override;
    void setBounds(WindowPosBatch*, const Rect&) override;
    void setVisible(bool) override;
    void setParent(Container*) override;
    void takeFocus(FocusDirection, Component* origin) override;
    void focusNext(FocusDirection, Component* origin) override;

private:
    void relayout(WindowPosBatch*, int widthHint);
    void disposeChildren();
    // Passes the focus to the first (or last) child; false without children.
    bool enterChildren(FocusDirection, Component* origin);

    mutable Lock m_childLock;
    std::vector<std::unique_ptr<Component>> m_children;
    std::unique_ptr<LayoutManager> m_layout;
    Size m_layoutSize;
};
