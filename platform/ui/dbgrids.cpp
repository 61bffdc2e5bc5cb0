// The data grid: painted by hand over a window of the dataset's records, with an in-place
// line edit (or a drop-down for columns with a pick list).
#include "platform/ui/dbgrids.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/ui/qt_bridge.h"

// ---------------------------------------------------------------- columns

TAlignment TColumn::Alignment() const {
    // A column's own alignment wins once set; otherwise the bound field's alignment is used, and a
    // column whose field cannot be found aligns left.
    if (alignmentSet_) return alignment_;
    TField* f = Field();
    return f ? f->Alignment : taLeftJustify;
}

TField* TColumn::Field() const {
    // The field is looked up by name on every call rather than kept, so a column follows the
    // dataset opening, closing or rebuilding its fields; the result is null without a dataset,
    // with an inactive link or with an empty FieldName.
    TDataSet* ds = grid_->link_.DataSet();
    if (!ds || !grid_->link_.Active() || FieldName.empty()) return nullptr;
    return ds->FindField(FieldName);
}

TColumn* TDBGridColumns::Add() {
    // The collection owns each column, and the shown list is rebuilt at once so the new column
    // takes part in painting and selection straight away.
    items_.push_back(std::make_unique<TColumn>(grid_));
    grid_->RebuildShown();
    return items_.back().get();
}

void TDBGridColumns::Clear() {
    // Rebuilding right after the clear keeps shown_ from holding pointers to destroyed columns;
    // with no columns left the grid falls back to one generated column per visible field.
    items_.clear();
    grid_->RebuildShown();
}

// ---------------------------------------------------------------- the painted grid

