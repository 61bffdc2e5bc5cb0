// Opening, reading and navigating the datasets of the database access layer.
#include "app/dbaccess/datasets.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

#include "app/dbaccess/column_types.h"
#include "platform/rtl/text.h"
#include "app/dbaccess/parameter_scanner.h"
#include "app/dbaccess/sql_literals.h"
#include "app/dbaccess/value_codec.h"
#include "platform/rtl/text.h"

using velmo::db::ResultColumn;

namespace {

// What a record buffer begins with.
struct BufferHeader {
    // Index into rows_ of the stored row this buffer shows, or -1 for a new record
    // (InternalInitRecord) and for a buffer given a null bookmark.
    std::int64_t rowId;
    // The value of dataId_ when the buffer was filled. Open, close and refresh each bump dataId_,
    // so a mismatch means rowId indexes an earlier result.
    std::int64_t dataId;
    // The bookmark flag, kept as an int32 and cast back by GetBookmarkFlag.
    std::int32_t flag;
    std::int32_t reserved;
};

// The header is copied out with memcpy rather than reached through a cast, because the buffer is a
// plain byte array with no alignment the struct could count on.
BufferHeader ReadHeader(const std::uint8_t* buffer) {
    BufferHeader h;
    std::memcpy(&h, buffer, sizeof h);
    return h;
}

// Writes the whole header back. Callers that change one member read, modify and write all of it,
// as SetBookmarkData does.
void WriteHeader(std::uint8_t* buffer, const BufferHeader& h) { std::memcpy(buffer, &h, sizeof h); }

// The null byte of a slot whose column is not converted yet. Above the values a field reads
// in place, so that a field with a direct slot asks GetFieldData, which converts it.
constexpr std::uint8_t SlotToConvert = 3;
// Elsewhere the null byte holds 0 for null or 1 for present, as DecodeSlot and WriteSlot write it.
// The marker must sit above every value a direct field takes in place, or a marked slot would be
// read as data.
static_assert(SlotToConvert > kDirectSlotInPlaceMax);

// Rows filled between two forgettings of a column read ahead.
constexpr int ConvertAheadPeriod = 128;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and connection

TDbAbstractRODataset::TDbAbstractRODataset(TComponent* owner) : TDataSet(owner) {
    // DataEvent is the framework's own here: a step no control is shown may take the quick way.
    SetPlainMoveEvents(true);
    // Any edit of the SQL text closes the dataset and rebuilds the parameter list through
    // StatementChanged.
    sqlText_.OnChange = [this] { StatementChanged(); };
    // The master link is owned here. A change of the master's record and its disabling both go to
    // MasterChanged.
    masterLink_ = std::make_unique<TMasterDataLink>(this);
    masterLink_->OnMasterChange = [this](TObject*) { MasterChanged(); };
    masterLink_->OnMasterDisable = [this](TObject*) { MasterChanged(); };
}

// Clearing the close events first keeps user handlers from running during destruction. Exceptions
// from Close are swallowed because a destructor must not throw.
TDbAbstractRODataset::~TDbAbstractRODataset() {
    // The framework's destructor can no longer reach our overrides: close while we exist.
    if (Active()) {
        BeforeClose = nullptr;
        AfterClose = nullptr;
        try {
            Close();
        } catch (...) {
        }
    }
    // The master link is released before the connection is told, while the dataset is still whole.
    masterLink_.reset();
    if (connection_) connection_->DetachClient(this);
}

// Setting the same connection again does nothing. Otherwise the dataset closes first, because its
// open result belongs to the old connection. Free notification makes Notification clear
// connection_ if the connection component is destroyed.
void TDbAbstractRODataset::SetConnection(TDbConnection* connection) {
    if (connection == connection_) return;
    Close();
    if (connection_) {
        connection_->DetachClient(this);
        connection_->RemoveFreeNotification(this);
    }
    connection_ = connection;
    if (connection_) {
        connection_->AttachClient(this);
        connection_->FreeNotification(this);
    }
}

// Only removals matter. When the connection or the master source is being destroyed, its pointer
// is cleared so nothing dangles, and the master link is cut from the source.
void TDbAbstractRODataset::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == connection_) connection_ = nullptr;
    if (component == masterSource_) {
        masterSource_ = nullptr;
        if (masterLink_) masterLink_->SetDataSource(nullptr);
    }
}

// The connection calls this before it disconnects, so no result outlives its link.
void TDbAbstractRODataset::CloseForDisconnect() { Close(); }

// ---------------------------------------------------------------------------------------------
// Statement

void TDbAbstractRODataset::StatementChanged() {
    // The parameter list is rebuilt from the names ScanParameters finds, or left empty when
    // paramCheck_ is off. AssignValues then takes values from the saved copy, so values already
    // set can carry over an edit of the text.
    Close();
    std::vector<std::string> names;
    if (paramCheck_) names = velmo::db::ScanParameters(sqlText_.Text()).names;
    TParams old;
    old.Assign(params_);
    params_.Clear();
    for (const auto& name : names)
        params_.AddParam(name);
    params_.AssignValues(old);
}

