// A random user of a masked box, shared by the tests of the plain and the typed masked edit:
// typed characters, Qt's editing keys with their modifiers, selections, pastes of random
// clipboard texts, drops, input methods, the selection paste, the context menu and the
// program's own writes, with the check that the box still shows a text of its mask's shape.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/text.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/qt_bridge.h"

namespace masktest {

// Characters a user of this program types: digits, Turkish letters of both cases, the
// literals of the masks, blanks, a control character and one outside the basic plane.
inline const std::u32string kTyped =
    U"0123456789abcçdefgğhıijklmnoöprsştuüvyzABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ"
    U" -()/.:,;_*#+\\\t\n\x7f\U0001F600";

// Portable editing actions; Step turns each one into a key the platform binds to it, so the same
// list works on every platform.
inline const QKeySequence::StandardKey kStandardKeys[] = {QKeySequence::Cut,
                                                          QKeySequence::Copy,
                                                          QKeySequence::Paste,
                                                          QKeySequence::Delete,
                                                          QKeySequence::Backspace,
                                                          QKeySequence::DeleteStartOfWord,
                                                          QKeySequence::DeleteEndOfWord,
                                                          QKeySequence::DeleteEndOfLine,
                                                          QKeySequence::DeleteCompleteLine,
                                                          QKeySequence::Undo,
                                                          QKeySequence::Redo,
                                                          QKeySequence::SelectAll,
                                                          QKeySequence::MoveToNextChar,
                                                          QKeySequence::MoveToPreviousChar,
                                                          QKeySequence::MoveToNextWord,
                                                          QKeySequence::MoveToPreviousWord,
                                                          QKeySequence::MoveToStartOfLine,
                                                          QKeySequence::MoveToEndOfLine,
                                                          QKeySequence::SelectNextChar,
                                                          QKeySequence::SelectPreviousChar,
                                                          QKeySequence::SelectNextWord,
                                                          QKeySequence::SelectPreviousWord,
                                                          QKeySequence::SelectStartOfLine,
                                                          QKeySequence::SelectEndOfLine};

// Keys pressed as they are, whatever the platform binds to them (the X11 line keys among them).
inline const Qt::Key kRawKeys[] = {Qt::Key_Home,      Qt::Key_End,    Qt::Key_Left,   Qt::Key_Right, Qt::Key_Delete,
                                   Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Escape, Qt::Key_X,     Qt::Key_V,
                                   Qt::Key_Z,         Qt::Key_Y,      Qt::Key_K,      Qt::Key_U,     Qt::Key_H,
                                   Qt::Key_A,         Qt::Key_Return, Qt::Key_Tab};
// Every raw key is tried with none, Shift, Ctrl, Ctrl+Shift, Alt and Alt+Shift.
inline const Qt::KeyboardModifiers kModifiers[] = {Qt::NoModifier,      Qt::ShiftModifier,
                                                   Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                                   Qt::AltModifier,     Qt::AltModifier | Qt::ShiftModifier};

// Drives one masked box with a seeded mt19937, so a seed and a step count replay the same run.
// Events go straight to the box's QLineEdit; program writes go through the TMaskEdit.
class RandomEditor {
public:
    // The QLineEdit is looked up once, so the box must keep the same line edit for the editor's
    // lifetime.
    RandomEditor(TMaskEdit& edit, unsigned seed) : edit_(edit), line_(edit.LineEdit()), random_(seed) {}