class GridWidget : public QWidget {
public:
    explicit GridWidget(TDBGrid* grid) : grid_(grid) {
        // Both scroll bars refuse focus below, so keyboard focus stays with this widget or the
        // cell editors it parents.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        scroll_ = new QScrollBar(Qt::Vertical, this);
        scroll_->setFocusPolicy(Qt::NoFocus);
        hscroll_ = new QScrollBar(Qt::Horizontal, this);
        hscroll_->setFocusPolicy(Qt::NoFocus);
        hscroll_->hide();
        QObject::connect(hscroll_, &QScrollBar::valueChanged, hscroll_,
                         [this](int value) { GuardedCall([this, value] { grid_->ScrollColumnsTo(value); }); });
        // actionTriggered, not valueChanged, drives record moves: UpdateScrollBar's setValue does
        // not emit it, so showing the position never moves the dataset.
        QObject::connect(scroll_, &QScrollBar::actionTriggered, scroll_,
                         [this](int action) { GuardedCall([this, action] { Scrolled(action); }); });
    }
    QScrollBar* scrollBar() const { return scroll_; }
    QScrollBar* columnBar() const { return hscroll_; }
    // The width columns may use: the vertical bar and a one-pixel border are taken off. Column
    // scrolling and the column bar test measure against it.
    int dataWidth() const { return width() - scroll_->sizeHint().width() - 1; }
    // Whether the column bar is to be shown; isVisible() would say no until the window is on
    // screen, and a bar laid out by that answer keeps Qt's default place over the header.
    bool columnBarShown() const { return !hscroll_->isHidden(); }
    // UpdateBufferCount divides this height, less the title row, into record rows, so showing the
    // column bar costs rows.
    int dataHeight() const { return height() - (columnBarShown() ? hscroll_->sizeHint().height() : 0); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The bars are placed first; then the row count follows the new height and an open editor
        // moves to its cell's new place.
        placeBars();
        GuardedCall([this] {
            grid_->UpdateBufferCount();
            grid_->PlaceEditor();
        });
    }
    bool focusNextPrevChild(bool next) override {
        bool handled = false;
        // Tab and Shift+Tab first move between columns (only with dgTabs); at the first or last
        // column TabMove declines and Qt moves the focus out of the grid.
        GuardedCall([&] { handled = grid_->TabMove(next); });
        return handled || QWidget::focusNextPrevChild(next);
    }
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent* e) override {
        // Qt hands a click's focus over (and the window routes it) before the click arrives.
        clickFocused_ = e->reason() == Qt::MouseFocusReason;
        QWidget::focusInEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QPoint p = e->position().toPoint();
        // The flag is taken and reset by every press, so only the press that follows a mouse
        // focus-in counts as having given the focus.
        const bool focusGiven = std::exchange(clickFocused_, false);
        GuardedCall([&] { Clicked(p, focusGiven); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        // The double click reaches OnDblClick through the control's event filter; here a
        // double click on an editable cell opens its editor, as in the class library.
        if (grid_->OnDblClick) return;
        GuardedCall([&] {
            if (grid_->CanEditCell()) grid_->OpenEditor(nullptr);
        });
        (void)e;
    }

public:
    void placeBars() {
        // The vertical bar sits inside the one-pixel border down the right edge, shortened by the
        // column bar when that is shown. Example: width 320, bar width 15: x is 304; the column
        // bar runs from x 1 and is 303 wide.
        int w = scroll_->sizeHint().width();
        int h = columnBarShown() ? hscroll_->sizeHint().height() : 0;
        scroll_->setGeometry(width() - w - 1, 1, w, height() - 2 - h);
        if (h) hscroll_->setGeometry(1, height() - h - 1, width() - w - 2, h);
    }

private:
    void Clicked(QPoint p, bool focusGiven);
    void Scrolled(int action);
    TDBGrid* grid_;
    // Set by a focus-in that the mouse caused; read once by the next press.
    bool clickFocused_ = false;
    QScrollBar* scroll_;
    QScrollBar* hscroll_;
};

void GridWidget::Clicked(QPoint p, bool focusGiven) {
    // The focus this click gave was sent elsewhere (the grid's entry or the exit of the control
    // being left refused it): the click ends there. Asking for the focus again would run the
    // entry a second time, and the window may not have it back yet after a message box.
    if (focusGiven) {
        QWidget* focus = QApplication::focusWidget();
        // With a focus widget, the click stops unless that widget is this one or inside it (an
        // editor); with none, the grid's own focus decides.
        if (focus ? focus != this && !isAncestorOf(focus) : !grid_->Focused()) return;
    }
    // Column widths are summed from the first column scrolled into view, starting after the
    // indicator. Example: indicator 12, widths 80 and 60: x 100 lies in 92..151, the second
    // visible column. A click on the indicator or past the last column leaves col at -1.
    int x = grid_->IndicatorWidth();
    int col = -1;
    for (size_t i = static_cast<size_t>(grid_->leftCol_); i < grid_->shown_.size(); ++i) {
        int w = grid_->ColumnWidth(grid_->shown_[i]);
        if (p.x() >= x && p.x() < x + w) {
            col = static_cast<int>(i);
            break;
        }
        x += w;
    }
    int top = grid_->TitleHeight();
    // A click on the title row only reports OnTitleClick; it never selects a cell.
    if (p.y() < top) {
        if (col >= 0 && grid_->OnTitleClick) grid_->OnTitleClick(grid_->shown_[static_cast<size_t>(col)]);
        return;
    }
    // Rows index the link's buffered window. Example: title 22, row 20, y 50: (50 - 22) / 20 = 1,
    // the second buffered record; rows below the last loaded record are ignored.
    int row = (p.y() - top) / grid_->RowHeight();
    if (row >= grid_->link_.RecordCount()) return;
    // The cell is selected before OnCellClick runs, so the handler sees the clicked record and
    // column as current.
    grid_->SelectCellAt(row, col);
    if (col >= 0 && grid_->OnCellClick) grid_->OnCellClick(grid_->shown_[static_cast<size_t>(col)]);
}

void GridWidget::Scrolled(int action) {
    // Arrow and page actions go through MoveRow, which writes the editor, posts and may append. A
    // thumb drag jumps only on a sequenced dataset, where bar position 0 is record 1; otherwise
    // the bar shows only three positions and a drag does nothing.
    TDataSet* ds = grid_->link_.DataSet();
    if (!ds || !grid_->link_.Active()) return;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: grid_->MoveRow(1); break;
        case QAbstractSlider::SliderSingleStepSub: grid_->MoveRow(-1); break;
        case QAbstractSlider::SliderPageStepAdd: grid_->MoveRow(grid_->VisibleRowCount()); break;
        case QAbstractSlider::SliderPageStepSub: grid_->MoveRow(-grid_->VisibleRowCount()); break;
        case QAbstractSlider::SliderMove:
            if (ds->IsSequenced()) {
                // The editor's text is written into the field before the jump so typing is not
                // lost.
                grid_->CloseEditor(true);
                ds->SetRecNo(scroll_->sliderPosition() + 1);
            }
            break;
        default: break;
    }
}

void GridWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // One pass paints the background, the title row, then one row per record in the link's buffer;
    // columns left of leftCol_ are not drawn.
    TDBGrid& g = *grid_;
    QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    int rowH = g.RowHeight(), titleH = g.TitleHeight(), indW = g.IndicatorWidth();
    int right = dataWidth();
    QFont titleFont = ToQFont(g.titleFont_);
    QColor lines = pal.color(QPalette::Mid);
    QColor fixed = ToQColor(g.FixedColor);

    // Titles.
    if (titleH > 0) {
        p.fillRect(QRect(0, 0, right, titleH), fixed);
        int x = indW;
        for (size_t ci = static_cast<size_t>(g.leftCol_); ci < g.shown_.size(); ++ci) {
            TColumn* c = g.shown_[ci];
            int w = g.ColumnWidth(c);
            QRect cell(x, 0, w, titleH);
            // A column title gets its own font only when its colour or style differs from the
            // default; otherwise it follows the grid's title font, and changes to that font.
            p.setFont(c->Title.Font.Color() != clWindowText || c->Title.Font.Style() != TFontStyles{}
                          ? ToQFont(c->Title.Font)
                          : titleFont);
            p.setPen(pal.color(QPalette::ButtonText));
            TField* f = c->Field();
            // Caption order: the column's own caption, then the field's display name, then the
            // bare field name when the field is not found.
            std::string caption = !c->Title.Caption.empty() ? c->Title.Caption : f ? f->DisplayName() : c->FieldName;
            int align = c->Title.Alignment == taRightJustify ? Qt::AlignRight
                        : c->Title.Alignment == taCenter     ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
            p.drawText(cell.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter, ToQString(caption));
            p.setPen(lines);
            p.drawLine(cell.topRight(), cell.bottomRight());
            x += w;
        }
        p.setPen(lines);
        p.drawLine(0, titleH - 1, right, titleH - 1);
    }

    // Records of the window.
    int count = g.link_.RecordCount();
    int active = g.link_.ActiveRecord();
    TDataSet* ds = g.link_.DataSet();
    // Focus in the cell editor counts as focus on the grid, so the current cell stays highlighted
    // while the user types.
    bool focused = hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()));
    for (int r = 0; r < count; ++r) {
        int y = titleH + r * rowH;
        if (indW > 0) {
            QRect ind(0, y, indW, rowH);
            p.fillRect(ind, fixed);
            if (r == active && ds) {
                p.setPen(pal.color(QPalette::ButtonText));
                // The indicator shows the active record's state: inserting, editing or browsing.
                const char* mark = ds->State() == dsInsert ? "*" : ds->State() == dsEdit ? "I" : "▶";
                p.drawText(ind, Qt::AlignCenter, QString::fromUtf8(mark));
            }
        }
        int x = indW;
        for (size_t ci = static_cast<size_t>(g.leftCol_); ci < g.shown_.size(); ++ci) {
            TColumn* c = g.shown_[ci];
            int w = g.ColumnWidth(c);
            QRect cell(x, y, w, rowH);
            bool current = r == active;
            // With dgRowSelect each cell of the current row is selected; otherwise only the
            // selected column's cell, and only while focused or with dgAlwaysShowSelection.
            bool selected = current &&
                            (g.options_.count(dgRowSelect) || (static_cast<int>(ci) == g.selectedIndex_ &&
                                                               (focused || g.options_.count(dgAlwaysShowSelection))));
            bool rowShown = current && g.options_.count(dgRowSelect) &&
                            (focused || g.options_.count(dgAlwaysShowSelection));
            QColor back = ToQColor(c->Color);
            // A column colour or font colour that gives an invalid QColor falls back to the
            // palette.
            if (!back.isValid()) back = pal.color(QPalette::Base);
            QColor text = ToQColor(c->Font.Color());
            if (!text.isValid()) text = pal.color(QPalette::Text);
            if ((selected && (focused || g.options_.count(dgAlwaysShowSelection))) || rowShown) {
                back = pal.color(QPalette::Highlight);
                text = pal.color(QPalette::HighlightedText);
            }
            p.fillRect(cell, back);
            // Painting must never throw into Qt; a field that cannot show its value shows
            // nothing (the same error surfaces where the program reads the field).
            std::string value;
            try {
                value = g.CellText(r, static_cast<int>(ci));
            } catch (...) {
                value.clear();
            }
            p.setPen(text);
            p.setFont(ToQFont(c->Font));
            TAlignment a = c->Alignment();
            int align = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
            p.drawText(cell.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter, ToQString(value));
            if (g.options_.count(dgColLines)) {
                p.setPen(lines);
                p.drawLine(cell.topRight(), cell.bottomRight());
            }
            x += w;
        }
        if (g.options_.count(dgRowLines)) {
            p.setPen(lines);
            // The row line ends at the last painted column's right edge, not at the grid's edge.
            p.drawLine(0, y + rowH - 1, x, y + rowH - 1);
        }
    }
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------- TDBGrid

