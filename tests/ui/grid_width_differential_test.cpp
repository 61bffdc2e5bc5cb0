// A grid keeps the widths of the titles it measured in its font: random changes of font,
// titles, field display widths, column widths and the dataset's state, after each of which
// every column's width is compared with the width worked out afresh.
// VELMO_GRID_WIDTH_DIFF_STEPS runs more steps by hand (default 300).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/locale.h"
#include "platform/ui/dbgrids.h"
#include "tests/ui/lines_form.h"

namespace {

int Steps() {
    const char* text = std::getenv("VELMO_GRID_WIDTH_DIFF_STEPS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 300;
}

// The title a column shows and the characters its field asks for, as the width rule reads them.
int FreshWidth(TDBGrid& grid, const TColumn& column) {
    TField* f = column.Field();
    const int chars = f ? std::max(4, f->DisplayWidth()) : 10;
    const std::string caption = column.Title.Caption.empty() && f ? f->DisplayName() : column.Title.Caption;
    return MeasureColumnWidth(grid.Font(), column.Width, chars, caption);
}

TEST(GridColumnWidths, KeptMeasuresAgreeWithFreshOnes) {
    ScopedFormatSettings turkish{TurkishFormatSettings()};
    auto form = std::make_unique<LinesForm>(nullptr);
    form->Fill();
    TDBGrid& grid = *form->FatGrid;
    TField* fields[] = {form->Kod, form->Fiyat, form->Miktar, form->K};
    const std::vector<std::string> titles = {"",
                                             "Ürün Kodu",
                                             "Fiyat",
                                             "ÇĞİÖŞÜ çğıöşü",
                                             "i",
                                             "W",
                                             " ",
                                             "Tutar (TL)",
                                             "Miktar",
                                             "İskonto %",
                                             "a much longer title than any column holds"};
    const std::vector<std::string> fontNames = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", ""};
    const std::vector<std::string> fieldNames = {"Kod", "Fiyat", "Miktar", "K", "Yok", ""};
    std::mt19937 random(20261213);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto randomTitle = [&] {
        if (pick(4) != 0) return titles[pick(titles.size())];
        // Now and then a title never seen, so the kept list grows past its bound.
        std::string t;
        const char* letters[] = {"a", "Z", "ş", "İ", "ı", "0", " ", "ğ"};
        for (size_t i = 0, n = 1 + pick(12); i < n; ++i)
            t += letters[pick(8)];
        return t;
    };

    const int steps = Steps();
    int compared = 0;
    for (int step = 0; step < steps; ++step) {
        TColumn* column = grid.Columns()[static_cast<int>(pick(static_cast<size_t>(grid.Columns().Count())))];
        switch (pick(9)) {
            case 0: grid.Font().SetName(fontNames[pick(fontNames.size())]); break;
            case 1: grid.Font().SetHeight(static_cast<int>(pick(2) == 0 ? -6 - pick(20) : 6 + pick(20))); break;
            case 2: {
                TFontStyles style;
                if (pick(2)) style.insert(fsBold);
                if (pick(2)) style.insert(fsItalic);
                if (pick(3) == 0) style.insert(fsUnderline);
                grid.Font().SetStyle(style);
                break;
            }
            case 3: column->Title.Caption = randomTitle(); break;
            case 4: fields[pick(4)]->SetDisplayWidth(static_cast<int>(pick(60))); break;
            case 5: fields[pick(4)]->DisplayLabel = pick(2) ? randomTitle() : std::string(); break;
            case 6: column->Width = pick(3) == 0 ? static_cast<int>(pick(200)) : 0; break;
            case 7: column->FieldName = fieldNames[pick(fieldNames.size())]; break;
            case 8:
                if (form->MTb->Active())
                    form->MTb->Close();
                else
                    form->Fill();
                break;
        }
        for (TColumn* c : grid.ShownColumns()) {
            ASSERT_EQ(grid.ColumnWidth(c), FreshWidth(grid, *c))
                << "step " << step << ", title '" << c->Title.Caption << "', font '" << grid.Font().Name() << "' "
                << grid.Font().Height();
            ++compared;
        }
    }
    EXPECT_GE(compared, steps);
}

}  // namespace
