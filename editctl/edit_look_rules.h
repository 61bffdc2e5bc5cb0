// Rules of the edit boxes' look and drops that need no window: where the attached label sits,
// what counts as a link and which links may be opened, and what part of a dropped text an edit
// takes.
#pragma once

#include <string>

namespace editctl {

enum TLabelPosition {
    lpLeftTop,
    lpLeftCenter,
    lpLeftBottom,
    lpTopLeft,
    lpBottomLeft,
    lpLeftTopLeft,
    lpLeftCenterLeft,
    lpLeftBottomLeft,
    lpTopCenter,
    lpBottomCenter
};

struct LabelBox {
    int Left = 0;
    int Top = 0;
};

// The label's top-left corner for an edit at (left, top) of the given size and a label of the
// given size, `margin` pixels away; centring drops any half pixel.
LabelBox PlaceLabel(TLabelPosition position, int margin, int editLeft, int editTop, int editWidth, int editHeight,
                    int labelWidth, int labelHeight);

// The link look: the value contains "://", or "@" after its first character, or begins with
// "www." in any case.
bool LooksLikeLink(const std::string& value);
// Only web and mail addresses are handed to the desktop's opener; a path or a command never is.
bool MayOpenLink(const std::string& value);
// What the desktop opener is given for an address ("www.x.com" becomes "http://www.x.com").
std::string LinkTarget(const std::string& value);

// A dropped text as a one-line edit takes it: cut before the first carriage return, then
// before the first line feed.
std::string DroppedLine(const std::string& text);

}  // namespace editctl