TDBGrid::TDBGrid(TComponent* AOwner) : TWinControl(AOwner), link_(this), columns_(this) {
    link_.VisualControl = true;
    // Both editors are children of the painted widget, so focus in them counts as inside the grid
    // for painting, clicks and DoExit.
    grid_ = new GridWidget(this);
    grid_->resize(320, 120);
    lineEditor_ = new QLineEdit(grid_);
    lineEditor_->setFrame(false);
    lineEditor_->hide();
    pickEditor_ = new QComboBox(grid_);
    pickEditor_->setEditable(true);
    // Text typed into the drop-down is not added to its list; the list stays the column's pick
    // list.
    pickEditor_->setInsertPolicy(QComboBox::NoInsert);
    pickEditor_->hide();
    AttachWidget(grid_);
    WatchChildWidget(lineEditor_);
    WatchChildWidget(pickEditor_->lineEdit());
    // Any user change marks the editor's text as pending and puts the dataset into edit. Text set
    // by OpenEditor or WriteEditor runs under writing_ and is ignored.
    auto edited = [this] {
        if (writing_) return;
        editorChanged_ = true;
        GuardedCall([this] {
            if (!link_.Editing()) link_.Edit();
        });
    };
    QObject::connect(lineEditor_, &QLineEdit::textEdited, lineEditor_, edited);
    // currentTextChanged also fires while OpenEditor refills the still hidden drop-down; the
    // visibility test keeps that from counting as a user edit.
    QObject::connect(pickEditor_, &QComboBox::currentTextChanged, pickEditor_, [this, edited](const QString&) {
        if (pickEditor_->isVisible()) edited();
    });
    titleFont_.OnChange = [this] { Invalidate(); };
}

TDBGrid::~TDBGrid() {
    link_.SetDataSource(nullptr);
    DestroyComponents();
}

void TDBGrid::SetDataSource(TDataSource* source) {
    link_.SetDataSource(source);
    // Attaching a source rebuilds the generated columns and the row count for its dataset.
    LinkActive();
}

void TDBGrid::SetOptions(const TDBGridOptions& options) {
    options_ = options;
    // Options change title height and indicator width, hence the rows that fit.
    UpdateBufferCount();
    Invalidate();
}

int TDBGrid::RowHeight() const {
    QFontMetrics m(ToQFont(Font()));
    // A row is the grid font's line height plus five pixels; the title row below uses the title
    // font, or is zero high without dgTitles.
    return m.height() + 5;
}
int TDBGrid::TitleHeight() const {
    if (!options_.count(dgTitles)) return 0;
    QFontMetrics m(ToQFont(titleFont_));
    return m.height() + 5;
}
int TDBGrid::IndicatorWidth() const { return options_.count(dgIndicator) ? 12 : 0; }

int MeasureColumnWidth(const TFont& font, int width, int chars, const std::string& caption) {
    // A positive fixed width is used as is; otherwise the wider of a width from the character
    // count (capped at 40) and the caption's width, each with 8 pixels of padding. Example: 10
    // chars at 7 pixels, caption 50 pixels: max(78, 58) = 78.
    if (width > 0) return width;
    QFontMetrics m(ToQFont(font));
    int byTitle = m.horizontalAdvance(ToQString(caption)) + 8;
    return std::max(std::min(chars, 40) * m.averageCharWidth() + 8, byTitle);
}

const TDBGrid::TitleMeasures& TDBGrid::MeasuresForFont() const {
    // ToQFont reads nothing else of a font: the same name, height and style give the same
    // metrics.
    const TFont& font = Font();
    TitleMeasures& m = measures_;
    // Any change of name, height or style recomputes the average character width and drops every
    // stored title width, since those were measured in the old font.
    if (!m.valid || m.fontName != font.Name() || m.fontHeight != font.Height() || m.fontStyle != font.Style()) {
        m.fontName = font.Name();
        m.fontHeight = font.Height();
        m.fontStyle = font.Style();
        m.averageCharWidth = QFontMetrics(ToQFont(font)).averageCharWidth();
        m.titleWidth.clear();
        m.valid = true;
    }
    return m;
}

int TDBGrid::ColumnWidth(const TColumn* column) const {
    // Same rule as MeasureColumnWidth with cached metrics: characters come from the field's
    // DisplayWidth, at least 4 (10 without a field), and both measures use the grid's font.
    // Example: DisplayWidth 2 counts as 4 characters.
    if (column->Width > 0) return column->Width;
    TField* f = column->Field();
    int chars = f ? std::max(4, f->DisplayWidth()) : 10;
    std::string caption = column->Title.Caption.empty() && f ? f->DisplayName() : column->Title.Caption;
    const TitleMeasures& m = MeasuresForFont();
    auto title = m.titleWidth.find(caption);
    if (title == m.titleWidth.end()) {
        // Titles come from the layouts and the fields' names: a handful per grid. A grid fed
        // ever new names starts its list again rather than grow without end.
        if (m.titleWidth.size() >= 256) measures_.titleWidth.clear();
        const int advance = QFontMetrics(ToQFont(Font())).horizontalAdvance(ToQString(caption));
        title = measures_.titleWidth.emplace(std::move(caption), advance).first;
    }
    return std::max(std::min(chars, 40) * m.averageCharWidth + 8, title->second + 8);
}

