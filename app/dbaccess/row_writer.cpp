// Saving rows of TDbTable and TDbQuery: one INSERT, UPDATE or DELETE per post or delete,
// keyed by the table's primary key or, without one, by every searchable column.
#include <mysql.h>

#include <algorithm>
#include <cstring>

#include "app/dbaccess/datasets.h"
#include "app/dbaccess/row_statements.h"
#include "app/dbaccess/sql_literals.h"
#include "app/dbaccess/value_codec.h"
#include "platform/rtl/text.h"

using velmo::db::ColumnLiteral;
using velmo::db::KeyCondition;

struct TDbAbstractDataset::Target {
    std::string table;                      // as the statements name it
    const velmo::db::TableInfo* info = nullptr;
    std::vector<std::size_t> slots;         // slots whose column belongs to the table
    std::vector<std::size_t> keySlots;      // the slots that identify a row
};

TDbAbstractDataset::TDbAbstractDataset(TComponent* owner) : TDbAbstractRODataset(owner) {}

namespace {

bool SameName(const std::string& a, const std::string& b) { return SameText(a, b); }

const std::string* DefaultOf(const velmo::db::TableInfo& info, const std::string& column) {
    for (const auto& [name, value] : info.defaults) {
        if (SameName(name, column)) return &value;
    }
    return nullptr;
}

bool IsAutoIncrement(const velmo::db::TableInfo& info, const std::string& column) {
    return std::any_of(info.autoIncrement.begin(), info.autoIncrement.end(),
                       [&](const std::string& c) { return SameName(c, column); });
}

// The literal a key condition compares a column with: a FLOAT column holds its value in
// single precision, so the double read back (0.1) equals it only as the same float.
std::string KeyLiteral(std::string literal, const velmo::db::ResultColumn& column) {
    if (column.singleFloat && literal != "NULL") return "CAST(" + literal + " AS FLOAT)";
    return literal;
}

}  // namespace

TDbAbstractDataset::Target TDbAbstractDataset::ResolveTarget() {
    Target t;
    const auto& columns = Columns();
    const auto& slots = Slots();
    std::string table;
    std::string database;
    for (const auto& c : columns) {
        if (c.orgTable.empty()) continue;
        if (table.empty()) {
            table = c.orgTable;
            database = c.database;
        } else if (c.orgTable != table || c.database != database) {
            throw EDatabaseError("Cannot update a complex query with more then one table");
        }
    }
    if (table.empty()) throw EDatabaseError("Cannot update this query type");
    const std::string qualified = (database.empty() ? Connection()->Database : database) + "." + table;
    t.table = (database.empty() || database == Connection()->Database) ? table : qualified;
    t.info = &Connection()->TableMetadata(qualified);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& c = columns[static_cast<std::size_t>(slots[i].column)];
        if (c.orgTable == table && !c.orgName.empty()) t.slots.push_back(i);
    }
    // The primary key when the dataset holds all of it, otherwise every searchable column.
    bool keyComplete = !t.info->primaryKey.empty();
    for (const auto& keyColumn : t.info->primaryKey) {
        bool found = false;
        for (std::size_t i : t.slots) {
            if (SameName(columns[static_cast<std::size_t>(slots[i].column)].orgName, keyColumn)) {
                t.keySlots.push_back(i);
                found = true;
                break;
            }
        }
        if (!found) keyComplete = false;
    }
    if (!keyComplete) {
        t.keySlots.clear();
        for (std::size_t i : t.slots) {
            if (slots[i].blobIndex < 0) t.keySlots.push_back(i);
        }
    }
    return t;
}