// Builds the text actually sent. It rejects blank text and a missing connection, connects if
// needed, and, with paramCheck_, replaces each scanned parameter by an SQL literal made from its
// TParam.
std::string TDbAbstractRODataset::StatementText() {
    const std::string text = sqlText_.Text();
    if (Trim(text).empty()) throw EDatabaseError("SQL Query is empty");
    if (!connection_) throw EDatabaseError("Database connection component is not assigned");
    connection_->EnsureConnected();
    if (!paramCheck_) return text;
    const auto scanned = velmo::db::ScanParameters(text);
    // With no parameters found, the scan leaves the text as its single fragment, which is returned
    // unchanged.
    if (scanned.names.empty()) return scanned.fragments.front();
    std::vector<std::string> literals;
    // String values are escaped by the connection's AppendEscaped, so quoting follows the live
    // link.
    const velmo::db::SqlEscaper escape = [this](std::string& out, std::string_view s) {
        connection_->AppendEscaped(out, s);
    };
    for (const auto& name : scanned.names) {
        const TParam* param = params_.FindParam(name);
        // A scanned name with no TParam of that name renders as NULL instead of failing.
        if (!param) {
            literals.emplace_back("NULL");
            continue;
        }
        // A parameter with no declared type (ftUnknown) takes the type its current value suggests,
        // so SqlLiteral knows whether to quote it.
        const TFieldType type = param->DataType != ftUnknown ? param->DataType
                                                             : velmo::db::FieldTypeOfValue(param->Value());
        literals.push_back(velmo::db::SqlLiteral(param->Value(), type, escape));
    }
    return scanned.Render(literals);
}

// For statements without a result set. The dataset is closed first, and rowsAffected_ keeps the
// count the connection returns.
void TDbAbstractRODataset::ExecuteNoRows() {
    Close();
    const std::string text = StatementText();
    rowsAffected_ = connection_->ExecuteStatement(text);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDbAbstractRODataset::InternalOpen() {
    // The order matters. The statement runs, and dataId_ is bumped so older bookmarks stop
    // matching. Columns are read before field defs, fields are bound and checked before
    // BuildLayout lays out slots from them, and rows are fetched last.
    const std::string text = StatementText();
    result_ = connection_->OpenResult(text);
    ++dataId_;
    MYSQL_RES* res = result_.get();
    ReadColumns(res);
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    CheckFieldKinds();
    BuildLayout();

    KeepFetchedRows(res);
    cursorOpen_ = true;
    // Master filtering applies only when a master source is set and linkedFields_ names at least
    // one field. RebuildVisible(-1) then fills visible_ and positionOf_, and a cursor of -1 stands
    // before the first row.
    masterRestricted_ = masterSource_ && !SplitFieldNames(linkedFields_).empty();
    RebuildVisible(-1);
    cursor_ = -1;
}

// The MYSQL_ROW pointers are kept instead of copying cell text, so rows_ is usable only while the
// result it came from is held. Lengths go in one flat array, with row r's lengths starting at r*n.
// With n = 20, row 3 uses lengths_[60..79].
void TDbAbstractRODataset::KeepFetchedRows(MYSQL_RES* res) {
    const unsigned n = mysql_num_fields(res);
    // The vectors are sized from the server's row count up front, so the loop normally only writes
    // into them.
    const auto rowCount = static_cast<std::size_t>(mysql_num_rows(res));
    rows_.clear();
    rows_.resize(rowCount);
    lengths_.resize(rowCount * n);
    std::size_t count = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lens = mysql_fetch_lengths(res);
        if (count == rows_.size()) {  // more rows than the result counted: never expected
            rows_.emplace_back();
            lengths_.resize(lengths_.size() + n);
        }
        StoredRow& stored = rows_[count];
        stored.raw = row;
        // rawIndex is where this row's lengths begin in lengths_; DecodeSlot adds the column
        // number to it.
        stored.rawIndex = count * n;
        std::uint32_t* to = lengths_.data() + stored.rawIndex;
        unsigned i = 0;
        for (; i + 4 <= n; i += 4) {  // four at a time: a hundred thousand rows of twenty
            to[i] = static_cast<std::uint32_t>(lens[i]);
            to[i + 1] = static_cast<std::uint32_t>(lens[i + 1]);
            to[i + 2] = static_cast<std::uint32_t>(lens[i + 2]);
            to[i + 3] = static_cast<std::uint32_t>(lens[i + 3]);
        }
        for (; i < n; ++i)
            to[i] = static_cast<std::uint32_t>(lens[i]);
        ++count;
    }
    // Trimming to the rows actually fetched drops any slots left empty when fewer rows came than
    // were counted.
    rows_.resize(count);
    lengths_.resize(count * n);
}

// Rebuilds columns_ from the MySQL field metadata. The character set of the connection handle
// decides how byte lengths become character sizes.
void TDbAbstractRODataset::ReadColumns(MYSQL_RES* res) {
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    columns_.clear();
    // Lengths count bytes of the link's character set; latin5 has one per character.
    MY_CHARSET_INFO charset;
    mysql_get_character_set_info(connection_->Handle(), &charset);
    // mbmaxlen is the widest character in bytes; a value of 0 or 1 is treated as one byte per
    // character.
    const unsigned bytesPerChar = charset.mbmaxlen > 1 ? charset.mbmaxlen : 1;
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD& f = fields[i];
        velmo::db::ColumnDescription d;
        d.type = f.type;
        d.flags = f.flags;
        d.decimals = f.decimals;
        d.binaryCharset = f.charsetnr == 63;
        // A column whose reported length is 30 bytes, under a character set with mbmaxlen 3, gets
        // size 10. A binaryCharset column keeps 30, since its length already counts bytes.
        d.length = f.length / (d.binaryCharset ? 1 : bytesPerChar);
        const auto kind = velmo::db::ColumnKindOf(d);
        ResultColumn c;
        // Names arrive as latin5 bytes with explicit lengths, so they are not read as C strings;
        // each is converted to UTF-8.
        c.name = Latin5ToUtf8(std::string_view(f.name, f.name_length));
        c.orgName = Latin5ToUtf8(std::string_view(f.org_name, f.org_name_length));
        c.orgTable = Latin5ToUtf8(std::string_view(f.org_table, f.org_table_length));
        c.database = Latin5ToUtf8(std::string_view(f.db, f.db_length));
        c.type = kind.type;
        c.size = kind.size;
        // A NOT NULL auto-increment column is not required, because the server supplies its value
        // when none is sent.
        c.required = (f.flags & NOT_NULL_FLAG) != 0 && (f.flags & AUTO_INCREMENT_FLAG) == 0;
        c.singleFloat = f.type == MYSQL_TYPE_FLOAT;
        c.decimal = f.type == MYSQL_TYPE_DECIMAL || f.type == MYSQL_TYPE_NEWDECIMAL;
        // valuesFit feeds BuildLayout: a column whose values may not fit its field kind is
        // converted at fetch.
        c.valuesFit = velmo::db::ValuesFitKind(d);
        columns_.push_back(std::move(c));
    }
    ++layoutGeneration_;
}

