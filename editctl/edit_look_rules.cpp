// Label placement, link recognition and the dropped-text rule of the edit boxes.
#include "editctl/edit_look_rules.h"

#include "platform/rtl/text.h"

namespace editctl {

LabelBox PlaceLabel(TLabelPosition position, int margin, int editLeft, int editTop, int editWidth, int editHeight,
                    int labelWidth, int labelHeight) {
    const int left = editLeft - labelWidth - margin;
    const int centredTop = editTop + (editHeight - labelHeight) / 2;
    const int bottomTop = editTop + editHeight - labelHeight;
    const int centredLeft = editLeft + (editWidth - labelWidth) / 2;
    switch (position) {
        case lpLeftTop: return {left, editTop};
        case lpLeftCenter: return {left, centredTop};
        case lpLeftBottom: return {left, bottomTop};
        case lpTopLeft: return {editLeft, editTop - labelHeight - margin};
        case lpBottomLeft: return {editLeft, editTop + editHeight + margin};
        // Unlike lpLeftTop, the *Left variants do not subtract the label's width, so the label's
        // own left edge is put only `margin` pixels left of the edit's left edge.
        case lpLeftTopLeft: return {editLeft - margin, editTop};
        case lpLeftCenterLeft: return {editLeft - margin, centredTop};
        case lpLeftBottomLeft: return {editLeft - margin, bottomTop};
        case lpTopCenter: return {centredLeft, editTop - labelHeight - margin};
        case lpBottomCenter: return {centredLeft, editTop + editHeight + margin};
    }
    // A value outside the enumerators gets lpLeftTop's place.
    return {left, editTop};
}

bool LooksLikeLink(const std::string& value) {
    if (value.find("://") != std::string::npos) return true;
    const size_t at = value.find('@');
    // An "@" at position 0 does not count, so "@name" has no link look while "a@b" has one.
    if (at != std::string::npos && at > 0) return true;
    // A bare "user@host" has the link look here, but MayOpenLink refuses it because it lacks
    // "mailto:".
    return StartsText("www.", value);
}

bool MayOpenLink(const std::string& value) {
    const std::string text = Trim(value);
    // Nothing that a shell would read as more than one word.
    if (text.empty() || text.find_first_of(" \t\r\n\"'`$;|&<>") != std::string::npos) return false;
    return StartsText("http://", text) || StartsText("https://", text) || StartsText("mailto:", text) ||
           StartsText("www.", text);
}

std::string LinkTarget(const std::string& value) {
    const std::string text = Trim(value);
    return StartsText("www.", text) ? "http://" + text : text;
}

std::string DroppedLine(const std::string& text) {
    // With no carriage return, find gives npos and substr keeps the whole text. Example:
    // "ab\ncd\rx" is first cut to "ab\ncd" and then to "ab".
    std::string line = text.substr(0, text.find('\r'));
    return line.substr(0, line.find('\n'));
}

}  // namespace editctl
