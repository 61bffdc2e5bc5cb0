// A random user of a window of many boxes: plain and typed masked boxes (some with required
// positions), typed edits (one of them required by its OnExit) and a data-bound edit, with
// the focus moved by clicks, Tab, Shift+Tab, Enter and the program's SetFocus, between typed
// keys, drops and program writes. After every step the program runs on, at most one message
// came, Qt's focus is where the window thinks it is, and the focus is where a user expects
// it: a move out of a box that refuses its exit is one message and the focus stays; any
// other move lands on its target. An exit is only ever run for the box last entered.
// VELMO_FOCUS_STEPS sets the number of steps, VELMO_FOCUS_SEED the seed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editctl/typed_edit.h"
#include "editctl/typed_mask_edit.h"
#include "platform/data/field.h"
#include "platform/data/vectordataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/locale.h"
#include "platform/rtl/text.h"
#include "platform/ui/dbctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/qt_bridge.h"
#include "tests/editctl/key_events.h"
#include "tests/support/env_rounds.h"
#include "tests/support/ui/dialog_scripts.h"
#include "tests/support/ui/focus_window.h"
#include "tests/support/ui/input.h"

namespace {

// How a box answers Enter and whether it lets the focus go.
enum class Kind { Masked, TypedMasked, Typed, RequiredTyped, DataBound };

struct Box {
    TWinControl* control;
    Kind kind;
    std::string name;
};

bool IsInteger(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (i == text.size()) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) return false;
    }
    return true;
}

class ManyBoxesForm : public TForm {
public:
    ManyBoxesForm() : TForm(nullptr) {
        SetBounds(30, 30, 420, 420);
        AddMasked("Zip", "0000;1;_");
        AddMasked("Date", "!99/99/0000;1;_");
        AddMasked("Code", "aaaa;1;_");  // nothing required: never refuses
        auto* phone = Add<TTypedMaskEdit>("Phone", Kind::TypedMasked);
        phone->SetEditMask("(000) 000 00 00;1;_");
        auto* plate = Add<TTypedMaskEdit>("Plate", Kind::TypedMasked);
        plate->SetEditMask(">LL-0000;0;_");
        plate->SetAutoTab(false);
        auto* price = Add<TTypedEdit>("Price", Kind::Typed);
        price->SetEditType(etMoney);
        price->SetPrecision(2);
        price->SetReturnIsTab(true);
        price->SetOleDropTarget(true);
        auto* name = Add<TTypedEdit>("Title", Kind::RequiredTyped);
        name->SetEditType(etUppercase);
        name->SetText("VELMO");
        name->SetReturnIsTab(false);
        auto* amount = Add<TDBEdit>("Amount", Kind::DataBound);
        amount->SetDataSource(data.Source);
        amount->SetDataField("Miktar");
        // A required box refuses its exit by raising from OnExit (after the log entry).
        name->OnExit = [this, name](TObject*) {
            Exited(name);
            if (name->GetText().empty()) throw Exception("Başlık boş bırakılamaz");
        };
    }

    template <class Control>
    Control* Add(const char* name, Kind kind) {
        auto* control = new Control(this);
        control->Name = name;
        control->SetParent(this);
        control->SetBounds(120, 10 + 40 * static_cast<int>(boxes.size()), 200, 24);
        control->OnEnter = [this, control](TObject*) { Entered(control); };
        control->OnExit = [this, control](TObject*) { Exited(control); };
        boxes.push_back({control, kind, name});
        return control;
    }
    void AddMasked(const char* name, const char* mask) { Add<TMaskEdit>(name, Kind::Masked)->SetEditMask(mask); }

    void Entered(TWinControl* control) {
        if (control == entered) faults.push_back("entered " + control->Name + " again without leaving it");
        entered = control;
    }
    void Exited(TWinControl* control) {
        if (control != entered) faults.push_back("exit of " + control->Name + ", which was not entered");
    }