void TDBGrid::RebuildShown() {
    // Explicit columns are shown in collection order when visible; without any, a column is
    // generated for each visible field of an active dataset, regenerated from the current fields
    // on every rebuild.
    shown_.clear();
    if (columns_.Count() > 0) {
        for (int i = 0; i < columns_.Count(); ++i)
            if (columns_[i]->Visible) shown_.push_back(columns_[i]);
    } else {
        defaultColumns_.clear();
        TDataSet* ds = link_.DataSet();
        if (ds && link_.Active()) {
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields[i];
                if (!f->Visible) continue;
                auto column = std::make_unique<TColumn>(this);
                column->FieldName = f->FieldName();
                shown_.push_back(column.get());
                defaultColumns_.push_back(std::move(column));
            }
        }
    }
    // The selection is clamped into the shown range. Example: 5 shown, selected 7: becomes 4; none
    // shown: 0. leftCol_ then never lies right of the selection.
    if (selectedIndex_ >= static_cast<int>(shown_.size()))
        selectedIndex_ = std::max(0, static_cast<int>(shown_.size()) - 1);
    leftCol_ = std::min(leftCol_, selectedIndex_);
    UpdateColumnBar();
    Invalidate();
}

void TDBGrid::UpdateBufferCount() {
    // The column bar goes first because showing it shrinks dataHeight. Example: height 120, no
    // bar, title 22, row 20: (120 - 22 - 2) / 20 = 4 rows; never fewer than 1.
    UpdateColumnBar();
    int rows = std::max(1, (grid_->dataHeight() - TitleHeight() - 2) / RowHeight());
    link_.SetBufferCount(rows);
    UpdateScrollBar();
    Invalidate();
}

void TDBGrid::UpdateScrollBar() {
    QScrollBar* bar = grid_->scrollBar();
    TDataSet* ds = link_.DataSet();
    if (!ds || !link_.Active()) {
        bar->setRange(0, 0);
        return;
    }
    // Unsequenced datasets get three positions: start, middle, end. Example: sequenced, 50
    // records, RecNo 10: range 0..49, value 9.
    int total = ds->IsSequenced() ? ds->RecordCount() : 3;
    int pos = ds->IsSequenced() ? std::max(0, ds->RecNo() - 1) : (ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
    bar->setRange(0, std::max(0, total - 1));
    bar->setPageStep(std::max(1, VisibleRowCount()));
    bar->setValue(pos);
}

void TDBGrid::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    UpdateBufferCount();
}

void TDBGrid::LinkActive() {
    // Once the dataset closes the field is gone, so the editor closes without writing.
    if (!link_.Active()) CloseEditor(false);
    RebuildShown();
    UpdateBufferCount();
}

void TDBGrid::LinkLayout() {
    RebuildShown();
    LinkChanged();
}

void TDBGrid::LinkChanged() {
    // The record under the editor changed (scroll, post, cancel): its text is stale.
    if (editorOpen_ && !writing_) {
        // Outside edit the editor closes; in edit it reloads only when the user has typed nothing,
        // so pending text survives the change.
        if (!link_.Editing())
            CloseEditor(false);
        else if (!editorChanged_)
            OpenEditor(nullptr);
    }
    UpdateScrollBar();
    Invalidate();
}

void TDBGrid::LinkRecordChanged(TField* field) {
    // Only a change to the edited field, or to every field (null), reloads the editor.
    if (editorOpen_ && !writing_ && !editorChanged_ && (field == nullptr || field == SelectedField()))
        OpenEditor(nullptr);
    Invalidate();
}

void TDBGrid::ShowSelectedColumn() {
    // The view scrolls left to the selection, then advances until the selected column's right edge
    // fits, but never past the selection, so a column wider than the area still shows at the left.
    if (selectedIndex_ < leftCol_) leftCol_ = selectedIndex_;
    auto right = [this] {
        int x = IndicatorWidth();
        for (int i = leftCol_; i <= selectedIndex_; ++i)
            x += ColumnWidth(shown_[static_cast<size_t>(i)]);
        return x;
    };
    while (leftCol_ < selectedIndex_ && right() > grid_->dataWidth())
        ++leftCol_;
    UpdateColumnBar();
    PlaceEditor();
    Invalidate();
}

void TDBGrid::ScrollColumnsTo(int first) {
    first = std::clamp(first, 0, std::max(0, static_cast<int>(shown_.size()) - 1));
    if (first == leftCol_) return;
    // The editor is written first because its cell may scroll out of view; a selection left of the
    // new first column is pulled to it.
    CloseEditor(true);
    leftCol_ = first;
    if (selectedIndex_ < leftCol_) selectedIndex_ = leftCol_;
    Invalidate();
}

