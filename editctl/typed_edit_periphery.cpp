// The typed edit's periphery over Qt: its look beyond the plain line edit (flat line, grey
// empty text, error marker, link look, disabled colour), the attached label, the auto-complete
// list, the value kept between runs, range lists, and text drag and drop through Qt's own mime
// data. The rules themselves live in the plain C++ units (lookup_list, persistence,
// range_list, edit_look_rules); this file draws and forwards events.
//
// Drag and drop needs no start-up of its own on Linux: Qt's drag objects are ready with the
// application object, so nothing is initialised per thread and no start-up failure exists to
// report.
#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSizeGrip>
#include <QUrl>

#include <algorithm>

#include "editctl/typed_edit.h"
#include "platform/rtl/text.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/system.h"

using editctl::TypedEditModel;

namespace {

// Shared by every box in the process: DragEnter and Drop accept rich text only while it is on, and
// SetRTFAware sets it.
bool rtfAware = false;
// Shared by every box. When it is set, MouseMoveDrag hands the drag to it instead of QDrag::exec,
// and uses the action it returns.
TTypedEdit::DragRunner dragRunner;

// Row height of the lookup list in pixels. The list is rows * 12 + 4 high, and its minimum height
// is one row.
constexpr int kLookupRowHeight = 12;

// The UTF-16 offset of character `index` of a text.
int Utf16At(const std::u32string& text, int index) {
    // Characters above 0xFFFF take a surrogate pair, so they count 2. An index past the end stops
    // at the text's length. Example: for "a", U+1F600, "b" and index 2, the offset is 1 + 2 = 3.
    int offset = 0;
    for (int i = 0; i < index && i < static_cast<int>(text.size()); ++i)
        offset += text[static_cast<size_t>(i)] > 0xFFFF ? 2 : 1;
    return offset;
}

// Keeps the lookup list's sizing corner at its bottom right, above the rows.
class CornerKeeper : public QObject {
public:
    // Parented to the list so it goes with it; it watches the list's events through an event
    // filter.
    CornerKeeper(QWidget* list, QWidget* corner) : QObject(list), list_(list), corner_(corner) {
        list->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // On resize or show, the corner is moved so its bottom right meets the list's, and raised
        // so the rows never cover it. Returning false lets the list handle the event as usual.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            corner_->move(list_->width() - corner_->width(), list_->height() - corner_->height());
            corner_->raise();
        }
        return false;
    }

private:
    QWidget* list_;
    QWidget* corner_;
};

}  // namespace

// ---- look ----

void TTypedEdit::SetEmptyText(const std::string& text) {
    emptyText_ = text;
    // Repaints so PaintAdditions draws the new grey text at once.
    edit_->update();
}

void TTypedEdit::SetFlat(bool on) {
    look_.SetFlat(on);
    ApplyColors();
}

void TTypedEdit::SetTransparent(bool on) {
    look_.SetTransparent(on);
    ApplyColors();
}

void TTypedEdit::SetDisabledColor(TColor color) {
    disabledColor_ = color;
    ApplyColors();
}

void TTypedEdit::SetEnabled(bool enabled) {
    // The label follows the box's enabled state, and the colours are applied again for the enabled
    // or disabled look.
    TWinControl::SetEnabled(enabled);
    label_.FollowEnabled();
    ApplyColors();
}

void TTypedEdit::SetVisible(bool visible) {
    TWinControl::SetVisible(visible);
    label_.FollowVisible();
}

void TTypedEdit::SetErrorMarker(int position, int length) {
    // Negative values become 0. A length of 0 draws no marker, since PaintAdditions checks for a
    // length above 0.
    errorMarkerPos_ = std::max(position, 0);
    errorMarkerLen_ = std::max(length, 0);
    edit_->update();
}

void TTypedEdit::SetShowURL(bool on) {
    showURL_ = on;
    ApplyLinkLook();
    ApplyColors();
}