void TDbAbstractDataset::CheckRequiredFields() {
    // A new row may leave a column empty that the server fills: a default or a counter.
    const bool inserting = State() == dsInsert;
    TRecordBuffer buffer = ActiveBuffer();
    const velmo::db::TableInfo* info = nullptr;
    for (TField* f : Fields) {
        if (!f->Required || f->ReadOnly || f->FieldKind() != fkData) continue;
        const Slot* slot = SlotOf(f);
        if (slot ? !SlotIsNull(buffer, *slot) : !f->IsNull()) continue;
        if (slot && inserting) {
            if (!info) info = ResolveTarget().info;
            const std::string& column = Columns()[static_cast<std::size_t>(slot->column)].orgName;
            if (DefaultOf(*info, column) || IsAutoIncrement(*info, column)) continue;
        }
        DatabaseErrorFmt(DataMessages::FieldRequired, {f->DisplayName()}, this);
    }
}

void TDbAbstractDataset::InternalPost() {
    TDbAbstractRODataset::InternalPost();  // the required fields
    const bool inserting = State() == dsInsert;
    TRecordBuffer buffer = ActiveBuffer();
    const Target t = ResolveTarget();
    const auto& columns = Columns();
    const auto& slots = Slots();
    TDbConnection* connection = Connection();
    const velmo::db::SqlEscaper escape = [connection](std::string_view s) { return connection->EscapeString(s); };

    // Defaults for empty columns, as native values, to write and to show after the post.
    std::vector<std::vector<std::uint8_t>> defaults(slots.size());
    std::vector<std::string> defaultBlobs(slots.size());
    std::vector<bool> hasDefault(slots.size(), false);
    for (std::size_t i : t.slots) {
        const std::string* text = DefaultOf(*t.info, columns[static_cast<std::size_t>(slots[i].column)].orgName);
        if (!text) continue;
        if (slots[i].blobIndex >= 0) {
            defaultBlobs[i] = *text;
            hasDefault[i] = true;
            continue;
        }
        defaults[i].assign(static_cast<std::size_t>(slots[i].dataSize) + 1, 0);
        hasDefault[i] = velmo::db::ServerTextToNative(slots[i].field->DataType(), slots[i].field->Size(),
                                                      text->data(), text->size(), false, defaults[i].data());
    }
    auto literalOf = [&](const Variant& value, std::size_t i) {
        return velmo::db::SqlLiteral(value, slots[i].field->DataType(), escape);
    };
    auto defaultLiteral = [&](std::size_t i) {
        if (slots[i].blobIndex >= 0) return literalOf(Variant(defaultBlobs[i]), i);
        return literalOf(velmo::db::NativeToVariant(slots[i].field->DataType(), defaults[i].data()), i);
    };
    auto orgName = [&](std::size_t i) -> const std::string& { return columns[static_cast<std::size_t>(slots[i].column)].orgName; };

    if (inserting) {
        std::vector<ColumnLiteral> values;
        values.reserve(t.slots.size());
        std::vector<std::size_t> filled;
        for (std::size_t i : t.slots) {
            if (SlotIsNull(buffer, slots[i]) && hasDefault[i]) {
                values.push_back({orgName(i), defaultLiteral(i)});
                filled.push_back(i);
            } else {
                values.push_back({orgName(i), literalOf(SlotVariant(buffer, slots[i]), i)});
            }
        }
        connection->ExecuteStatement(velmo::db::InsertStatement(t.table, values));
        for (std::size_t i : filled) {
            if (slots[i].blobIndex >= 0) WriteSlot(buffer, slots[i], nullptr, &defaultBlobs[i]);
            else WriteSlot(buffer, slots[i], defaults[i].data(), nullptr);
        }
        const auto insertId = mysql_insert_id(connection->Handle());
        for (std::size_t i : t.slots) {
            if (insertId == 0 || !SlotIsNull(buffer, slots[i]) || !IsAutoIncrement(*t.info, orgName(i))) continue;
            std::vector<std::uint8_t> native(static_cast<std::size_t>(slots[i].dataSize) + 1, 0);
            const std::string digits = std::to_string(insertId);
            if (velmo::db::ServerTextToNative(slots[i].field->DataType(), 0, digits.data(), digits.size(), false,
                                              native.data()))
                WriteSlot(buffer, slots[i], native.data(), nullptr);
        }
        StoreInsertedRow(buffer, GetBookmarkFlag(buffer) == bfEOF);
        return;
    }

    const std::int64_t rowId = RowIdOf(buffer);
    TRecordBuffer old = ScratchBuffer();
    std::vector<UnreadValue> unread;
    FillBuffer(old, rowId, &unread);
    std::vector<ColumnLiteral> changes;
    changes.reserve(t.slots.size());
    std::vector<bool> changed(slots.size(), false);
    for (std::size_t i : t.slots) {
        const Slot& s = slots[i];
        const bool newNull = SlotIsNull(buffer, s);
        const bool oldNull = SlotIsNull(old, s);
        bool same = newNull == oldNull;
        if (same && !newNull) {
            same = s.blobIndex >= 0 ? SlotVariant(buffer, s) == SlotVariant(old, s)
                                    : velmo::db::SameNative(s.field->DataType(), s.dataSize, SlotData(buffer, s),
                                                            SlotData(old, s));
        }
        if (same) continue;
        changed[i] = true;
        changes.push_back({orgName(i), newNull && hasDefault[i] ? defaultLiteral(i) : literalOf(SlotVariant(buffer, s), i)});
    }
    if (changes.empty()) return;
    const std::vector<KeyCondition> key = KeyConditions(t, old, unread);
    const std::uint64_t matched = connection->ExecuteStatement(velmo::db::UpdateStatement(t.table, changes, key));
    if (matched == 0) throw EDatabaseError("Row not found in " + t.table + ": it was changed or deleted by another user");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (changed[i]) unread[i].reset();
        if (changed[i] && SlotIsNull(buffer, slots[i]) && hasDefault[i]) {
            if (slots[i].blobIndex >= 0) WriteSlot(buffer, slots[i], nullptr, &defaultBlobs[i]);
            else WriteSlot(buffer, slots[i], defaults[i].data(), nullptr);
        }
    }
    StoreEditedRow(rowId, buffer, std::move(unread));
}

