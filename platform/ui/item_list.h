// The list of texts behind a control's Items or Lines (combo box, radio group, memo, pick
// lists): the class library's string-list calls, with a change hook the control listens to.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class ItemList {
public:
    ItemList() = default;
    ItemList(std::initializer_list<std::string> items) : items_(items) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EStringListError "List index out of bounds (i)" outside 0..Count-1.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void Put(int index, const std::string& text);
    int Add(const std::string& text);
    void Insert(int index, const std::string& text);
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& text) const;  // exact match, -1 when absent
    // Lines joined with "\n" (each line ends in one, as the class library's Text).
    std::string Text() const;
    void SetText(const std::string& text);
    void Assign(const std::vector<std::string>& items);
    void Assign(const ItemList& other) { Assign(other.items_); }
    void Assign(std::initializer_list<std::string> items) { Assign(std::vector<std::string>(items)); }
    const std::vector<std::string>& Items() const { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Between BeginUpdate and EndUpdate the control is told once, at the end.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> items_;
    int updating_ = 0;
    bool pending_ = false;
};