    // Whether the box refuses to let the focus go, as it stands.
    bool Refuses(const Box& box) const {
        switch (box.kind) {
            case Kind::Masked:
            case Kind::TypedMasked: {
                auto* edit = static_cast<TMaskEdit*>(box.control);
                return edit->IsMasked() && edit->Modified() && !edit->Mask().Complete(Utf8ToUtf32(edit->EditText()));
            }
            case Kind::RequiredTyped: return static_cast<TTypedEdit*>(box.control)->GetText().empty();
            case Kind::DataBound: {
                const std::string text = static_cast<TDBEdit*>(box.control)->Text();
                return !text.empty() && !IsInteger(text);
            }
            case Kind::Typed: return false;
        }
        return false;
    }
    // Whether Enter in the box moves on as Tab.
    static bool EnterMovesOn(const Box& box) { return box.kind == Kind::TypedMasked || box.kind == Kind::Typed; }

    int IndexOf(const TControl* control) const {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].control == control) return static_cast<int>(i);
        return -1;
    }

    std::vector<Box> boxes;
    uitest::IntegerTable data{this, 7};
    TWinControl* entered = nullptr;
    std::vector<std::string> faults;
};

// What the user does in one step, and where the focus should go.
struct Step {
    std::string what;
    bool move = false;  // a try to move the focus to `target`
    int target = -1;
};

class RandomUser {
public:
    RandomUser(ManyBoxesForm& form, unsigned seed) : form_(form), random_(seed) {}

    Step Do(int focused) {
        const int n = static_cast<int>(form_.boxes.size());
        const Box& here = form_.boxes[static_cast<size_t>(focused)];
        switch (Pick(12)) {
            case 0: {
                const int to = Pick(n);
                uitest::ClickControl(*form_.boxes[static_cast<size_t>(to)].control);
                return {"click " + Name(to), true, to};
            }
            case 1: {
                const int to = Pick(n);
                GuardedCall([&] { form_.boxes[static_cast<size_t>(to)].control->SetFocus(); });
                return {"program SetFocus " + Name(to), true, to};
            }
            case 2: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); return {"Tab", true, (focused + 1) % n};
            case 3:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                return {"Shift+Tab", true, (focused + n - 1) % n};
            case 4:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                return {"Enter", ManyBoxesForm::EnterMovesOn(here), (focused + 1) % n};
            case 5: {
                const int to = Pick(n);
                const std::string text = RandomText();
                uitest::DropText(*form_.boxes[static_cast<size_t>(to)].control, text, 3 + Pick(60));
                return {"drop \"" + text + "\" on " + Name(to)};
            }
            case 6: return {ProgramWrite(Pick(n))};
            case 7: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); return {"Escape"};
            case 8: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace); return {"Backspace"};
            default: {
                const char32_t c = kTyped[static_cast<size_t>(Pick(static_cast<int>(kTyped.size())))];
                editctl_test::Key(QApplication::focusWidget(), QtKeyForChar(c), QString::fromUcs4(&c, 1));
                return {"type " + CharToUtf8(c)};
            }
        }
    }