void TDBGrid::UpdateColumnBar() {
    QScrollBar* bar = grid_->columnBar();
    int total = IndicatorWidth();
    for (TColumn* c : shown_)
        total += ColumnWidth(c);
    // A single column never gets a bar, however wide; without a bar the view always starts at the
    // first column.
    bool needed = total > grid_->dataWidth() && shown_.size() > 1;
    if (leftCol_ >= static_cast<int>(shown_.size())) leftCol_ = 0;
    if (!needed) leftCol_ = 0;
    // Signals are blocked so setting the range and value does not call back into ScrollColumnsTo.
    bar->blockSignals(true);
    bar->setRange(0, std::max(0, static_cast<int>(shown_.size()) - 1));
    bar->setValue(leftCol_);
    bar->blockSignals(false);
    // isVisibleTo reflects show and hide before the window is on screen; bars are re-placed only
    // when this changes.
    if (bar->isVisibleTo(grid_) != needed) {
        bar->setVisible(needed);
        grid_->placeBars();
    }
}

int TDBGrid::VisibleRowCount() const { return link_.BufferCount(); }
// -1 while the link is inactive, otherwise the index within the buffered window.
int TDBGrid::Row() const { return link_.Active() ? link_.ActiveRecord() : -1; }

std::string TDBGrid::CellText(int row, int col) const {
    if (!link_.Active() || row < 0 || row >= link_.RecordCount() || col < 0 || col >= static_cast<int>(shown_.size()))
        return "";
    TField* f = shown_[static_cast<size_t>(col)]->Field();
    if (!f) return "";
    // The const method must move the link's active record to read another row; it is restored
    // afterwards, also when DisplayText throws, so painting never leaves a different record
    // current.
    auto& link = const_cast<GridLink&>(link_);
    int saved = link.ActiveRecord();
    link.SetActiveRecord(row);
    std::string text;
    try {
        text = f->DisplayText();
    } catch (...) {
        link.SetActiveRecord(saved);
        throw;
    }
    link.SetActiveRecord(saved);
    return text;
}

TField* TDBGrid::SelectedField() const {
    // Null for an out-of-range selection or a column whose field is not found.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(shown_.size())) return nullptr;
    return shown_[static_cast<size_t>(selectedIndex_)]->Field();
}

void TDBGrid::SetSelectedIndex(int index) {
    // An index out of range goes to the nearest end, and the same column does nothing. Order:
    // write the editor, OnColExit, change, scroll into view, OnColEnter, then reopen the editor if
    // it was open or always shown.
    if (shown_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(shown_.size()) - 1);
    if (index == selectedIndex_) return;
    bool reopen = editorOpen_ || options_.count(dgAlwaysShowEditor);
    CloseEditor(true);
    if (OnColExit) OnColExit(this);
    selectedIndex_ = index;
    ShowSelectedColumn();
    if (OnColEnter) OnColEnter(this);
    if (reopen && CanEditCell()) OpenEditor(nullptr);
    Invalidate();
}

bool TDBGrid::CanEditCell() const {
    // Row selection and any read-only flag (grid, column, field, dataset, link) rule out editing.
    if (readOnly_ || !options_.count(dgEditing) || options_.count(dgRowSelect)) return false;
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(shown_.size())) return false;
    const TColumn* c = shown_[static_cast<size_t>(selectedIndex_)];
    TField* f = c->Field();
    TDataSet* ds = link_.DataSet();
    return !c->ReadOnly && f && f->CanModify() && ds && ds->CanModify() && !link_.ReadOnly;
}

void TDBGrid::PlaceEditor() {
    if (!editorOpen_) return;
    int row = link_.ActiveRecord();
    int x = IndicatorWidth();
    // Example: leftCol_ 1, selected 3, indicator 12, widths 80 and 60 of columns 1 and 2: x = 152.
    // The editor is one pixel shorter than the row so the row line stays visible.
    for (int i = leftCol_; i < selectedIndex_ && i < static_cast<int>(shown_.size()); ++i)
        x += ColumnWidth(shown_[static_cast<size_t>(i)]);
    QRect cell(x, TitleHeight() + row * RowHeight(), ColumnWidth(shown_[static_cast<size_t>(selectedIndex_)]),
               RowHeight() - 1);
    QWidget* editor = shown_[static_cast<size_t>(selectedIndex_)]->PickList.Count() > 0
                          ? static_cast<QWidget*>(pickEditor_)
                          : lineEditor_;
    editor->setGeometry(cell);
}

