// Which window a stored document opens in, by its type.
#include "production/open_document.h"

#include "business/rules/document_codes.h"
#include "invoicing/fat_gir.h"
#include "production/imalat_gir.h"
#include "production/maliyet_gir.h"
#include "platform/ui/forms.h"

namespace {

template <class Window>
Window* SystemWindow(const char* name) {
    // Null when no component has that name or the component is of another class; each caller then
    // returns false.
    return dynamic_cast<Window*>(Application->FindComponent(name));
}

}  // namespace

bool OpenStoredDocument(int ftp, const std::string& number) {
    // Opening stock, and any code at or below it, opens no window.
    if (ftp <= StoredCode(DocumentType::OpeningStock)) return false;
    if (IsType(ftp, DocumentType::Production) || IsType(ftp, DocumentType::ProductionOutput) ||
        IsType(ftp, DocumentType::ProductionInput)) {
        auto* window = SystemWindow<TImalatGir>("ImalatGir");
        if (!window) return false;
        window->PendingEvNo = number;
        // Shown modally, so the call returns only once the window closes; the window reads
        // PendingEvNo itself.
        window->ShowModal();
        return true;
    }
    if (IsType(ftp, DocumentType::CostTransfer)) {
        auto* window = SystemWindow<TMaliyetGir>("MaliyetGir");
        if (!window) return false;
        window->PendingEvNo = number;
        window->ShowModal();
        return true;
    }
    auto* window = SystemWindow<TFatGir>("FatGir");
    if (!window) return false;
    window->PendingEvNo = number;
    // Only the invoice window also gets the type, since it serves every type that reaches this
    // point.
    window->PendingEvType = ftp;
    window->ShowModal();
    return true;
}