void TDbAbstractDataset::InternalDelete() {
    TRecordBuffer buffer = ActiveBuffer();
    const std::int64_t rowId = RowIdOf(buffer);
    const Target t = ResolveTarget();
    TDbConnection* connection = Connection();
    TRecordBuffer old = ScratchBuffer();
    std::vector<UnreadValue> unread;
    FillBuffer(old, rowId, &unread);
    const std::uint64_t matched =
        connection->ExecuteStatement(velmo::db::DeleteStatement(t.table, KeyConditions(t, old, unread)));
    if (matched == 0) throw EDatabaseError("Row not found in " + t.table + ": it was changed or deleted by another user");
    RemoveStoredRow(rowId);
}

// ---------------------------------------------------------------------------------------------
// The stored rows after a write

std::vector<KeyCondition> TDbAbstractDataset::KeyConditions(const Target& t, TRecordBuffer old,
                                                            const std::vector<UnreadValue>& unread) {
    const auto& slots = Slots();
    const auto& columns = Columns();
    TDbConnection* connection = Connection();
    const velmo::db::SqlEscaper escape = [connection](std::string_view s) { return connection->EscapeString(s); };
    std::vector<KeyCondition> key;
    for (std::size_t i : t.keySlots) {
        const auto& column = columns[static_cast<std::size_t>(slots[i].column)];
        // A value that reads as NULL but is stored ("0000-00-00", "2014-03-00") is matched
        // by its stored text: "IS NULL" would find no row.
        if (unread[i]) key.push_back({column.orgName, "'" + escape(*unread[i]) + "'"});
        else if (SlotIsNull(old, slots[i])) key.push_back({column.orgName, std::nullopt});
        else
            key.push_back({column.orgName, KeyLiteral(velmo::db::SqlLiteral(SlotVariant(old, slots[i]),
                                                                            slots[i].field->DataType(), escape),
                                                      column)});
    }
    return key;
}