    // One random step; returns what it did, for the failure message.
    std::string Step() {
        // Pick(14) gives 0 to 13. Typing has three of the fourteen chances and standard keys two;
        // every other case has one, with 13 falling to default.
        switch (Pick(14)) {
            case 0:
            case 1:
            case 2: {
                const char32_t c = kTyped[Pick(kTyped.size())];
                const QString text = QString::fromUcs4(&c, 1);
                // Press and release are sent by hand, carrying the character as the event's text,
                // because the character may be a letter that no key on the keyboard produces.
                QKeyEvent press(QEvent::KeyPress, QtKeyForChar(c), Qt::NoModifier, text);
                QApplication::sendEvent(line_, &press);
                QKeyEvent release(QEvent::KeyRelease, QtKeyForChar(c), Qt::NoModifier, text);
                QApplication::sendEvent(line_, &release);
                // Pads to four hex digits, so ç is reported as U+00E7; the character outside the
                // basic plane gives five.
                return "type U+" + Hex(c);
            }
            case 3:
            case 4: {
                const auto key = kStandardKeys[Pick(std::size(kStandardKeys))];
                const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
                // A standard key can have no binding on this platform. The step then does nothing,
                // but it still counts as a step.
                if (bindings.isEmpty()) return "standard key without a binding";
                // One of the key's bindings is picked at random, and only its first chord is
                // pressed.
                const QKeyCombination combination = bindings[static_cast<qsizetype>(Pick(bindings.size()))][0];
                QTest::keyClick(line_, combination.key(), combination.keyboardModifiers());
                return "key " + FromQString(QKeySequence(combination).toString());
            }
            case 5: {
                const Qt::Key key = kRawKeys[Pick(std::size(kRawKeys))];
                const Qt::KeyboardModifiers modifiers = kModifiers[Pick(std::size(kModifiers))];
                QTest::keyClick(line_, key, modifiers);
                return "raw key " + FromQString(QKeySequence(QKeyCombination(modifiers, key)).toString());
            }
            case 6: {
                const int length = static_cast<int>(line_->text().size());
                // Start and length run up to the length + 2, so selections that begin or end past
                // the text are exercised too.
                const int start = static_cast<int>(Pick(length + 3));
                const int count = static_cast<int>(Pick(length + 3));
                edit_.SetSelStart(start);
                edit_.SetSelLength(count);
                return "select " + std::to_string(start) + "+" + std::to_string(count);
            }
            case 7:
                QApplication::clipboard()->setText(RandomText());
                // The selection clipboard exists only on platforms that support it; the middle
                // click in case 10 pastes from it.
                if (QApplication::clipboard()->supportsSelection())
                    QApplication::clipboard()->setText(RandomText(), QClipboard::Selection);
                return "clipboard";
            case 8: {
                QMimeData data;
                data.setText(RandomText());
                // The drop point is at a random x inside the box and halfway down it. The same
                // mime data is used for the enter and the drop.
                const QPoint at(static_cast<int>(Pick(line_->width())), line_->height() / 2);
                QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(line_, &enter);
                QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(line_, &drop);
                return "drop " + FromQString(data.text());
            }
            case 9: {
                QInputMethodEvent commit(RandomText(), {});
                // Both the preedit and the commit text are random. The replacement starts 0 to 2
                // characters before the caret and covers 0 to 2 characters.
                commit.setCommitString(RandomText(), -static_cast<int>(Pick(3)), static_cast<int>(Pick(3)));
                QApplication::sendEvent(line_, &commit);
                return "input method";
            }
            case 10: {
                const QPoint at(static_cast<int>(Pick(line_->width())), line_->height() / 2);
                QTest::mouseClick(line_, Qt::MiddleButton, Qt::NoModifier, at);
                return "middle click";
            }
            case 11: {
                // The caller owns the menu CreateContextMenu returns, hence the unique_ptr. A
                // disabled action may be picked; it is then only reported, not triggered.
                std::unique_ptr<QMenu> menu(edit_.CreateContextMenu());
                const QList<QAction*> actions = menu->actions();
                QAction* action = actions[static_cast<qsizetype>(Pick(actions.size()))];
                if (action->isEnabled()) action->trigger();
                return "menu " + FromQString(action->objectName());
            }
            case 12: {
                const QString text = RandomText();
                // The two program writes: as masked text, and as plain text that the box must
                // still show in its mask's shape.
                edit_.SetMaskedText(FromQString(text));
                return "program masked text " + FromQString(text);
            }
            default: {
                const QString text = RandomText();
                edit_.SetText(FromQString(text));
                return "program plain text " + FromQString(text);
            }
        }
    }

private:
    // Uniform over 0 to n - 1, and 0 when n is 0. The qsizetype and int overloads clamp negative
    // counts to 0 first.
    size_t Pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    size_t Pick(qsizetype n) { return Pick(static_cast<size_t>(std::max<qsizetype>(n, 0))); }
    size_t Pick(int n) { return Pick(static_cast<size_t>(std::max(n, 0))); }
    QString RandomText() {
        std::u32string text;
        // From 0 to 23 characters, so an empty text is among the cases.
        const size_t length = Pick(24);
        for (size_t i = 0; i < length; ++i)
            text += kTyped[Pick(kTyped.size())];
        return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    }
    static std::string Hex(char32_t c) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(c));
        return buffer;
    }

    TMaskEdit& edit_;
    QLineEdit* line_;
    std::mt19937 random_;
};

// Converted to UTF-32 so that each mask position is one code point; the emoji in kTyped counts
// once, not as a surrogate pair.
inline std::u32string Shown(const TMaskEdit& edit) {
    auto chars = edit.LineEdit()->text().toUcs4();
    return std::u32string(chars.begin(), chars.end());
}

// Runs `steps` random steps on the box (calling `between` after each), checking after every
// one that the box shows a text of its mask's shape and that its text reads back as shown.
inline ::testing::AssertionResult EditRandomly(TMaskEdit& edit, unsigned seed, int steps,
                                               const std::function<void()>& between = {}) {
    // Taken once, before the run, because no step changes the mask.
    const EditMask& mask = edit.Mask();
    RandomEditor editor(edit, seed);
    std::vector<std::string> recent;
    for (int step = 0; step < steps; ++step) {
        recent.push_back(editor.Step());
        // Only the last eight steps are kept for the failure message.
        if (recent.size() > 8) recent.erase(recent.begin());
        if (between) between();
        const std::u32string shown = Shown(edit);
        std::string trail;
        for (const std::string& s : recent)
            trail += "\n  " + s;
        // The shape is checked first; the read-back comparison below indexes the shown text by
        // mask position and relies on that.
        if (!mask.Fits(shown))
            return ::testing::AssertionFailure() << "mask " << edit.EditMaskText() << ", seed " << seed << ", step "
                                                 << step << ": shows \"" << Utf32ToUtf8(shown) << "\" after" << trail;
        // A space typed where any character may stand reads back as the blank: the text gives
        // both as a space.
        std::u32string expected = shown;
        // With the blank '_', a shown "a b_" at four free positions is expected to read back as
        // "a_b_". Literal positions are left as they are.
        for (int p = 0; p < mask.Length(); ++p)
            if (!mask.IsLiteral(p) && expected[static_cast<size_t>(p)] == U' ')
                expected[static_cast<size_t>(p)] = mask.Blank();
        // MaskedText, rendered again through the mask, must give what the box shows.
        const std::u32string readBack = mask.DisplayOf(Utf8ToUtf32(edit.MaskedText()));
        if (readBack != expected)
            return ::testing::AssertionFailure()
                   << "mask " << edit.EditMaskText() << ", seed " << seed << ", step " << step << ": text \""
                   << edit.MaskedText() << "\" of \"" << Utf32ToUtf8(shown) << "\" after" << trail;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace masktest
