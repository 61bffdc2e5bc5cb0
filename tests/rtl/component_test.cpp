// Ownership and notifications of TComponent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"

namespace {

// Shared by every test in the file. Each test clears it first, and Probe's destructor and
// notifications append to it.
std::vector<std::string> journal;

class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::string name) : TComponent(owner) { Name = std::move(name); }
    ~Probe() override { journal.push_back("destroy " + Name); }
    TComponent* partner = nullptr;

protected:
    // The base handler runs first. Clearing partner on its removal keeps the probe from holding a
    // pointer to a deleted component.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == partner) {
            journal.push_back(Name + " lost partner");
            partner = nullptr;
        }
        // Notifications about the probe itself are skipped, so only other components' inserts are
        // recorded.
        if (operation == opInsert && component != this) journal.push_back(Name + " saw insert");
    }
};

TEST(ComponentTest, OwnerHoldsFindsAndDeletesWhatItOwns) {
    journal.clear();
    {
        Probe form(nullptr, "Form1");
        auto* a = new Probe(&form, "But_Kaydet");
        auto* b = new Probe(&form, "Edit1");
        EXPECT_EQ(form.ComponentCount(), 2);
        EXPECT_EQ(form.Components[0], a);
        EXPECT_EQ(form.Components[1], b);
        EXPECT_EQ(b->ComponentIndex(), 1);
        EXPECT_EQ(a->Owner(), &form);
        // The search ignores case: "but_kaydet" finds But_Kaydet.
        EXPECT_EQ(form.FindComponent("but_kaydet"), a);
        EXPECT_EQ(form.FindComponent("yok"), nullptr);
        // An index one past the end throws EListError instead of returning garbage.
        EXPECT_THROW(form.Components[2], EListError);
        int seen = 0;
        for (TComponent* c : form.Components)
            seen += c != nullptr;
        EXPECT_EQ(seen, 2);
        // Cleared before the scope closes, so the journal holds only the destruction order.
        journal.clear();
    }
    // Last owned first, then the owner itself (its destructor body runs before the base's).
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy Form1", "destroy Edit1", "destroy But_Kaydet"}));
}

TEST(ComponentTest, DeletedComponentLeavesItsOwnerAndSiblingsHear) {
    journal.clear();
    Probe form(nullptr, "Form1");
    auto* source = new Probe(&form, "DataSource1");
    auto* grid = new Probe(&form, "Grid1");
    grid->partner = source;
    journal.clear();
    // Deleting an owned component takes it out of its owner's list and notifies its siblings. Its
    // own destructor body runs first, so "destroy" comes before the sibling's message.
    delete source;
    EXPECT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(grid->partner, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy DataSource1", "Grid1 lost partner"}));
}

TEST(ComponentTest, FreeNotificationReachesAcrossOwners) {
    journal.clear();
    Probe formA(nullptr, "FormA");
    Probe formB(nullptr, "FormB");
    auto* table = new Probe(&formA, "Table1");
    auto* link = new Probe(&formB, "Link1");
    link->partner = table;
    // The two probes have different owners, so no sibling notification links them.
    // FreeNotification registers link to hear when table goes.
    link->FreeNotification(table);
    delete table;
    EXPECT_EQ(link->partner, nullptr);
    // After the partner is gone, deleting the other side must not touch it.
    delete link;
    EXPECT_EQ(formB.ComponentCount(), 0);
}

TEST(ComponentTest, InsertAndRemoveMoveOwnership) {
    journal.clear();
    Probe formA(nullptr, "FormA");
    Probe formB(nullptr, "FormB");
    auto* moved = new Probe(&formA, "Moved");
    auto* watcher = new Probe(&formB, "Watcher");
    journal.clear();
    // Inserting moves the component out of formA. Each existing member of formB hears the insert,
    // Watcher first and then FormB itself.
    formB.InsertComponent(moved);
    EXPECT_EQ(moved->Owner(), &formB);
    EXPECT_EQ(formA.ComponentCount(), 0);
    EXPECT_EQ(formB.ComponentCount(), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"Watcher saw insert", "FormB saw insert"}));
    // After removal the component has no owner, so the test must delete it itself.
    formB.RemoveComponent(moved);
    EXPECT_EQ(moved->Owner(), nullptr);
    EXPECT_EQ(formB.ComponentCount(), 1);
    delete moved;
    (void)watcher;
}

TEST(ComponentTest, DestroyComponentsEmptiesTheOwnerEarly) {
    journal.clear();
    Probe form(nullptr, "Form1");
    new Probe(&form, "A");
    new Probe(&form, "B");
    journal.clear();
    // The owned components are deleted last-first while the owner lives on, which empties the
    // list.
    form.DestroyComponents();
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy B", "destroy A"}));
}

}  // namespace