// May be called before open. With no result held, the statement is run once just for its metadata,
// and the probe result is released at the end of the block.
void TDbAbstractRODataset::InternalInitFieldDefs() {
    if (!cursorOpen_ && !result_) {
        // Asked before opening: run the statement for its column descriptions only.
        auto probe = connection_ ? connection_->OpenResult(StatementText()) : velmo::db::DbResultPtr();
        // An empty probe is reported as an unassigned connection, the same as when connection_ is
        // null.
        if (!probe) throw EDatabaseError("Database connection component is not assigned");
        ReadColumns(probe.get());
    }
    FieldDefs.Clear();
    // A join can return two columns of one name (kvrtm.Kdv and kvrtl.KDV): the later one is
    // named with "_1" (then "_2"...), so that every column has a field of its own.
    for (const auto& c : columns_) {
        std::string name = c.name;
        // Two columns named A become A and A_1. A third A tries A_1, finds it taken, and becomes
        // A_2.
        for (int n = 1; FieldDefs.IndexOf(name) >= 0; ++n)
            name = c.name + "_" + std::to_string(n);
        FieldDefs.Add(name, c.type, c.size, c.required);
    }
    FieldDefs.Updated = true;
}

// Only data fields with a column number are checked; FieldNo is 1-based, hence FieldNo - 1. A
// persistent field whose type falls in another group than its column raises the mismatch error.
void TDbAbstractRODataset::CheckFieldKinds() {
    for (TField* f : Fields) {
        if (f->FieldKind() != fkData || f->FieldNo() <= 0) continue;
        const auto& c = columns_[static_cast<std::size_t>(f->FieldNo() - 1)];
        // A decimal field over a decimal column holds every digit the column has.
        const bool exactDecimal = c.decimal && (f->DataType() == ftBCD || f->DataType() == ftFMTBcd);
        if (!exactDecimal && !velmo::db::SameFieldTypeGroup(f->DataType(), c.type))
            DatabaseErrorFmt("Type mismatch for field '%s', expecting: %s actual: %s",
                             {f->FieldName(), FieldTypeName(f->DataType()), FieldTypeName(c.type)}, this);
    }
}

// The record buffer is the header, then one slot per data field: a null byte followed by dataSize
// bytes. Blobs take only the null byte and keep their text in blobValues_. Calculated fields
// follow at calcOffset_. Example after header H: an Integer of DataSize 4 takes H..H+4, a memo
// takes H+5, and a Float of 8 takes H+6..H+14, so dataSize_ is 15.
void TDbAbstractRODataset::BuildLayout() {
    ++layoutGeneration_;
    slots_.clear();
    slotOfColumn_.assign(columns_.size(), -1);
    int offset = static_cast<int>(sizeof(BufferHeader));
    dataOffset_ = offset;
    blobCount_ = 0;
    for (TField* f : Fields) {
        if (f->FieldKind() != fkData || f->FieldNo() <= 0) continue;
        Slot s;
        s.field = f;
        s.column = f->FieldNo() - 1;
        s.offset = offset;
        s.dataSize = f->IsBlob() ? 0 : f->DataSize();
        if (f->IsBlob()) s.blobIndex = blobCount_++;
        // A field of another kind than its column's (a persistent one) may not hold a value.
        const auto& c = columns_[static_cast<std::size_t>(s.column)];
        // convertAtFetch slots are never left marked for later. They are always decoded while
        // filling, because their stored value must be converted as it arrives.
        s.convertAtFetch = f->DataType() != c.type || !c.valuesFit;
        s.type = f->DataType();
        s.size = f->Size();
        // cellConverts slots can go through the batched ConvertLatin5Cells pass in
        // FillBufferForReading instead of one DecodeSlot call each.
        s.cellConverts = s.blobIndex < 0 && velmo::db::ConvertsLatin5Cell(s.type);
        offset += 1 + s.dataSize;
        const auto column = static_cast<std::size_t>(s.column);
        // slotOfColumn_ keeps the first slot of each column. A second field on the same column is
        // found by SlotOf's linear scan.
        if (column < slotOfColumn_.size() && slotOfColumn_[column] < 0)
            slotOfColumn_[column] = static_cast<int>(slots_.size());
        slots_.push_back(s);
    }
    dataSize_ = offset - dataOffset_;
    calcOffset_ = offset;
    recordSize_ = offset + CalcFieldsSize();
    // ConvertOnRead is read once, here; the fill path and direct access follow this copy until the
    // next layout.
    convertingOnRead_ = ConvertOnRead;
    // Clearing the convert-ahead flags and marking the plan stale makes the next
    // FillBufferForReading build its plan for these slots.
    convertAhead_.assign(slots_.size(), 0);
    fillsSinceForget_ = 0;
    nextToForget_ = 0;
    fillPlanStale_ = true;
    AssignDirectSlots();
}

