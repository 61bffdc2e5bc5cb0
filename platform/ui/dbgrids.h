// The data grid: a window of a dataset's records in rows, one column per field (given
// columns or, without any, every visible field), with in-place editing that writes the field
// when the cell is left and posts when the row is left, a new row appended below the last,
// and the class library's options and events.
//
// Keys: arrows, Page Up/Down, Home/End move; Tab moves between columns (dgTabs); F2 or Enter
// opens the cell's editor, Enter again writes it; typing a character opens the editor with
// it; Escape takes back the editor's text, then cancels the row's changes; Down on the last
// row appends one; Insert inserts; Ctrl+Delete deletes (asking first with dgConfirmDelete).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/datasource.h"
#include "platform/ui/controls.h"
#include "platform/ui/item_list.h"

class TField;
class TDBGrid;
class GridWidget;
class QLineEdit;
class QComboBox;

class TColumnTitle {
public:
    std::string Caption;  // empty: the field's display name
    TAlignment Alignment = taLeftJustify;
    TColor Color = clBtnFace;
    TFont Font;
};

class TColumn {
public:
    explicit TColumn(TDBGrid* grid) : grid_(grid) {}
    std::string FieldName;
    TColumnTitle Title;
    // Unset: the field's alignment.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment) {
        alignment_ = alignment;
        alignmentSet_ = true;
    }
    bool ReadOnly = false;
    // Choices the cell's editor offers as a drop-down list (the text may still be typed).
    ItemList PickList;
    TColor Color = clWindow;
    TFont Font;
    // Pixels; 0 or less: from the field's display width.
    int Width = 0;
    bool Visible = true;
    // The field of this column in the grid's open dataset, or null.
    TField* Field() const;

private:
    TDBGrid* grid_;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
};

class TDBGridColumns {
public:
    explicit TDBGridColumns(TDBGrid* grid) : grid_(grid) {}
    // A new column at the end (the grid owns it).
    TColumn* Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TColumn* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TColumn* operator[](int index) const { return Items(index); }
    void Clear();

private:
    TDBGrid* grid_;
    std::vector<std::unique_ptr<TColumn>> items_;
};

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using TDBGridOptions = std::set<TDBGridOption>;

using TColumnEvent = std::function<void(TColumn* Column)>;

class TDBGrid : public TWinControl {
public:
    explicit TDBGrid(TComponent* AOwner);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TDBGridColumns& Columns() { return columns_; }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(const TDBGridOptions& options);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    TFont& TitleFont() { return titleFont_; }
    TColor FixedColor = clBtnFace;

    // The current column among the shown ones (0 first).
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    TField* SelectedField() const;
    // Whether the in-place editor is open.
    bool EditorMode() const { return editorOpen_; }
    void SetEditorMode(bool open);

    // What the grid shows, for code and tests: the number of record rows in its window, the
    // current one, and the text of a cell (row within the window, shown column).
    int VisibleRowCount() const;
    int Row() const;
    std::string CellText(int row, int col) const;
    // The shown columns (the given visible ones, or one per visible field).
    const std::vector<TColumn*>& ShownColumns() const { return shown_; }
    // The first shown column at the left edge; columns wider than the grid scroll sideways
    // so that the selected one is always in view.
    int LeftColumn() const { return leftCol_; }
    // A column's width in pixels: its Width, or else the wider of its field's display width
    // (4 to 40 average characters) and its title, in the grid's font.
    int ColumnWidth(const TColumn* column) const;

    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TColumnEvent OnCellClick;
    TColumnEvent OnTitleClick;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void DoExit() override;

public:
    void SetBounds(int left, int top, int width, int height) override;

private:
    friend class GridWidget;
    friend class TColumn;
    friend class TDBGridColumns;
    class GridLink : public TDataLink {
    public:
        explicit GridLink(TDBGrid* grid) : grid_(grid) {}

    protected:
        void ActiveChanged() override { grid_->LinkActive(); }
        void DataSetChanged() override { grid_->LinkChanged(); }
        void DataSetScrolled(int) override { grid_->LinkChanged(); }
        void LayoutChanged() override { grid_->LinkLayout(); }
        void RecordChanged(TField* field) override { grid_->LinkRecordChanged(field); }
        void EditingChanged() override { grid_->LinkChanged(); }
        void UpdateData() override { grid_->WriteEditor(); }

    private:
        TDBGrid* grid_;
    };

    void LinkActive();
    void LinkChanged();
    void LinkLayout();
    void LinkRecordChanged(TField* field);
    void RebuildShown();
    void ShowSelectedColumn();
    void ScrollColumnsTo(int first);
    void UpdateColumnBar();
    void UpdateBufferCount();
    void UpdateScrollBar();
    bool CanEditCell() const;
    void OpenEditor(const std::string* initial);
    void CloseEditor(bool write);
    void WriteEditor();
    void PlaceEditor();
    void MoveColumn(int delta);
    void MoveRow(int delta);
    void SelectCellAt(int row, int col);
    bool TabMove(bool forward);
    int RowHeight() const;
    int TitleHeight() const;
    int IndicatorWidth() const;

    GridLink link_;
    TDBGridColumns columns_;
    std::vector<std::unique_ptr<TColumn>> defaultColumns_;
    std::vector<TColumn*> shown_;
    TDBGridOptions options_{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                            dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    bool readOnly_ = false;
    TFont titleFont_;
    int selectedIndex_ = 0;
    int leftCol_ = 0;
    bool editorOpen_ = false;
    bool editorChanged_ = false;
    bool writing_ = false;
    GridWidget* grid_;
    QLineEdit* lineEditor_;
    QComboBox* pickEditor_;

    // Measuring a title shapes its text, which costs more than all the rest of a relayout; a
    // grid over a dataset that is reopened again and again (a list reloaded at every scroll of
    // another) lays out the same titles each time. So the grid keeps what it measured in its
    // font: the average character width and the width of every title met, until the font's
    // name, height or style differ from those they were measured in.
    struct TitleMeasures {
        bool valid = false;
        std::string fontName;
        int fontHeight = 0;
        TFontStyles fontStyle;
        int averageCharWidth = 0;
        std::unordered_map<std::string, int> titleWidth;
    };
    const TitleMeasures& MeasuresForFont() const;
    mutable TitleMeasures measures_;
};

// A column's width worked out afresh in `font` (ColumnWidth's rule without the kept
// measures): Width when above 0, else the wider of `chars` average characters (4 to 40) and
// `caption`, each with 8 pixels of room.
int MeasureColumnWidth(const TFont& font, int width, int chars, const std::string& caption);

// One column of a grid as a window's layout lists it: the field, the title, whether the user
// may edit the cell, and the width in pixels (0: the field's display width).
struct TGridColumnLayout {
    const char* field;
    const char* title;
    bool readOnly = false;
    int width = 0;
};

// Adds the columns in the order given; returns them, in that order, for what a layout sets
// beyond these (pick lists, alignments).
std::vector<TColumn*> AddGridColumns(TDBGrid* grid, std::initializer_list<TGridColumnLayout> columns);