void TTypedEdit::SetURLColor(TColor color) {
    urlColor_ = color;
    ApplyColors();
}

void TTypedEdit::MouseEntered() {
    look_.MouseEntered();
    // The tooltip shows the value only when it is wider than the contents area. Otherwise it is
    // cleared, so no earlier tooltip stays behind.
    if (hintShowLargeText_) {
        const QString value = QString::fromUcs4(model_.Value().data(), static_cast<qsizetype>(model_.Value().size()));
        const bool wide = QFontMetrics(edit_->font()).horizontalAdvance(value) > edit_->contentsRect().width();
        edit_->setToolTip(wide ? value : QString());
    }
    FireEvent(OnMouseEnter, this);
}

void TTypedEdit::MouseLeft() {
    look_.MouseLeft();
    FireEvent(OnMouseLeave, this);
}

bool TTypedEdit::ShowingLink() const { return showURL_ && editctl::LooksLikeLink(GetText()); }

void TTypedEdit::ApplyLinkLook() {
    QFont font = edit_->font();
    const bool link = ShowingLink();
    // The font is set only when the underline must change, so a repeated call changes nothing.
    if (font.underline() != link) {
        font.setUnderline(link);
        edit_->setFont(font);
    }
    if (link)
        edit_->setCursor(Qt::PointingHandCursor);
    else
        edit_->unsetCursor();
}

bool TTypedEdit::LinkClick() {
    // Returns true whenever the link look is on, even when OnURLClick sets show to false and
    // nothing opens.
    if (!ShowingLink()) return false;
    const std::string value = GetText();
    bool show = true;
    if (OnURLClick) OnURLClick(this, value, show);
    // Only a web or mail address goes to the desktop's opener; a path or command never does.
    if (show && editctl::MayOpenLink(value)) ShellOpen(editctl::LinkTarget(value));
    return true;
}

void TTypedEdit::PaintAdditions(QPainter& painter) {
    const QRect area = edit_->rect();
    look_.Paint(painter);
    const bool focused = edit_->hasFocus();
    // The grey empty text is drawn only without focus and when the value between prefix and suffix
    // is empty.
    if (!focused && !emptyText_.empty() && model_.Value().empty()) {
        painter.setPen(QColor(128, 128, 128));
        const QRect text = edit_->contentsRect().adjusted(2 + edit_->textMargins().left(), 0, 0, 0);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, ToQString(emptyText_));
    }
    // Marker positions count characters of the window text, prefix included, and both ends are
    // clamped to its length.
    if (!focused && errorMarkerLen_ > 0 && !model_.WindowText().empty()) {
        const QFontMetrics metrics(edit_->font());
        const int characters = static_cast<int>(model_.WindowText().size());
        const int first = std::min(errorMarkerPos_, characters);
        const int last = std::min(errorMarkerPos_ + errorMarkerLen_, characters);
        const int x0 = edit_->TextX(Utf16At(model_.WindowText(), first));
        int x1 = edit_->TextX(Utf16At(model_.WindowText(), last));
        // A marker running past the text's end reaches 4 px further to show that it continues.
        if (errorMarkerPos_ + errorMarkerLen_ > characters) x1 += 4;
        // Lower edge of a text line centred vertically in the box; the zigzag runs along it.
        const int y = (area.height() + metrics.height()) / 2;
        QPen pen(Qt::red);
        pen.setWidth(2);
        painter.setPen(pen);
        QPolygon zigzag;
        bool up = false;
        // Points every 3 px, alternating between y and y - 3. Example: x0 = 10 and x1 = 19 give
        // points at 10, 13, 16 and 19 with heights y, y-3, y, y-3.
        for (int x = x0; x <= x1; x += 3) {
            zigzag << QPoint(x, up ? y - 3 : y);
            up = !up;
        }
        painter.drawPolyline(zigzag);
    }
    // dropCaret_ is 0 or more only while a drag is over the box (DragMove). A vertical line one
    // text line high marks that character.
    if (dropCaret_ >= 0) {
        const QFontMetrics metrics(edit_->font());
        const int x = edit_->TextX(Utf16At(model_.WindowText(), dropCaret_));
        const int top = (area.height() - metrics.height()) / 2;
        painter.setPen(edit_->palette().color(QPalette::Text));
        painter.drawLine(x, top, x, top + metrics.height());
    }
}