// Direct access is on only while converting on read with at least one slot. Every field is first
// reset to -1, so one left out keeps reading through GetFieldData.
void TDbAbstractRODataset::AssignDirectSlots() {
    // Fields read the numbers, texts and dates of the active row straight from its buffer
    // once they are converted there (dates decoded from their native form as DataConvert,
    // which this dataset keeps, decodes them); blobs live outside the buffer and always ask.
    const bool direct = convertingOnRead_ && !slots_.empty();
    SetDirectAccess(direct);
    for (TField* f : Fields)
        f->SetDirectSlot(-1, 0);
    if (!direct) return;
    for (const Slot& s : slots_) {
        bool text = false;
        switch (s.field->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftBoolean:
            case ftFloat:
            case ftCurrency:
            case ftLargeint:
            case ftAutoInc:
            case ftDate:
            case ftTime:
            case ftDateTime: break;
            case ftString:
            case ftFixedChar:
            case ftWideString: text = true; break;
            // Any other type, such as BCD or blobs, gets no direct slot.
            default: continue;
        }
        // A direct slot is given only when the slot's size equals the field's DataSize, so a read
        // in place copies exactly what the field expects.
        if (s.blobIndex < 0 && s.dataSize == s.field->DataSize()) s.field->SetDirectSlot(s.offset, s.dataSize, text);
    }
}

// Default fields are destroyed and persistent ones only unbound. The private buffers go through
// the override below, so their blob entries leave too. The dataId_ bump invalidates every
// bookmark, and AssignDirectSlots on empty slots_ turns direct access off.
void TDbAbstractRODataset::InternalClose() {
    if (DefaultFields()) {
        BindFields(false);
        DestroyFields();
    } else {
        BindFields(false);
    }
    cursorOpen_ = false;
    for (TRecordBuffer* b : {&scratch_, &filterScratch_, &oldValues_}) {
        if (*b) FreeRecordBuffer(*b);
    }
    blobValues_.clear();
    visible_.clear();
    positionOf_.clear();
    rows_.clear();
    lengths_.clear();
    slots_.clear();
    slotOfColumn_.clear();
    AssignDirectSlots();
    ++layoutGeneration_;
    result_.reset();
    cursor_ = -1;
    ++dataId_;
}

// blobValues_ is keyed by buffer address. Erasing the entry before the memory is freed keeps a
// later buffer at the same address from inheriting old blob texts.
void TDbAbstractRODataset::FreeRecordBuffer(TRecordBuffer& buffer) {
    blobValues_.erase(buffer);
    TDataSet::FreeRecordBuffer(buffer);
}

// Allocated on first use and kept until close. Refresh and its searches reuse it.
TRecordBuffer TDbAbstractRODataset::ScratchBuffer() {
    if (!scratch_) scratch_ = AllocRecordBuffer();
    return scratch_;
}

// ---------------------------------------------------------------------------------------------
// Record buffers

void TDbAbstractRODataset::InternalInitRecord(TRecordBuffer buffer) {
    // A new record is all zeros, so every slot is null. Its header has rowId -1 and bfInserted,
    // and any blob texts held for this buffer are dropped.
    std::memset(buffer, 0, static_cast<std::size_t>(recordSize_));
    WriteHeader(buffer, BufferHeader{-1, dataId_, bfInserted, 0});
    blobValues_.erase(buffer);
}

void TDbAbstractRODataset::ClearCalcFields(TRecordBuffer buffer) {
    std::memset(CalcArea(buffer), 0, static_cast<std::size_t>(CalcFieldsSize()));
}

// Decodes every slot of stored row rowId. When unread is given, it holds per slot the UTF-8 text
// of a cell that came non-null but could not be converted (that slot is left null), and nullopt
// otherwise.
void TDbAbstractRODataset::FillBuffer(TRecordBuffer buffer, std::int64_t rowId, std::vector<UnreadValue>* unread) {
    const StoredRow& row = rows_[static_cast<std::size_t>(rowId)];
    WriteHeader(buffer, BufferHeader{rowId, dataId_, bfCurrent, 0});
    if (unread) unread->assign(slots_.size(), std::nullopt);
    // A row with owned data has its converted bytes and blobs held apart from the server cells,
    // and they are copied whole.
    if (row.owned) {
        std::memcpy(buffer + dataOffset_, row.owned->data.data(), static_cast<std::size_t>(dataSize_));
        if (blobCount_ > 0) blobValues_[buffer] = row.owned->blobs;
        if (unread && !row.owned->unread.empty()) *unread = row.owned->unread;
        return;
    }
    std::vector<std::string>* blobs = nullptr;
    if (blobCount_ > 0) {
        blobs = &blobValues_[buffer];
        blobs->assign(static_cast<std::size_t>(blobCount_), std::string());
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const bool readAsNull = DecodeSlot(buffer, row, slots_[i], blobs);
        if (readAsNull && unread) {
            const Slot& s = slots_[i];
            (*unread)[i] = Latin5ToUtf8(
                std::string_view(row.raw[s.column], lengths_[row.rawIndex + static_cast<std::size_t>(s.column)]));
        }
    }
}