void TDBGrid::OpenEditor(const std::string* initial) {
    // With initial null the editor loads the field's Text and selects it all; with typed text it
    // starts from that, caret at the end, counts as changed and puts the dataset into edit.
    if (!CanEditCell()) return;
    TField* f = SelectedField();
    if (!f) return;
    TColumn* c = shown_[static_cast<size_t>(selectedIndex_)];
    bool pick = c->PickList.Count() > 0;
    QString text = initial ? ToQString(*initial) : ToQString(f->Text());
    writing_ = true;
    if (pick) {
        lineEditor_->hide();
        pickEditor_->clear();
        for (const auto& item : c->PickList)
            pickEditor_->addItem(ToQString(item));
        pickEditor_->setEditText(text);
        // String fields limit typed length to their size; others allow 32767 characters.
        pickEditor_->lineEdit()->setMaxLength(f->DataType() == ftString ? f->Size() : 32767);
    } else {
        pickEditor_->hide();
        lineEditor_->setText(text);
        lineEditor_->setMaxLength(f->DataType() == ftString && f->Size() > 0 ? f->Size() : 32767);
        TAlignment a = c->Alignment();
        lineEditor_->setAlignment((a == taRightJustify ? Qt::AlignRight
                                   : a == taCenter     ? Qt::AlignHCenter
                                                       : Qt::AlignLeft) |
                                  Qt::AlignVCenter);
        lineEditor_->setFont(ToQFont(c->Font));
    }
    writing_ = false;
    editorOpen_ = true;
    editorChanged_ = initial != nullptr;
    PlaceEditor();
    QWidget* editor = pick ? static_cast<QWidget*>(pickEditor_) : lineEditor_;
    editor->show();
    // The focus moves into the editor only when the grid holds it or nothing does, so a reload
    // caused by a data change elsewhere does not pull the focus back.
    if (grid_->hasFocus() || grid_->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == nullptr)
        editor->setFocus();
    QLineEdit* line = pick ? pickEditor_->lineEdit() : lineEditor_;
    if (initial)
        line->end(false);
    else
        line->selectAll();
    if (initial && !link_.Editing()) link_.Edit();
}