// ---- label ----

void TTypedEdit::ApplyFont() {
    TWinControl::ApplyFont();
    label_.ApplyFont();
}

void TTypedEdit::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    // The label is placed again after the box moves or is resized.
    label_.Place();
}

// ---- auto-complete list ----

bool TTypedEdit::LookupShowing() const { return lookupList_ && lookupList_->isVisible(); }

void TTypedEdit::HideLookup() {
    if (lookupList_) lookupList_->hide();
}

void TTypedEdit::UpdateLookup() {
    // With the lookup off nothing happens; a list already showing stays as it is.
    if (!lookup_.Enabled) return;
    const std::string value = GetText();
    lookupRows_ = editctl::LookupMatches(lookup_, value);
    if (lookupRows_.empty()) {
        HideLookup();
        return;
    }
    // Read before the list may be created. A newly shown list gets a width from its rows, while a
    // visible one keeps its width, including one the user set with the corner.
    const bool wasHidden = !LookupShowing();
    if (!lookupList_) {
        // A window of its own that never takes the keyboard: the keys stay with the box.
        auto* list = new QListWidget;
        // A frameless tool-tip window that shows without activation and never takes focus, so
        // typing stays in the box.
        list->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        list->setAttribute(Qt::WA_ShowWithoutActivating);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFont(QFont("Arial", 8));
        list->setUniformItemSizes(true);
        list->setFrameShape(QFrame::Box);
        // The 10-by-10 corner at the bottom right resizes the list, down to one row.
        list->setMinimumSize(20, kLookupRowHeight + 4);
        auto* corner = new QSizeGrip(list);
        corner->setObjectName(QStringLiteral("LookupSizeCorner"));
        corner->resize(10, 10);
        new CornerKeeper(list, corner);
        // A click on a row completes through DoneLookup, run inside GuardedCall.
        QObject::connect(list, &QListWidget::itemClicked, list,
                         [this](QListWidgetItem*) { GuardedCall([this] { DoneLookup(); }); });
        lookupList_ = list;
    }
    QListWidget* list = lookupList_;
    QPalette palette = list->palette();
    const QColor background = ToQColor(lookup_.Color);
    // An invalid lookup colour leaves the list's base colour unchanged.
    if (background.isValid()) palette.setColor(QPalette::Base, background);
    list->setPalette(palette);
    list->clear();
    const QFontMetrics metrics(list->font());
    int widest = 50;
    for (int index : lookupRows_) {
        const QString text = ToQString(lookup_.DisplayList[static_cast<size_t>(index)]);
        auto* item = new QListWidgetItem(text, list);
        // Each row keeps its index into DisplayList; DoneLookup uses it to pick the entry of
        // ValueList.
        item->setData(Qt::UserRole, index);
        item->setSizeHint(QSize(0, kLookupRowHeight));
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    list->setCurrentRow(0);
    const int count = static_cast<int>(lookupRows_.size());
    // Between 1 and DisplayCount rows are shown. Example: 7 matches with DisplayCount 5 give 5
    // rows, 5 * 12 + 4 = 64 px high, plus room for a scroll bar since 7 > 5.
    const int rows = std::min(count, std::max(lookup_.DisplayCount, 1));
    const int width = wasHidden ? widest + 10 +
                                      (count > lookup_.DisplayCount ? list->verticalScrollBar()->sizeHint().width() : 0)
                                : list->width();
    // Under the box, starting below the word being completed.
    const editctl::LookupWord word = editctl::CurrentLookupWord(lookup_, value);
    // word.Offset counts characters of the value, so the prefix length is added before converting
    // to UTF-16 for TextX.
    const int wordAt = Utf16At(model_.WindowText(), model_.ValueStart() + word.Offset);
    // Global coordinates, since the list is a window of its own: 8 px right of the word's start
    // and 6 px above the box's lower edge.
    const QPoint origin = edit_->mapToGlobal(QPoint(edit_->TextX(wordAt) + 8, edit_->height() - 6));
    list->setGeometry(origin.x(), origin.y(), width, rows * kLookupRowHeight + 4);
    list->show();
}

void TTypedEdit::MoveLookupRow(editctl::LookupKey key) {
    if (!lookupList_) return;
    // The new row comes from the current row, the row count and DisplayCount as the page size.
    const int row = editctl::LookupRowAfterKey(lookupList_->currentRow(), lookupList_->count(), lookup_.DisplayCount,
                                               key);
    lookupList_->setCurrentRow(row);
}

bool TTypedEdit::LookupKeyDown(Word key) {
    // Returns whether the list used the key; any other key goes on to the box.
    switch (key) {
        case VK_RETURN: DoneLookup(); return true;
        case VK_UP: MoveLookupRow(editctl::LookupKey::Up); return true;
        case VK_DOWN: MoveLookupRow(editctl::LookupKey::Down); return true;
        case VK_PRIOR: MoveLookupRow(editctl::LookupKey::PageUp); return true;
        case VK_NEXT: MoveLookupRow(editctl::LookupKey::PageDown); return true;
        case VK_HOME: MoveLookupRow(editctl::LookupKey::Home); return true;
        case VK_END: MoveLookupRow(editctl::LookupKey::End); return true;
        case VK_ESCAPE: HideLookup(); return true;
        default: return false;
    }
}

void TTypedEdit::DoneLookup() {
    // Without a list or a current row there is nothing to complete.
    if (!lookupList_ || lookupList_->currentRow() < 0) return;
    const int index = lookupList_->currentItem()->data(Qt::UserRole).toInt();
    const std::string rowText = FromQString(lookupList_->currentItem()->text());
    HideLookup();
    // A click in the list may have taken focus away, so focus returns to a visible box.
    if (edit_->isVisible() && !edit_->hasFocus()) edit_->setFocus(Qt::OtherFocusReason);
    // ValueList gives the value at the same index when it has that entry; otherwise the shown row
    // text is used.
    std::string value = index < static_cast<int>(lookup_.ValueList.size())
                            ? lookup_.ValueList[static_cast<size_t>(index)]
                            : rowText;
    if (OnLookupSelect) OnLookupSelect(this, value);
    if (OnLookupIndexSelect) OnLookupIndexSelect(this, index, value);
    // LookupAppliedValue combines the chosen value with the current text, which matters for
    // multi-word completion.
    const std::string applied = editctl::LookupAppliedValue(lookup_, GetText(), value);
    Apply([&](TypedEditModel& m) {
        m.SetText(applied);
        // Multi-word completion leaves the caret at the value's end to keep typing; otherwise the
        // whole value is selected.
        if (lookup_.Multi)
            m.SetCaret(m.ValueEnd());
        else
            m.SelectAll();
    });
}

// ---- persistence ----

void TTypedEdit::SetPersistence(const TPersistence& persistence) {
    persistence_ = persistence;
    // Cleared so that SavePersist writes once more under the new settings.
    persistSaved_ = false;
    if (persistence_.Enable) LoadPersist();
}

void TTypedEdit::LoadPersist() {
    if (!persistence_.Enable) return;
    const std::optional<std::string> saved = editctl::LoadPersistedText(persistence_, Name, &lookup_);
    if (!saved) return;
    // Saved with prefix and suffix; the value between them must pass as a paste would.
    const std::u32string value = model_.ValueOf(Utf8ToUtf32(*saved));
    TakeText(Utf32ToUtf8(value), 0, static_cast<int>(model_.Value().size()));
    // The box counts as unmodified after loading, whether or not the text was taken.
    Apply([](TypedEditModel& m) { m.SetModified(false); });
}

void TTypedEdit::SavePersist() {
    // persistSaved_ makes the save happen once per SetPersistence.
    if (!persistence_.Enable || persistSaved_) return;
    persistSaved_ = true;
    // The whole window text is saved, prefix and suffix included, which LoadPersist strips again.
    editctl::SavePersistedText(persistence_, Name, Utf32ToUtf8(model_.WindowText()), &lookup_);
}

bool TTypedEdit::TakeText(const std::string& text, int from, int to) {
    // Tested on a copy first: a refused text leaves the box exactly as it was.
    TypedEditModel trial = model_;
    trial.ReadOnly = false;
    // from and to are positions in the value; the prefix length moves them to window-text
    // positions.
    trial.SetSelection(trial.ValueStart() + from, trial.ValueStart() + to);
    if (!editctl::FilterPaste(trial, text)) return false;
    Apply([&](TypedEditModel& m) {
        m.SetSelection(m.ValueStart() + from, m.ValueStart() + to);
        // The result is not checked, since the same paste already passed on an identical copy.
        editctl::FilterPaste(m, text);
    });
    return true;
}

// ---- range lists ----

bool TTypedEdit::RangeStrToList(TRangeList& list) const { return list.StrToList(GetText()); }

void TTypedEdit::ListToRangeStr(const TRangeList& list) {
    const std::u32string text = Utf8ToUtf32(editctl::RangeListText(list));
    // Written as a program write: the control's own modified flag is cleared, and the write counts
    // as one change.
    Apply([&](TypedEditModel& m) { m.WriteWindowText(m.Prefix() + text + m.Suffix()); });
}

// ---- drag and drop ----

TTypedEdit::DragRunner TTypedEdit::SetDragRunner(DragRunner runner) {
    // The previous runner is returned so the caller can put it back.
    DragRunner previous = std::move(dragRunner);
    dragRunner = std::move(runner);
    return previous;
}

bool TTypedEdit::RTFAware() { return rtfAware; }

bool TTypedEdit::SetRTFAware(bool on) {
    rtfAware = on;
    return on;
}

void TTypedEdit::SetOleDropTarget(bool on) {
    oleDropTarget_ = on;
    // Qt delivers drops to the widget only while this is on.
    edit_->setAcceptDrops(on);
}

// Maps Qt's UTF-16 cursor position to a character index by skipping low surrogates. Example: "a",
// U+1F600, "b" at UTF-16 position 3 gives 2.
int TTypedEdit::CharacterAt(const QPoint& point) const {
    const QString shown = edit_->text();
    const int utf16 = edit_->cursorPositionAt(point);
    int index = 0;
    for (int i = 0; i < utf16 && i < shown.size(); ++i) {
        if (!shown.at(i).isLowSurrogate()) ++index;
    }
    return index;
}

bool TTypedEdit::DragEnter(const QMimeData* data) {
    // Refused when the box takes no drops, there is no data, or the box is read-only.
    if (!oleDropTarget_ || !data || model_.ReadOnly) return false;
    // Plain text, a file list (taken but never inserted), or rich text when turned on.
    return data->hasText() || data->hasUrls() || (rtfAware && data->hasFormat("text/rtf"));
}

void TTypedEdit::DragMove(const QPoint& point) {
    dropCaret_ = CharacterAt(point);
    edit_->update();
}

void TTypedEdit::DragLeave() {
    dropCaret_ = -1;
    edit_->update();
}

bool TTypedEdit::Drop(const QMimeData* data, const QPoint& point, bool copy) {
    dropCaret_ = -1;
    edit_->update();
    if (!DragEnter(data)) return false;
    std::string text;
    // Text is taken unless the data is a URL list without a plain-text form.
    if (data->hasText() && !(data->hasUrls() && !data->hasFormat("text/plain")))
        text = FromQString(data->text());
    else if (rtfAware && data->hasFormat("text/rtf") && data->hasText())
        text = FromQString(data->text());
    // Files alone are accepted but put nothing into a one-line box.
    if (data->hasUrls() && !data->hasFormat("text/plain")) return true;
    text = editctl::DroppedLine(text);
    // An empty line after DroppedLine is accepted with nothing inserted.
    if (text.empty()) return true;
    // The widget's current selection is read first, so the checks below compare against what the
    // user sees.
    ReadSelectionFromWidget();
    int at = CharacterAt(point);
    const int selStart = model_.SelStart();
    const int selEnd = model_.SelStart() + model_.SelLength();
    // dragSource_ is true only while this box's own MouseMoveDrag runs the drag. droppedOnSelf_
    // tells it afterwards not to delete the text a second time.
    if (dragSource_) {
        droppedOnSelf_ = true;
        // Onto its own selection: nothing happens.
        if (model_.SelLength() > 0 && at >= selStart && at <= selEnd) return false;
        if (!copy) {
            // A move within the box: the selection goes first, the drop point shifts with it.
            const TypedEditModel before = model_;
            Apply([](TypedEditModel& m) {
                if (editctl::DeleteAllowed(m)) editctl::DefaultDelete(m);
            });
            if (model_.WindowText() == before.WindowText()) return false;
            // A drop point behind the removed selection shifts left by its length. Example: with 2
            // to 5 selected, a drop at 8 lands at 5.
            if (at > selEnd) at -= selEnd - selStart;
        }
    }
    // Converted to a value position and clamped, so a drop on the prefix lands at the value's
    // start and one on the suffix at its end.
    const int value = std::clamp(at - model_.ValueStart(), 0, static_cast<int>(model_.Value().size()));
    if (!TakeText(text, value, value)) return false;
    return true;
}

bool TTypedEdit::MouseDownStartsDrag(const QPoint& point) {
    // Each press clears any drag still pending from before.
    dragPending_ = false;
    // Password boxes never start a drag, and a drag needs the source option, focus and a
    // selection.
    if (!oleDropSource_ || !edit_->hasFocus() || !edit_->hasSelectedText() || model_.EditType() == etPassword)
        return false;
    ReadSelectionFromWidget();
    const int at = CharacterAt(point);
    // Only a press inside the selection, ends included, starts a drag.
    if (at < model_.SelStart() || at > model_.SelStart() + model_.SelLength()) return false;
    // The selection stays; the next move with the button down starts the drag.
    dragPending_ = true;
    return true;
}

void TTypedEdit::MouseMoveDrag(const QPoint&) {
    dragPending_ = false;
    ReadSelectionFromWidget();
    if (model_.SelLength() == 0) return;
    // The drag carries the selected characters as plain text.
    auto* data = new QMimeData;
    const std::u32string selected = model_.SelectedText();
    data->setText(QString::fromUcs4(selected.data(), static_cast<qsizetype>(selected.size())));
    QDrag* drag = new QDrag(edit_);
    drag->setMimeData(data);
    dragSource_ = true;
    droppedOnSelf_ = false;
    // Without a runner the drag offers copy and move, with move as the default.
    const Qt::DropAction action = dragRunner ? dragRunner(*drag)
                                             : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    dragSource_ = false;
    // Ctrl held as the drag ends keeps the text here, as a copy.
    const bool ctrl = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    // A move that ended in this box was already handled by Drop, so droppedOnSelf_ prevents
    // deleting the text twice.
    if (action == Qt::MoveAction && !ctrl && !droppedOnSelf_) {
        // Moved into another box or program: the text leaves this one.
        Apply([](TypedEditModel& m) {
            if (editctl::DeleteAllowed(m)) editctl::DefaultDelete(m);
        });
    }
    dropCaret_ = -1;
    // Deleted later rather than at once, since it was the source of the drag that just ended.
    drag->deleteLater();
    edit_->update();
}

QListWidget* TTypedEdit::LookupList() const { return lookupList_; }