// Decodes only the listed slots; the others keep whatever bytes the buffer already held. An owned
// row is always copied in full.
void TDbAbstractRODataset::FillSlots(TRecordBuffer buffer, std::int64_t rowId, const std::vector<const Slot*>& only) {
    const StoredRow& row = rows_[static_cast<std::size_t>(rowId)];
    if (row.owned) {
        FillBuffer(buffer, rowId);
        return;
    }
    WriteHeader(buffer, BufferHeader{rowId, dataId_, bfCurrent, 0});
    std::vector<std::string>* blobs = nullptr;
    for (const Slot* slot : only) {
        if (slot->blobIndex >= 0 && !blobs) {
            blobs = &blobValues_[buffer];
            blobs->assign(static_cast<std::size_t>(blobCount_), std::string());
        }
        DecodeSlot(buffer, row, *slot, blobs);
    }
}

// The path of a plain walk. Slots that need no conversion at fetch and are not converted ahead are
// only marked, and they are decoded on their first read. The rest are decoded now, in batch where
// possible.
void TDbAbstractRODataset::FillBufferForReading(TRecordBuffer buffer, std::int64_t rowId) {
    const StoredRow& row = rows_[static_cast<std::size_t>(rowId)];
    if (!convertingOnRead_ || row.owned) {
        FillBuffer(buffer, rowId);
        return;
    }
    WriteHeader(buffer, BufferHeader{rowId, dataId_, bfCurrent, 0});
    // Example with five slots, nextToForget_ 3 and flags set at 1 and 4: the search checks 3, then
    // clears 4 and moves nextToForget_ to 5. The next search wraps to 0 and finds 1.
    if (++fillsSinceForget_ >= ConvertAheadPeriod) {
        // One column converted ahead is forgotten, in turn: still read, it comes back at its
        // next read, which asks GetFieldData once; one no longer read stops costing. Forgetting
        // them all at once made every read of the next row take that slower way.
        fillsSinceForget_ = 0;
        const std::size_t count = convertAhead_.size();
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = (nextToForget_ + k) % count;
            if (convertAhead_[i]) {
                convertAhead_[i] = 0;
                fillPlanStale_ = true;
                nextToForget_ = i + 1;
                break;
            }
        }
    }
    // The plan sorts each slot into one of three lists: offsets to mark, cells for the batched
    // conversion, and slot indexes for DecodeSlot.
    if (fillPlanStale_) {
        // Which slots are marked and which converted changes seldom: worked out once for
        // the rows that follow.
        markOffsets_.clear();
        convertCells_.clear();
        convertOthers_.clear();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (!s.convertAtFetch && !convertAhead_[i])
                markOffsets_.push_back(s.offset);
            else if (s.cellConverts)
                convertCells_.push_back(velmo::db::CellConversionFor(s.type, s.size, s.column, s.offset));
            else
                convertOthers_.push_back(static_cast<std::uint32_t>(i));
        }
        fillPlanStale_ = false;
    }
    // Only the null byte is written. Data bytes left from an earlier row stay until
    // ConvertMarkedSlot rewrites them, because every reader checks the marker first.
    for (const int offset : markOffsets_)
        buffer[offset] = SlotToConvert;
    // DecodeSlot's commonest way, one loop over the row for the walk.
    velmo::db::ConvertLatin5Cells(convertCells_.data(), convertCells_.size(), row.raw, lengths_.data() + row.rawIndex,
                                  buffer);
    std::vector<std::string>* blobs = nullptr;
    for (const std::uint32_t i : convertOthers_) {
        const Slot& s = slots_[i];
        // Other blob texts in the vector are kept. Only this one is cleared, because DecodeSlot
        // appends memo text.
        if (s.blobIndex >= 0) {
            if (!blobs) {
                blobs = &blobValues_[buffer];
                blobs->resize(static_cast<std::size_t>(blobCount_));
            }
            (*blobs)[static_cast<std::size_t>(s.blobIndex)].clear();
        }
        DecodeSlot(buffer, row, s, blobs);
    }
}

bool TDbAbstractRODataset::SlotMarked(TRecordBuffer buffer, const Slot& slot) const {
    return buffer[slot.offset] == SlotToConvert;
}

// The header guard turns a marked slot into null when its buffer names no row of the current data,
// instead of decoding some other row.
void TDbAbstractRODataset::ConvertMarkedSlot(TRecordBuffer buffer, const Slot& s) {
    const BufferHeader h = ReadHeader(buffer);
    // Only FillBufferForReading marks, with the row of the current data; a post or a refresh
    // converts or refills the buffers it leaves behind before anyone reads them.
    if (h.rowId < 0 || h.dataId != dataId_ || h.rowId >= static_cast<std::int64_t>(rows_.size())) {
        buffer[s.offset] = 0;
        return;
    }
    const StoredRow& row = rows_[static_cast<std::size_t>(h.rowId)];
    // Read in this row: likely read in the next ones too. A blob may be long; it waits.
    const auto index = static_cast<std::size_t>(&s - slots_.data());
    // A non-blob column read once is flagged to convert ahead. From the next plan, fills decode it
    // directly instead of marking it.
    if (s.blobIndex < 0 && index < convertAhead_.size() && !convertAhead_[index]) {
        convertAhead_[index] = 1;
        fillPlanStale_ = true;
    }
    std::vector<std::string>* blobs = nullptr;
    if (s.blobIndex >= 0) {
        blobs = &blobValues_[buffer];
        blobs->resize(static_cast<std::size_t>(blobCount_));
        (*blobs)[static_cast<std::size_t>(s.blobIndex)].clear();
    }
    if (row.owned) {
        // An owned row keeps its bytes at the same distance from dataOffset_ as in a record
        // buffer, so the null byte and data copy over in one move.
        const auto at = static_cast<std::size_t>(s.offset - dataOffset_);
        std::memcpy(buffer + s.offset, row.owned->data.data() + at, static_cast<std::size_t>(1 + s.dataSize));
        if (blobs && static_cast<std::size_t>(s.blobIndex) < row.owned->blobs.size())
            (*blobs)[static_cast<std::size_t>(s.blobIndex)] = row.owned->blobs[static_cast<std::size_t>(s.blobIndex)];
        return;
    }
    DecodeSlot(buffer, row, s, blobs);
}

