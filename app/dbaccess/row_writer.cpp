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


struct TDbAbstractDataset::Target {
    // What it was worked out for.
    std::uint64_t layout = 0;
    const TDbConnection* connection = nullptr;
    std::uint64_t link = 0;  // the connection's TableMetadataGeneration
    std::string database;

    std::string table;  // as the statements name it
    const velmo::db::TableInfo* info = nullptr;
    std::vector<std::size_t> slots;          // slots whose column belongs to the table
    std::vector<std::size_t> keySlots;       // the slots that identify a row
    std::vector<std::size_t> autoIncrement;  // slots the server's counter fills

    // Per slot of the dataset: the column's default as the server gave it, when it has one.
    struct Default {
        bool present = false;              // read as a value (a zero date is none)
        bool serverFills = false;          // a default text or a counter: may stay empty
        std::vector<std::uint8_t> native;  // the native value, as WriteSlot takes it
        std::string blob;
        std::string literal;
    };
    std::vector<Default> defaults;
    std::vector<std::string> identifiers;  // per slot: its column as statements write it
    std::string insertHead;                // "INSERT INTO t (a,b,...) VALUES ("
    std::string updateHead;                // "UPDATE t SET "
    std::string deleteHead;                // "DELETE FROM t"
    velmo::db::SqlEscaper escape;
};

TDbAbstractDataset::TDbAbstractDataset(TComponent* owner) : TDbAbstractRODataset(owner) {}
TDbAbstractDataset::~TDbAbstractDataset() = default;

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

}  // namespace

const TDbAbstractDataset::Target& TDbAbstractDataset::ResolvedTarget() {
    TDbConnection* connection = Connection();
    if (!connection) throw EDatabaseError("Database connection component is not assigned");
    // A reopened cursor (another statement, another table), another link or table metadata
    // forgotten otherwise, or another default database each make it stale.
    if (!target_ || target_->layout != LayoutGeneration() || target_->connection != connection ||
        target_->link != connection->TableMetadataGeneration() || target_->database != connection->Database) {
        target_.reset();
        target_ = std::make_unique<Target>(ResolveTarget());
    }
    return *target_;
}