void TDBGrid::WriteEditor() {
    // Nothing is written unless the user changed the text. writing_ keeps the change events
    // SetText causes from reloading the editor; on an exception editorChanged_ stays true, the
    // text stays pending, and the error goes on to the caller.
    if (!editorOpen_ || !editorChanged_) return;
    TField* f = SelectedField();
    if (!f) return;
    QString text = pickEditor_->isVisible() ? pickEditor_->currentText() : lineEditor_->text();
    writing_ = true;
    try {
        if (!link_.Editing()) link_.Edit();
        f->SetText(FromQString(text));
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
    editorChanged_ = false;
}

void TDBGrid::CloseEditor(bool write) {
    if (!editorOpen_) return;
    // When the write throws, the flags below are never reached and the editor stays open with the
    // user's text.
    if (write) WriteEditor();
    editorOpen_ = false;
    editorChanged_ = false;
    bool hadFocus = lineEditor_->hasFocus() || pickEditor_->isAncestorOf(QApplication::focusWidget());
    lineEditor_->hide();
    pickEditor_->hide();
    // The focus returns to the grid widget so hiding the editor does not send it elsewhere.
    if (hadFocus) grid_->setFocus();
    Invalidate();
}

void TDBGrid::SetEditorMode(bool open) {
    if (open)
        OpenEditor(nullptr);
    else
        CloseEditor(true);
}

void TDBGrid::MoveRow(int delta) {
    TDataSet* ds = link_.DataSet();
    if (!ds || !link_.Active() || delta == 0) return;
    bool reopen = editorOpen_ || options_.count(dgAlwaysShowEditor);
    CloseEditor(true);
    // Down on a new row nobody typed into stays there; up from it takes it back.
    if (delta > 0 && ds->State() == dsInsert && !ds->Modified()) {
        if (reopen && CanEditCell()) OpenEditor(nullptr);
        return;
    }
    // Leaving the row posts it, as every move of the dataset does; down from the last row
    // appends a new one below it.
    int moved = ds->MoveBy(delta);
    // Example: on the last record, Down: MoveBy(1) returns 0 at Eof, so a new record is appended
    // when the grid and dataset allow editing.
    if (delta > 0 && moved == 0 && ds->Eof() && !readOnly_ && options_.count(dgEditing) && ds->CanModify())
        ds->Append();
    // The editor reopens on the new record when it was open or dgAlwaysShowEditor is set.
    if (reopen && CanEditCell()) OpenEditor(nullptr);
}

void TDBGrid::SelectCellAt(int row, int col) {
    if (!link_.Active()) return;
    // The distance is counted within the buffered window, so MoveRow goes through the same posting
    // path as the arrow keys.
    int distance = row - link_.ActiveRecord();
    if (distance != 0) MoveRow(distance);
    if (col >= 0) SetSelectedIndex(col);
    if (!grid_->hasFocus() && !editorOpen_) SetFocus();
}

void TDBGrid::MoveColumn(int delta) { SetSelectedIndex(selectedIndex_ + delta); }

bool TDBGrid::TabMove(bool forward) {
    if (!options_.count(dgTabs) || shown_.empty()) return false;
    int next = selectedIndex_ + (forward ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(shown_.size())) return false;
    SetSelectedIndex(next);
    return true;
}

void TDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler runs first; when it clears Key (OnKeyDown), the grid does nothing.
    TWinControl::KeyDown(Key, Shift);
    TDataSet* ds = link_.DataSet();
    if (Key == 0 || !ds || !link_.Active()) return;
    bool ctrl = Shift.count(ssCtrl) > 0;
    switch (Key) {
        case VK_UP:
            MoveRow(-1);
            Key = 0;
            break;
        case VK_DOWN:
            MoveRow(1);
            Key = 0;
            break;
        case VK_PRIOR:
            MoveRow(-VisibleRowCount());
            Key = 0;
            break;
        case VK_NEXT:
            MoveRow(VisibleRowCount());
            Key = 0;
            break;
        case VK_HOME:
            // With the editor open and no Ctrl, Home and End stay in the editor for the caret.
            if (editorOpen_ && !ctrl) return;
            CloseEditor(true);
            if (ctrl)
                ds->First();
            else
                SetSelectedIndex(0);
            Key = 0;
            break;
        case VK_END:
            if (editorOpen_ && !ctrl) return;
            CloseEditor(true);
            if (ctrl)
                ds->Last();
            else
                SetSelectedIndex(static_cast<int>(shown_.size()) - 1);
            Key = 0;
            break;
        case VK_LEFT:
            // Left and Right leave the cell only at the text's start or end.
            if (editorOpen_ && lineEditor_->cursorPosition() > 0) return;
            MoveColumn(-1);
            Key = 0;
            break;
        case VK_RIGHT:
            if (editorOpen_ && lineEditor_->cursorPosition() < lineEditor_->text().size()) return;
            MoveColumn(1);
            Key = 0;
            break;
        case VK_F2:
            if (editorOpen_)
                CloseEditor(true);
            else
                OpenEditor(nullptr);
            Key = 0;
            break;
        case VK_RETURN:
            if (editorOpen_)
                CloseEditor(true);
            else if (CanEditCell())
                OpenEditor(nullptr);
            else
                return;  // the window's default button, or OnKeyPress with #13
            Key = 0;
            break;
        case VK_ESCAPE:
            // The first Escape with typed text reverts the editor to the field; a later one
            // cancels the record's edit or insert.
            if (editorOpen_ && editorChanged_) {
                editorChanged_ = false;
                OpenEditor(nullptr);
                Key = 0;
            } else if (ds->State() == dsEdit || ds->State() == dsInsert) {
                CloseEditor(false);
                ds->Cancel();
                Key = 0;
            }
            break;
        case VK_INSERT:
            if (!editorOpen_ && !readOnly_ && options_.count(dgEditing) && ds->CanModify()) {
                ds->Insert();
                Key = 0;
            }
            break;
        case VK_DELETE:
            // Ctrl+Delete closes the editor unwritten, then deletes, asking first only with
            // dgConfirmDelete.
            if (ctrl && !readOnly_ && ds->CanModify() && !ds->IsEmpty()) {
                CloseEditor(false);
                if (!options_.count(dgConfirmDelete) ||
                    ::MessageBox("Kayıt silinsin mi?", "Onay", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                    ds->Delete();
                Key = 0;
            }
            break;
        default: break;
    }
}

void TDBGrid::KeyPress(char32_t& Key) {
    TWinControl::KeyPress(Key);
    // Characters typed into an open editor that the field refuses are dropped; the editor receives
    // the rest.
    if (Key == 0 || editorOpen_) {
        // Typed into the open editor: the dataset goes into edit with the first change, and
        // a character the field refuses is dropped.
        if (Key >= 32 && editorOpen_) {
            TField* f = SelectedField();
            if (f && !f->IsValidChar(Key)) Key = 0;
        }
        return;
    }
    // A printable key on a closed editable cell opens the editor starting with that character.
    if (Key >= 32 && CanEditCell()) {
        TField* f = SelectedField();
        if (f && !f->IsValidChar(Key)) {
            Key = 0;
            return;
        }
        char32_t one[1] = {Key};
        std::string initial = FromQString(QString::fromUcs4(one, 1));
        OpenEditor(&initial);
        Key = 0;
    }
}

void TDBGrid::DoExit() {
    // Focus moving on inside the grid (to its own editor) is not leaving it.
    QWidget* now = QApplication::focusWidget();
    // Focus moving to the grid's own editor is not leaving the grid.
    if (now && grid_->isAncestorOf(now)) return;
    CloseEditor(true);
    TWinControl::DoExit();
}

std::vector<TColumn*> AddGridColumns(TDBGrid* grid, std::initializer_list<TGridColumnLayout> columns) {
    std::vector<TColumn*> added;
    for (const TGridColumnLayout& layout : columns) {
        // Each Add rebuilds the shown list; the returned pointers follow the layout order.
        TColumn* column = grid->Columns().Add();
        column->FieldName = layout.field;
        column->Title.Caption = layout.title;
        column->ReadOnly = layout.readOnly;
        column->Width = layout.width;
        added.push_back(column);
    }
    return added;
}