void TDbAbstractRODataset::StoreEditedRow(std::int64_t rowId, TRecordBuffer buffer, std::vector<UnreadValue> unread) {
    auto owned = std::make_unique<OwnedRow>();
    owned->data.assign(buffer + dataOffset_, buffer + dataOffset_ + dataSize_);
    if (auto it = blobValues_.find(buffer); it != blobValues_.end()) owned->blobs = it->second;
    owned->blobs.resize(static_cast<std::size_t>(blobCount_));
    owned->unread = std::move(unread);
    rows_[static_cast<std::size_t>(rowId)].owned = std::move(owned);

    const auto pos = positionOf_[static_cast<std::size_t>(rowId)];
    if (!RowPasses(rowId)) {
        if (pos >= 0) visible_.erase(visible_.begin() + pos);
        ReindexVisible();
        cursor_ = visible_.empty() ? -1 : std::min<std::int64_t>(pos, static_cast<std::int64_t>(visible_.size()) - 1);
        return;
    }
    if (!sortOrder_.empty() && pos >= 0) {
        // Out of the view and back into it at its place in the order.
        visible_.erase(visible_.begin() + pos);
        positionOf_[static_cast<std::size_t>(rowId)] = -1;
        PlaceSorted(rowId, pos);
        ReindexVisibleFrom(static_cast<std::size_t>(std::min<std::int64_t>(pos, positionOf_[static_cast<std::size_t>(rowId)])));
    } else if (!sortOrder_.empty()) {
        SortVisible();
        ReindexVisible();
    }
    cursor_ = positionOf_[static_cast<std::size_t>(rowId)];
}

std::int64_t TDbAbstractRODataset::StoreInsertedRow(TRecordBuffer buffer, bool append) {
    StoredRow row;
    row.owned = std::make_unique<OwnedRow>();
    row.owned->data.assign(buffer + dataOffset_, buffer + dataOffset_ + dataSize_);
    if (auto it = blobValues_.find(buffer); it != blobValues_.end()) row.owned->blobs = it->second;
    row.owned->blobs.resize(static_cast<std::size_t>(blobCount_));
    row.owned->unread.assign(slots_.size(), std::nullopt);
    rows_.push_back(std::move(row));
    const auto rowId = static_cast<std::int64_t>(rows_.size() - 1);
    positionOf_.push_back(-1);
    if (!RowPasses(rowId)) {
        cursor_ = visible_.empty() ? -1 : std::clamp<std::int64_t>(cursor_, 0, static_cast<std::int64_t>(visible_.size()) - 1);
        return rowId;
    }
    // An insert lands before the row under the cursor, an append at the end.
    std::int64_t at = append || cursor_ < 0 || cursor_ > static_cast<std::int64_t>(visible_.size())
                          ? static_cast<std::int64_t>(visible_.size())
                          : cursor_;
    if (sortOrder_.empty()) {
        visible_.insert(visible_.begin() + at, rowId);
        ReindexVisibleFrom(static_cast<std::size_t>(at));
    } else {
        PlaceSorted(rowId, at);
    }
    cursor_ = positionOf_[static_cast<std::size_t>(rowId)];
    return rowId;
}

void TDbAbstractRODataset::RemoveStoredRow(std::int64_t rowId) {
    rows_[static_cast<std::size_t>(rowId)].deleted = true;
    rows_[static_cast<std::size_t>(rowId)].owned.reset();
    const auto pos = positionOf_[static_cast<std::size_t>(rowId)];
    if (pos >= 0) visible_.erase(visible_.begin() + pos);
    ReindexVisible();
    const auto count = static_cast<std::int64_t>(visible_.size());
    cursor_ = count == 0 ? -1 : std::min<std::int64_t>(pos < 0 ? 0 : pos, count - 1);
}