void TDbAbstractRODataset::ConvertMarkedSlots(TRecordBuffer buffer) {
    // A null buffer, such as when there is no active record, is ignored.
    if (!buffer) return;
    for (const Slot& s : slots_) {
        if (SlotMarked(buffer, s)) ConvertMarkedSlot(buffer, s);
    }
}

void TDbAbstractRODataset::InternalEdit() {
    // The post compares and sends the buffer's bytes: every column converted first.
    ConvertMarkedSlots(ActiveBuffer());
}

// Returns true only when the server sent a value ServerTextToNative could not convert; that slot
// is left null. SQL NULL writes a null byte of 0 and returns false.
bool TDbAbstractRODataset::DecodeSlot(TRecordBuffer buffer, const StoredRow& row, const Slot& s,
                                      std::vector<std::string>* blobs) {
    std::uint8_t* p = buffer + s.offset;
    const char* text = row.raw[s.column];
    const std::size_t length = lengths_[row.rawIndex + static_cast<std::size_t>(s.column)];
    if (!text) {
        p[0] = 0;
        return false;
    }
    if (s.blobIndex < 0) {
        const bool present = velmo::db::ServerTextToNative(s.type, s.size, text, length, true, p + 1);
        p[0] = present ? 1 : 0;
        return !present;
    }
    std::string& value = (*blobs)[static_cast<std::size_t>(s.blobIndex)];
    // Memo text is converted from latin5 and appended as UTF-8; other blobs keep the raw bytes.
    if (s.type == ftMemo || s.type == ftFmtMemo)
        AppendLatin5AsUtf8(value, std::string_view(text, length));
    else
        value.assign(text, length);
    p[0] = 1;
    return false;
}

// cursor_ is a position in visible_, -1 before the first row and count after the last. With 3
// visible rows, gmNext from position 2 sets cursor_ to 3 and returns grEOF, and gmPrior from 0
// sets it to -1 and returns grBOF.
TGetResult TDbAbstractRODataset::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
    const auto count = static_cast<std::int64_t>(visible_.size());
    switch (mode) {
        case gmNext:
            if (cursor_ + 1 >= count) {
                cursor_ = count;
                return grEOF;
            }
            ++cursor_;
            break;
        case gmPrior:
            if (cursor_ - 1 < 0) {
                cursor_ = -1;
                return grBOF;
            }
            --cursor_;
            break;
        case gmCurrent:
            if (cursor_ < 0) return grBOF;
            if (cursor_ >= count) return grEOF;
            break;
    }
    // The buffer is filled through the marking path, and calculated fields are computed
    // afterwards.
    FillBufferForReading(buffer, visible_[static_cast<std::size_t>(cursor_)]);
    GetCalcFields(buffer);
    return grOK;
}

// A bookmark pairs the row index with dataId_. A new record (rowId -1) has none.
TBookmark TDbAbstractRODataset::GetBookmarkData(TRecordBuffer buffer) const {
    const BufferHeader h = ReadHeader(buffer);
    if (h.rowId < 0) return TBookmark();
    return TBookmark::Make(h.rowId, h.dataId);
}

void TDbAbstractRODataset::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark) {
    BufferHeader h = ReadHeader(buffer);
    // A null bookmark leaves the buffer rowless but tied to the current data.
    h.rowId = bookmark.IsNull() ? -1 : bookmark.RecordId;
    h.dataId = bookmark.IsNull() ? dataId_ : bookmark.DataId;
    WriteHeader(buffer, h);
}

TBookmarkFlag TDbAbstractRODataset::GetBookmarkFlag(TRecordBuffer buffer) const {
    return static_cast<TBookmarkFlag>(ReadHeader(buffer).flag);
}

void TDbAbstractRODataset::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
    BufferHeader h = ReadHeader(buffer);
    h.flag = flag;
    WriteHeader(buffer, h);
}

std::int64_t TDbAbstractRODataset::RowIdOf(TRecordBuffer buffer) const { return ReadHeader(buffer).rowId; }

std::int64_t TDbAbstractRODataset::CursorRowId() const {
    // -1 when the cursor stands on either crack.
    if (cursor_ < 0 || cursor_ >= static_cast<std::int64_t>(visible_.size())) return -1;
    return visible_[static_cast<std::size_t>(cursor_)];
}

// A bookmark from other data, out of range, or of a row now hidden (positionOf_ below 0) raises
// RecordNotFound; otherwise the cursor jumps to the row's position.
void TDbAbstractRODataset::InternalGotoBookmark(const TBookmark& bookmark) {
    if (bookmark.IsNull()) {
        cursor_ = -1;
        return;
    }
    if (bookmark.DataId != dataId_ || bookmark.RecordId < 0 ||
        bookmark.RecordId >= static_cast<std::int64_t>(positionOf_.size()) ||
        positionOf_[static_cast<std::size_t>(bookmark.RecordId)] < 0)
        DatabaseError(DataMessages::RecordNotFound, this);
    cursor_ = positionOf_[static_cast<std::size_t>(bookmark.RecordId)];
}

bool TDbAbstractRODataset::BookmarkValid(const TBookmark& bookmark) const {
    return !bookmark.IsNull() && bookmark.DataId == dataId_ && bookmark.RecordId >= 0 &&
           bookmark.RecordId < static_cast<std::int64_t>(positionOf_.size()) &&
           positionOf_[static_cast<std::size_t>(bookmark.RecordId)] >= 0;
}

