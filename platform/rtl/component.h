// TObject and TComponent: the ownership tree (the owner deletes what it owns), names to find
// components by, and notifications when a component that another one refers to goes away.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
};

using TNotifyEvent = std::function<void(TObject*)>;

enum TOperation { opInsert, opRemove };

class TComponent;

// Read-only view of the components an owner holds, so that Components[i] and range-for work.
class TComponentList {
public:
    explicit TComponentList(const std::vector<TComponent*>& items) : items_(items) {}
    TComponent* operator[](int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    const std::vector<TComponent*>& items_;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    // Tells everyone on the free-notification list, deletes the owned components (last first)
    // and leaves the owner. A subclass whose members the owned components still use should call
    // DestroyComponents() at the top of its own destructor.
    ~TComponent() override;

    std::string Name;
    int Tag = 0;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    const TComponentList Components{components_};
    int ComponentIndex() const;
    // The owned component of that name (ASCII case-insensitive, as the class library), or null.
    TComponent* FindComponent(const std::string& name) const;

    // Takes ownership (leaving any previous owner) and sends opInsert notifications.
    void InsertComponent(TComponent* component);
    // Gives up ownership without deleting, after opRemove notifications.
    void RemoveComponent(TComponent* component);
    void DestroyComponents();
    bool Destroying() const { return destroying_; }

    // Ask to hear (through Notification with opRemove) when `component` is destroyed; the link
    // works both ways.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // Called on the owner (and forwarded to all it owns) when a component joins or leaves it,
    // and on free-notification partners when one is destroyed. Overrides must call the base.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
};
