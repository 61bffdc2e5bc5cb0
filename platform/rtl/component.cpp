// The ownership tree and the notifications of TComponent.
#include "platform/rtl/component.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"

namespace {

// Only ASCII letters are folded, so other bytes, including UTF-8 sequences, must match exactly.
bool SameNameAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

TComponent* TComponentList::operator[](int index) const {
    // Out-of-range access throws EListError rather than reading past the vector.
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Set first so Destroying() is already true while partners are being notified.
    destroying_ = true;
    // Partners drop their pointers to us; each erases itself from our list as it answers.
    while (!freeNotifies_.empty()) {
        TComponent* partner = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& theirs = partner->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        partner->Notification(this, opRemove);
    }
    // Owned components go before this one leaves its owner, so they are deleted while their owner
    // still exists.
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    const auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // An empty name never matches, even a component whose name is empty.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameNameAscii(c->Name, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // Re-inserting into the same owner does nothing; a previous owner releases the component
    // first, with its own opRemove notifications.
    if (!component || component->owner_ == this) return;
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Only the current owner can release a component.
    if (!component || component->owner_ != this) return;
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        // Removing before deleting clears the child's owner, so its destructor does not call back
        // into RemoveComponent. The last-added child goes first.
        TComponent* last = components_.back();
        Remove(last);
        delete last;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    // The link is recorded on both sides, each without duplicates, and a component cannot link to
    // itself.
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // An opRemove also breaks any free-notification link with the departing component.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Siblings on the same owner learn of each other's arrival and departure through it;
    // a copy, because a handler may free or move components.
    std::vector<TComponent*> owned = components_;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        TComponent* c = *it;
        // Children are visited last-first, and any child that a handler already removed from
        // components_ is skipped.
        if (std::find(components_.begin(), components_.end(), c) != components_.end())
            c->Notification(component, operation);
    }
}

void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

void TComponent::RemoveNotification(TComponent* component) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
}