// Bookmarks are ordered by their position in visible_. An invalid one falls back to its raw row
// index, and a null one compares equal to anything.
int TDbAbstractRODataset::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    if (a.IsNull() || b.IsNull()) return 0;
    const auto pos = [this](const TBookmark& m) -> std::int64_t {
        if (!BookmarkValid(m)) return m.RecordId;
        return positionOf_[static_cast<std::size_t>(m.RecordId)];
    };
    const auto pa = pos(a), pb = pos(b);
    return pa == pb ? 0 : (pa < pb ? -1 : 1);
}

// These cracks let GetRecord's gmNext land on position 0 and gmPrior on the last position.
void TDbAbstractRODataset::InternalFirst() { cursor_ = -1; }
void TDbAbstractRODataset::InternalLast() { cursor_ = static_cast<std::int64_t>(visible_.size()); }

int TDbAbstractRODataset::GetRecordCount() const { return static_cast<int>(visible_.size()); }

// RecNo is the 1-based position in visible_. It is -1 while inserting, with no active buffer, or
// when the row is hidden.
int TDbAbstractRODataset::GetRecNo() const {
    TRecordBuffer active = ActiveBuffer();
    if (!active || State() == dsInsert) return -1;
    const std::int64_t rowId = RowIdOf(active);
    if (rowId < 0 || rowId >= static_cast<std::int64_t>(positionOf_.size())) return -1;
    const auto pos = positionOf_[static_cast<std::size_t>(rowId)];
    return pos < 0 ? -1 : pos + 1;
}