TDbAbstractDataset::Target TDbAbstractDataset::ResolveTarget() {
    Target t;
    TDbConnection* connection = Connection();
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
    const std::string qualified = (database.empty() ? connection->Database : database) + "." + table;
    t.table = (database.empty() || database == connection->Database) ? table : qualified;
    t.info = &connection->TableMetadata(qualified);
    // Taken after the metadata: asking for it may have opened the link.
    t.layout = LayoutGeneration();
    t.connection = connection;
    t.link = connection->TableMetadataGeneration();
    t.database = connection->Database;
    t.escape = [connection](std::string& out, std::string_view s) { connection->AppendEscaped(out, s); };

    auto orgName = [&](std::size_t i) -> const std::string& {
        return columns[static_cast<std::size_t>(slots[i].column)].orgName;
    };
    std::vector<std::string> names;
    t.identifiers.resize(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& c = columns[static_cast<std::size_t>(slots[i].column)];
        if (c.orgTable == table && !c.orgName.empty()) {
            t.slots.push_back(i);
            names.push_back(c.orgName);
            t.identifiers[i] = velmo::db::SqlIdentifier(c.orgName);
        }
    }
    t.insertHead = velmo::db::InsertHead(t.table, names);
    t.updateHead = velmo::db::UpdateHead(t.table);
    t.deleteHead = velmo::db::DeleteHead(t.table);
    // The primary key when the dataset holds all of it, otherwise every searchable column.
    bool keyComplete = !t.info->primaryKey.empty();
    for (const auto& keyColumn : t.info->primaryKey) {
        bool found = false;
        for (std::size_t i : t.slots) {
            if (SameName(orgName(i), keyColumn)) {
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

    // Defaults for empty columns, as native values, to write and to show after a post.
    t.defaults.resize(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string* text = DefaultOf(*t.info, orgName(i));
        const bool counter = IsAutoIncrement(*t.info, orgName(i));
        t.defaults[i].serverFills = text || counter;
        if (counter && std::find(t.slots.begin(), t.slots.end(), i) != t.slots.end()) t.autoIncrement.push_back(i);
    }
    for (std::size_t i : t.slots) {
        const std::string* text = DefaultOf(*t.info, orgName(i));
        if (!text) continue;
        auto& d = t.defaults[i];
        const TFieldType type = slots[i].field->DataType();
        if (slots[i].blobIndex >= 0) {
            d.blob = *text;
            d.present = true;
            d.literal = velmo::db::SqlLiteral(Variant(d.blob), type, t.escape);
            continue;
        }
        d.native.assign(static_cast<std::size_t>(slots[i].dataSize) + 1, 0);
        d.present = velmo::db::ServerTextToNative(type, slots[i].field->Size(), text->data(), text->size(), false,
                                                  d.native.data());
        if (d.present)
            d.literal = velmo::db::SqlLiteral(velmo::db::NativeToVariant(type, d.native.data()), type, t.escape);
    }
    return t;
}

void TDbAbstractDataset::CheckRequiredFields() {
    // A new row may leave a column empty that the server fills: a default or a counter.
    const bool inserting = State() == dsInsert;
    TRecordBuffer buffer = ActiveBuffer();
    const Target* t = nullptr;
    for (TField* f : Fields) {
        if (!f->Required || f->ReadOnly || f->FieldKind() != fkData) continue;
        const Slot* slot = SlotOf(f);
        if (slot ? !SlotIsNull(buffer, *slot) : !f->IsNull()) continue;
        if (slot && inserting) {
            if (!t) t = &ResolvedTarget();
            if (t->defaults[static_cast<std::size_t>(slot - Slots().data())].serverFills) continue;
        }
        DatabaseErrorFmt(DataMessages::FieldRequired, {f->DisplayName()}, this);
    }
}

void TDbAbstractDataset::InternalPost() {
    TDbAbstractRODataset::InternalPost();  // the required fields
    TRecordBuffer buffer = ActiveBuffer();
    const Target& t = ResolvedTarget();
    if (State() == dsInsert)
        PostInsert(t, buffer);
    else
        PostEdit(t, buffer);
}

void TDbAbstractDataset::RefuseTextLatin5Lacks(TFieldType type, TRecordBuffer buffer, const Slot& slot) {
    // The link would send such a character as "?", and a memo's NUL would be stored where no
    // one types it: the row is refused before its statement goes, and the user is told which
    // field holds what.
    // A text field's buffer ends at its first NUL, so only a memo can hold one.
    char32_t lacking = 0;
    if (type == ftString || type == ftFixedChar || type == ftWideString) {
        lacking = FirstCharacterLatin5Lacks(reinterpret_cast<const char*>(SlotData(buffer, slot)));
    } else if (type == ftMemo || type == ftFmtMemo) {
        const std::string refusal = velmo::db::UnstorableTextRefusal(slot.field->DisplayName(),
                                                                     SlotVariant(buffer, slot).AsString());
        if (!refusal.empty()) throw EDatabaseError(refusal);
    }
    if (lacking != 0) throw EDatabaseError(velmo::db::Latin5CharacterRefusal(slot.field->DisplayName(), lacking));
}

void TDbAbstractDataset::AppendSlotLiteral(std::string& sql, const Target& t, TRecordBuffer buffer, const Slot& slot) {
    if (SlotIsNull(buffer, slot)) {
        sql += "NULL";
        return;
    }
    const TFieldType type = slot.field->DataType();
    RefuseTextLatin5Lacks(type, buffer, slot);
    if (slot.blobIndex >= 0 || !velmo::db::AppendNativeLiteral(sql, type, SlotData(buffer, slot), t.escape))
        velmo::db::AppendSqlLiteral(sql, SlotVariant(buffer, slot), type, t.escape);
}

void TDbAbstractDataset::PostInsert(const Target& t, TRecordBuffer buffer) {
    const auto& slots = Slots();
    TDbConnection* connection = Connection();
    // One statement text, built in place: the column list is the same for every row.
    std::string& sql = statement_;
    sql.assign(t.insertHead);
    filled_.clear();
    bool first = true;
    for (std::size_t i : t.slots) {
        if (!first) sql += ',';
        first = false;
        const Slot& s = slots[i];
        if (SlotIsNull(buffer, s)) {
            if (t.defaults[i].present) {
                sql += t.defaults[i].literal;
                filled_.push_back(i);
            } else {
                sql += "NULL";
            }
            continue;
        }
        AppendSlotLiteral(sql, t, buffer, s);
    }
    sql += ')';
    connection->ExecuteStatement(sql);
    for (std::size_t i : filled_) {
        const auto& d = t.defaults[i];
        if (slots[i].blobIndex >= 0)
            WriteSlot(buffer, slots[i], nullptr, &d.blob);
        else
            WriteSlot(buffer, slots[i], d.native.data(), nullptr);
    }
    if (!t.autoIncrement.empty()) {
        const auto insertId = mysql_insert_id(connection->Handle());
        for (std::size_t i : t.autoIncrement) {
            if (insertId == 0 || !SlotIsNull(buffer, slots[i])) continue;
            std::vector<std::uint8_t> native(static_cast<std::size_t>(slots[i].dataSize) + 1, 0);
            const std::string digits = std::to_string(insertId);
            if (velmo::db::ServerTextToNative(slots[i].field->DataType(), 0, digits.data(), digits.size(), false,
                                              native.data()))
                WriteSlot(buffer, slots[i], native.data(), nullptr);
        }
    }
    StoreInsertedRow(buffer, GetBookmarkFlag(buffer) == bfEOF);
}

void TDbAbstractDataset::PostEdit(const Target& t, TRecordBuffer buffer) {
    const auto& slots = Slots();
    TDbConnection* connection = Connection();
    const std::int64_t rowId = RowIdOf(buffer);
    TRecordBuffer old = ScratchBuffer();
    FillBuffer(old, rowId, &unread_);
    // The changed columns only, written in place after the cached head.
    std::string& sql = statement_;
    sql.assign(t.updateHead);
    std::size_t changes = 0;
    changed_.assign(slots.size(), false);
    for (std::size_t i : t.slots) {
        const Slot& s = slots[i];
        const bool newNull = SlotIsNull(buffer, s);
        const bool oldNull = SlotIsNull(old, s);
        bool same = newNull == oldNull;
        if (same && !newNull) {
            same = s.blobIndex >= 0
                       ? SlotVariant(buffer, s) == SlotVariant(old, s)
                       : velmo::db::SameNative(s.field->DataType(), s.dataSize, SlotData(buffer, s), SlotData(old, s));
        }
        if (same) continue;
        changed_[i] = true;
        if (changes++) sql += ',';
        sql += t.identifiers[i];
        sql += '=';
        if (newNull && t.defaults[i].present)
            sql += t.defaults[i].literal;
        else
            AppendSlotLiteral(sql, t, buffer, s);
    }
    if (changes == 0) return;
    AppendKeyConditions(sql, t, old, unread_);
    const std::uint64_t matched = connection->ExecuteStatement(sql);
    if (matched == 0)
        throw EDatabaseError("Row not found in " + t.table + ": it was changed or deleted by another user");
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!changed_[i]) continue;
        unread_[i].reset();
        const auto& d = t.defaults[i];
        if (SlotIsNull(buffer, slots[i]) && d.present) {
            if (slots[i].blobIndex >= 0)
                WriteSlot(buffer, slots[i], nullptr, &d.blob);
            else
                WriteSlot(buffer, slots[i], d.native.data(), nullptr);
        }
    }
    StoreEditedRow(rowId, buffer, unread_);
}

void TDbAbstractDataset::InternalDelete() {
    TRecordBuffer buffer = ActiveBuffer();
    const std::int64_t rowId = RowIdOf(buffer);
    const Target& t = ResolvedTarget();
    TDbConnection* connection = Connection();
    TRecordBuffer old = ScratchBuffer();
    FillBuffer(old, rowId, &unread_);
    std::string& sql = statement_;
    sql.assign(t.deleteHead);
    AppendKeyConditions(sql, t, old, unread_);
    const std::uint64_t matched = connection->ExecuteStatement(sql);
    if (matched == 0)
        throw EDatabaseError("Row not found in " + t.table + ": it was changed or deleted by another user");
    RemoveStoredRow(rowId);
}

void TDbAbstractDataset::AppendKeyConditions(std::string& sql, const Target& t, TRecordBuffer old,
                                             const std::vector<UnreadValue>& unread) {
    const auto& slots = Slots();
    const auto& columns = Columns();
    for (std::size_t k = 0; k < t.keySlots.size(); ++k) {
        const std::size_t i = t.keySlots[k];
        velmo::db::AppendConditionColumn(sql, k, t.identifiers[i]);
        if (unread[i]) {
            // A value that reads as NULL but is stored ("0000-00-00", "2014-03-00") is
            // matched by its stored text: "IS NULL" would find no row.
            sql += "='";
            t.escape(sql, *unread[i]);
            sql += '\'';
        } else if (SlotIsNull(old, slots[i])) {
            velmo::db::AppendIsNull(sql);
        } else if (columns[static_cast<std::size_t>(slots[i].column)].singleFloat) {
            // A FLOAT column holds its value in single precision, so the double read back
            // (0.1) equals it only as the same float.
            sql += "=CAST(";
            AppendSlotLiteral(sql, t, old, slots[i]);
            sql += " AS FLOAT)";
        } else {
            sql += '=';
            AppendSlotLiteral(sql, t, old, slots[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The stored rows after a write

void TDbAbstractRODataset::StoreEditedRow(std::int64_t rowId, TRecordBuffer buffer,
                                          const std::vector<UnreadValue>& unread) {
    auto owned = std::make_unique<OwnedRow>();
    owned->data.assign(buffer + dataOffset_, buffer + dataOffset_ + dataSize_);
    if (auto it = blobValues_.find(buffer); it != blobValues_.end()) owned->blobs = it->second;
    owned->blobs.resize(static_cast<std::size_t>(blobCount_));
    // Most rows hold no value that reads as NULL: keep no list for them.
    if (std::any_of(unread.begin(), unread.end(), [](const UnreadValue& u) { return u.has_value(); }))
        owned->unread = unread;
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
        ReindexVisibleFrom(
            static_cast<std::size_t>(std::min<std::int64_t>(pos, positionOf_[static_cast<std::size_t>(rowId)])));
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
    rows_.push_back(std::move(row));
    const auto rowId = static_cast<std::int64_t>(rows_.size() - 1);
    positionOf_.push_back(-1);
    if (!RowPasses(rowId)) {
        cursor_ = visible_.empty()
                      ? -1
                      : std::clamp<std::int64_t>(cursor_, 0, static_cast<std::int64_t>(visible_.size()) - 1);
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