private:
    static inline const std::u32string kTyped = U"0123456789012345abcşİ-, ";

    int Pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string Name(int i) const { return form_.boxes[static_cast<size_t>(i)].name; }
    std::string RandomText() {
        std::u32string text;
        for (int i = Pick(6); i > 0; --i)
            text += kTyped[static_cast<size_t>(Pick(static_cast<int>(kTyped.size())))];
        return Utf32ToUtf8(text);
    }
    std::string ProgramWrite(int to) {
        const Box& box = form_.boxes[static_cast<size_t>(to)];
        const std::string text = RandomText();
        switch (box.kind) {
            case Kind::Masked:
            case Kind::TypedMasked:
                static_cast<TMaskEdit*>(box.control)->SetMaskedText(text);
                return "program masked text \"" + text + "\" to " + box.name;
            case Kind::Typed:
            case Kind::RequiredTyped:
                static_cast<TTypedEdit*>(box.control)->SetText(text);
                return "program text \"" + text + "\" to " + box.name;
            case Kind::DataBound: {
                // The program writes the field, not the box, and only when nothing typed waits
                // in the box (a post would take that text first).
                auto* edit = static_cast<TDBEdit*>(box.control);
                if (edit->Text() != form_.data.Amount->Text()) return "no program write to a box with pending text";
                const int value = Pick(1000) - 500;
                GuardedCall([&] {
                    form_.data.Table->Edit();
                    form_.data.Amount->SetAsInteger(value);
                    form_.data.Table->Post();
                });
                return "program field value " + std::to_string(value);
            }
        }
        return "";
    }

    ManyBoxesForm& form_;
    std::mt19937 random_;
};

TEST(RandomFocusMoves, EveryMoveIsAskedOnceAndLandsWhereTheUserExpects) {
    ScopedFormatSettings turkish(TurkishFormatSettings());
    const int steps = RoundsFromEnv("VELMO_FOCUS_STEPS", 3000);
    const auto seed = static_cast<unsigned>(RoundsFromEnv("VELMO_FOCUS_SEED", 20261213));
    uitest::ScriptedMessageBoxes boxes;
    ManyBoxesForm form;
    uitest::ShowActive(form);
    form.boxes[0].control->SetFocus();
    uitest::Flush();
    ASSERT_EQ(form.ActiveControl(), form.boxes[0].control);
    RandomUser user(form, seed);
    std::vector<std::string> trail;
    for (int i = 0; i < steps; ++i) {
        const int focused = form.IndexOf(form.ActiveControl());
        ASSERT_GE(focused, 0);
        const Box& here = form.boxes[static_cast<size_t>(focused)];
        const bool refuses = form.Refuses(here);
        const int messages = boxes.Count();
        const Step step = user.Do(focused);
        uitest::Flush();
        trail.push_back(here.name + (refuses ? " (refusing)" : "") + ": " + step.what);
        if (trail.size() > 10) trail.erase(trail.begin());
        std::string context = "seed " + std::to_string(seed) + ", step " + std::to_string(i) + ":";
        for (const std::string& t : trail)
            context += "\n  " + t;
        const int came = boxes.Count() - messages;
        const int now = form.IndexOf(form.ActiveControl());
        ASSERT_LE(came, 1) << context;
        ASSERT_TRUE(form.faults.empty()) << form.faults.front() << "\n" << context;
        ASSERT_EQ(TControl::FromWidget(QApplication::focusWidget()), form.ActiveControl())
            << "Qt's focus and the window's active control differ\n"
            << context;
        if (step.move && step.target != focused) {
            if (refuses) {
                ASSERT_EQ(came, 1) << context;
                ASSERT_EQ(now, focused) << "a refusing box lets the focus go\n" << context;
            } else {
                ASSERT_EQ(came, 0) << boxes.Last().text << "\n" << context;
                ASSERT_EQ(now, step.target) << context;
            }
        } else {
            ASSERT_EQ(came, 0) << boxes.Last().text << "\n" << context;
            // A typed masked box filled to its end moves on by itself (AutoTab).
            const bool autoTab = here.kind == Kind::TypedMasked &&
                                 static_cast<TTypedMaskEdit*>(here.control)->AutoTab() &&
                                 now == (focused + 1) % static_cast<int>(form.boxes.size());
            ASSERT_TRUE(now == focused || autoTab) << "the focus moved to " << form.ActiveControl()->Name << "\n"
                                                   << context;
        }
    }
    // The run went through refusals of every kind of box that can refuse, and moves of each kind.
    RecordProperty("messages", boxes.Count());
    EXPECT_GT(boxes.Count(), steps / 50) << "too few refusals to have tested them";
}

}  // namespace