void TDbAbstractRODataset::SetRecNo(int value) {
    CheckBrowseMode();
    // An out-of-range value is ignored without error or scroll events.
    if (value < 1 || value > static_cast<int>(visible_.size())) return;
    DoBeforeScroll();
    cursor_ = value - 1;
    Resync(TResyncMode{rmCenter});
    DoAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Field data

TRecordBuffer TDbAbstractRODataset::FieldRecordBuffer() const {
    // While filtering, the buffer under test (filtering_) is read when set; in the old-value
    // state, the buffer LoadOldValues filled.
    switch (State()) {
        case dsFilter: return filtering_ ? filtering_ : FilterBuffer();
        case dsOldValue: return oldValues_;
        default: return ActiveRecordBuffer();
    }
}

// Refills oldValues_ on each call, so every old-value read decodes the stored row again.
bool TDbAbstractRODataset::LoadOldValues() {
    // The value as read: the stored row behind the active buffer; a new row has none.
    TRecordBuffer active = ActiveBuffer();
    const std::int64_t rowId = active ? RowIdOf(active) : -1;
    if (rowId < 0 || GetBookmarkFlag(active) == bfInserted) return false;
    if (!oldValues_) oldValues_ = AllocRecordBuffer();
    FillBuffer(oldValues_, rowId);
    return true;
}

// Returns nullptr for fields without a slot, such as calculated fields or fields with FieldNo 0 or
// below.
const TDbAbstractRODataset::Slot* TDbAbstractRODataset::SlotOf(const TField* field) const {
    // Every field read and write comes here: straight to the slot of the field's column.
    const auto column = static_cast<std::size_t>(field->FieldNo() - 1);
    if (column < slotOfColumn_.size()) {
        const int index = slotOfColumn_[column];
        if (index >= 0) {
            const Slot& s = slots_[static_cast<std::size_t>(index)];
            if (s.field == field) return &s;
        }
    }
    for (const Slot& s : slots_) {
        if (s.field == field) return &s;
    }
    return nullptr;
}

// Returns false for null. A marked slot is converted before the test, and a null buffer asks only
// whether the value is null.
bool TDbAbstractRODataset::GetFieldData(TField* field, void* buffer) {
    if (State() == dsOldValue && !LoadOldValues()) return false;
    TRecordBuffer record = FieldRecordBuffer();
    if (!record) return false;
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
        return ReadCalcField(CalcArea(record), field, buffer);
    const Slot* s = SlotOf(field);
    if (!s) return false;
    if (record[s->offset] == SlotToConvert) ConvertMarkedSlot(record, *s);
    if (record[s->offset] == 0) return false;
    if (buffer && s->dataSize > 0) std::memcpy(buffer, record + s->offset + 1, static_cast<std::size_t>(s->dataSize));
    return true;
}

void TDbAbstractRODataset::SetFieldData(TField* field, const void* buffer) {
    const TDataSetState state = State();
    // Calculated and lookup fields may also be written while calculating; data fields only in the
    // edit-like states.
    const bool calc = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup;
    if (!(state == dsEdit || state == dsInsert || state == dsSetKey || state == dsNewValue ||
          (calc && (state == dsCalcFields || state == dsInternalCalc))))
        DatabaseError(DataMessages::NotEditMode, this);
    TRecordBuffer record = ActiveRecordBuffer();
    if (!record) DatabaseError(DataMessages::NotEditMode, this);
    // Validation is skipped while calculating, and deFieldChange is not raised in the calc, filter
    // or new-value states.
    if (state != dsCalcFields) field->Validate(buffer);
    if (calc) {
        WriteCalcField(CalcArea(record), field, buffer);
    } else {
        const Slot* s = SlotOf(field);
        if (!s) DatabaseErrorFmt(DataMessages::FieldNotFound, {field->FieldName()}, this);
        WriteSlot(record, *s, buffer, nullptr);
    }
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

// For a blob slot, a null blob pointer writes null and clears the text. For other slots, null data
// writes null and zeroes the data bytes, so the buffer's bytes are the same for every null.
void TDbAbstractRODataset::WriteSlot(TRecordBuffer buffer, const Slot& slot, const void* data,
                                     const std::string* blob) {
    std::uint8_t* p = buffer + slot.offset;
    if (slot.blobIndex >= 0) {
        auto& blobs = blobValues_[buffer];
        blobs.resize(static_cast<std::size_t>(blobCount_));
        blobs[static_cast<std::size_t>(slot.blobIndex)] = blob ? *blob : std::string();
        p[0] = blob ? 1 : 0;
        return;
    }
    if (!data) {
        p[0] = 0;
        std::memset(p + 1, 0, static_cast<std::size_t>(slot.dataSize));
        return;
    }
    p[0] = 1;
    std::memcpy(p + 1, data, static_cast<std::size_t>(slot.dataSize));
}

// Returns true with empty data when the slot is non-null but no blob entry exists for the buffer.
bool TDbAbstractRODataset::GetBlobFieldData(TField* field, std::string& data) {
    data.clear();
    if (State() == dsOldValue && !LoadOldValues()) return false;
    TRecordBuffer record = FieldRecordBuffer();
    const Slot* s = SlotOf(field);
    if (!record || !s) return false;
    if (record[s->offset] == SlotToConvert) ConvertMarkedSlot(record, *s);
    if (record[s->offset] == 0) return false;
    auto it = blobValues_.find(record);
    if (it != blobValues_.end() && static_cast<std::size_t>(s->blobIndex) < it->second.size())
        data = it->second[static_cast<std::size_t>(s->blobIndex)];
    return true;
}

void TDbAbstractRODataset::SetBlobFieldData(TField* field, const std::string* data) {
    const TDataSetState state = State();
    if (state != dsEdit && state != dsInsert) DatabaseError(DataMessages::NotEditMode, this);
    const Slot* s = SlotOf(field);
    TRecordBuffer record = ActiveRecordBuffer();
    if (!s || !record) DatabaseErrorFmt(DataMessages::FieldNotFound, {field->FieldName()}, this);
    // Blob data goes through WriteSlot with no fixed-size data, so a null pointer makes the field
    // null.
    WriteSlot(record, *s, nullptr, data);
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

// Reads a slot as a Variant, converting a marked slot first. Null gives Variant::Null, and a blob
// with no entry gives an empty string.
Variant TDbAbstractRODataset::SlotVariant(TRecordBuffer buffer, const Slot& slot) {
    if (buffer[slot.offset] == SlotToConvert) ConvertMarkedSlot(buffer, slot);
    if (buffer[slot.offset] == 0) return Variant::Null();
    if (slot.blobIndex >= 0) {
        auto it = blobValues_.find(buffer);
        if (it == blobValues_.end()) return Variant(std::string());
        return Variant(it->second[static_cast<std::size_t>(slot.blobIndex)]);
    }
    return velmo::db::NativeToVariant(slot.field->DataType(), buffer + slot.offset + 1);
}

// ---------------------------------------------------------------------------------------------
// Deleting and refreshing (the read-only kinds never get here: they cannot modify)

void TDbAbstractRODataset::InternalDelete() { DatabaseError(DataMessages::DataSetReadOnly, this); }

// The current row is remembered by the values of its non-blob slots. After the statement runs
// again, the cursor goes to the first visible row whose values all match. If none matches, it
// stays at position 0, or -1 when no row is visible.
void TDbAbstractRODataset::InternalRefresh() {
    // Remember the current row by its values, run the statement again, find it anew.
    std::vector<std::pair<std::size_t, Variant>> wanted;
    const std::int64_t current = CursorRowId();
    if (current >= 0) {
        TRecordBuffer scratch = ScratchBuffer();
        FillBuffer(scratch, current);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].blobIndex >= 0) continue;
            wanted.emplace_back(slots_[i].column, SlotVariant(scratch, slots_[i]));
        }
    }
    const std::string text = StatementText();
    auto fresh = connection_->OpenResult(text);
    MYSQL_RES* res = fresh.get();
    const unsigned n = mysql_num_fields(res);
    // Only the column count is compared, because the slots and field bindings made at open are
    // kept.
    if (n != columns_.size()) throw EDatabaseError("Refresh: the statement's columns changed");
    // The blob texts held per buffer belong to the old rows.
    blobValues_.clear();
    KeepFetchedRows(res);
    // The old result is released only after the new rows are kept, because rows_ pointed into it
    // until then.
    result_ = std::move(fresh);
    // After the bump, buffer headers from before the refresh no longer match, so ConvertMarkedSlot
    // makes their marked slots null instead of decoding new rows.
    ++dataId_;
    RebuildVisible(-1);
    cursor_ = visible_.empty() ? -1 : 0;
    if (wanted.empty()) return;
    TRecordBuffer scratch = ScratchBuffer();
    for (std::size_t pos = 0; pos < visible_.size(); ++pos) {
        // Each candidate is decoded in full into the scratch buffer, so the search costs rows
        // times columns.
        FillBuffer(scratch, visible_[pos]);
        bool same = true;
        for (const auto& [column, value] : wanted) {
            const Slot* slot = nullptr;
            // When several slots share the column, the last one is compared.
            for (const Slot& s : slots_) {
                if (static_cast<std::size_t>(s.column) == column) slot = &s;
            }
            if (!slot || !(SlotVariant(scratch, *slot) == value)) {
                same = false;
                break;
            }
        }
        if (same) {
            cursor_ = static_cast<std::int64_t>(pos);
            return;
        }
    }
}
